#pragma once

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>

namespace quillmark {

// libjpeg's errors as a jump back to the call that started the work, and
// its warnings kept quiet: the engine never prints.
struct ErrorExit {
  jpeg_error_mgr manager{};
  std::jmp_buf jump{};

  // The error manager for libjpeg's `err`, set to jump and keep quiet.
  jpeg_error_mgr* Manager() {
    jpeg_std_error(&manager);
    manager.error_exit = Exit;
    manager.output_message = Silent;
    return &manager;
  }

  static void Exit(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->jump, 1); }
  static void Silent(j_common_ptr) {}
};

// Runs `work`, calls into libjpeg, and says whether it came back: an error
// libjpeg reports jumps back here instead. `work` may hold nothing with a
// destructor, which the jump would skip.
template <typename Work>
bool Guarded(ErrorExit& error, Work&& work) {
  if (setjmp(error.jump)) return false;
  work();
  return true;
}

}  // namespace quillmark
