// The "Block Attributes" dialog: the game attributes of one block (its
// five flags and the numbers that go with them) edited on a working copy
// that OK writes back and Cancel drops.
#ifndef TILESET_BLATED_H
#define TILESET_BLATED_H

#include <array>

#include "gui/gui.h"
#include "model/tileset/twv.h"

class block_attribute_editor {
 public:
  // Flags, and numbers beside them.
  static constexpr int ROWS = 5;

  block_attribute_editor();
  void setblock(tileweaveblock b) { block = b; }
  tileweaveblock getblock() const { return block; }
  // Runs the dialog on the working copy.
  void activate();
  // The block as the fields show it now, the working copy left as it is.
  tileweaveblock fieldsnow();

 private:
  // The flag boxes and the number boxes, top row first.
  std::array<checkbox*, ROWS> flagboxes();
  std::array<numeric_entrybox*, ROWS> numberboxes();
  void placewidgets();
  void fillwidgets();
  void takewidgets();

  tileweaveblock block;
  guibox abox;
  checkbox passablebox;
  checkbox eventbox;
  checkbox monsterbox;
  checkbox farjumpbox;
  checkbox localjumpbox;
  numeric_entrybox eventnumbox;
  numeric_entrybox domainbox;
  numeric_entrybox jumpnumbox;
  numeric_entrybox jumpxbox;
  numeric_entrybox jumpybox;
  textbutton okbutton;
  textbutton cancelbutton;
};

// Edits the attributes of b in place; after Cancel b is as it was. With
// the set b belongs to, a stop from outside while the dialog is up puts
// the fields as they are into b (the set's edit pending), so that its
// recovery copy holds them.
void edit_twvblock_attributes(tileweaveblock* b, io_file* set = nullptr);

#endif
