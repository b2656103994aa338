#include "gui/guifunc.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "gui/gui.h"
#include "gui/toolkit.h"
#include "model/files/errors.h"
#include "platform/keys.h"
#include "platform/pc.h"
#include "platform/version.h"
#include "screen/mouse.h"
#include "screen/vga.h"

namespace {

void printline(const std::string& text) { pc::print(text.c_str()); }

// The loop of a box that only its OK button closes.
void rununtilclicked(guibox& box, textbutton& ok) {
  rundialog(box, {true, [&ok] { return ok.getwasclicked() != 0; }, nullptr, &ok});
}

void placebox(guibox& box, int x, int y, int width, int height, const char* title) {
  box.setlengthx(width);
  box.setlengthy(height);
  box.setx(x);
  box.sety(y);
  box.settitle(title);
}

[[noreturn]] void endprogram(const std::string& text) {
  printline(text);
  pc::exit(1);
}

// "Are you sure?" over Yes and No.
struct confirmbox {
  explicit confirmbox(const char* title);
  guibox box;
  guitext question{&box};
  textbutton yes{&box};
  textbutton no{&box};
};

confirmbox::confirmbox(const char* title) {
  const int titlewidth = textfont().getwidth(title);
  const int width = titlewidth > 60 ? titlewidth + 40 : 100;
  boxrow rows[] = {{25, textfont().getheight()}, {40, textbuttonheight(textfont(), 20)}};
  const int height = layoutrows(box, rows, 2, 70);
  placebox(box, 160 - width / 2, keptonscreen(65, height), width, height, title);
  question.setstring("Are you sure?");
  question.setx(width / 2 - question.getlengthx() / 2);
  question.sety(rows[0].y);
  place(yes, "Yes", width / 2 - 35, rows[1].y, 25, rows[1].height);
  place(no, "No", width / 2 + 10, rows[1].y, 25, rows[1].height);
}

// A question over a list of lines, laid out as confirmbox is: the list
// comes where confirm's buttons would, and the buttons as far below it.
constexpr int LISTED_LINES = 8;
constexpr int LIST_INDENT = 20;
constexpr int LIST_MARGIN = 20;

struct listconfirmbox {
  listconfirmbox(const char* title, const char* question, const std::vector<std::string>& lines);
  guibox box;
  guitext question{&box};
  guitext lines[LISTED_LINES];
  textbutton yes{&box};
  textbutton no{&box};
};

// The longest end of text that is at most room wide, behind "...".
std::string fittedend(const std::string& text, int room) {
  if (textfont().getwidth(text.c_str()) <= room) return text;
  for (std::size_t cut = 1; cut < text.size(); ++cut) {
    const std::string shown = "..." + text.substr(cut);
    if (textfont().getwidth(shown.c_str()) <= room) return shown;
  }
  return "";
}

// What the box lists: every line when they fit, else as many as fit
// with the last place saying how many more there are.
std::vector<std::string> listedlines(const std::vector<std::string>& lines) {
  if (static_cast<int>(lines.size()) <= LISTED_LINES) return lines;
  std::vector<std::string> shown(lines.begin(), lines.begin() + LISTED_LINES - 1);
  shown.push_back("and " + std::to_string(lines.size() - shown.size()) + " more");
  return shown;
}

listconfirmbox::listconfirmbox(const char* title, const char* question_text,
                               const std::vector<std::string>& all) {
  const int lineroom = SCREENWIDTH - LIST_INDENT - LIST_MARGIN;
  std::vector<std::string> shown = listedlines(all);
  int width = 100;
  const auto widen = [&width](int needed) { width = std::max(width, needed); };
  widen(textfont().getwidth(title) + 2 * LIST_MARGIN);
  widen(textfont().getwidth(question_text) + 2 * LIST_MARGIN);
  for (std::string& line : shown) {
    line = fittedend(line, lineroom);
    widen(LIST_INDENT + textfont().getwidth(line.c_str()) + LIST_MARGIN);
  }
  width = std::min(width, SCREENWIDTH);
  const int lineheight = textfont().getheight() + 2;
  const int listheight = static_cast<int>(shown.size()) * lineheight;
  boxrow rows[] = {
      {25, textfont().getheight()}, {40, listheight}, {50 + listheight, textbuttonheight(textfont(), 20)}};
  const int height = layoutrows(box, rows, 3, 80 + listheight);
  placebox(box, 160 - width / 2, keptonscreen(65, height), width, height, title);
  question.setstring(question_text);
  question.setx(width / 2 - question.getlengthx() / 2);
  question.sety(rows[0].y);
  for (std::size_t k = 0; k < shown.size(); ++k) {
    lines[k].setparent(&box);
    place(lines[k], shown[k].c_str(), LIST_INDENT, rows[1].y + static_cast<int>(k) * lineheight);
  }
  place(yes, "Yes", width / 2 - 35, rows[2].y, 25, rows[2].height);
  place(no, "No", width / 2 + 10, rows[2].y, 25, rows[2].height);
}

// Y and N answer, and Esc is No where backing out is asked for; any
// other key, an extended one above all, answers nothing (-1).
int confirmanswer(const keypress& key, bool escapeisno) {
  if (key.code == 'Y' || key.code == 'y') return 1;
  if (key.code == 'N' || key.code == 'n' || (escapeisno && key.code == keys::ESC)) return 0;
  return -1;
}

// Each side of a message box's title keeps this much room, as the
// message's sides do in a box widened for it.
constexpr int TITLE_MARGIN = 20;
// The columns a title may take inside a box of some width: its frame and
// the title's shadow stay inside.
constexpr int TITLE_FRAME_ROOM = 4;

// 150 wide, or wider for a long message or title, up to the screen's width.
int messageboxwidth(const char* title, const char* message) {
  const int messagewidth = textfont().getwidth(message);
  int width = messagewidth > 110 ? messagewidth + 40 : 150;
  const int titlewidth = textfont().getwidth(title) + 2 * TITLE_MARGIN;
  if (titlewidth > width) width = titlewidth;
  return std::min(width, SCREENWIDTH);
}

// The longest start of title that is at most room wide.
void fittitle(char* fitted, int size, const char* title, int room) {
  copybounded(fitted, size, title);
  for (int n = static_cast<int>(std::strlen(fitted)); n > 0 && textfont().getwidth(fitted) > room;)
    fitted[--n] = '\0';
}

// A line of text over an OK button.
struct messagebox {
  messagebox(const char* title, const char* message);
  guibox box;
  guitext text{&box};
  textbutton ok{&box};
};

messagebox::messagebox(const char* title, const char* message) {
  const int width = messageboxwidth(title, message);
  char fitted[GUIBOX_MAX_TITLE_LENGTH];
  fittitle(fitted, sizeof fitted, title, width - TITLE_FRAME_ROOM);
  boxrow rows[] = {{20, textfont().getheight()}, {40, textbuttonheight(textfont(), 20)}};
  const int height = layoutrows(box, rows, 2, 70);
  placebox(box, 160 - width / 2, keptonscreen(70, height), width, height, fitted);
  text.setstring(message);
  text.setx(width / 2 - text.getlengthx() / 2);
  text.sety(rows[0].y);
  place(ok, "OK", width / 2 - 15, rows[1].y, 30, rows[1].height);
}

void printmessage(const char* title, const char* message) {
  printline("\n" + std::string(title) + "\n");
  printline(std::string(message) + "\n");
  printline("Press any key to continue...\n");
  readkey();
}

// A prompt and its entry over an OK button.
struct entrybox {
  entrybox(const char* title, const char* prompt, char* buffer, int maxlength);
  guibox box;
  textinputbox entry{&box};
  textbutton ok{&box};
};

entrybox::entrybox(const char* title, const char* prompt, char* buffer, int maxlength) {
  entry.setpromptstring(prompt);
  entry.setinputstring(buffer);
  entry.setmaxlength(maxlength);
  entry.setpromptfont(&textfont());
  entry.setinputfont(&textfont());
  boxrow rows[] = {{20, entry.getlengthy()}, {45, textbuttonheight(textfont(), 20)}};
  const int height = layoutrows(box, rows, 2, 80);
  placebox(box, 85, keptonscreen(70, height), 150, height, title);
  entry.setx(10);
  entry.sety(rows[0].y);
  entry.setlengthx(130);
  place(ok, "OK", 60, rows[1].y, 30, rows[1].height);
}

// The program's name and version over an OK button.
struct aboutbox {
  aboutbox();
  guibox box;
  guitext name{&box};
  guitext version{&box};
  textbutton ok{&box};
};

aboutbox::aboutbox() {
  const int h = textfont().getheight();
  boxrow rows[] = {{45, h}, {60, h}, {100, textbuttonheight(textfont(), 20)}};
  const int height = layoutrows(box, rows, 3, 130);
  placebox(box, 65, keptonscreen(35, height), 190, height, "About");
  name.setstring("Mapweave Editor");
  version.setstring((std::string("Version ") + PROGRAM_VERSION).c_str());
  name.setx(95 - name.getlengthx() / 2);
  name.sety(rows[0].y);
  version.setx(95 - version.getlengthx() / 2);
  version.sety(rows[1].y);
  place(ok, "OK", 80, rows[2].y, 30, rows[2].height);
}

}  // namespace

keypress readkey() {
  const int code = pc::getch();
  return {code, code == 0 ? pc::getch() : 0};
}

bool shiftheld() { return (pc::shift_flags() & (pc::SHIFT_RIGHT | pc::SHIFT_LEFT)) != 0; }

void dropkeys() {
  while (pc::kbhit()) pc::getch();
}

namespace {

bool pointerover(guibox& box, bool strict) {
  if (strict) return pointerstrictlyin(box.getx(), box.gety(), box.getlengthx(), box.getlengthy());
  return mouse_is_in(box) == TRUE;
}

}  // namespace

keypress waitforkeyorclick() {
  for (;;) {
    getmousestatus();
    if (mousestatus().button1 || mousestatus().button2) {
      waitforrelease();
      return {-1, 0};
    }
    if (pc::kbhit()) return readkey();
  }
}

void rundialog(guibox& box, const dialogloop& loop) {
  // A press that ended a field's editing is the next click: the pass after
  // takes it as it was, before the button can be let go.
  bool handedon = false;
  for (;;) {
    if (!handedon) getmousestatus();
    if (mousestatus().button1 && pointerover(box, loop.strict)) {
      hidemouse();
      box.activate();
      handedon = takeendingpress();
      if (!handedon) waitforrelease();
      const bool closed = loop.clicked();
      showmouse();
      if (closed) return;
      if (handedon) continue;
    }
    handedon = false;
    if (mousestatus().wheel) {
      hidemouse();
      const bool closed = box.turnwheel(mousestatus().wheel) && loop.clicked();
      showmouse();
      if (closed) return;
    }
    if (!pc::kbhit()) continue;
    // With no field being edited, keys are no one's: kept, they would
    // reach the field clicked next. Esc stands for its button.
    if (!loop.key) {
      bool escape = false;
      while (pc::kbhit()) escape = readkey().code == keys::ESC || escape;
      if (escape && loop.escape) {
        loop.escape->setwasclicked();
        if (loop.clicked()) return;
      }
      continue;
    }
    if (loop.key(readkey())) return;
  }
}

void closedialog(guibox& box) {
  hidemouse();
  box.hide();
}

namespace {

// Shows a box with Yes and No and runs it until one of them, or Y or N,
// answers: 1 for yes, 0 for no.
int askyesno(guibox& box, textbutton& yes, textbutton& no, bool escapeisno) {
  const pointer_keeper pointer;
  hidemouse();
  box.show();  // without memory for the box the question is still answered
  showmouse();
  int answer = -1;
  const auto answered = [&answer] { return answer >= 0; };
  rundialog(box, {true,
                  [&] {
                    if (yes.getwasclicked()) answer = 1;
                    if (no.getwasclicked()) answer = 0;
                    return answered();
                  },
                  [&](const keypress& key) {
                    answer = confirmanswer(key, escapeisno);
                    return answered();
                  }});
  closedialog(box);
  return answer;
}

}  // namespace

int confirm(const char* title) {
  confirmbox c(title);
  return askyesno(c.box, c.yes, c.no, true);
}

int confirmlist(const char* title, const char* question, const std::vector<std::string>& lines) {
  // No sets things aside: only a letter says it.
  listconfirmbox c(title, question, lines);
  return askyesno(c.box, c.yes, c.no, false);
}

void putmessage(const char* title, const char* message) {
  if (pc::machine_took_message(title, message)) return;
  if (getvideomode() == VIDEO_MODE_TEXT) {
    printmessage(title, message);
    return;
  }
  const pointer_keeper pointer;
  messagebox m(title, message);
  hidemouse();
  if (m.box.show() != NO_ERROR)
    endprogram("Could not display message box\nMessage:\n\n" + std::string(title) + "\n" + message + "\n");
  showmouse();
  rununtilclicked(m.box, m.ok);
  closedialog(m.box);
  dropkeys();
}

void errmsg(const char* message) { putmessage("Error", message); }

char* getstring(const char* title, const char* prompt, char* buffer, int maxlength) {
  const pointer_keeper pointer;
  buffer[0] = '\0';
  entrybox in(title, prompt, buffer, maxlength);
  if (in.box.show() != NO_ERROR) {
    hidemouse();
    closevga();
    endprogram("Could not display input box");
  }
  showmouse();
  rununtilclicked(in.box, in.ok);
  closedialog(in.box);
  dropkeys();
  return buffer;
}

// Any key closes it, as does OK.
void about() {
  const pointer_keeper pointer;
  aboutbox a;
  hidemouse();
  a.box.show();  // without memory for the box it can still be closed
  showmouse();
  rundialog(a.box, {false,
                    [&a] {
                      const bool clicked = a.ok.getwasclicked() != 0;
                      a.ok.resetwasclicked();
                      return clicked;
                    },
                    [](const keypress&) { return true; }});
  closedialog(a.box);
}
