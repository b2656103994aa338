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

// One that goes out of order is taken out of the line the newer ones go
// back along, so that none of them puts it in use again once it is gone.
toolkit::~toolkit() {
  if (in_use != this) {
    for (toolkit* t = in_use; t; t = t->before)
      if (t->before == this) t->before = before;
    return;
  }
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
