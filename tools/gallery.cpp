// gallery <folder>: lays out one of each widget and each standard dialog
// on the scripted machine and writes their pictures into folder as PNGs,
// for a person to look at.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "editors/pixel/zoomedit.h"
#include "editors/tileset/blated.h"
#include "editors/tileset/twvedit.h"
#include "gui/gui.h"
#include "gui/guifunc.h"
#include "gui/toolkit.h"
#include "platform/keys.h"
#include "platform/scripted.h"
#include "screen/mouse.h"
#include "screen/vga.h"
#include "tools/basefont_art.h"
#include "tools/fontart.h"

namespace {

// A backdrop like an editor screen, so that boxes show what they cover.
void draw_backdrop() {
  // One box per 24 x 20 cell, the size of a tile block. The sum of column and row picks the
  // colour: cell (0, 0) is even and gets 122, cell (1, 0) is odd and gets 120, which makes a
  // checkerboard.
  for (int y = 0; y < SCREENHEIGHT; y += 20)
    for (int x = 0; x < SCREENWIDTH; x += 24)
      drawbox(x, y, 24, 20, 2, static_cast<unsigned char>(((x / 24 + y / 20) % 2) ? 120 : 122));
}

// Takes its picture directly, with no input queued: the panel is shown once and written out. The
// widgets are declared after the panel they are given, so they are destroyed before it.
void widgets_page(pc::scripted_machine& m, const std::string& folder) {
  draw_backdrop();
  guipanel panel;
  panel.setlengthx(300);
  panel.setlengthy(180);
  panel.setx(10);
  panel.sety(10);
  guitext caption(&panel);
  caption.setstring("One of each widget");
  caption.setx(10);
  caption.sety(6);
  guiline line(&panel);
  line.setx(10);
  line.sety(18);
  line.setlengthx(280);
  textbutton ok(&panel);
  ok.setstring("OK");
  ok.setx(10);
  ok.sety(26);
  ok.setlengthx(40);
  ok.setlengthy(20);
  textbutton sunk(&panel);
  sunk.setstring("Pressed");
  sunk.setx(60);
  sunk.sety(26);
  sunk.setlengthx(50);
  sunk.setlengthy(20);
  sunk.setstayspressed(1);
  sunk.setpressed(1);
  button plain(&panel);
  plain.setx(120);
  plain.sety(26);
  plain.setlengthx(20);
  plain.setlengthy(20);
  checkbox on(&panel);
  on.setstring("Impassable");
  on.setchecked(1);
  on.setx(150);
  on.sety(26);
  checkbox off(&panel);
  off.setstring("Monster");
  off.setx(150);
  off.sety(38);
  colorbox swatch(&panel);
  swatch.setx(240);
  swatch.sety(26);
  swatch.setlengthx(20);
  swatch.setlengthy(20);
  swatch.setfillcolor(44);
  // Twelve characters of an 8.3 name and the terminator; the maximum length set on the entry box
  // below has to agree with this array.
  char name[13] = "FOREST.TWV";
  textinputbox entry(&panel);
  entry.setpromptstring("File:");
  entry.setinputstring(name);
  entry.setmaxlength(13);
  entry.setinputfont(&textfont());
  entry.setx(10);
  entry.sety(56);
  entry.setlengthx(130);
  numeric_entrybox number(&panel);
  number.setpromptstring("Width:");
  number.setinputfont(&textfont());
  number.setnumber(255);
  number.setx(150);
  number.sety(56);
  number.setlengthx(90);
  // The texts and the pointers to them are declared before the list, so they outlive it. The count
  // given to setnumofitems must match these arrays.
  char item_text[8][13] = {"FOREST.TWV", "WATER.TWV", "TOWN.TWV",   "CAVE.TWV",
                           "DESERT.TWV", "SNOW.TWV",  "CASTLE.TWV", "SWAMP.TWV"};
  char* items[8];
  for (int i = 0; i < 8; ++i) items[i] = item_text[i];
  listbox list(&panel);
  list.setlengthx(110);
  list.setlengthy(74);
  list.setx(10);
  list.sety(80);
  list.setstring(items);
  list.setnumofitems(8);
  list.setselection(2);
  hidemouse();
  panel.show();
  m.write_png(folder + "/widgets.png");
}

// Opens one dialog over the backdrop. The picture is taken by a snapshot step that the caller
// queues beforehand, with the input that closes the dialog after it. Here name serves just the
// printed message, so it must equal the name given to snapshot.
void dialog_page(pc::scripted_machine& m, const std::string& folder, const char* name,
                 const std::function<void(pc::scripted_machine&)>& open) {
  clrscreen();
  draw_backdrop();
  showmouse();
  open(m);
  std::printf("wrote %s/%s.png\n", folder.c_str(), name);
}

// A block of rings in the palette box's colours, so that each zoom level
// shows its magnification and how the block tiles.
void paint_rings(tileweave& set) {
  set.resizeblocks(2);
  unsigned char* p = set.getblocks()[0].bitmap;
  for (int y = 0; y < TWVBLOCKHEIGHT; ++y)
    for (int x = 0; x < TWVBLOCKWIDTH; ++x) {
      const int dx = x - TWVBLOCKWIDTH / 2;
      const int dy = y - TWVBLOCKHEIGHT / 2;
      // The squared distance from the centre, in steps of 12, picks the colour. The centre (12,
      // 10) gives 64; the farthest corner (0, 0) gives 144 + 100 = 244, 244 / 12 = 20, so 84. The
      // colours thus stay within 64 to 84.
      p[y * TWVBLOCKWIDTH + x] = static_cast<unsigned char>(64 + ((dx * dx + dy * dy) / 12) % 64);
    }
}

// The pixel editor in block mode at each zoom level (the last with the
// grid), its palette box on page 1 and its "Set Color" dialog.
void zoom_pages(program_session& session, pc::scripted_machine& m, const std::string& folder) {
  tileweave set;
  paint_rings(set);
  // Zoom keys for levels 1 to 5. They do not add up from one pass to the next, since each pass
  // edits with a new zoomeditor: level 5 needs both '+' keys itself, and its 'g' turns on the
  // grid.
  const char* steps[] = {"--", "-", "", "+", "++g"};
  for (int level = 1; level <= 5; ++level) {
    for (const char* k = steps[level - 1]; *k; ++k) m.key(*k);
    const std::string name = "zoom-level-" + std::to_string(level);
    // The whole script is queued before edit() runs and reads it. ESC must come last: it ends the
    // editor, and the picture has to be taken before that.
    m.move(200, 100).wait_polls(3).snapshot(name).key(keys::ESC);
    zoomeditor z(session);
    z.settileweave(&set);
    z.setblocknum(0);
    z.edit();
    std::printf("wrote %s/%s.png\n", folder.c_str(), name.c_str());
  }
  // Consumed by the edit() in the block below, which ends at ESC before the next script is queued.
  m.key('w').click(25, 128, pc::mouse_button::right).snapshot("zoom-palette-page1").key(keys::ESC);
  {
    zoomeditor z(session);
    z.settileweave(&set);
    z.setblocknum(0);
    z.edit();
  }
  // Two clicks on the same swatch open "Set Color". The click at (115, 125) after the snapshot is
  // on its Cancel button, so the colour stays as it was.
  m.click(25, 128).click(25, 128).wait_polls(3).move(130, 100).snapshot("zoom-set-color").click(115, 125);
  // This ESC is for the pixel editor itself, which is still open once the dialog has closed.
  m.wait_polls(5).key(keys::ESC);
  zoomeditor z(session);
  z.settileweave(&set);
  z.setblocknum(0);
  z.edit();
  std::printf("wrote %s/zoom-palette-page1.png and %s/zoom-set-color.png\n", folder.c_str(), folder.c_str());
}

// A set of 45 blocks, each a diagonal blend of two colours of the
// standard palette, so that the cells and the cursor stand apart.
void paintblocks(tileweave& set) {
  set.resizeblocks(45);
  // Each block starts 7 colours after the one before, and x + y adds 0 to 10 along the diagonal.
  // Block 0 runs from 32 to 42 and block 1 from 39 to 49. The remainder by 72 keeps all values
  // within 32 to 103: block 10 starts at 102 and wraps to 32 after 103.
  for (int b = 0; b < set.getnumofblocks(); ++b)
    for (int y = 0; y < TWVBLOCKHEIGHT; ++y)
      for (int x = 0; x < TWVBLOCKWIDTH; ++x)
        set.getblocks()[b].bitmap[y * TWVBLOCKWIDTH + x] =
            static_cast<unsigned char>(32 + (b * 7 + (x + y) / 4) % 72);
}

void tileset_editor_page(program_session& session, pc::scripted_machine& m, const std::string& folder) {
  tileweave set;
  paintblocks(set);
  // Moves the cursor one cell right and one down before the picture, so that it is seen away from
  // its starting cell.
  m.extended_key(keys::SCAN_RIGHT).extended_key(keys::SCAN_DOWN).move(280, 150).snapshot("tileset_editor");
  m.key(keys::ESC);
  // The editor fills the screen itself, so the lambda clears the backdrop that dialog_page has
  // just drawn. Capturing by reference is enough, because dialog_page calls the lambda before it
  // returns.
  dialog_page(m, folder, "tileset_editor", [&session, &set](pc::scripted_machine&) {
    clrscreen();
    edittileweave(session, &set);
  });
}

void block_attributes_page(pc::scripted_machine& m, const std::string& folder) {
  // The click at (190, 155) is on the dialog's Cancel button and ends it after the picture.
  m.move(30, 190).snapshot("block_attributes").click(190, 155);
  dialog_page(m, folder, "block_attributes", [](pc::scripted_machine&) {
    tileweaveblock b;
    // Three attributes at once, 1 + 4 + 32 = 37, so that the dialog shows set and unset ones side
    // by side. The block is a local sample and belongs to no set.
    b.infobyte = IMPASSABLE_BIT | FARJUMP_BIT | SPECIALEVENT_BIT;
    b.eventnum = 12;
    b.jumpx = 40;
    b.jumpy = 7;
    edit_twvblock_attributes(&b);
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gallery <folder>\n");
    return EXIT_FAILURE;
  }
  const std::string folder = argv[1];
  program_session session;
  fontart art;
  // The text font is built in memory from the glyph art, before anything draws text. buildfont
  // runs just when the art parsed without a message, since a failed parse leaves art empty.
  if (!parsefontart(basefont_art, font::FIRST_CODE, font::IMPORTED_RECORDS, art).empty() ||
      buildfont(art, 1, session.kit.text) != NO_ERROR) {
    std::fprintf(stderr, "gallery: the font art does not build\n");
    return EXIT_FAILURE;
  }
  pc::scripted_machine m;
  m.set_output_folder(folder);
  // The machine has to be in use before the screen and mouse are set up, as the pages draw on it
  // and read its queued input.
  pc::use_machine(&m);
  initvga();
  initmouse();
  widgets_page(m, folder);

  // The pattern for the pages below: queue the pointer position, the snapshot and the answer that
  // closes the dialog, then open it. A script without a closing step would leave the dialog
  // waiting.
  m.move(150, 100).snapshot("confirm").key('y');
  dialog_page(m, folder, "confirm", [](pc::scripted_machine&) { confirm("Exit to DOS"); });
  m.move(160, 100).snapshot("putmessage").click(160, 120);
  dialog_page(m, folder, "putmessage",
              [](pc::scripted_machine&) { putmessage("Ba Bye", "I think I stayed up too late tonight"); });
  m.snapshot("errmsg").click(160, 120);
  dialog_page(m, folder, "errmsg", [](pc::scripted_machine&) { errmsg("Unable to open file"); });
  // ENTER ends the typing in the field, and the click after it closes the dialog. The snapshot
  // comes before both, so the typed name is in the picture.
  m.click(150, 100).type("forest").snapshot("getstring").key(keys::ENTER).click(160, 125);
  dialog_page(m, folder, "getstring", [](pc::scripted_machine&) {
    char buffer[13];
    getstring("New Tile Set", "Name:", buffer, sizeof buffer);
  });
  m.move(200, 60).snapshot("about").key(keys::ENTER);
  dialog_page(m, folder, "about", [](pc::scripted_machine&) { about(); });
  // A box dragged part-way: only its outline moves.
  m.move(150, 72).press().move(200, 40).snapshot("drag").release().key('n');
  // The snapshot falls between press and release, with the pointer moved 50 right and 32 up. The
  // queued 'n' then answers the question.
  dialog_page(m, folder, "drag", [](pc::scripted_machine&) { confirm("Clear Block"); });
  zoom_pages(session, m, folder);
  tileset_editor_page(session, m, folder);
  block_attributes_page(m, folder);
  // Detaches the machine while it still exists; m is destroyed when main returns.
  pc::use_machine(nullptr);
  return EXIT_SUCCESS;
}
