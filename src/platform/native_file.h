#pragma once

#include <cstdint>

// A file the system opened, as the platform layer keeps it: a descriptor
// on Linux, a handle on Windows, -1 for none. For the platform layer alone.
namespace quillmark {

void CloseNative(intptr_t native);

}  // namespace quillmark
