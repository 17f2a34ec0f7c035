#include "platform/memory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/page_blocks.h"
#include "platform/resource_limits.h"

#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#endif

namespace quillmark {

namespace {

// Free blocks kept for later pictures, in total: an eighth of the memory
// the program may use, up to 1 GiB, so that the pictures of the next
// file, a huge one's included, fault in no fresh pages.
size_t KeptBytes() {
  static const size_t kept = static_cast<size_t>(std::min<uint64_t>(UsableMemory() / 8, uint64_t{1} << 30));
  return kept;
}

struct Block {
  char* address;
  size_t size;
  bool inUse;
  const void* holder;
};

// Under AddressSanitizer only the bytes asked for may be touched, as with
// memory from the heap; a returned block may not be touched at all.
void Lend(char* address, size_t bytes, size_t size) {
  ASAN_UNPOISON_MEMORY_REGION(address, bytes);
  ASAN_POISON_MEMORY_REGION(address + bytes, size - bytes);
}

class Blocks {
 public:
  void* Take(size_t bytes) {
    const size_t size = (bytes + kPage - 1) / kPage * kPage;
    {
      const std::lock_guard guard(mutex_);
      Block* best = nullptr;
      for (Block& block : blocks_) {
        if (!block.inUse && block.size >= size && (!best || block.size < best->size)) best = &block;
      }
      if (best) {
        best->inUse = true;
        best->holder = nullptr;
        Lend(best->address, bytes, best->size);
        std::memset(best->address, 0, bytes);
        return best->address;
      }
    }
    char* address = MapBlock(size);
    if (!address) return nullptr;
    Lend(address, bytes, size);
    const std::lock_guard guard(mutex_);
    blocks_.push_back({address, size, true, nullptr});
    return address;
  }

  void Hold(const void* address, const void* holder) {
    const std::lock_guard guard(mutex_);
    const auto found = std::ranges::find(blocks_, address, &Block::address);
    if (found != blocks_.end() && found->inUse) found->holder = holder;
  }

  bool Return(const void* address, const void* holder) {
    const std::lock_guard guard(mutex_);
    const auto found = std::ranges::find(blocks_, address, &Block::address);
    if (found == blocks_.end() || !found->inUse || found->holder != holder) return false;
    found->inUse = false;
    ASAN_POISON_MEMORY_REGION(found->address, found->size);
    KeepWithinLimit();
    return true;
  }

  void ReleaseFree() {
    const std::lock_guard guard(mutex_);
    KeepWithinLimit(0);
  }

 private:
  // Unmaps the largest free blocks until those kept fit the limit.
  void KeepWithinLimit(size_t limit = KeptBytes()) {
    const auto freeBytes = [this] {
      size_t total = 0;
      for (const Block& block : blocks_) total += block.inUse ? 0 : block.size;
      return total;
    };
    while (freeBytes() > limit) {
      auto largest = blocks_.end();
      for (auto it = blocks_.begin(); it != blocks_.end(); ++it) {
        if (!it->inUse && (largest == blocks_.end() || it->size > largest->size)) largest = it;
      }
      ASAN_UNPOISON_MEMORY_REGION(largest->address, largest->size);
      UnmapBlock(largest->address, largest->size);
      blocks_.erase(largest);
    }
  }

  std::mutex mutex_;
  std::vector<Block> blocks_;
};

// Never destroyed: a picture may be released while the program ends.
Blocks& TheBlocks() {
  static Blocks* const blocks = new Blocks;
  return *blocks;
}

}  // namespace

void ReturnFreeMemory() {
  TheBlocks().ReleaseFree();
  TrimHeap();
}

void* PictureMemory::Take(size_t bytes) {
  return bytes >= kSmallest ? TheBlocks().Take(bytes) : nullptr;
}

void PictureMemory::Hold(const void* block, const void* holder) {
  if (block) TheBlocks().Hold(block, holder);
}

bool PictureMemory::Return(const void* block, const void* holder) {
  return block && TheBlocks().Return(block, holder);
}

}  // namespace quillmark
