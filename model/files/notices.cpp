#include "model/files/notices.h"

namespace {

noticeshower shown = nullptr;

}  // namespace

void shownoticeswith(noticeshower shower) { shown = shower; }

void notice(const char* message) {
  if (shown) shown(message);
}
