#pragma once

#include <optional>
#include <string>
#include <string_view>

// Paths of the program and the user, and whole-file reading and writing.
namespace quillmark {

// Folder of the running executable, ending in "/".
std::string ProgramFolder();
// File name of the running executable without its extension.
std::string ProgramName();
// The user's application data folder: $XDG_CONFIG_HOME, or ~/.config.
// Empty when neither is known.
std::string ApplicationDataFolder();

bool PathExists(const std::string& path);
bool IsFolder(const std::string& path);
// A regular file of more than 0 bytes.
bool IsNonEmptyFile(const std::string& path);
bool CreateFolder(const std::string& path);

// The whole of a regular file, or nothing when it cannot be opened or read
// or is not a regular file (a folder, a FIFO, a device).
std::optional<std::string> ReadWholeFile(const std::string& path);

// Writes through a temporary file beside the target and renames it over the
// target, so a failed write never leaves a broken file in its place. With
// `durable` the data reach the disk before the rename. The file gets the
// permissions the process's umask gives new files.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, bool durable = true);

}  // namespace quillmark
