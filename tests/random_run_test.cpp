// A long random run of the whole program on the sample world: at every
// step a check looks at what is on the screen and gives the next input,
// chosen at random among those that mean something there (keys, clicks
// and drags on the map editor, its panel and dialogs, the tile set
// editor, the pixel editor, the file browser, the questions and message
// boxes). After the steps it quits through "Exit to DOS", and every file
// of the world folder must load again.
//
// MAPWEAVE_RANDOM_SEED and MAPWEAVE_RANDOM_STEPS choose the run;
// MAPWEAVE_RANDOM_TRACE=1 prints each step's screen and input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/main.h"
#include "gui/gui.h"
#include "gui/toolkit.h"
#include "model/files/serial.h"
#include "model/map/mwv.h"
#include "model/palette/hwv.h"
#include "model/tileset/twv.h"
#include "platform/dosfs.h"
#include "platform/keys.h"
#include "screen/vga.h"
#include "support/harness.h"
#include "tools/world.h"

namespace {

using pc::mouse_button;
using testing_support::font_glyphs;
using testing_support::machine_test;
using testing_support::world_folder;

namespace fs = std::filesystem;

constexpr unsigned DEFAULT_SEED = 20240611;
constexpr int DEFAULT_STEPS = 3000;
// Quitting takes a few dozen steps; a run that has not ended long after
// its last step has lost its way out.
constexpr int MOST_STEPS_TO_QUIT = 1500;

long from_environment(const char* name, long fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::strtol(value, nullptr, 10) : fallback;
}

// What the generator thinks is on the screen.
enum class screen {
  map_editor,
  tileset_editor,
  pixel_editor,
  confirm,
  save_question,
  create_question,
  message,
  browser,
  serial_table,
  map_settings,
  configuration,
  block_attributes,
  set_color,
  block_count,
  about,
  unknown,  // the overview, the BMP viewer
};

const char* screen_name(screen s) {
  switch (s) {
    case screen::map_editor: return "map editor";
    case screen::tileset_editor: return "tile set editor";
    case screen::pixel_editor: return "pixel editor";
    case screen::confirm: return "confirmation";
    case screen::save_question: return "save question";
    case screen::create_question: return "create question";
    case screen::message: return "message box";
    case screen::browser: return "file browser";
    case screen::serial_table: return "serial table editor";
    case screen::map_settings: return "map settings";
    case screen::configuration: return "configuration";
    case screen::block_attributes: return "block attributes";
    case screen::set_color: return "set color";
    case screen::block_count: return "tile set settings";
    case screen::about: return "about box";
    case screen::unknown: return "screen without text";
  }
  return "?";
}

// A dialog box found by its title bar.
struct box {
  int x, y, width, height;
  screen kind;
};

// The run lost its way: it cannot go on from this screen.
struct run_lost : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class random_run {
 public:
  random_run(pc::scripted_machine& m, const font_glyphs& g, unsigned seed, int steps)
      : machine_(m), glyphs_(g), rng_(seed), steps_(steps) {}

  void start() {
    machine_.call([this] { next(); });
  }
  int step() const { return step_; }
  bool finishing() const { return step_ > steps_; }
  // The last inputs, newest last, for the failure message.
  std::string recent() const {
    std::string all;
    for (const std::string& s : recent_) all += "\n  " + s;
    return all;
  }
  // How many steps found each screen.
  std::string visits() const {
    std::ostringstream out;
    for (int s = 0; s <= static_cast<int>(screen::unknown); ++s)
      out << screen_name(static_cast<screen>(s)) << " " << visits_[s] << "; ";
    return out.str();
  }
  int visits(screen s) const { return visits_[static_cast<int>(s)]; }

 private:
  pc::scripted_machine& machine_;
  const font_glyphs& glyphs_;
  std::mt19937 rng_;
  int steps_;
  int step_ = 0;
  std::deque<std::string> recent_;
  std::string action_;
  int visits_[static_cast<int>(screen::unknown) + 1] = {};
  bool trace_ = from_environment("MAPWEAVE_RANDOM_TRACE", 0) != 0;

  // Randomness.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  template <class T>
  const T& one_of(const std::vector<T>& v) {
    return v[static_cast<std::size_t>(pick(static_cast<int>(v.size())))];
  }

  // Inputs.
  void say(const std::string& what) { action_ += (action_.empty() ? "" : ", ") + what; }
  void click(int x, int y, mouse_button b = mouse_button::left) {
    say("click " + std::string(b == mouse_button::left ? "" : "right ") + "(" + std::to_string(x) + ", " +
        std::to_string(y) + ")");
    machine_.click(x, y, b);
  }
  void key(int code) {
    say("key " + std::to_string(code));
    machine_.key(code);
  }
  void extended(int scan, int shift = 0) {
    say("extended key " + std::to_string(scan) + (shift ? " shifted" : ""));
    machine_.extended_key(scan, shift);
  }
  void drag(int x1, int y1, int x2, int y2, mouse_button b = mouse_button::left) {
    say("drag (" + std::to_string(x1) + ", " + std::to_string(y1) + ") to (" + std::to_string(x2) + ", " +
        std::to_string(y2) + ")");
    machine_.move(x1, y1).press(b);
    const int middles = between(1, 3);
    for (int i = 1; i <= middles; ++i)
      machine_.move(x1 + (x2 - x1) * i / (middles + 1), y1 + (y2 - y1) * i / (middles + 1));
    machine_.move(x2, y2).release(b);
  }
  // Clicks into a text field, empties it and types text, ending with Enter.
  void field(int x, int y, const std::string& text) {
    click(x, y);
    say("type \"" + text + "\"");
    for (int i = 0; i < 14; ++i) machine_.extended_key(keys::SCAN_RIGHT);
    for (int i = 0; i < 14; ++i) machine_.key(keys::BACKSPACE);
    machine_.type(text);
    machine_.key(keys::ENTER);
  }
  std::string number(int low, int high) { return std::to_string(between(low, high)); }

  // Looking at the screen.
  int pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= SCREENWIDTH || y >= SCREENHEIGHT) return -1;
    return machine_.pixel(x, y);
  }
  std::optional<pc::text_match> find(const std::string& text, int left, int top, int right,
                                     int bottom) const {
    return machine_.find_text(glyphs_, text, left, top, right, bottom);
  }
  bool shown(const std::string& text, int left, int top, int right, int bottom) const {
    return find(text, left, top, right, bottom).has_value();
  }
  // A title is drawn 2 rows below the box's top: a title further down in
  // the band is that of a box in front.
  bool in_title(const box& b, const std::string& text) const {
    return shown(text, b.x, b.y + 2, b.x + b.width, b.y + 2 + textfont().getheight());
  }
  // Clicks the middle of a text inside a box; false when it is not there.
  bool click_text(const box& b, const std::string& text, mouse_button button = mouse_button::left) {
    const auto at = find(text, b.x, b.y + BOXTITLEHEIGHT, b.x + b.width, b.y + b.height);
    if (!at) return false;
    click(at->x + textfont().getwidth(text.c_str()) / 2, at->y + textfont().getheight() / 2, button);
    return true;
  }

  // A text in a band of rows of a box, from top to bottom below its top.
  bool in_band(const box& b, const std::string& text, int top, int bottom) const {
    return shown(text, b.x, b.y + top, b.x + b.width, b.y + bottom);
  }

  // By the title, or for the questions by the texts at their places.
  screen classify(const box& b) const {
    if (in_title(b, "Serial Table")) return screen::serial_table;
    if (in_title(b, "Mapweave Settings")) return screen::map_settings;
    if (in_title(b, "Editor Configuration")) return screen::configuration;
    if (in_title(b, "Block Attributes")) return screen::block_attributes;
    if (in_title(b, "Set Color")) return screen::set_color;
    if (in_title(b, "Tileweave Settings")) return screen::block_count;
    if (in_title(b, "About")) return screen::about;
    if (b.height >= 150) return in_band(b, "File Mask", 30, 50) ? screen::browser : screen::unknown;
    if (in_band(b, "Are you sure?", 18, 42)) return screen::confirm;
    if (in_band(b, "Create it?", 15, 35)) return screen::create_question;
    if (in_band(b, "Save As", 35, 65)) return screen::save_question;
    if (in_band(b, "OK", 35, 65)) return screen::message;
    return screen::unknown;  // a notice while a file is read or written
  }

  // The boxes on the screen: a row of title bar colour with the frame at
  // its left and above it.
  std::vector<box> boxes() const {
    std::vector<box> found;
    for (int y = 1; y < SCREENHEIGHT; ++y)
      for (int x = 1; x < SCREENWIDTH; ++x) {
        if (pixel(x, y) != GUIBOX_TITLEBAR_COLOR || pixel(x - 1, y) != GUIBOX_FRAME_COLOR ||
            pixel(x, y - 1) != GUIBOX_FRAME_COLOR)
          continue;
        int end = x;
        while (pixel(end, y) == GUIBOX_TITLEBAR_COLOR) ++end;
        if (end - x < 20) continue;
        box b{x - 1, y - 1, end - x + 2, 0, screen::unknown};
        while (pixel(b.x, b.y + b.height) == GUIBOX_FRAME_COLOR) ++b.height;
        b.kind = classify(b);
        found.push_back(b);
        x = end;
      }
    return found;
  }

  static int depth(screen s) {
    switch (s) {
      case screen::confirm:
      case screen::save_question:
      case screen::create_question:
      case screen::message: return 0;
      case screen::browser: return 1;
      case screen::serial_table: return 2;
      case screen::unknown: return 4;
      default: return 3;
    }
  }

  // The box in front: the one opened last, from the one behind it.
  std::optional<box> front_box() const {
    std::optional<box> front;
    for (const box& b : boxes())
      if (b.kind != screen::unknown && (!front || depth(b.kind) < depth(front->kind))) front = b;
    return front;
  }

  screen editor_on_screen() const {
    if (shown("Ctrl", 282, 43, 316, 63) && shown("Tileweave", 240, 70, 320, 86)) return screen::map_editor;
    if (shown("Attr", 246, 88, 278, 108) && shown("Block", 240, 70, 320, 86)) return screen::tileset_editor;
    if (shown("P", 3, 15, 23, 35) && shown("G", 3, 59, 23, 79)) return screen::pixel_editor;
    return screen::unknown;
  }

  void next() {
    ++step_;
    action_.clear();
    if (step_ > steps_ + MOST_STEPS_TO_QUIT)
      throw run_lost("the run did not find its way out of the program");
    const std::optional<box> front = front_box();
    const screen s = front ? front->kind : editor_on_screen();
    ++visits_[static_cast<int>(s)];
    const box b = front.value_or(box{0, 0, SCREENWIDTH, SCREENHEIGHT, s});
    switch (s) {
      case screen::map_editor: map_editor(); break;
      case screen::tileset_editor: tileset_editor(); break;
      case screen::pixel_editor: pixel_editor(); break;
      case screen::confirm: confirm(b); break;
      case screen::save_question: save_question(b); break;
      case screen::create_question: create_question(b); break;
      case screen::message: message(b); break;
      case screen::browser: browser(b); break;
      case screen::serial_table: serial_table(b); break;
      case screen::map_settings: map_settings(b); break;
      case screen::configuration: configuration(b); break;
      case screen::block_attributes: block_attributes(b); break;
      case screen::set_color: set_color(b); break;
      case screen::block_count: block_count(b); break;
      case screen::about: about(b); break;
      case screen::unknown: unknown(); break;
    }
    const std::string line = "step " + std::to_string(step_) + " on the " + screen_name(s) + ": " + action_;
    if (trace_) std::cerr << line << "\n";
    recent_.push_back(line);
    if (recent_.size() > 8) recent_.pop_front();
    machine_.wait_polls(3).call([this] { next(); });
  }

  // Drags a box by its title bar, or does nothing and says false.
  bool maybe_drag_title(const box& b) {
    if (finishing() || !chance(0.04)) return false;
    const int x = b.x + between(3, 15);
    const int y = b.y + 5;
    drag(x, y, x + between(-40, 40), y + between(-30, 30));
    return true;
  }

  void panel_button(int x, int y, int width = 32, int height = 20) {
    click(240 + x + between(2, width - 3), y + between(2, height - 3));
  }

  // The map editor.
  void map_editor() {
    if (finishing()) return key(keys::ESC);
    const int r = pick(100);
    if (r < 20) {
      const int arrows[] = {keys::SCAN_UP, keys::SCAN_DOWN, keys::SCAN_LEFT, keys::SCAN_RIGHT};
      extended(arrows[pick(4)], chance(0.3) ? pc::SHIFT_LEFT : 0);
    } else if (r < 26) {
      const int scrolls[] = {keys::SCAN_CTRL_UP,          keys::SCAN_CTRL_DOWN,
                             keys::SCAN_CTRL_LEFT,        keys::SCAN_CTRL_RIGHT,
                             keys::SCAN_CTRL_KEYPAD_PLUS, keys::SCAN_CTRL_KEYPAD_MINUS};
      extended(scrolls[pick(6)]);
    } else if (r < 38) {
      const int cells[] = {' ', '+', '-', keys::ENTER};
      key(cells[pick(4)]);
    } else if (r < 52) {
      click(between(1, 238), between(1, 198), chance(0.5) ? mouse_button::left : mouse_button::right);
    } else if (r < 55) {
      // The pointer rests on an edge: the view scrolls.
      const int edges[][2] = {{0, 100}, {SCREENWIDTH - 1, 100}, {120, 0}, {120, SCREENHEIGHT - 1}};
      const auto& e = edges[pick(4)];
      say("rest on the edge at (" + std::to_string(e[0]) + ", " + std::to_string(e[1]) + ")");
      machine_.move(e[0], e[1]).wait_polls(between(1, 20)).move(120, 100);
    } else if (r < 80) {
      struct {
        int x, y, w, h;
      } buttons[] = {{6, 18, 32, 20},  {42, 18, 32, 20}, {6, 43, 32, 20},   {42, 43, 32, 20},
                     {6, 88, 32, 20},  {42, 88, 32, 20}, {6, 113, 15, 15},  {59, 113, 15, 15},
                     {6, 153, 32, 20}, {6, 178, 32, 20}, {42, 153, 32, 20}, {42, 178, 32, 20}};
      const auto& p = buttons[pick(12)];
      panel_button(p.x, p.y, p.w, p.h);
    } else if (r < 97) {
      const int letters[] = {'A', 'B', 'C', 'E', 'L', 'M', 'N', 'S', 'V', 'W', 'b', 'e', 'c', 'm'};
      key(letters[pick(14)]);
    } else {
      key(keys::ESC);
    }
  }

  // The tile set editor.
  void tileset_editor() {
    if (finishing()) return key(keys::ESC);
    const int r = pick(100);
    if (r < 20) {
      const int arrows[] = {keys::SCAN_UP, keys::SCAN_DOWN, keys::SCAN_LEFT, keys::SCAN_RIGHT};
      extended(arrows[pick(4)]);
    } else if (r < 35) {
      click(between(0, 239), between(0, 199));
    } else if (r < 45) {
      key(chance(0.5) ? ' ' : keys::ENTER);
    } else if (r < 75) {
      struct {
        int x, y;
      } buttons[] = {{6, 18},  {42, 18},  {6, 43},  {42, 43},  {6, 88},  {42, 88},
                     {6, 113}, {42, 113}, {6, 138}, {42, 138}, {6, 178}, {42, 178}};
      const auto& p = buttons[pick(12)];
      panel_button(p.x, p.y);
    } else if (r < 94) {
      const int letters[] = {'A', 'B', 'C', 'E', 'F', 'L', 'M', 'S', 'T', 'V', 't', 'm'};
      key(letters[pick(12)]);
    } else {
      key(keys::ESC);
    }
  }

  // The pixel editor, its tool panel and palette box.
  void pixel_editor() {
    if (finishing()) return key(keys::ESC);
    const int r = pick(100);
    const mouse_button button = chance(0.6) ? mouse_button::left : mouse_button::right;
    if (r < 14) {
      struct {
        int x, y;
      } tools[] = {{3, 3},   {25, 3},  {47, 3}, {69, 3}, {3, 25}, {25, 25},
                   {47, 25}, {69, 25}, {3, 47}, {3, 69}, {25, 69}};
      const auto& t = tools[pick(11)];
      click(t.x + between(2, 17), 12 + t.y + between(2, 17));
    } else if (r < 40) {
      drag(between(100, 290), between(12, 175), between(100, 290), between(12, 175), button);
    } else if (r < 52) {
      click(between(100, 290), between(12, 175), button);
    } else if (r < 64) {
      // A swatch; the same one twice opens "Set Color".
      const int x = between(1, 78), y = between(116, 185);
      click(x, y, button);
      if (chance(0.5)) click(x, y, button);
    } else if (r < 67) {
      click(between(83, 96), between(116, 185));  // the other page of colours
    } else if (r < 80) {
      const int letters[] = {'P', 'L', 'A', 'C', 'S', 'H', 'B', 'I', 'W', 'G', 'R', '=', '+', '-'};
      key(letters[pick(14)]);
    } else if (r < 96) {
      const int arrows[] = {keys::SCAN_UP, keys::SCAN_DOWN, keys::SCAN_LEFT, keys::SCAN_RIGHT};
      extended(arrows[pick(4)]);
    } else {
      key(keys::ESC);
    }
  }

  // Questions and messages.
  void confirm(const box& b) {
    const bool exiting = in_title(b, "Exit to DOS");
    const bool yes = exiting ? finishing() : chance(0.5);
    if (chance(0.5)) return key(yes ? (chance(0.5) ? 'y' : 'Y') : 'n');
    if (!click_text(b, yes ? "Yes" : "No")) key(yes ? 'y' : 'n');
  }

  void save_question(const box& b) {
    static const std::vector<std::pair<const char*, int>> answers = {
        {"Yes", 'y'}, {"No", 'n'}, {"Cancel", 'c'}, {"Save As", 'a'}};
    std::pair<const char*, int> answer = one_of(answers);
    if (finishing())
      answer = step_ < steps_ + MOST_STEPS_TO_QUIT / 3 && chance(0.6) ? answers[0] : answers[1];
    if (chance(0.5) || !click_text(b, answer.first)) key(answer.second);
  }

  void create_question(const box& b) {
    const bool yes = !finishing() && chance(0.5);
    if (chance(0.5) || !click_text(b, yes ? "Yes" : "No")) key(yes ? 'y' : 'n');
  }

  void message(const box& b) {
    if (maybe_drag_title(b)) return;
    if (!click_text(b, "OK")) throw run_lost("a message box without its OK");
  }

  void about(const box& b) {
    if (chance(0.5)) return key(chance(0.5) ? keys::ENTER : 'x');
    if (!click_text(b, "OK")) key(keys::ENTER);
  }

  // The file browser: lists, fields, OK and Cancel.
  void browser(const box& b) {
    if (maybe_drag_title(b)) return;
    // Names are typed only for a document's own load or save: a table's
    // entry (a "Select" browser, or one whose title cannot be read) takes
    // only files that are there.
    const bool saving = in_title(b, "Save");
    const bool selecting = !saving && !in_title(b, "Load");
    const char* mask = in_title(b, "Mapweave")    ? "*.MWV"
                       : in_title(b, "Tileweave") ? "*.TWV"
                       : in_title(b, "Hueweave")  ? "*.HWV"
                                                  : "*.BMP";
    const int item = textfont().getheight() + LISTBOX_TEXT_SPACING;
    const auto list_item = [&](int listx, int k) {
      return std::pair<int, int>{b.x + listx + between(4, 60),
                                 b.y + 75 + LISTBOX_BORDER_OFFSETY + k * item + item / 2};
    };
    if (finishing() && (!selecting || chance(0.2))) {
      if (saving && chance(0.5)) {
        field(b.x + 138 + 40, b.y + 50 + 4, one_of(std::vector<std::string>{"ENDING", "LAST"}));
        return click_text(b, "OK") ? void() : key(keys::ENTER);
      }
      if (!click_text(b, "Cancel")) throw run_lost("a browser without its Cancel");
      return;
    }
    const int r = pick(100);
    if (r < 30) {
      const auto at = list_item(140, pick(5));
      click(at.first, at.second);
      if (chance(0.3)) click(at.first, at.second);  // a double click takes the file
    } else if (r < 48) {
      const auto at = list_item(10, pick(5));
      click(at.first, at.second);
      if (chance(0.7)) click(at.first, at.second);  // a double click opens the folder
    } else if (r < 54) {
      click(b.x + 10 + 104, b.y + 75 + between(2, 70));  // the scroll buttons of the lists
    } else if (r < 60) {
      field(b.x + 8 + 40, b.y + 50 + 4, mask);
    } else if (r < 70 && !selecting) {
      const std::vector<std::string> names = {"ISLAND",   "ISLET",  "TERRAIN", "VILLAGE",
                                              "DAYLIGHT", "RANDOM", "SPARE",   "NEW1"};
      field(b.x + 138 + 40, b.y + 50 + 4, one_of(names));
    } else if (r < 85) {
      if (!click_text(b, "OK")) throw run_lost("a browser without its OK");
    } else {
      if (!click_text(b, "Cancel")) throw run_lost("a browser without its Cancel");
    }
  }

  void serial_table(const box& b) {
    if (maybe_drag_title(b)) return;
    const int item = textfont().getheight() + LISTBOX_TEXT_SPACING;
    if (finishing() && chance(0.7)) {
      // The first entry, then Ok: a map's settings take no number the
      // table does not have.
      click(b.x + 10 + 30, b.y + 45 + LISTBOX_BORDER_OFFSETY + item / 2);
      return click(b.x + 120 + 20, b.y + 25 + 10);
    }
    const int r = pick(100);
    if (r < 35) {
      const int x = b.x + 10 + between(4, 60),
                y = b.y + 45 + LISTBOX_BORDER_OFFSETY + pick(6) * item + item / 2;
      click(x, y);
      if (chance(0.15)) click(x, y);  // a double click closes the editor
    } else {
      const int ys[] = {25, 25, 55, 85, 115};
      click(b.x + 120 + between(3, 36), b.y + ys[pick(r < 98 ? 4 : 5)] + between(3, 16));
    }
  }

  void map_settings(const box& b) {
    if (maybe_drag_title(b)) return;
    // A map whose numbers the tables lack is sent back here until they
    // are put right: quitting goes on trying what a user would.
    if (finishing() && chance(0.5)) return click(b.x + (chance(0.7) ? 95 : 155) + 20, b.y + 165 + 10);
    const int item = textfont().getheight() + LISTBOX_TEXT_SPACING;
    const int r = pick(100);
    if (r < 20) {
      click(b.x + 10 + between(4, 60), b.y + 40 + LISTBOX_BORDER_OFFSETY + pick(4) * item + item / 2);
    } else if (r < 38) {
      const int ys[] = {40, 63, 86};
      click(b.x + 120 + between(3, 32), b.y + ys[pick(r < 36 ? 2 : 3)] + between(3, 16));
    } else if (r < 45) {
      click(b.x + 90 + between(3, 32), b.y + 134 + between(3, 16));
    } else if (r < 60) {
      const bool wide = chance(0.5);
      field(b.x + (wide ? 140 : 210) + 50, b.y + 135 + 4, chance(0.9) ? number(16, 90) : number(0, 400));
    } else if (r < 72) {
      const int ys[] = {35, 55, 75, 95};
      field(b.x + 170 + 70, b.y + ys[pick(4)] + 4, chance(0.9) ? number(0, 3) : number(0, 70000));
    } else if (r < 88) {
      click(b.x + 95 + between(3, 36), b.y + 165 + between(3, 16));
    } else {
      click(b.x + 155 + between(3, 36), b.y + 165 + between(3, 16));
    }
  }

  void configuration(const box& b) {
    if (maybe_drag_title(b)) return;
    if (finishing()) return click(b.x + 125 + 20, b.y + 45 + 10);
    const int r = pick(100);
    if (r < 20) {
      field(b.x + 10 + 120, b.y + 20 + 4, one_of(std::vector<std::string>{"ISLAND.MWV", "ISLET.MWV"}));
    } else if (r < 45) {
      click(b.x + 180 + between(3, 36), b.y + 20 + between(3, 16));
    } else if (r < 70) {
      click(b.x + 65 + between(3, 36), b.y + 45 + between(3, 16));
    } else {
      click(b.x + 125 + between(3, 36), b.y + 45 + between(3, 16));
    }
  }

  void block_attributes(const box& b) {
    if (maybe_drag_title(b)) return;
    if (finishing()) {
      if (!click_text(b, "Cancel")) throw run_lost("Block Attributes without Cancel");
      return;
    }
    const int r = pick(100);
    if (r < 35) {
      click(b.x + 10 + between(1, 8), b.y + 20 + 20 * pick(5) + between(1, 8));
    } else if (r < 65) {
      field(b.x + 100 + 80, b.y + 20 + 20 * pick(5), chance(0.9) ? number(0, 255) : number(0, 70000));
    } else if (!click_text(b, r < 85 ? "OK" : "Cancel")) {
      throw run_lost("Block Attributes without its buttons");
    }
  }

  void set_color(const box& b) {
    if (maybe_drag_title(b)) return;
    if (finishing()) {
      if (!click_text(b, "Cancel")) throw run_lost("Set Color without Cancel");
      return;
    }
    const int r = pick(100);
    if (r < 55) {
      field(b.x + 10 + 60, b.y + 20 + 20 * pick(3) + 4, chance(0.9) ? number(0, 63) : number(0, 300));
    } else if (!click_text(b, r < 80 ? "OK" : "Cancel")) {
      throw run_lost("Set Color without its buttons");
    }
  }

  void block_count(const box& b) {
    if (maybe_drag_title(b)) return;
    if (!finishing() && chance(0.5))
      return field(b.x + 10 + 90, b.y + 20 + 4, chance(0.85) ? number(1, 80) : number(0, 400));
    if (!click_text(b, "OK")) throw run_lost("Tileweave Settings without OK");
  }

  // The overview and the BMP viewer: any key or a click ends them.
  void unknown() {
    if (chance(0.5)) return key(chance(0.5) ? 'x' : keys::ESC);
    click(between(20, 300), between(20, 180));
  }
};

std::string lower_extension(const fs::path& p) {
  std::string e = p.extension().string();
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

class random_run_test : public machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    machine.set_settling_polls(4);
    ASSERT_EQ(mkworld::make_world(world.path().string()), "");
  }

  // Loads every document of the world folder through its own load, and
  // looks for the file of every table entry; what failed, one a line.
  std::string reload_world() {
    std::string failures;
    for (const auto& entry : fs::recursive_directory_iterator(world.path())) {
      if (!entry.is_regular_file()) continue;
      std::string dos_path = fs::relative(entry.path(), world.path()).string();
      for (char& c : dos_path)
        if (c == '/') c = '\\';
      const std::string ext = lower_extension(entry.path());
      int result = NO_ERROR;
      if (ext == ".mwv") {
        mapweave map;
        result = map.load(dos_path.c_str()).code;
      } else if (ext == ".twv") {
        tileweave set;
        result = set.load(dos_path.c_str()).code;
      } else if (ext == ".hwv") {
        hueweave palette;
        result = palette.load(dos_path.c_str()).code;
      } else if (ext == ".tbl") {
        serial_table table;
        result = table.load(dos_path.c_str()).code;
        for (int n = 0; result == NO_ERROR && n < table.getnum_of_entries(); ++n) {
          char path[MAX_PATH_LENGTH] = {};
          table.getpath(n, path);
          dos::ffblk found;
          if (dos::findfirst(path, &found, 0) != 0)
            failures +=
                dos_path + " entry " + std::to_string(n) + " names " + path + ", which is not there\n";
        }
      } else {
        continue;
      }
      if (result != NO_ERROR) failures += dos_path + " does not load: " + std::to_string(result) + "\n";
    }
    return failures;
  }

  world_folder world;
  font_glyphs glyphs;
};

TEST_F(random_run_test, thousands_of_random_inputs_on_every_screen_leave_files_that_load_again) {
  const unsigned seed = static_cast<unsigned>(from_environment("MAPWEAVE_RANDOM_SEED", DEFAULT_SEED));
  const int steps = static_cast<int>(from_environment("MAPWEAVE_RANDOM_STEPS", DEFAULT_STEPS));
  const std::string replay =
      "MAPWEAVE_RANDOM_SEED=" + std::to_string(seed) + " MAPWEAVE_RANDOM_STEPS=" + std::to_string(steps);
  std::cerr << "random run: " << replay << "\n";
  random_run run(machine, glyphs, seed, steps);
  run.start();
  std::string ended;
  try {
    EXPECT_EQ(mapweave_main(), 0) << replay;
  } catch (const std::exception& e) {
    ended = e.what();
  }
  ASSERT_EQ(ended, "") << replay << ", at random step " << run.step() << "; the last inputs:" << run.recent();
  EXPECT_TRUE(run.finishing()) << replay << ": the program ended at random step " << run.step()
                               << "; the last inputs:" << run.recent();
  std::cerr << "random run: " << run.step() << " steps; " << run.visits() << "\n";
  std::string failures;
  try {
    failures = reload_world();
  } catch (const std::exception& e) {
    failures = std::string("reading the world back stopped: ") + e.what();
  }
  EXPECT_EQ(failures, "") << replay;
  // The run reached the screens it is meant to cover.
  for (screen s : {screen::map_editor, screen::tileset_editor, screen::pixel_editor, screen::browser,
                   screen::map_settings, screen::serial_table, screen::save_question, screen::confirm})
    EXPECT_GT(run.visits(s), 0) << replay << ": never on the " << screen_name(s);
}

}  // namespace
