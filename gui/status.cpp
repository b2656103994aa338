/*
 * Holds one shared line of text and stores it before the announcer runs, so getstatus there gives
 * the new one.
 */
#include "gui/status.h"

namespace {

std::string current;
void (*announcer)() = nullptr;

}  // namespace

void setstatus(const std::string& where) {
  if (where == current) return;
  current = where;
  if (announcer) announcer();
}

const std::string& getstatus() { return current; }

void setstatusannouncer(void (*announce)()) { announcer = announce; }
