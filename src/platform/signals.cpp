/*
 * Marks a stop request as received before it tells the callback.
 */
#include "platform/signals.h"

namespace quillmark {

void StopRequests::Heard() {
  received_ = true;
  onRequest_();
}

}  // namespace quillmark
