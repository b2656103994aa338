// The program: start-up, the editor, shutdown.
#ifndef APP_MAIN_H
#define APP_MAIN_H

// Runs the editor in the current directory (the world folder) on the
// machine in use; returns the process exit status.
int mapweave_main();

#endif
