// Recovery copies: while a map, a tile set or a palette holds changes that
// are not saved, a copy of its contents in the form of its own file is kept
// outside the world folder, so that a crash, a kill or a logout loses
// nothing. The copies of a world live in a folder of its own under the
// user's state folder (pc::state_folder):
//
//   <state>/recovery/<world key>/MAPS+ISLAND.MWV   the copy of C:\MAPS\ISLAND.MWV
//   <state>/recovery/<world key>/unnamed.mwv       of a map without a name
//   <state>/recovery/<world key>/manifest          which map was open
//   <state>/recovery/<world key>/aside/2026-12-25T08-21-44Z/   copies set aside
//
// Each copy is written beside its name and renamed into place once it is
// on the disk, as every file is (pc::replacement). Nothing here shows
// anything to the user: what goes wrong is returned.
#ifndef FILES_RECOVERY_H
#define FILES_RECOVERY_H

#include <cstdint>
#include <string>
#include <vector>

class io_file;

namespace recovery {

// How long copies that were set aside are kept.
constexpr std::int64_t ASIDE_SECONDS = 7 * 24 * 60 * 60;

// The name of a world's folder: its real path without the first '/',
// each further '/' written '-' and every byte but a letter, a digit, '.'
// (not first) and '_' written %XX ("/home/ann/my-game" is
// "home-ann-my%2Dgame"), so that no two paths share a name; "-" for the
// root. A name too long for a folder keeps its end behind a hash of the
// whole path.
std::string world_key(const std::string& real_path);
// The name of the copy of a file, from its path in the form
// dos::canonical_path gives: its names from the root with '+', which no
// DOS name holds, between them ("\MAPS\ISLAND.MWV" is "MAPS+ISLAND.MWV").
std::string copy_name(const std::string& canonical_dos_path);
// The name of the copy of a document without a name: "unnamed" and the
// extension of its mask in lower case, which no copy of a file has.
std::string unnamed_copy_name(const char* mask);
// The path (from the root of C:) of the file a copy belongs to; empty for
// the copy of a document without a name.
std::string dos_path_of(const std::string& copy_name);
// The name of the copy a document keeps now: empty for a kind that keeps
// none, and for contents that do not belong to the file it is named for
// (a load under that name failed).
std::string copy_name_of(const io_file& document);
// The name of the folder copies set aside at a time go to (seconds since
// 1970): the time in UTC, "2026-12-25T08-21-44Z", so that names sort as
// times do.
std::string aside_name(std::int64_t seconds);

// A step of a document's history, kept beside its copy (the copy's name
// and "~steps"): where it stood in the history among the steps of every
// document, what it did, and the document's contents before it. The
// contents after the last step are the copy; after each other step, the
// contents before the next.
struct saved_step {
  int order = 0;
  std::string what;
  std::vector<unsigned char> before;
};

// How much a file of steps may hold, as the history itself may.
constexpr std::size_t MOST_STEP_BYTES = 64u << 20;
constexpr int MOST_STEPS = 4096;

struct copy {
  std::string name;      // in the world's folder
  std::string dos_path;  // of the file it belongs to; empty for an unnamed document's
  bool newer = true;     // than that file, or the file is not there
};

// The copies of one world.
class store {
 public:
  // A store that keeps nothing.
  store() = default;
  // The store of the world whose folder has this real path, under the
  // state folder; one that keeps nothing for an empty state folder or one
  // inside the world folder.
  store(const std::string& state_folder, const std::string& world_real_path);

  bool usable() const { return !folder_.empty(); }
  const std::string& folder() const { return folder_; }
  std::string path_of(const std::string& name) const { return folder_ + "/" + name; }

  // Makes the world's folder and those above it; false when the state
  // folder cannot hold them.
  bool makefolder() const;
  // The copies there, by name, and whether each is newer than its file.
  std::vector<copy> list() const;
  // Writes the document's copy under that name: "" or why it could not.
  std::string write(io_file& document, const std::string& name) const;
  // Reads a copy into the document (io_file::recover) for the file named
  // path (null: none): NO_ERROR, or the error of a damaged copy, which
  // leaves the document as it was.
  int read(const copy& c, io_file& document, const char* path) const;
  // Removes the copy and its steps.
  void remove(const std::string& name) const;
  // The steps of the copy of that name, written as the copy is: "" or why
  // not. No steps remove the file of them.
  std::string writesteps(const std::string& name, const std::vector<saved_step>& steps) const;
  // The steps of a copy, read back bounded and checked: false, and none,
  // for a file that is not there or not whole and good.
  bool readsteps(const std::string& name, std::vector<saved_step>& steps) const;
  // Moves the copies named (with their steps) into a new folder of aside/ named for now,
  // and the manifest with them when no copy is left; "" or why not.
  std::string setaside(const std::vector<std::string>& names, std::int64_t now) const;
  // Removes the folders of aside/ set aside ASIDE_SECONDS or longer
  // before now; folders named otherwise are left alone.
  void pruneaside(std::int64_t now) const;

  // The manifest names the map that was open, as it was named (empty for
  // a map without a name): "" or why it could not be written.
  std::string writemanifest(const std::string& open_map) const;
  bool readmanifest(std::string& open_map) const;
  // Removes the manifest when no copy is left, and then the world's
  // folder when nothing else is in it.
  void tidy() const;

 private:
  std::string folder_;
  std::string world_;
};

}  // namespace recovery

#endif
