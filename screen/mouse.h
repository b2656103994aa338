// The mouse driver layer: the record of the pointer that every screen
// polls into, and show/hide calls that never nest.
#ifndef SCREEN_MOUSE_H
#define SCREEN_MOUSE_H

#include <cstdint>

struct mouseinfo {
  std::int16_t x;        // column 0..319
  std::int16_t y;        // row 0..199
  std::int16_t button1;  // 1 while the left button is down
  std::int16_t button2;  // 2 while the right button is down
  std::int16_t shown;    // 1 while the pointer is displayed
  // Wheel steps since the last poll: positive towards the user (down),
  // negative away (up).
  std::int16_t wheel;
  // 1 while the pointer is outside the window, where it reads as the edge
  // it left by.
  std::int16_t outside;
};

// The record the calls below fill and read: the one the run's toolkit
// handed over (use_pointer_record). Polling with none is a fault of the
// program, which then stops with a message.
mouseinfo& mousestatus();
// From now on the polls fill record (null: none).
void use_pointer_record(mouseinfo* record);

// Resets the driver; false when there is no pointer device.
bool initmouse();
int getmouseshown();
void showmouse();
void hidemouse();
int getmousestatus();
void setmousepos(int x, int y);
void setmousecursor(int hotspot_x, int hotspot_y, const int* masks);
// Polls until neither button is down, so that one press is one click.
// It leaves the wheel's steps counted for the next poll.
void waitforrelease();

// Remembers whether the pointer is shown and puts it back so when the
// scope ends, on every path out of it.
class pointer_keeper {
 public:
  pointer_keeper() : wasshown(getmouseshown()) {}
  ~pointer_keeper();
  pointer_keeper(const pointer_keeper&) = delete;
  pointer_keeper& operator=(const pointer_keeper&) = delete;

 private:
  int wasshown;
};

#endif
