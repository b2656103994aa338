// Bounded copies into the fixed buffers documents and widgets keep.
#ifndef FILES_BOUNDED_H
#define FILES_BOUNDED_H

#include <cstdio>

// Copies text into a buffer of size bytes, cut to fit, always terminated.
inline void copybounded(char* buffer, int size, const char* text) {
  if (size <= 0) return;
  std::snprintf(buffer, static_cast<std::size_t>(size), "%s", text ? text : "");
}

#endif
