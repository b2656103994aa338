#include "editors/pixel/zoomkeys.h"

#include "platform/keys.h"

namespace {

using cmd = zoomeditor_command;

// clang-format off
// The box shows the first half of the list on the left, the rest on the
// right, so the list puts its long keys first and its letters after.
const keyrow<cmd> PIXEL_EDITOR[] = {
    {{"Left button", "paint colour 1"}},
    {{"Right button", "paint colour 2"}},
    {{"Arrows", "move the view"},
     {{extended(keys::SCAN_UP), cmd::scroll_up}, {extended(keys::SCAN_DOWN), cmd::scroll_down},
      {extended(keys::SCAN_LEFT), cmd::scroll_left}, {extended(keys::SCAN_RIGHT), cmd::scroll_right}}},
    {{"+ - wheel", "zoom in, out"},
     {{character('+'), cmd::increase_zoom}, {character('-'), cmd::decrease_zoom}}},
    {{"G", "grid"}, {{letter('G'), cmd::toggle_grid}}},
    {{"R", "redraw"}, {{letter('R'), cmd::refresh_screen}}},
    // The capital only: a slip of the finger off "u" loses nothing.
    {{"U", "undo to the view"}, {{character('U'), cmd::restore_snapshot}}},
    // Ctrl+Shift+Z redoes as Ctrl+Y does.
    {{"Ctrl+Z Ctrl+Y", "undo, redo"},
     {{character(keys::CTRL_Z, keyshift::free), cmd::history_undo},
      {character(keys::CTRL_Z, keyshift::held), cmd::history_redo},
      {character(keys::CTRL_Y), cmd::history_redo}}},
    {{"F1", "these keys"}, {{extended(keys::SCAN_F1), cmd::show_keys}}},
    {{"Esc", "back"}, {{character(keys::ESC), cmd::quit}}},
    {{"P", "pixels"}, {{letter('P'), cmd::pixelpaint_tool}}},
    {{"L", "line"}, {{letter('L'), cmd::linedraw_tool}}},
    {{"A", "fill an area"}, {{letter('A'), cmd::areapaint_tool}}},
    {{"C", "take a colour"}, {{letter('C'), cmd::colorinject_tool}}},
    {{"S H", "solid, hollow box"},
     {{letter('S'), cmd::solidboxpaint_tool}, {letter('H'), cmd::hollowboxpaint_tool}}},
    {{"B", "stamp the bitmap"}, {{letter('B'), cmd::bitmappaint_tool}}},
    {{"I", "take a bitmap"}, {{letter('I'), cmd::bitmapinject_tool}}},
    {{"W", "other palette page"}, {{letter('W'), cmd::switch_palette}}},
    {{"=", "gradient of 1 to 2"}, {{character('='), cmd::equalize_palette}}},
};
// clang-format on

const keytable<cmd> PIXEL_EDITOR_KEYS("Pixel editor", PIXEL_EDITOR);

}  // namespace

const keytable<zoomeditor_command>& zoomeditor_keys() { return PIXEL_EDITOR_KEYS; }
