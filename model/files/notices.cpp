#include "model/files/notices.h"

namespace {

notices_heard_by* hearing = nullptr;

}  // namespace

notices_heard_by::notices_heard_by(noticeshower shower) : shower_(shower), before(hearing) { hearing = this; }

// One that goes out of order is taken out of the line the newer ones go
// back along, so that none of them hands the notices to it again.
notices_heard_by::~notices_heard_by() {
  if (hearing == this) {
    hearing = before;
    return;
  }
  for (notices_heard_by* h = hearing; h; h = h->before)
    if (h->before == this) h->before = before;
}

void notice(const char* message) {
  if (hearing && hearing->shower_) hearing->shower_(message);
}
