#include "model/files/notices.h"

namespace {

noticeshower hearer = nullptr;

}  // namespace

notices_heard_by::notices_heard_by(noticeshower shower) : before(hearer) { hearer = shower; }

notices_heard_by::~notices_heard_by() { hearer = before; }

void notice(const char* message) {
  if (hearer) hearer(message);
}
