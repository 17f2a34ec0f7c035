#pragma once

#include <cstddef>

// Memory straight from the system, for the blocks of picture memory: for
// the platform layer's files alone.
namespace quillmark {

inline constexpr size_t kPage = size_t{2} << 20;

// A fresh block of `size` bytes (whole pages) starting on a kPage boundary,
// so that every page of it can be a huge page; null when none can be had.
char* MapBlock(size_t size);
void UnmapBlock(char* address, size_t size);
// Gives the heap's free memory back to the system.
void TrimHeap();

}  // namespace quillmark
