/*
 * Stores the new text before calling the announcer, so get already returns it there.
 */
#include "gui/status.h"

void status_line::set(const std::string& where) {
  if (where == current) return;
  current = where;
  if (announcer) announcer();
}
