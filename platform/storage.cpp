/*
 * Two countdowns decide each request, grants before refusals: refuse_storage(2, 1) lets one
 * through, refuses two, then grants again.
 */
#include "platform/storage.h"

namespace pc {

namespace {

int refusals = 0;
int granted_first = 0;

}  // namespace

bool refused_storage() {
  if (refusals <= 0) return false;
  if (granted_first > 0) {
    --granted_first;
    return false;
  }
  --refusals;
  return true;
}

void refuse_storage(int count, int granted) {
  refusals = count;
  granted_first = granted;
}

}  // namespace pc
