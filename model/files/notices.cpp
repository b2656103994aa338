#include "model/files/notices.h"

namespace {

noticeshower shown = nullptr;

}  // namespace

notices_heard_by::notices_heard_by(noticeshower shower) : before(shown) { shown = shower; }

notices_heard_by::~notices_heard_by() { shown = before; }

void notice(const char* message) {
  if (shown) shown(message);
}
