// Bytes carried in UTF-8 text (JSON), for names that are bytes of the DOS
// world rather than UTF-8: each byte past ASCII is written as the
// character of its code (U+0080 to U+00FF), so that any name comes back
// exactly.
#ifndef FILES_BYTETEXT_H
#define FILES_BYTETEXT_H

#include <string>

std::string bytes_as_utf8(const std::string& bytes);
// False for a character past U+00FF, which bytes_as_utf8 never writes;
// text is UTF-8 (a JSON parser has made sure of it).
bool utf8_as_bytes(const std::string& text, std::string& bytes);

#endif
