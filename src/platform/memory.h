#pragma once

namespace quillmark {

// Lets the allocator keep the memory of a freed picture for the next one
// instead of returning it to the system and faulting it in again: every
// worker allocates and frees pictures of the same size, file after file.
void KeepPictureMemoryForReuse();

}  // namespace quillmark
