#include "platform/memory.h"

#include <malloc.h>
#include <windows.h>

#include <cstdint>

#include "platform/page_blocks.h"

namespace quillmark {

// The heap of Windows keeps freed blocks for the next ones by itself.
void KeepPictureMemoryForReuse() {}

// A reservation one page larger shows where an aligned block fits; another
// thread may take that place before the block is made there, so it is
// tried again.
char* MapBlock(size_t size) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    void* probe = VirtualAlloc(nullptr, size + kPage, MEM_RESERVE, PAGE_NOACCESS);
    if (!probe) return nullptr;
    const auto address = reinterpret_cast<uintptr_t>(probe);
    VirtualFree(probe, 0, MEM_RELEASE);
    void* aligned = reinterpret_cast<void*>((address + kPage - 1) / kPage * kPage);
    if (void* block = VirtualAlloc(aligned, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE)) {
      return static_cast<char*>(block);
    }
  }
  return nullptr;
}

void UnmapBlock(char* address, size_t) { VirtualFree(address, 0, MEM_RELEASE); }

void TrimHeap() { _heapmin(); }

}  // namespace quillmark
