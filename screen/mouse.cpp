/*
 * Polls the mouse driver into one shared record and keeps the pointer's shown state there, so that
 * showing or hiding twice in a row reaches the driver once. use_pointer_record must hand over a
 * record before a call here touches it, or mousestatus() aborts. getmousestatus and waitforrelease
 * both fill the record through takestatus and differ in how they treat the wheel.
 */
#include "screen/mouse.h"

#include <cstdio>
#include <cstdlib>

#include "platform/pc.h"
#include "screen/vga.h"

namespace {

mouseinfo* record = nullptr;

constexpr int LEFT_BUTTON_BIT = 1;
constexpr int RIGHT_BUTTON_BIT = 2;

void takestatus(int buttons, int column, int row) {
  mousestatus().button1 = static_cast<std::int16_t>(buttons & LEFT_BUTTON_BIT);
  mousestatus().button2 = static_cast<std::int16_t>(buttons & RIGHT_BUTTON_BIT);
  // Driver columns are twice screen pixels: column 200 gives x 100, and setmousepos doubles x on
  // the way back.
  mousestatus().x = static_cast<std::int16_t>(column / 2);
  mousestatus().y = static_cast<std::int16_t>(row);
  mousestatus().outside = pc::mouse_pointer_in_window() ? 0 : 1;
}

}  // namespace

mouseinfo& mousestatus() {
  if (!record) {
    std::fputs("mapweave: the pointer was polled with no toolkit in use\n", stderr);
    std::abort();
  }
  return *record;
}

void use_pointer_record(mouseinfo* r) { record = r; }

bool initmouse() {
  if (!pc::mouse_driver_reset()) return false;
  // The record starts again at hidden, so the next showmouse() reaches the driver.
  mousestatus().shown = 0;
  return true;
}

int getmouseshown() { return mousestatus().shown; }

void showmouse() {
  if (mousestatus().shown) return;
  pc::mouse_driver_show();
  mousestatus().shown = 1;
}

void hidemouse() {
  if (!mousestatus().shown) return;
  pc::mouse_driver_hide();
  mousestatus().shown = 0;
}

int getmousestatus() {
  int column = 0;
  int row = 0;
  int wheel = 0;
  const int buttons = pc::mouse_driver_status(column, row, wheel);
  takestatus(buttons, column, row);
  mousestatus().wheel = static_cast<std::int16_t>(wheel);
  return mousestatus().button1;
}

void setmousepos(int x, int y) {
  mousestatus().x = static_cast<std::int16_t>(x);
  mousestatus().y = static_cast<std::int16_t>(y);
  pc::mouse_driver_set_position(2 * x, y);
}

void setmousecursor(int hotspot_x, int hotspot_y, const int* masks) {
  pc::mouse_driver_set_shape(hotspot_x, hotspot_y, masks);
}

// A screen looks at the wheel once a pass, after its own poll: steps
// taken in here would be lost between two passes, so they stay counted.
void waitforrelease() {
  // Drops the steps an earlier getmousestatus() left in the record, so they are not acted on
  // twice.
  mousestatus().wheel = 0;
  do {
    int column = 0;
    int row = 0;
    const int buttons = pc::mouse_driver_status(column, row);
    takestatus(buttons, column, row);
  } while (mousestatus().button1 || mousestatus().button2);
}

pointer_keeper::~pointer_keeper() {
  if (wasshown)
    showmouse();
  else
    hidemouse();
}
