// The program: start-up, the editor, shutdown.
#ifndef APP_MAIN_H
#define APP_MAIN_H

class program_session;

// Runs the editor in the current directory (the world folder) on the
// machine in use, in a session of its own; returns the process exit
// status.
int mapweave_main();
// The same in a session the caller made for the run.
int mapweave_main(program_session& session);

// Puts what is still process-wide (the pointer, the font, the document
// listeners and notices, the recovery state, the console and
// storage state) back as a new process finds it, so that one process can
// run the program again (the tests, the tool that makes the guide's
// pictures). What a run keeps in its session goes with the session.
void forget_earlier_runs();

#endif
