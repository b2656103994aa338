// Where the user is on the screen that is up: the cell, block or pixel
// the editor works on, for the window's title and the keys box.
#ifndef GUI_STATUS_H
#define GUI_STATUS_H

#include <string>

// Between the parts of a line, and of the title: an em dash, in UTF-8.
inline constexpr const char* STATUS_DASH = " \xE2\x80\x94 ";

class status_line {
 public:
  // Sets the line; whoever follows it hears only of a change.
  void set(const std::string& where);
  const std::string& get() const { return current; }
  // The function that hears of each change (null: none).
  void setannouncer(void (*announce)()) { announcer = announce; }

 private:
  std::string current;
  void (*announcer)() = nullptr;
};

#endif
