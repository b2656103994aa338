// The window's title: which map is open and whether anything of it (the
// map, one of its tile sets, its palette) has changed, where the user is
// on the screen that is up, and for a moment what an undo or a redo just
// did.
#ifndef APP_TITLE_H
#define APP_TITLE_H

#include <string>

class mapweave;
class program_session;

// "Mapweave — ISLAND.MWV", with " *" while anything changed, then
// " — <where>" when the screen that is up says where the user is, and
// " — <message>" when a message is given.
std::string title_of(const mapweave& map, const std::string& where, const char* message);

// Keeps the title up to date for the map, with the session's status line
// and the messages of its history, until the next call (null: no map,
// the plain program name).
void follow_title(program_session& session, mapweave* map);

// The run ends: the title is left as it is and follows nothing until the
// next follow_title (the announcers follow_title set go with the
// session, the document listener stays and hears nothing to do).
void forget_title();

#endif
