/*
 * Binds the keys of the map editor and of the overview to commands and holds the words the help
 * box shows for them, in one table for each screen. A row joins a help text to the bindings it
 * describes, so the two are changed in one place; a row without bindings is text alone, for mouse
 * actions, marks and keys that other code deals with. The map editor hands a key it has read to
 * commandof, along with the command to use when no row binds that key, and show puts up the help.
 * Both tables last as long as the program.
 */
#include "editors/map/mapkeys.h"

#include "platform/keys.h"

namespace {

using cmd = mapweave_command;
// Bindings that share a key are told apart by this and UNSHIFTED: the same scan code for Up
// shrinks the cursor when Shift is held and moves it when Shift is free.
constexpr keyshift SHIFTED = keyshift::held;
// Ctrl+Z arrives as the same character with or without Shift, so without this the undo row could
// not be told from its redo.
constexpr keyshift UNSHIFTED = keyshift::free;

// clang-format off
// The box shows the first half of a list on the left, the rest on the
// right, so each list puts its long keys first and its letters after.
const keyrow<cmd> MAP_EDITOR[] = {
    {{"Arrows", "move the cursor"},
     {{extended(keys::SCAN_UP, UNSHIFTED), cmd::cursor_up}, {extended(keys::SCAN_DOWN, UNSHIFTED), cmd::cursor_down},
      {extended(keys::SCAN_LEFT, UNSHIFTED), cmd::cursor_left}, {extended(keys::SCAN_RIGHT, UNSHIFTED), cmd::cursor_right}}},
    // Shift+Right and Shift+Down grow the cursor, Shift+Left and Shift+Up
    // shrink it.
    {{"Shift+arrows", "cursor size"},
     {{extended(keys::SCAN_UP, SHIFTED), cmd::decrement_blocksizey},
      {extended(keys::SCAN_DOWN, SHIFTED), cmd::increment_blocksizey},
      {extended(keys::SCAN_LEFT, SHIFTED), cmd::decrement_blocksizex},
      {extended(keys::SCAN_RIGHT, SHIFTED), cmd::increment_blocksizex}}},
    {{"Ctrl+arrows", "scroll the view"},
     {{extended(keys::SCAN_CTRL_UP), cmd::scroll_up}, {extended(keys::SCAN_CTRL_DOWN), cmd::scroll_down},
      {extended(keys::SCAN_CTRL_LEFT), cmd::scroll_left}, {extended(keys::SCAN_CTRL_RIGHT), cmd::scroll_right}}},
    {{"Wheel", "scroll up, down"}},
    {{"Shift+wheel", "scroll across"}},
    {{"Left click", "move the cursor"}},
    {{"Right click", "stamp there"}},
    {{"Space", "stamp the buffer"}, {{character(' '), cmd::set_cursorblock}}},
    {{"Enter", "pick up the cells"}, {{character(keys::ENTER), cmd::set_defaultblock}}},
    {{"+ -", "step the cell's block"},
     {{character('+'), cmd::increment_cursorblock}, {character('-'), cmd::decrement_cursorblock}}},
    {{"Ctrl+pad + -", "step the tile set"},
     {{extended(keys::SCAN_CTRL_KEYPAD_PLUS), cmd::increment_current_tileweave},
      {extended(keys::SCAN_CTRL_KEYPAD_MINUS), cmd::decrement_current_tileweave}}},
    // Ctrl+Shift+Z redoes as Ctrl+Y does.
    {{"Ctrl+Z Ctrl+Y", "undo, redo"},
     {{character(keys::CTRL_Z, UNSHIFTED), cmd::undo}, {character(keys::CTRL_Z, SHIFTED), cmd::redo},
      {character(keys::CTRL_Y), cmd::redo}}},
    {{"O Y", "ours, theirs here"},
     {{letter('O', UNSHIFTED), cmd::keep_ours}, {letter('Y', UNSHIFTED), cmd::take_theirs}}},
    {{"Shift+O Y", "ours, theirs for all"},
     {{letter('O', SHIFTED), cmd::keep_all_ours}, {letter('Y', SHIFTED), cmd::take_all_theirs}}},
    {{"F1", "these keys"}, {{extended(keys::SCAN_F1), cmd::show_keys}}},
    {{"Esc", "quit"}, {{character(keys::ESC), cmd::quit}}},
    {{"B", "tile set editor"}, {{letter('B'), cmd::edit_tileweave}}},
    {{"E", "pixel editor"}, {{letter('E'), cmd::edit_image}}},
    {{"T", "attribute marks on, off"}, {{letter('T'), cmd::toggle_marks}}},
    {{"M", "overview map"}, {{letter('M'), cmd::show_map}}},
    {{"V", "BMP viewer"}, {{letter('V'), cmd::show_bmp}}},
    {{"L S N", "load, save, new map"},
     {{letter('L'), cmd::load_mapweave}, {letter('S'), cmd::save_mapweave}, {letter('N'), cmd::new_mapweave}}},
    {{"C", "map settings"}, {{letter('C'), cmd::control_mapweave}}},
    {{"W", "editor configuration"}, {{letter('W'), cmd::editor_config}}},
    {{"A", "about"}, {{letter('A'), cmd::show_about}}},
    {{"J", "next conflict"}, {{letter('J'), cmd::next_conflict}}},
    {{"Cross mark", "impassable, top left", impassable_mark}},
    {{"Arrow mark", "local jump, top right", localjump_mark}},
    {{"Ring mark", "far jump, bottom right", farjump_mark}},
    {{"Square mark", "monsters, bottom left", monster_mark}},
    {{"! mark", "special event, middle", event_mark}},
    {{"Checked frame", "merge conflict", conflict_mark}},
};

// Only F1 is bound here. Going back has no binding, so whoever looks up a key must pass
// overview_command::back as the fallback to get it; a further key bound in this table would stop
// closing the overview.
const keyrow<overview_command> OVERVIEW[] = {
    {{"Left click", "go to that cell"}},
    {{"Right click", "back to the map"}},
    {{"Any other key", "back to the map"}},
    {{"F1", "these keys"}, {{extended(keys::SCAN_F1), overview_command::show_keys}}},
};
// clang-format on

const keytable<cmd> MAP_EDITOR_KEYS("Map editor", MAP_EDITOR);
// Its command type is its own: overview_command is an enum class, so a map editor command put into
// these rows would not compile.
const keytable<overview_command> OVERVIEW_KEYS("Overview", OVERVIEW);

}  // namespace

// Dispatch and the F1 help both come through this one table, so a changed row changes both.
const keytable<mapweave_command>& mapeditor_keys() { return MAP_EDITOR_KEYS; }

// Code that runs before main should not call this, since the table may not be constructed by then.
const keytable<overview_command>& overview_keys() { return OVERVIEW_KEYS; }
