#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace quillmark {

// Lets the allocator keep the memory of a freed picture for the next one
// instead of returning it to the system and faulting it in again: every
// worker allocates and frees pictures of the same size, file after file.
void KeepPictureMemoryForReuse();

// Gives the system back the free memory kept for reuse, the heap's too: for
// a program that may wait a long time between files.
void ReturnFreeMemory();

// Pixel memory for large pictures, in blocks of whole 2 MiB pages that the
// system may back with huge pages: a picture of a few megabytes then costs
// a handful of page faults instead of thousands. A returned block is kept
// for the next picture (up to a limit), so reading a file into it touches
// no fresh memory at all.
class PictureMemory {
 public:
  // Memory below this size is left to the allocator.
  static constexpr size_t kSmallest = size_t{1} << 20;

  // A zero-filled block of at least `bytes`; null when none can be had or
  // `bytes` is below kSmallest.
  static void* Take(size_t bytes);
  // Names the holder of a block taken: only it gives the block back. A
  // view of a picture shares its pixels, and their first address, with
  // the picture, but never holds them.
  static void Hold(const void* block, const void* holder);
  // Gives a block of Take back when `holder` holds it; false (and nothing
  // done) for any other address or holder, so that a caller may ask for
  // any pixel memory.
  static bool Return(const void* block, const void* holder = nullptr);
};

// Takes large buffers from picture memory, smaller ones from the heap: for
// the encoded bytes of a picture, which wait their turn to be written.
template <typename T>
struct PictureAllocator {
  using value_type = T;

  PictureAllocator() = default;
  template <typename U>
  PictureAllocator(const PictureAllocator<U>&) noexcept {}

  T* allocate(size_t count) {
    if (void* block = PictureMemory::Take(count * sizeof(T))) return static_cast<T*>(block);
    return std::allocator<T>().allocate(count);
  }
  void deallocate(T* address, size_t count) noexcept {
    if (!PictureMemory::Return(address)) std::allocator<T>().deallocate(address, count);
  }
  // Elements made without a value are left as they are, not zeroed: the
  // encoder grows its buffer only to write into it.
  template <typename U>
  void construct(U* address) noexcept {
    ::new (static_cast<void*>(address)) U;
  }
  template <typename U, typename... Args>
  void construct(U* address, Args&&... args) {
    ::new (static_cast<void*>(address)) U(std::forward<Args>(args)...);
  }
  bool operator==(const PictureAllocator&) const = default;
};

}  // namespace quillmark
