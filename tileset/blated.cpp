#include "tileset/blated.h"

#include <cstdint>

#include "gui/guifunc.h"
#include "screen/mouse.h"

namespace {

constexpr int ABOX_X = 60;
constexpr int ABOX_Y = 25;
constexpr int ABOX_WIDTH = 200;
constexpr int ABOX_HEIGHT = 150;
constexpr int FLAG_X = 10;
constexpr int NUMBER_X = 100;
constexpr int NUMBER_WIDTH = 90;
constexpr int FIRST_ROW_Y = 20;
constexpr int ROW_STEP = 20;
// A number box stands this much higher than the check box beside it, so
// that prompt and label share a line: a row begins at its number box.
constexpr int NUMBER_RISE = 3;
constexpr int BUTTON_ROW_Y = ABOX_HEIGHT - 30;
constexpr int BUTTON_WIDTH = 40;
constexpr int BUTTON_HEIGHT = 20;

// The rows of the dialog, top to bottom: a flag on the left, a number on
// the right.
const char* const FLAG_LABELS[block_attribute_editor::ROWS] = {"Special Event", "Monsters", "Far Jump",
                                                               "Local Jump", "Impassable"};
const int FLAG_BITS[block_attribute_editor::ROWS] = {SPECIALEVENT_BIT, MONSTER_BIT, FARJUMP_BIT,
                                                     LOCALJUMP_BIT, IMPASSABLE_BIT};
const char* const NUMBER_PROMPTS[block_attribute_editor::ROWS] = {
    "Event #:", "Domain:", "Jump #:", "Jump X:", "Jump Y:"};

int larger(int a, int b) { return a > b ? a : b; }

// Check boxes take their size from the font only when they are shown.
int checkboxheight() { return larger(basefont.getheight(), DEFAULT_CHECKBOX_HEIGHT); }

}  // namespace

// The widgets go into the box flags first, then numbers, then buttons.
block_attribute_editor::block_attribute_editor() {
  for (guiobject* w : flagboxes()) w->setparent(&abox);
  for (guiobject* w : numberboxes()) w->setparent(&abox);
  okbutton.setparent(&abox);
  cancelbutton.setparent(&abox);
  placewidgets();
}

std::array<checkbox*, block_attribute_editor::ROWS> block_attribute_editor::flagboxes() {
  return {&eventbox, &monsterbox, &farjumpbox, &localjumpbox, &passablebox};
}

std::array<numeric_entrybox*, block_attribute_editor::ROWS> block_attribute_editor::numberboxes() {
  return {&eventnumbox, &domainbox, &jumpnumbox, &jumpxbox, &jumpybox};
}

// The rows keep their places with the system font; a taller one pushes
// down those it would make overlap, and the buttons.
void block_attribute_editor::placewidgets() {
  abox.setfont(&basefont);
  abox.settitle("Block Attributes");
  for (int i = 0; i < ROWS; ++i) {
    flagboxes()[i]->setstring(FLAG_LABELS[i]);
    flagboxes()[i]->setfont(&basefont);
    place(*numberboxes()[i], NUMBER_PROMPTS[i], NUMBER_X, 0, NUMBER_WIDTH);
  }
  boxrow rows[ROWS + 1];
  const int rowheight = larger(checkboxheight() + NUMBER_RISE, eventnumbox.getlengthy());
  for (int i = 0; i < ROWS; ++i) rows[i] = {FIRST_ROW_Y - NUMBER_RISE + i * ROW_STEP, rowheight};
  rows[ROWS] = {BUTTON_ROW_Y, textbuttonheight(basefont, BUTTON_HEIGHT)};
  const int height = layoutrows(abox, rows, ROWS + 1, ABOX_HEIGHT);
  abox.setlengthx(ABOX_WIDTH);
  abox.setlengthy(height);
  abox.setx(ABOX_X);
  abox.sety(keptonscreen(ABOX_Y, height));
  for (int i = 0; i < ROWS; ++i) {
    flagboxes()[i]->setx(FLAG_X);
    flagboxes()[i]->sety(rows[i].y + NUMBER_RISE);
    numberboxes()[i]->sety(rows[i].y);
  }
  const int buttons = rows[ROWS].y;
  place(okbutton, "OK", ABOX_WIDTH / 2 - 50, buttons, BUTTON_WIDTH, rows[ROWS].height);
  place(cancelbutton, "Cancel", ABOX_WIDTH / 2 + 10, buttons, BUTTON_WIDTH, rows[ROWS].height);
}

void block_attribute_editor::fillwidgets() {
  for (int i = 0; i < ROWS; ++i) flagboxes()[i]->setchecked(block.infobyte & FLAG_BITS[i]);
  eventnumbox.setnumber(block.eventnum);
  domainbox.setnumber(block.monsterdomain);
  jumpnumbox.setnumber(block.farjmpnum);
  jumpxbox.setnumber(block.jumpx);
  jumpybox.setnumber(block.jumpy);
}

// The bits the dialog does not show keep their values; the numbers are
// cut to their fields' widths, not checked.
void block_attribute_editor::takewidgets() {
  for (int i = 0; i < ROWS; ++i) {
    const int bit = FLAG_BITS[i];
    const int kept = block.infobyte & ~bit;
    block.infobyte = static_cast<std::uint8_t>(flagboxes()[i]->getchecked() ? kept | bit : kept);
  }
  block.eventnum = static_cast<std::uint16_t>(eventnumbox.getnumber());
  block.monsterdomain = static_cast<std::uint16_t>(domainbox.getnumber());
  block.farjmpnum = static_cast<std::uint16_t>(jumpnumbox.getnumber());
  block.jumpx = static_cast<std::uint8_t>(jumpxbox.getnumber());
  block.jumpy = static_cast<std::uint8_t>(jumpybox.getnumber());
}

// Without memory for the box the block is left as it is.
void block_attribute_editor::activate() {
  const pointer_keeper pointer;
  hidemouse();
  fillwidgets();
  if (abox.show() != NO_ERROR) return;
  showmouse();
  bool cancelled = false;
  rundialog(abox, {false,
                   [&] {
                     cancelled = cancelbutton.getwasclicked() != 0;
                     return cancelled || okbutton.getwasclicked() != 0;
                   },
                   nullptr, &cancelbutton});
  if (!cancelled) takewidgets();
  closedialog(abox);
  dropkeys();  // keys typed outside a number box must not act behind the box
}

void edit_twvblock_attributes(tileweaveblock* b) {
  if (!b) return;
  block_attribute_editor editor;
  editor.setblock(*b);
  editor.activate();
  *b = editor.getblock();
}
