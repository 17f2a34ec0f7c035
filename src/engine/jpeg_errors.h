#pragma once

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>

namespace quillmark {

// libjpeg's errors as a jump back to the setjmp of the call that started the
// work, and its warnings kept quiet: the engine never prints.
struct ErrorExit {
  jpeg_error_mgr manager{};
  std::jmp_buf jump{};

  static void Exit(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->jump, 1); }
  static void Silent(j_common_ptr) {}
};

}  // namespace quillmark
