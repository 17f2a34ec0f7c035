#include "platform/memory.h"

#include <sys/mman.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/resource_limits.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#endif

namespace quillmark {

namespace {

// Every thread's first allocation would reserve 128 MiB of address space
// for an arena of its own; Pango's threads share the workers'. An arena
// for each worker and for a job's committing, disk and naming threads: two
// threads on one arena wait for its lock at every allocation, which a job
// of many small files feels. Under a limit on the address space the arenas
// take no more than an eighth of it, so that it leaves room for the
// pictures (FreeImage's steps do not all survive a failed allocation).
unsigned ArenaCount() {
  constexpr unsigned kJobThreads = 6;
  constexpr uint64_t kArenaReserve = uint64_t{128} << 20;
  const unsigned wanted = std::max(4u, UsableCores() + kJobThreads);
  struct rlimit space {};
  if (getrlimit(RLIMIT_AS, &space) != 0 || space.rlim_cur == RLIM_INFINITY) return wanted;
  return static_cast<unsigned>(std::clamp<uint64_t>(space.rlim_cur / 8 / kArenaReserve, 1, wanted));
}

}  // namespace

void KeepPictureMemoryForReuse() {
#if defined(__GLIBC__)
  // glibc maps blocks above a threshold on their own and unmaps them when
  // freed; the threshold adapts only in the main arena, so the workers'
  // pictures of a few megabytes went back to the system after every file.
  // Blocks up to 32 MiB (a 24-bit picture of 11 megapixels) now come from
  // the arenas, and at most 32 MiB of free space is kept at an arena's top.
  constexpr int kLimit = 32 * 1024 * 1024;
  mallopt(M_MMAP_THRESHOLD, kLimit);
  mallopt(M_TRIM_THRESHOLD, kLimit);
  mallopt(M_ARENA_MAX, static_cast<int>(ArenaCount()));
#endif
}

namespace {

constexpr size_t kPage = size_t{2} << 20;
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

// A fresh mapping that starts on a 2 MiB boundary, so that every page of
// it can be a huge page.
char* MapAligned(size_t size) {
  void* mapped = mmap(nullptr, size + kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  auto* start = static_cast<char*>(mapped);
  const auto address = reinterpret_cast<uintptr_t>(start);
  const size_t lead = (kPage - address % kPage) % kPage;
  if (lead > 0) munmap(start, lead);
  munmap(start + lead + size, kPage - lead);
  madvise(start + lead, size, MADV_HUGEPAGE);
  return start + lead;
}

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
    char* address = MapAligned(size);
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
      munmap(largest->address, largest->size);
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
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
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
