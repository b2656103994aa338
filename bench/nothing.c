/* The floor of a command's start: a process that does nothing. Built as C
 * (the C library alone) and as C++ linked with its runtime (libstdc++ and
 * what it brings), the part of a start no C++ program can shed. */
int main(void) { return 0; }
