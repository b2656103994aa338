// The program: start-up, the editor, shutdown.
#ifndef APP_MAIN_H
#define APP_MAIN_H

class program_session;

// Runs the editor in the current directory (the world folder) on the
// machine in use, in a session of its own; returns the process exit
// status. Each run starts as a new process does: its session holds the
// font, the pointer's record, the documents and their listeners, and its
// recovery keeper and notices are its own for as long as it runs.
int mapweave_main();
// The same in a session the caller made for the run.
int mapweave_main(program_session& session);

#endif
