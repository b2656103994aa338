/*
 * Holds a table of file paths and moves it between memory and disk as a header followed by path
 * records of fixed size. Both ways in, load and readcontents, check the header through readheader
 * before the table changes; load then takes entries over one by one, while readcontents collects
 * them all first. save writes through writecontents into a replacement file. The count in the
 * header bounds the loops over the entries, so it must stay within 0 and MAX_SERIAL_ENTRIES.
 */
#include "model/files/serial.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "model/files/binio.h"
#include "platform/dosfs.h"

namespace {

// Room for the longest version message with a three-digit version.
constexpr int VERSION_MESSAGE_LENGTH = 64;

outcome refuseversion(char version, const char* path) {
  char message[VERSION_MESSAGE_LENGTH];
  // Cast so that a version byte of 255 is shown as 255, not as -1 where char is signed.
  std::snprintf(message, sizeof message, "Serial table version %d is not supported (%d expected)",
                static_cast<unsigned char>(version), SERIAL_TABLE_VERSION);
  return outcome::failure(INVALID_FORMAT_ERROR, path, message);
}

}  // namespace

// The table.

serial_table::serial_table() {
  setdefault_mask("*.TBL");
  setfile_type_string("Table");
}

outcome serial_table::create() { return outcome::success(); }

// Returns -1 for an entry not in use and leaves dest as it was.
int serial_table::getpath(int n, char* dest) const {
  if (!inuse(n)) return -1;
  entry[n].getpath(dest);
  return 0;
}

int serial_table::getfilename(int n, char* dest) const {
  if (!inuse(n)) return -1;
  entry[n].getfilename(dest);
  return 0;
}

void serial_table::setmember_file_type(const char* s) {
  copybounded(member_file_type, sizeof member_file_type, s);
}

void serial_table::setmember_default_mask(const char* m) {
  copybounded(member_default_mask, sizeof member_default_mask, m);
}

// dest must have room for as many bytes as the member, since that size is the bound given for the
// copy.
char* serial_table::getmember_file_type(char* dest) const {
  copybounded(dest, sizeof member_file_type, member_file_type);
  return dest;
}

char* serial_table::getmember_default_mask(char* dest) const {
  copybounded(dest, sizeof member_default_mask, member_default_mask);
  return dest;
}

void serial_table::setnum_of_entries(int n) {
  // Clamped, so -1 becomes 0 and no count can lead past the end of entry. The entries themselves
  // are not touched.
  header.num_of_entries = static_cast<std::int16_t>(std::clamp(n, 0, MAX_SERIAL_ENTRIES));
}

// Written beside the old file, which is replaced only once the whole new
// file is on the disk: a failed save leaves the old table file intact.
outcome serial_table::save(const char* path) {
  dos::replacement file(path);
  if (!file.file()) return outcome::failure(FILE_OPEN_ERROR, path, "Error opening serial table for output");
  // commit runs only when the contents were written without an error.
  if (writecontents(file.file()) != NO_ERROR || !file.commit())
    return outcome::failure(FILE_WRITE_ERROR, path, "Error writing serial table");
  return outcome::success();
}

int serial_table::writecontents(std::FILE* file) {
  binwriter out(file);
  out.bytes(header.sig, sizeof header.sig);
  out.u8(static_cast<std::uint8_t>(header.version));
  out.u16(static_cast<std::uint16_t>(header.num_of_entries));
  // Each path takes MAX_PATH_LENGTH bytes whatever its length, so changing that constant changes
  // the file format.
  for (int i = 0; i < header.num_of_entries; ++i) out.bytes(entry[i].getbytes(), MAX_PATH_LENGTH);
  return out.finish() ? NO_ERROR : FILE_WRITE_ERROR;
}

namespace {

// A header that does not fit the table is refused before anything of
// the table changes.
outcome readheader(std::FILE* file, serial_header& read, const char* path) {
  // Made without read_ahead, because another reader goes on from the same file: bytes taken beyond
  // the header would be lost to it.
  binreader in(file);
  in.bytes(read.sig, sizeof read.sig);
  read.version = static_cast<char>(in.u8());
  read.num_of_entries = in.s16();
  // Tested before the fields are judged, so a file that is too short is a read error and not a
  // wrong format.
  if (in.failed()) return outcome::failure(FILE_READ_ERROR, path, "Error reading serial table file");
  if (std::memcmp(read.sig, "SFF", sizeof read.sig) != 0)
    return outcome::failure(INVALID_FORMAT_ERROR, path, "Invalid serial table file");
  if (read.version != SERIAL_TABLE_VERSION) return refuseversion(read.version, path);
  // Both later loops index arrays of MAX_SERIAL_ENTRIES by this count.
  if (read.num_of_entries < 0 || read.num_of_entries > MAX_SERIAL_ENTRIES)
    return outcome::failure(INVALID_FORMAT_ERROR, path, "Invalid serial table file");
  return outcome::success();
}

}  // namespace

// Each complete entry is taken over as it is read; one cut short is not.
outcome serial_table::readentries(std::FILE* file, const char* path) {
  binreader in(file, binreader::read_ahead);
  for (int i = 0; i < header.num_of_entries; ++i) {
    char bytes[MAX_PATH_LENGTH];
    if (!in.bytes(bytes, sizeof bytes))
      return outcome::failure(FILE_READ_ERROR, path, "Error reading serial table file");
    entry[i].setbytes(bytes);
  }
  return outcome::success();
}

outcome serial_table::load(const char* path) {
  file_handle file(dos::fopen(path, "rb"));
  if (!file) return outcome::failure(FILE_OPEN_ERROR, path, "Error opening serial table file");
  serial_header read;
  const outcome result = readheader(file.get(), read, path);
  if (!result.ok()) return result;
  // Taken over before the entries, as readentries counts by it.
  header = read;
  return readentries(file.get(), path);
}

// All or nothing, unlike load: the table changes only after every entry has been read. With whole
// set, bytes after the last entry are an error too. why is set only on failure, and is empty when
// the header was refused.
int serial_table::readcontents(std::FILE* file, bool whole, const char*& why) {
  serial_header read;
  outcome result = readheader(file, read, "");
  if (!result.ok()) {
    why = "";
    return result.code;
  }
  filepath entries[MAX_SERIAL_ENTRIES];
  binreader in(file, binreader::read_ahead);
  for (int i = 0; i < read.num_of_entries; ++i) {
    char bytes[MAX_PATH_LENGTH];
    in.bytes(bytes, sizeof bytes);
    entries[i].setbytes(bytes);
  }
  // The loop does not stop at a failed read; this one test catches it before anything is kept.
  if (in.failed() || (whole && !in.atend())) {
    why = "Error reading serial table file";
    return FILE_READ_ERROR;
  }
  header = read;
  // Copies every slot, so those beyond the new count are reset instead of keeping old paths.
  std::copy(entries, entries + MAX_SERIAL_ENTRIES, entry);
  return NO_ERROR;
}
