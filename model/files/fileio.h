// File handling shared by every document: DOS paths (filepath), the
// outcome of a load, a save or a create, and the document base (io_file),
// which reads and writes its file without a word to the user. The
// questions around loading and saving are in editors/files/docflow.h.
#ifndef FILES_FILEIO_H
#define FILES_FILEIO_H

#include <cstdio>
#include <string>
#include <vector>

#include "model/files/bounded.h"
#include "model/files/errors.h"

constexpr int MAX_PATH_LENGTH = 80;
constexpr int MAX_DRIVE_LENGTH = 3;
constexpr int MAX_DIR_LENGTH = 67;
constexpr int MAX_NAME_LENGTH = 9;
constexpr int MAX_EXT_LENGTH = 5;
constexpr int MAX_MASK_LENGTH = 13;
constexpr int MAX_FILE_TYPE_LENGTH = 50;
constexpr int MAX_LIST_LENGTH = 256;

// One DOS path of at most 79 characters, read and replaced by component:
// drive (C:), directory (\GAME\MAPS\), name (TOWN) and extension (.MWV).
class filepath {
 public:
  filepath() = default;

  void setdrive(const char* d);
  // Puts a '\' in front of d in the caller's buffer when it has none (the
  // buffer needs room for one more character).
  void setdir(char* d);
  void setname(const char* n);
  void setext(const char* e);
  void setfilename(const char* f);
  void setpath(const char* p);

  char* getdrive(char* dest) const;
  char* getdir(char* dest) const;  // always begins with '\'
  char* getname(char* dest) const;
  char* getext(char* dest) const;
  char* getfilename(char* dest) const;
  char* getpath(char* dest) const;

  // The 80 bytes as documents store them; bytes after the terminator
  // mean nothing. setbytes always leaves a terminator.
  const char* getbytes() const { return path; }
  void setbytes(const char* bytes);
  bool empty() const { return path[0] == '\0'; }

 private:
  struct parts;
  parts split() const;
  void merge(const parts& p);

  char path[MAX_PATH_LENGTH] = {};
};

constexpr int MAX_REASON_LENGTH = 100;

// What a load, a save or a create came to: NO_ERROR, or an error code with
// the file it concerns and the message that tells the user why. Documents
// never show it; the editor's flows put the reason in the error box and the
// command line writes it on standard error.
struct outcome {
  int code = NO_ERROR;
  filepath file;
  char reason[MAX_REASON_LENGTH] = "";

  bool ok() const { return code == NO_ERROR; }
  static outcome success() { return outcome{}; }
  static outcome failure(int code, const char* path, const char* why);
};

// What a document's file was when the document last read or wrote it: the
// host's device, inode, size and time of change, and a hash of its bytes,
// so that a change another program made since is told from none. The
// bytes decide (same_contents): a file touched, or written back as it
// was, holds no change.
struct file_record {
  bool known = false;
  filepath path;  // the DOS path it was read or written under
  unsigned long long device = 0;
  unsigned long long inode = 0;
  unsigned long long size = 0;
  long long modified_ns = 0;
  unsigned long long hash = 0;
  bool same_contents(const file_record& other) const {
    return known == other.known && size == other.size && hash == other.hash;
  }
};

// The record of the file a DOS path names now; not known when there is no
// such file or it cannot be read. With bytes, they are the file's.
file_record record_of_file(const char* path, std::vector<unsigned char>* bytes = nullptr);

// What the document's file is now beside what the document last read or
// wrote: the same, changed by another program, or gone (removed or made
// unreadable). A document that never read or wrote its file has nothing
// to compare: the same.
enum class disk_change { same, changed, gone };

// The base of every document that lives in a file: it owns the document's
// path, whether the contents belong to that file, and their versions.
class io_file;
class document_registry;

// What the rest of the program hears about documents: a change made to
// one, one saved, and one whose contents were replaced by others (a load,
// a create, a release) or came back (a restored snapshot).
class document_listener {
 public:
  virtual ~document_listener() = default;
  virtual void changed(io_file&) {}
  virtual void saved(io_file&) {}
  virtual void replaced(io_file&, const filepath& /*oldpath*/) {}
};

class io_file {
 public:
  io_file();
  virtual ~io_file();
  io_file(const io_file&) = delete;
  io_file& operator=(const io_file&) = delete;

  // New contents of the document's own kind, made without asking.
  virtual outcome create() = 0;
  virtual outcome save(const char* path) = 0;
  virtual outcome load(const char* path) = 0;

  void setdefault_mask(const char* m);
  void setfile_type_string(const char* s);
  void setdefault_filename(const char* f);
  const filepath& getdefault_path() const { return default_path; }
  int gethas_default_filename() const { return has_default_filename; }
  // The file's name without its folder, or unnamed for a document that
  // has none.
  std::string shownname(const char* unnamed) const;
  const char* getdefault_mask() const { return default_mask; }
  const char* getfile_type_string() const { return file_type_string; }
  // Whether the document's contents belong to its file: loaded from it,
  // saved to it, or made for it at the create question. A load of another
  // file that fails leaves the old contents under the new name, which
  // they do not belong to.
  int getholdsfile() const { return holdsfile; }
  // The document has no name and holds no file afterwards.
  void forgetfile();

  // Changed since it was loaded, created or saved. Every change gives the
  // contents a new version; the history puts an older one back when it
  // undoes a change, so undoing back to what was saved counts as
  // unchanged and undoing past a save as changed.
  bool getchanged() const { return version != savedversion; }
  void markchanged();
  // Contents changed by an edit that is not over (a stroke while its
  // button is down), which no step records until it ends: a recovery copy
  // written meanwhile holds them all the same. Recording the change
  // (markchanged) or the edit's end clears it.
  void markeditpending();
  void endpendingedit() { editpending = false; }
  bool geteditpending() const { return editpending; }
  long getversion() const { return version; }
  void setversion(long v);
  // Contents that came from elsewhere (a copy that was never saved to the
  // document's file) count as changed from the start.
  void markunsaved();
  // New contents made in memory (a New): they belong to no file, so that
  // nothing writes them over the file the old contents came from, and
  // count as changed until a save under a chosen name keeps them.
  void tooknewcontents();
  // Contents a New made that no file holds yet: only a save under a name
  // the user chooses can keep them.
  bool getunfiled() const { return !has_default_filename && !holdsfile && getchanged(); }
  // Which contents the document holds: renewed whenever they are replaced
  // by others, traded when two documents trade contents. The history
  // names the document a step changed by it.
  long getidentity() const { return identity; }
  // The registry the document is in (model/files/registry.h), whose
  // listeners hear of it, or null.
  document_registry* getregistry() const { return registry; }
  // The next document of that registry, or null.
  io_file* nextdocument() const { return nextlive; }

  // What a snapshot of the document keeps besides its contents.
  struct state {
    filepath path;
    int named = FALSE;
    int holds = FALSE;
    long identity = 0;
    long version = 0;
    long savedversion = 0;
  };
  state getstate() const;
  void setstate(const state& s);

  // Recovery copies (model/files/recovery.h) keep the contents of maps, tile
  // sets and palettes in the form of their own files.
  virtual bool keepscopy() const { return false; }
  // The contents as save() writes them, to an open file, without a word
  // to the user: NO_ERROR or an error code.
  virtual int writecontents(std::FILE* file);
  // Reads a file of the host (a recovery copy) as load() reads the
  // document's own, without a word to the user, and takes it only when it
  // is whole and good, with nothing after it: otherwise an error code,
  // and the document as it was.
  int readhostfile(const std::string& path);
  // Contents read from a recovery copy (as readhostfile reads it) for the
  // file path (null: for a document without a name): they become the
  // document's, held for that file, and count as changed, since nothing
  // saved them there.
  int recover(const std::string& copy, const char* path);
  // The contents as writecontents writes them, in memory, and back as
  // readhostfile reads them (whole and good, or the document as it was):
  // NO_ERROR or an error code. The history of a recovered document puts
  // them back.
  int writesnapshot(std::vector<unsigned char>& bytes);
  int readsnapshot(const std::vector<unsigned char>& bytes);

  // The steps the flows of editors/files/docflow.h are made of. A name
  // taken is the path the document goes by from then on; setnamed says
  // whether the path it has is a name it may be saved under without
  // asking.
  void takename(const char* name);
  void setdefault_path(const filepath& p) { default_path = p; }
  void setnamed(int named) { has_default_filename = named; }
  // The contents no longer belong to the file (a load that failed).
  void losefile() { holdsfile = FALSE; }
  int fileexists() const;  // TRUE or FALSE
  // save() under the document's name; on success it holds that file and
  // counts as unchanged.
  outcome savefile();
  // load() of the document's name; on success it holds that file.
  outcome loadfile();
  // New contents were made for the document's name (the create
  // question's Yes): it holds that file, changed.
  void madefile();

  // The file as the document last read or wrote it (not known before).
  const file_record& getfilerecord() const { return filerecord; }
  // The document's file now beside that record.
  disk_change comparewithdisk() const;
  // A change on disk the user chose to leave (No at the offer to load it):
  // not offered again until the file changes once more.
  void declinechange() { declinedrecord = record_of_file(pathtext().c_str()); }
  bool declined() const;
  // The bytes of the file as the document last read or wrote it: what a
  // merge with a change made on disk since starts from.
  const std::vector<unsigned char>& getfilebytes() const { return filebytes; }
  // What the document remembers of its file, taken and put back whole by
  // a flow that writes a copy elsewhere under the document's name for a
  // moment (Save As of a copy), so that the file it holds is still the
  // one compared.
  struct filememory {
    file_record record;
    std::vector<unsigned char> bytes;
  };
  filememory getfilememory() const { return {filerecord, filebytes}; }
  void setfilememory(const filememory& m) {
    filerecord = m.record;
    filebytes = m.bytes;
  }
  // The file on disk as it is now becomes what the document's contents
  // start from, as after a load, though they are not the file's (a merge
  // with it that is still to be saved).
  void tookfilechange() { recordfile(); }
  // Contents as writecontents writes them, into bytes, and taken from
  // bytes as readhostfile takes a file: NO_ERROR or an error code.
  int writebytes(std::vector<unsigned char>& bytes);
  int readbytes(const std::vector<unsigned char>& bytes);

 protected:
  // What load() and readhostfile() share: the contents read from an open
  // file and taken over only when they are good; else an error code, with
  // why set to what load() tells the user. With whole, bytes left after
  // the contents fail the read too.
  virtual int readcontents(std::FILE* file, bool whole, const char*& why);
  // A load of the world's file at path through readcontents: its outcome,
  // with openerror as the reason when the file cannot be opened.
  outcome readfile(const char* path, const char* openerror);

  // Trades name and file with another document of the same kind, along
  // with the contents the derived class trades itself.
  void swapfilewith(io_file& other);

  filepath default_path;
  char default_mask[MAX_MASK_LENGTH] = "*.*";
  char file_type_string[MAX_FILE_TYPE_LENGTH] = "file";
  int has_default_filename = FALSE;
  int holdsfile = FALSE;

  // The contents were replaced by others: a new identity, unchanged when
  // they are the file's (read from it), changed when they are not yet.
  void arrived(const filepath& oldpath, bool fromfile);

  // The document has just joined a registry; one that holds documents
  // inside it adds them too.
  virtual void joined(document_registry&) {}

 private:
  friend class document_registry;
  static long newversion();
  // No name and no file afterwards; the contents unchanged (let go) or
  // changed (made new).
  void leavefile(bool unchanged);
  std::string pathtext() const;
  // The document's file as it is now becomes what it last read or wrote.
  void recordfile();
  file_record filerecord;
  file_record declinedrecord;
  std::vector<unsigned char> filebytes;
  document_registry* registry = nullptr;
  io_file* nextlive = nullptr;
  long identity;
  long version;
  long savedversion;
  bool editpending = false;
};

// A read that refuses its file (readcontents): why is set to the message
// that tells the user, for a load to return and a quiet read to keep; the
// error code is returned.
inline int refusedread(const char* message, int result, const char*& why) {
  why = message;
  return result;
}

// Whether two DOS paths name the same file as far as their text tells:
// case and the kind of separator do not count.
bool samefile(const char* a, const char* b);

// Upper-cases a name in place, as DOS shows every name.
void uppercase(char* text);

// Gives a path that has no extension the extension of a mask: the mask
// from its first '.' on (".TWV" for "*.TWV"); nothing for a mask without.
void applymaskextension(filepath& path, const char* mask);

#endif
