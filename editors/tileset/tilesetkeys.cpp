#include "editors/tileset/tilesetkeys.h"

#include "platform/keys.h"

namespace {

using cmd = tileweave_command;

// clang-format off
// The box shows the first half of the list on the left, the rest on the
// right, so the list puts its long keys first and its letters after.
const keyrow<cmd> TILESET_EDITOR[] = {
    {{"Arrows, click", "move the cursor"},
     {{extended(keys::SCAN_UP), cmd::cursor_up}, {extended(keys::SCAN_DOWN), cmd::cursor_down},
      {extended(keys::SCAN_LEFT), cmd::cursor_left}, {extended(keys::SCAN_RIGHT), cmd::cursor_right}}},
    {{"Enter", "copy the block"}, {{character(keys::ENTER), cmd::store_block}}},
    {{"Space", "put the copy down"}, {{character(' '), cmd::write_block}}},
    {{"S", "save the set"}, {{letter('S'), cmd::save_tileweave}}},
    {{"A", "about"}, {{letter('A'), cmd::show_about}}},
    // Ctrl+Shift+Z redoes as Ctrl+Y does.
    {{"Ctrl+Z Ctrl+Y", "undo, redo"},
     {{character(keys::CTRL_Z, keyshift::free), cmd::undo}, {character(keys::CTRL_Z, keyshift::held), cmd::redo},
      {character(keys::CTRL_Y), cmd::redo}}},
    {{"O Y", "ours, theirs here"},
     {{letter('O', keyshift::free), cmd::keep_ours}, {letter('Y', keyshift::free), cmd::take_theirs}}},
    {{"Shift+O Y", "ours, theirs for all"},
     {{letter('O', keyshift::held), cmd::keep_all_ours}, {letter('Y', keyshift::held), cmd::take_all_theirs}}},
    {{"F1", "these keys"}, {{extended(keys::SCAN_F1), cmd::show_keys}}},
    {{"Esc", "back to the map"}, {{character(keys::ESC), cmd::quit}}},
    {{"P", "block to the map"}, {{letter('P'), cmd::pick_block}}},
    {{"T", "block attributes"}, {{letter('T'), cmd::edit_block_attributes}}},
    {{"E", "pixel editor"}, {{letter('E'), cmd::edit_image}}},
    {{"B", "BMP into the block"}, {{letter('B'), cmd::import_bitmap}}},
    {{"C", "clear the block"}, {{letter('C'), cmd::clear_block}}},
    {{"M", "mirror left to right"}, {{letter('M'), cmd::mirror_block}}},
    {{"F", "flip top to bottom"}, {{letter('F'), cmd::flip_block}}},
    {{"V", "BMP viewer"}, {{letter('V'), cmd::show_bmp}}},
    {{"J", "next conflict"}, {{letter('J'), cmd::next_conflict}}},
    {{"Checked frame", "merge conflict", conflict_mark}},
    // L only says where tile sets are loaded, so the box leaves it out.
    {{nullptr, nullptr}, {{letter('L'), cmd::load_tileweave}}},
};
// clang-format on

const keytable<cmd> TILESET_EDITOR_KEYS("Tile set editor", TILESET_EDITOR);

}  // namespace

const keytable<tileweave_command>& tileseteditor_keys() { return TILESET_EDITOR_KEYS; }
