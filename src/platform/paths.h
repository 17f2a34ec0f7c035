#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Paths of the program and the user, and whole-file reading.
namespace quillmark {

// The running executable's path.
std::string ExecutablePath();
// Folder of the running executable, ending in its separator.
std::string ProgramFolder();
// The folder a relative path given on the command line counts from, ending
// in "/": the current folder (the program's own folder is /usr/bin, where
// nothing of the user's belongs).
std::string RelativePathBase();
// File name of the running executable without its extension.
std::string ProgramName();
// The user's application data folder: $XDG_CONFIG_HOME, or ~/.config
// (Windows: the roaming application data folder). Empty when none is known.
std::string ApplicationDataFolder();

// A file or folder the program comes with: beside the program, as in a
// build tree, or else where an installation under a prefix puts it, given
// from the program's folder ("../share/quillmark/gfx/").
std::string ProgramFile(std::string_view besideName, std::string_view installedPath);

bool PathExists(const std::string& path);
bool IsFolder(const std::string& path);
// Whether anything stands at the path, a link to nothing included.
bool NameTaken(const std::string& path);
// Whether a regular file stands at the path, or a link to one.
bool IsFile(const std::string& path);
// The path under the name the file system knows it by, links and "."
// and ".." resolved; as given when it does not exist.
std::string CanonicalPath(const std::string& path);
// Whether the two paths lead to the same existing file or folder.
bool SameFile(const std::string& a, const std::string& b);
// The size of the regular file at the path (or a link to one); 0 for
// anything else.
uint64_t RegularFileBytes(const std::string& path);
// A regular file of more than 0 bytes.
inline bool IsNonEmptyFile(const std::string& path) { return RegularFileBytes(path) > 0; }
bool CreateFolder(const std::string& path);
// Creates the folder with `mode`, less the umask, where the system has
// modes; false when it cannot.
bool CreateFolderWithMode(const std::string& path, unsigned mode);
// Creates the folder and any missing folder above it with `mode`, less the
// umask; true when it exists afterwards.
bool CreateFolders(const std::string& path, unsigned mode = 0777);
// The same for this user alone (mode 0700), as the XDG base directory rules
// ask of a missing $XDG_CONFIG_HOME.
inline bool CreatePrivateFolders(const std::string& path) { return CreateFolders(path, 0700); }

// The whole of a regular file, or nothing when it cannot be opened or read,
// is not a regular file (a folder, a FIFO, a device) or holds more than
// `maxBytes`.
std::optional<std::string> ReadWholeFile(const std::string& path, size_t maxBytes);

}  // namespace quillmark
