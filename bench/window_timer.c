/* Starts a program and prints its process id and the milliseconds from
   the start to the mapping of its top-level window of the given name on
   the X display (no window manager: the window is a child of the root).
   The program goes on running, its output to /dev/null. Usage: window_timer NAME PROGRAM [ARGS] */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* A window may be gone by the time its name is asked for (SDL makes a
   window anew for an OpenGL renderer); that is no error of ours. */
static int ignore_error(Display* display, XErrorEvent* error) {
  (void)display;
  (void)error;
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: window_timer NAME PROGRAM [ARGS]\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "window_timer: no display\n");
    return 1;
  }
  XSetErrorHandler(ignore_error);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  const double start = now_ms();
  const pid_t pid = fork();
  if (pid == 0) {
    /* Its output is not ours: whoever reads ours sees the end of it. */
    const int nowhere = open("/dev/null", O_WRONLY);
    if (nowhere >= 0) {
      dup2(nowhere, STDOUT_FILENO);
      close(nowhere);
    }
    close(ConnectionNumber(display));
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != MapNotify) continue;
    char* name = NULL;
    const int named = XFetchName(display, event.xmap.window, &name);
    const int match = named && name && strcmp(name, argv[1]) == 0;
    if (name) XFree(name);
    if (match) break;
  }
  printf("%d %.1f\n", (int)pid, now_ms() - start);
  XCloseDisplay(display);
  return 0;
}
