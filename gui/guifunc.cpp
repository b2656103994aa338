#include "gui/guifunc.h"

#include <string>

#include "files/errors.h"
#include "gui/gui.h"
#include "platform/pc.h"
#include "screen/mouse.h"
#include "screen/vga.h"

namespace {

void printline(const std::string& text) { pc::print(text.c_str()); }

// Remembers on entry whether the pointer was shown; puts it back so.
class pointerstate {
 public:
  pointerstate() : wasshown(getmouseshown()) {}
  void restore() const {
    if (wasshown) showmouse();
  }

 private:
  int wasshown;
};

// Lets the box handle a click inside it (strictly inside, all edges
// out), then waits for the release.
void handlestrictclick(guibox& box) {
  if (!mousestatus.button1) return;
  if (!pointerstrictlyin(box.getx(), box.gety(), box.getlengthx(), box.getlengthy())) return;
  hidemouse();
  box.activate();
  while (getmousestatus()) {
  }
  showmouse();
}

// The loop of a box that only its OK button closes.
void rununtilclicked(guibox& box, const textbutton& ok) {
  for (;;) {
    getmousestatus();
    if (ok.getwasclicked()) return;
    handlestrictclick(box);
  }
}

void placebox(guibox& box, int x, int y, int width, int height, const char* title) {
  box.setlengthx(width);
  box.setlengthy(height);
  box.setx(x);
  box.sety(y);
  box.settitle(title);
}

void placebutton(textbutton& b, const char* label, int x, int y, int width, int height) {
  b.setstring(label);
  b.setx(x);
  b.sety(y);
  b.setlengthx(width);
  b.setlengthy(height);
}

[[noreturn]] void endprogram(const std::string& text) {
  printline(text);
  pc::exit(1);
}

}  // namespace

int confirm(const char* title) {
  const pointerstate pointer;
  const int titlewidth = basefont.getwidth(title);
  const int width = titlewidth > 60 ? titlewidth + 40 : 100;
  guibox box;
  placebox(box, 160 - width / 2, 65, width, 70, title);
  guitext question(&box);
  question.setstring("Are you sure?");
  question.setx(width / 2 - question.getlengthx() / 2);
  question.sety(25);
  textbutton yes(&box);
  textbutton no(&box);
  placebutton(yes, "Yes", width / 2 - 35, 40, 25, 20);
  placebutton(no, "No", width / 2 + 10, 40, 25, 20);
  hidemouse();
  box.show();  // without memory for the box the question is still answered
  showmouse();
  int answer = -1;
  while (answer < 0) {
    handlestrictclick(box);
    if (yes.getwasclicked()) answer = 1;
    if (no.getwasclicked()) answer = 0;
    if (answer < 0 && pc::kbhit()) {
      const int key = pc::getch();
      if (key == 'Y' || key == 'y') answer = 1;
      if (key == 'N' || key == 'n') answer = 0;
    }
    if (answer < 0) getmousestatus();
  }
  hidemouse();
  box.hide();
  pointer.restore();
  return answer;
}

void putmessage(const char* title, const char* message) {
  if (getvideomode() == VIDEO_MODE_TEXT) {
    printline("\n" + std::string(title) + "\n");
    printline(std::string(message) + "\n");
    printline("Press any key to continue...\n");
    pc::getch();
    return;
  }
  const pointerstate pointer;
  const int messagewidth = basefont.getwidth(message);
  const int width = messagewidth > 110 ? messagewidth + 40 : 150;
  guibox box;
  placebox(box, 160 - width / 2, 70, width, 70, title);
  guitext text(&box);
  text.setstring(message);
  text.setx(width / 2 - messagewidth / 2);
  text.sety(20);
  textbutton ok(&box);
  placebutton(ok, "OK", width / 2 - 15, 40, 30, 20);
  hidemouse();
  if (box.show() != NO_ERROR)
    endprogram("Could not display message box\nMessage:\n\n" + std::string(title) + "\n" +
               message + "\n");
  showmouse();
  rununtilclicked(box, ok);
  hidemouse();
  box.hide();
  pointer.restore();
}

void errmsg(const char* message) { putmessage("Error", message); }

char* getstring(const char* title, const char* prompt, char* buffer, int maxlength) {
  const pointerstate pointer;
  guibox box;
  placebox(box, 85, 70, 150, 80, title);
  buffer[0] = '\0';
  textinputbox entry(&box);
  entry.setpromptstring(prompt);
  entry.setinputstring(buffer);
  entry.setmaxlength(maxlength);
  entry.setpromptfont(&basefont);
  entry.setinputfont(&basefont);
  entry.setx(10);
  entry.sety(20);
  entry.setlengthx(130);
  textbutton ok(&box);
  placebutton(ok, "OK", 60, 45, 30, 20);
  if (box.show() != NO_ERROR) {
    hidemouse();
    closevga();
    endprogram("Could not display input box");
  }
  showmouse();
  rununtilclicked(box, ok);
  hidemouse();
  box.hide();
  pointer.restore();
  return buffer;
}

void about() {
  const pointerstate pointer;
  guibox box;
  placebox(box, 65, 35, 190, 130, "About");
  guitext name(&box);
  guitext version(&box);
  name.setstring("Mapweave Editor");
  version.setstring("Version 0.82 Beta");
  name.setx(95 - name.getlengthx() / 2);
  name.sety(45);
  version.setx(95 - version.getlengthx() / 2);
  version.sety(60);
  textbutton ok(&box);
  placebutton(ok, "OK", 80, 100, 30, 20);
  hidemouse();
  box.show();  // without memory for the box it can still be closed
  showmouse();
  bool closed = false;
  while (!closed) {
    if (mousestatus.button1 && mouse_is_in(box)) {
      hidemouse();
      box.activate();
      if (ok.getwasclicked()) {
        ok.resetwasclicked();
        closed = true;
      }
      while (getmousestatus()) {
      }
      showmouse();
    }
    if (!closed && pc::kbhit()) {
      pc::getch();
      closed = true;
    }
    if (!closed) getmousestatus();
  }
  hidemouse();
  box.hide();
  pointer.restore();
}
