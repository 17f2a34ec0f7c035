#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A file of scratch bytes that no other program opens (on Linux no name
// even leads to it), written and read at any place, and gone with its
// handle: rows a conversion puts aside when they come in another order
// than the one they are wanted in.
namespace quillmark {

class ScratchFile {
 public:
  ScratchFile() = default;
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ScratchFile(ScratchFile&& other) noexcept;
  ScratchFile& operator=(ScratchFile&& other) noexcept;
  ~ScratchFile();

  // Made in `folder`, or in the system's folder for temporary files when
  // it cannot be made there; false when neither can hold it.
  bool Open(const std::string& folder);
  // False unless all the bytes were written or read.
  bool Write(uint64_t offset, const void* bytes, size_t length) const;
  bool Read(uint64_t offset, void* bytes, size_t length) const;

 private:
  static constexpr intptr_t kNone = -1;
  intptr_t native_ = kNone;  // the system's descriptor or handle
};

}  // namespace quillmark
