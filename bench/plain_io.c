/* The floors of the command-line benchmark, as whole processes:
 *   plain_io write FILE BYTES   writes BYTES bytes to FILE and syncs it,
 *                               as a command's output is written;
 *   plain_io read FILE...       reads every FILE through once. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int write_floor(const char* path, long bytes) {
  char* buffer = calloc(1, (size_t)bytes);
  int file = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!buffer || file < 0) return 1;
  for (long done = 0; done < bytes;) {
    ssize_t n = write(file, buffer + done, (size_t)(bytes - done));
    if (n <= 0) return 1;
    done += n;
  }
  if (fsync(file) != 0 || close(file) != 0) return 1;
  free(buffer);
  return 0;
}

static int read_floor(int count, char** paths) {
  static char buffer[1 << 16];
  for (int k = 0; k < count; ++k) {
    int file = open(paths[k], O_RDONLY);
    if (file < 0) return 1;
    while (read(file, buffer, sizeof buffer) > 0) {
    }
    close(file);
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 4 && strcmp(argv[1], "write") == 0) return write_floor(argv[2], atol(argv[3]));
  if (argc >= 2 && strcmp(argv[1], "read") == 0) return read_floor(argc - 2, argv + 2);
  fprintf(stderr, "usage: plain_io write FILE BYTES | plain_io read FILE...\n");
  return 2;
}
