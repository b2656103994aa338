/*
 * Moves the fixed 80-byte configuration between memory and a file. save() and writecontents()
 * share one writing path, while load() and readcontents() each fill a local buffer and hand it to
 * mwvfile only when all 80 bytes arrived.
 */
#include "model/files/config.h"

#include <cctype>
#include <cstdio>
#include <memory>

#include "model/files/binio.h"
#include "platform/dosfs.h"

namespace {

// The new bytes go beside the old file, which is replaced only once all
// 80 are on the disk.
int writeconfig(const char* path, config& configuration) {
  dos::replacement file(path);
  if (!file.file()) return FILE_OPEN_ERROR;
  // The commit is tried only after the bytes were written and flushed; either step failing counts
  // as a write error.
  return configuration.writecontents(file.file()) == NO_ERROR && file.commit() ? NO_ERROR : FILE_WRITE_ERROR;
}

}  // namespace

config::config() { setdefault_filename(CONFIG_FILE); }

outcome config::create() { return outcome::success(); }

int config::writecontents(std::FILE* file) {
  binwriter out(file);
  out.bytes(mwvfile.getbytes(), CONFIG_FILE_SIZE);
  // finish() flushes, so a full disk is noticed here, before the caller commits.
  return out.finish() ? NO_ERROR : FILE_WRITE_ERROR;
}

outcome config::save(const char* path) {
  const int result = writeconfig(path, *this);
  if (result == FILE_OPEN_ERROR) return outcome::failure(result, path, "Error opening file");
  if (result == FILE_WRITE_ERROR) return outcome::failure(result, path, "Error writing file");
  return outcome::success();
}

// Read into a buffer of its own and taken over only when complete.
outcome config::load(const char* path) {
  const file_handle file(dos::fopen(path, "rb"));
  if (!file) return outcome::failure(FILE_OPEN_ERROR, path, "");
  char bytes[CONFIG_FILE_SIZE];
  binreader in(file.get());
  if (!in.bytes(bytes, sizeof bytes)) return outcome::failure(FILE_READ_ERROR, path, "");
  mwvfile.setbytes(bytes);
  return outcome::success();
}

int config::readcontents(std::FILE* file, bool whole, const char*& why) {
  char bytes[CONFIG_FILE_SIZE];
  binreader in(file);
  why = "";
  // With whole set, an 81st byte is refused too; without it, trailing bytes are ignored.
  if (!in.bytes(bytes, sizeof bytes) || (whole && !in.atend())) return FILE_READ_ERROR;
  mwvfile.setbytes(bytes);
  return NO_ERROR;
}
