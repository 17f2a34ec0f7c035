#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/native_file.h"

// The system's side of scratch files: for the platform layer alone.
namespace quillmark {

// A file in the folder that no name leads to once it is closed (or at
// once), open for reading and writing; -1 when none can be made.
intptr_t OpenUnnamed(const std::string& folder);
// The system's folder for temporary files.
std::string TemporaryFolder();
// Bytes written or read at the offset, or -1; at most `length`.
int64_t WriteNativeAt(intptr_t native, uint64_t offset, const void* bytes, size_t length);
int64_t ReadNativeAt(intptr_t native, uint64_t offset, void* bytes, size_t length);

}  // namespace quillmark
