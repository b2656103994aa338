// The program: start-up, the editor, shutdown.
#ifndef APP_MAIN_H
#define APP_MAIN_H

// Runs the editor in the current directory (the world folder) on the
// machine in use; returns the process exit status.
int mapweave_main();

// Puts every global of the program back as a new process finds it, so
// that one process can run the program again (the tests, the tool that
// makes the guide's pictures).
void forget_earlier_runs();

#endif
