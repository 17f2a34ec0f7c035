#include "platform/window_handover.h"

namespace quillmark {

// Windows has no socket folder of the user's own; the window there takes
// no files from a second start yet: its listener never listens, and a
// second start finds no one to hand its files to.
HandoverListener::HandoverListener(const std::string&, std::function<void(std::vector<std::string>)>) {}

HandoverListener::~HandoverListener() = default;

bool HandOverPaths(const std::string&, const std::vector<std::string>&) { return false; }

}  // namespace quillmark
