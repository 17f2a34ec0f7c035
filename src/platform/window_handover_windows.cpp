#include "platform/window_handover.h"

namespace quillmark {

// The Windows build opens no window yet, so none listens for files: a
// second start finds no one to hand them to.
bool HandOverPaths(const std::string&, const std::vector<std::string>&) { return false; }

}  // namespace quillmark
