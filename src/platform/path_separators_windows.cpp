#include "platform/path_text.h"

namespace quillmark {

std::string_view PathSeparators() { return "/\\"; }

}  // namespace quillmark
