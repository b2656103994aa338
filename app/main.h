// The program: start-up, the editor, shutdown.
#ifndef APP_MAIN_H
#define APP_MAIN_H

class program_session;

// Runs the editor in the current directory (the world folder) on the
// machine in use, in a session of its own; returns the process exit
// status. Nothing an earlier run left reaches it: its session holds the
// font, the pointer's record, the documents and their listeners, and its
// recovery keeper and notices are its own for as long as it runs. The
// machine and what it was told (drive C:, storage refused) are the
// caller's.
int mapweave_main();
// The same in a session the caller made for the run, the newest one
// living: the screens draw with the toolkit in use, and the font is read
// into this session's.
int mapweave_main(program_session& session);

#endif
