#include "platform/memory.h"

#include <cstddef>  // defines __GLIBC__ on glibc systems

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quillmark {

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
#endif
}

}  // namespace quillmark
