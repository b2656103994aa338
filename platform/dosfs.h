// DOS files and directories on the host file system.
//
// Drive C: is the world folder (the folder the program was started in, or
// the one given to mount()). Paths are DOS paths: an optional drive
// letter, '\' or '/' as separators, "." and "..". A path that begins with
// a separator starts at the root of the drive, any other at its current
// directory. ".." at the root stays at the root, and a path that leads out
// of the world folder once links are followed is not found (a search
// leaves such links out), so nothing outside the world folder is reached.
// Every name in a path is taken as DOS takes it: the base cut to 8
// characters and the extension to 3 ("ABCDEFGHIJ.HWV" is ABCDEFGH.HWV); a
// name with an empty base, a second dot, a control character or another
// character DOS does not allow is refused. Names are looked up without
// regard to case; a new file is created with its cut name in the case
// given. Directory searches report names as DOS does: 8.3, upper case;
// host names that do not fit 8.3 are left out, so what is written under a
// DOS name is what a search lists. Only drive C: exists.
#ifndef PLATFORM_DOSFS_H
#define PLATFORM_DOSFS_H

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pc {
class replacement;
}

namespace dos {

// File attribute bits.
constexpr int FA_RDONLY = 0x01;
constexpr int FA_HIDDEN = 0x02;
constexpr int FA_SYSTEM = 0x04;
constexpr int FA_LABEL = 0x08;
constexpr int FA_DIREC = 0x10;
constexpr int FA_ARCH = 0x20;

constexpr int DRIVE_C = 2;         // drive numbers as getdisk counts them: A: is 0
constexpr int MAX_DIRECTORY = 64;  // getcurdir's buffer, terminator included
constexpr int NAME_BUFFER = 13;    // an 8.3 name and its terminator

struct found_entry {
  std::string name;  // 8.3, upper case
  int attrib;
  long size;
  unsigned short time;
  unsigned short date;
};

// One directory search, as findfirst fills it and findnext moves it on.
struct ffblk {
  char ff_attrib = 0;
  unsigned short ff_ftime = 0;
  unsigned short ff_fdate = 0;
  long ff_fsize = 0;
  char ff_name[NAME_BUFFER] = {};

  std::vector<found_entry> matches;  // the rest of the search
  std::size_t next = 0;
};

// Makes host_root drive C: and its root the current directory of C:.
// Until it is called, the host's working directory at first use serves.
void mount(const std::string& host_root);

// Searches the directory of path for names matching its last component
// (a mask with '*' and '?', DOS rules). Attribute 0 finds ordinary files
// (read-only and archive included); FA_DIREC adds directories, with "."
// and ".." outside the root. Returns 0 when an entry was found, -1 else.
int findfirst(const char* path, ffblk* block, int attrib);
int findnext(ffblk* block);

int getdisk();                              // the current drive, A: = 0
int setdisk(int drive);                     // makes drive current if it exists; returns 26
int getcurdir(int drive, char* directory);  // drive 0 = current, 1 = A:
int chdir(const char* path);                // 0, or -1 when it is no directory

// The host path a DOS path names, for opening an existing file or
// directory (empty when it does not exist) or for creating one (empty
// when its directory does not exist, the name exists as a link that leads
// nowhere, or the path leaves the drive).
std::string existing_host_path(const char* path);
std::string creatable_host_path(const char* path);

// Opens a DOS path with a C stdio mode ("rb", "wb", "r+b", "ab"). Only
// files open; a read-only one (no write bit, even for root) does not open
// for writing.
std::FILE* fopen(const char* path, const char* mode);
int remove(const char* path);
// Replaces to with from (both DOS paths) in one step where the host allows.
int rename(const char* from, const char* to);

// A file of the world written in place of another through the host's one
// replacement (hostfiles.h): the bytes go to a new file beside the old
// one, which is replaced only by commit(), once everything is written and
// on the disk. Without a commit the old file stays as it was and the new
// one is removed. The new file's host name does not fit 8.3, so directory
// searches never show it. A read-only old file is not replaced: file() is
// null. Where the old name is a link inside the world, the file it names
// is replaced and the link stays.
class replacement {
 public:
  explicit replacement(const char* path);
  ~replacement();
  replacement(const replacement&) = delete;
  replacement& operator=(const replacement&) = delete;

  std::FILE* file() const;
  // Flushes the new file to the disk, closes it and puts it in the old
  // one's place in one rename, then syncs the folder so the rename lasts;
  // false (and the old file untouched) when any step up to the rename fails.
  bool commit();
  // commit() in its two steps, for files replaced as a whole: every one
  // finished (on the disk beside its target) before any is put in place.
  bool finish();
  bool put_in_place();
  // What went wrong, when file() is null or a step failed.
  std::string why() const;

 private:
  std::unique_ptr<pc::replacement> host_;
};

// The path in the one form that names each file of the world: from the
// root of C: (\MAPS\ISLAND.MWV), upper case, every name cut as DOS cuts
// it, "." and ".." taken out and a relative path taken from the current
// directory, whether or not the file is there. Empty for a path DOS
// refuses or one on another drive.
std::string canonical_path(const char* path);

// Why DOS would not take name as it stands, in words for the user: a
// name it would cut (longer than 8 letters, a dot and 3) or one it
// refuses (a space, a second dot, a character it does not allow). Empty
// for a name DOS keeps as it is, and for no name at all. A typed name is
// refused for these rather than cut, so that no file is written or named
// under another name than the one the user gave.
std::string name_refusal(std::string_view name);

// Whether name matches an 8.3 mask, DOS style ("*.*" matches every name).
bool mask_matches(const char* mask, const char* name);

}  // namespace dos

#endif
