#include "editors/tileset/blated.h"

#include <algorithm>

#include "gui/guifunc.h"
#include "gui/toolkit.h"
#include "model/files/registry.h"
#include "model/tileset/blockfields.h"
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
const struct {
  block_field_id flag;
  block_field_id number;
} ROW_FIELDS[block_attribute_editor::ROWS] = {{BLOCK_EVENT, BLOCK_EVENTNUM},
                                              {BLOCK_MONSTER, BLOCK_MONSTERDOMAIN},
                                              {BLOCK_FARJUMP, BLOCK_FARJUMPNUM},
                                              {BLOCK_LOCALJUMP, BLOCK_JUMPX},
                                              {BLOCK_IMPASSABLE, BLOCK_JUMPY}};

const block_field& flag_of(int row) { return block_field_of(ROW_FIELDS[row].flag); }
const block_field& number_of(int row) { return block_field_of(ROW_FIELDS[row].number); }

// Check boxes take their size from the font only when they are shown.
int checkboxheight() { return std::max(textfont().getheight(), DEFAULT_CHECKBOX_HEIGHT); }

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
  abox.setfont(&textfont());
  abox.settitle("Block Attributes");
  for (int i = 0; i < ROWS; ++i) {
    flagboxes()[i]->setstring(flag_of(i).label);
    flagboxes()[i]->setfont(&textfont());
    place(*numberboxes()[i], number_of(i).label, NUMBER_X, 0, NUMBER_WIDTH);
  }
  boxrow rows[ROWS + 1];
  const int rowheight = std::max(checkboxheight() + NUMBER_RISE, eventnumbox.getlengthy());
  for (int i = 0; i < ROWS; ++i) rows[i] = {FIRST_ROW_Y - NUMBER_RISE + i * ROW_STEP, rowheight};
  rows[ROWS] = {BUTTON_ROW_Y, textbuttonheight(textfont(), BUTTON_HEIGHT)};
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
  for (int i = 0; i < ROWS; ++i) {
    flagboxes()[i]->setchecked(block_field_value(block, flag_of(i)));
    numberboxes()[i]->setnumber(block_field_value(block, number_of(i)));
  }
}

// The bits the dialog does not show keep their values; the numbers are
// cut to their fields' widths, not checked.
void block_attribute_editor::takewidgets() {
  for (int i = 0; i < ROWS; ++i) {
    set_block_field_value(block, flag_of(i), flagboxes()[i]->getchecked());
    set_block_field_value(block, number_of(i), numberboxes()[i]->getnumber());
  }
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

namespace {

// The registry holds it while the dialog is up, however the dialog ends.
class attributes_at_a_stop : public pending_edit {
 public:
  attributes_at_a_stop(block_attribute_editor& e, tileweaveblock& b, io_file& s, document_registry& r)
      : editor(e), block(b), set(s), documents(r) {
    documents.setpendingedit(this);
  }
  ~attributes_at_a_stop() { documents.setpendingedit(nullptr); }
  attributes_at_a_stop(const attributes_at_a_stop&) = delete;
  attributes_at_a_stop& operator=(const attributes_at_a_stop&) = delete;
  void putinto() override {
    block = editor.fieldsnow();
    set.markeditpending();
  }

 private:
  block_attribute_editor& editor;
  tileweaveblock& block;
  io_file& set;
  document_registry& documents;
};

}  // namespace

tileweaveblock block_attribute_editor::fieldsnow() {
  const tileweaveblock kept = block;
  takewidgets();
  const tileweaveblock now = block;
  block = kept;
  return now;
}

void edit_twvblock_attributes(tileweaveblock* b, io_file* set) {
  if (!b) return;
  block_attribute_editor editor;
  editor.setblock(*b);
  document_registry* documents = set ? set->getregistry() : nullptr;
  if (documents) {
    const attributes_at_a_stop atstop(editor, *b, *set, *documents);
    editor.activate();
  } else {
    editor.activate();
  }
  *b = editor.getblock();
}
