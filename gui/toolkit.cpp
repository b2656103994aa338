#include "gui/toolkit.h"

#include <cstdio>
#include <cstdlib>

namespace {

toolkit* in_use = nullptr;

}  // namespace

toolkit::toolkit() : before(in_use) {
  in_use = this;
  use_pointer_record(&pointer);
}

toolkit::~toolkit() {
  if (in_use != this) return;  // left out of order: the newer one stays
  in_use = before;
  use_pointer_record(before ? &before->pointer : nullptr);
}

toolkit& toolkit_in_use() {
  if (!in_use) {
    std::fputs("mapweave: a screen was drawn with no toolkit in use\n", stderr);
    std::abort();
  }
  return *in_use;
}
