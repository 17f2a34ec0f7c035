#include "platform/memory.h"

#include <sys/mman.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>

#include "platform/page_blocks.h"
#include "platform/resource_limits.h"

#if defined(__GLIBC__)
#include <malloc.h>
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

// A fresh mapping that starts on a 2 MiB boundary, so that every page of
// it can be a huge page.
char* MapBlock(size_t size) {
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

void UnmapBlock(char* address, size_t size) { munmap(address, size); }

void TrimHeap() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace quillmark
