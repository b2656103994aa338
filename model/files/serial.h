// Serial tables: numbered lists of file paths through which a map names
// its tile sets and its palette by small serial numbers. The dialog that
// edits them is in editors/files/serialedit.h.
#ifndef FILES_SERIAL_H
#define FILES_SERIAL_H

#include <cstdint>
#include <cstdio>

#include "model/files/fileio.h"

constexpr int MAX_SERIAL_ENTRIES = 40;
constexpr int SERIAL_TABLE_VERSION = 2;
constexpr int SERIAL_HEADER_SIZE = 6;

// The head of a table file and of the table in memory.
struct serial_header {
  char sig[3] = {'S', 'F', 'F'};
  char version = SERIAL_TABLE_VERSION;
  std::int16_t num_of_entries = 0;
};

// Entry i is the path with serial number i; entries 0 to
// num_of_entries - 1 are in use and always form one run.
class serial_table : public io_file {
 public:
  serial_table();

  // The table as it is: its editor fills it in.
  outcome create() override;
  outcome save(const char* path) override;
  outcome load(const char* path) override;
  // The table as save() writes it (a merge's result goes to a file of the
  // host through it).
  int writecontents(std::FILE* file) override;

  int getnum_of_entries() const { return header.num_of_entries; }
  // 0 and the path (80 bytes) or file name (13 bytes) of entry n, or -1
  // with dest untouched when n is no entry in use.
  int getpath(int n, char* dest) const;
  int getfilename(int n, char* dest) const;

  void setmember_file_type(const char* s);
  void setmember_default_mask(const char* m);
  char* getmember_file_type(char* dest) const;     // 50 bytes
  char* getmember_default_mask(char* dest) const;  // 13 bytes

  // Direct access for the editor: any of the 40 slots, in use or not.
  const filepath& getentry(int n) const { return entry[n]; }
  void setentry(int n, const filepath& p) {
    if (n >= 0 && n < MAX_SERIAL_ENTRIES) entry[n] = p;
  }
  // Kept within 0 .. MAX_SERIAL_ENTRIES.
  void setnum_of_entries(int n);

 protected:
  // A table file of the host (readhostfile): taken only when it is whole,
  // nothing after its last entry.
  int readcontents(std::FILE* file, bool whole, const char*& why) override;

 private:
  bool inuse(int n) const { return n >= 0 && n < header.num_of_entries; }
  outcome readentries(std::FILE* file, const char* path);

  serial_header header;
  filepath entry[MAX_SERIAL_ENTRIES];
  char member_file_type[MAX_FILE_TYPE_LENGTH] = "File";
  char member_default_mask[MAX_MASK_LENGTH] = "*.*";
};

// The tables of one world: of its maps, its tile sets and its palettes.
struct world_tables {
  serial_table maps;
  serial_table sets;
  serial_table palettes;
};

#endif
