/*
 * Holds the DOS path handling and the file side of a document: its name, its version numbers and
 * its knowledge of the file on disk. The path setters split a path into parts, replace some and
 * merge them again. A document counts versions as it changes; savefile() and loadfile() bring the
 * saved number level with the current one and record the file's hash, against which
 * comparewithdisk() later checks. Concrete documents supply the contents through load, save,
 * readcontents and writecontents, and a registry, where there is one, is told after the state has
 * changed.
 */
#include "model/files/fileio.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "model/files/binio.h"
#include "model/files/registry.h"
#include "platform/dosfs.h"
#include "platform/hostfiles.h"
#include "platform/pathnames.h"
#include "platform/pc.h"

// File paths.

struct filepath::parts {
  std::string drive;
  std::string dir;
  std::string name;
  std::string ext;
};

namespace {

constexpr std::size_t DRIVE_LIMIT = 2;
constexpr std::size_t DIR_LIMIT = 65;
constexpr std::size_t NAME_LIMIT = 8;
// Counts the dot, so a name of 8 and an extension of 4 make up the 12 of a file name.
constexpr std::size_t EXT_LIMIT = 4;
constexpr std::size_t FILENAME_LIMIT = 12;

bool isseparator(char c) { return pc::is_folder_separator(c, pc::path_rules::dos); }

std::string cut(const std::string& text, std::size_t limit) { return text.substr(0, limit); }

void copyout(char* dest, int size, const std::string& text) { copybounded(dest, size, text.c_str()); }

}  // namespace

// The DOS splitting rule: drive, directory up to the last separator,
// then name and extension of the last component ("." and ".." belong to
// the directory).
filepath::parts filepath::split() const {
  // For C:\MAPS\LEVEL.MAP the parts are "C:", "\MAPS\", "LEVEL" and ".MAP". The directory keeps
  // its separators and the extension its dot, which merge() relies on to put the same path
  // together again.
  std::string text(path, strnlen(path, MAX_PATH_LENGTH));
  // Leading spaces are dropped; a path of nothing but spaces splits into empty parts.
  const std::size_t first = text.find_first_not_of(' ');
  text = first == std::string::npos ? std::string() : text.substr(first);
  parts p;
  std::size_t start = 0;
  if (text.size() >= 2 && text[1] == ':') {
    p.drive = text.substr(0, 2);
    start = 2;
  }
  // A drive DOS would not take (no letter) is still this path's drive.
  const std::size_t last = std::max(start, pc::name_start(text, pc::path_rules::dos));
  std::string component = text.substr(last);
  std::string directory = text.substr(start, last - start);
  // Without this the dot search below would take ".." for a name of "." with the extension ".".
  if (component == "." || component == "..") {
    directory += component;
    component.clear();
  }
  // The last dot counts: A.B.C gives the name "A.B" and the extension ".C".
  const std::size_t dot = component.rfind('.');
  if (dot != std::string::npos) {
    p.ext = component.substr(dot);
    component.erase(dot);
  }
  p.dir = cut(directory, DIR_LIMIT);
  p.name = cut(component, NAME_LIMIT);
  p.ext = cut(p.ext, EXT_LIMIT);
  p.drive = cut(p.drive, DRIVE_LIMIT);
  return p;
}

// The DOS merging rule; the result is cut to fit the 80-byte field.
void filepath::merge(const parts& p) {
  std::string text;
  // Only the letter is taken, so a drive given as "C" or as "C:" comes out the same.
  if (!p.drive.empty()) text += std::string(1, p.drive[0]) + ":";
  if (!p.dir.empty()) {
    text += p.dir;
    // A directory such as ".." gets its separator here; otherwise the name would run into it.
    if (!isseparator(p.dir.back())) text += '\\';
  }
  text += p.name;
  if (!p.ext.empty()) text += (p.ext[0] == '.' ? "" : ".") + p.ext;
  copyout(path, sizeof path, text);
}

// The setters for single parts work alike: the other parts come from split(), already cut to their
// DOS lengths, so setting one part can also shorten the rest.
void filepath::setdrive(const char* d) {
  parts p = split();
  p.drive = d;
  merge(p);
}

// Changes the caller's text: a missing leading backslash is inserted in place, so the buffer needs
// room for one more character. An empty text becomes "\".
void filepath::setdir(char* d) {
  if (d[0] != '\\') {
    // The length plus one takes the terminator along, and memmove is needed because source and
    // destination overlap.
    std::memmove(d + 1, d, std::strlen(d) + 1);
    d[0] = '\\';
  }
  parts p = split();
  p.dir = d;
  merge(p);
}

void filepath::setname(const char* n) {
  parts p = split();
  p.name = n;
  merge(p);
}

void filepath::setext(const char* e) {
  parts p = split();
  p.ext = e;
  merge(p);
}

void filepath::setfilename(const char* f) {
  parts p = split();
  const std::string name = cut(f, FILENAME_LIMIT);
  // The first dot counts here, unlike in split(): A.B.C gives the name "A" and the extension
  // ".B.C". Drive and directory of the path stay.
  const std::size_t dot = name.find('.');
  p.name = name.substr(0, dot);
  p.ext = dot == std::string::npos ? std::string() : cut(name.substr(dot), EXT_LIMIT);
  merge(p);
}

void filepath::setpath(const char* p) { copybounded(path, sizeof path, p); }

// Takes the field as it is stored, so the source must hold all MAX_PATH_LENGTH bytes. Those after
// the first terminator are kept as well; only the last is overwritten, to make sure the text ends.
void filepath::setbytes(const char* bytes) {
  std::memcpy(path, bytes, sizeof path);
  path[MAX_PATH_LENGTH - 1] = '\0';
}

char* filepath::getdrive(char* dest) const {
  copyout(dest, MAX_DRIVE_LENGTH, split().drive);
  return dest;
}

char* filepath::getdir(char* dest) const {
  const std::string dir = split().dir;
  // The directory is given with a leading backslash: "MAPS\" becomes "\MAPS\" and an empty one
  // "\". The stored path is not changed.
  copyout(dest, MAX_DIR_LENGTH, (dir.empty() || dir[0] != '\\') ? "\\" + dir : dir);
  return dest;
}

char* filepath::getname(char* dest) const {
  copyout(dest, MAX_NAME_LENGTH, split().name);
  return dest;
}

char* filepath::getext(char* dest) const {
  copyout(dest, MAX_EXT_LENGTH, split().ext);
  return dest;
}

char* filepath::getfilename(char* dest) const {
  const parts p = split();
  copyout(dest, MAX_MASK_LENGTH, p.name + p.ext);
  return dest;
}

char* filepath::getpath(char* dest) const {
  copybounded(dest, MAX_PATH_LENGTH, path);
  return dest;
}

// With the mask "*.BMP" the path PICTURE becomes PICTURE.BMP. An extension already there wins,
// even a lone dot, and a mask without a dot changes nothing.
void applymaskextension(filepath& path, const char* mask) {
  char ext[MAX_EXT_LENGTH];
  if (path.getext(ext)[0] != '\0') return;
  const char* dot = std::strchr(mask, '.');
  if (dot) path.setext(dot);
}

// The document base.

// Identities and versions are counted for the whole process, not per
// registry: a step of the history names its document by identity, and a
// document may leave one registry for another, so no two contents made
// in one process may ever share a number.
long io_file::newversion() {
  static long last = 0;
  // The first number given out is 1, which leaves 0 free to mean that no version has been saved.
  return ++last;
}

// savedversion copies version, so a new document starts out as saved. Members are initialised in
// the order of their declaration, so version must be declared before savedversion.
io_file::io_file() : identity(newversion()), version(newversion()), savedversion(version) {}

io_file::~io_file() {
  // Keeps the registry from holding on to a document that is gone.
  if (registry) registry->remove(*this);
}

void io_file::markchanged() {
  version = newversion();
  // Ends the pending edit, so the next call of markeditpending() is announced again.
  editpending = false;
  if (registry) registry->changed(*this);
}

// The listeners hear of the first change of the edit only: a stroke
// changes pixels at every step of the pointer.
void io_file::markeditpending() {
  if (editpending) return;
  editpending = true;
  if (registry) registry->changed(*this);
}

// Puts an earlier number back instead of drawing a new one; if it equals savedversion, the
// document counts as level with its file again.
void io_file::setversion(long v) {
  version = v;
  if (registry) registry->changed(*this);
}

void io_file::markunsaved() {
  savedversion = 0;
  if (registry) registry->changed(*this);
}

// Called once new contents are in place. The fresh identity separates them from the contents held
// before, and oldpath tells the registry the former name, which default_path may no longer show.
void io_file::arrived(const filepath& oldpath, bool fromfile) {
  identity = newversion();
  version = newversion();
  savedversion = fromfile ? version : 0;
  if (registry) registry->replaced(*this, oldpath);
}

// The file record and the file's bytes are not part of the state, so setstate() leaves them as
// they are.
io_file::state io_file::getstate() const {
  return {default_path, has_default_filename, holdsfile, identity, version, savedversion};
}

void io_file::setstate(const state& s) {
  // Copied before the assignment below overwrites it, since the registry is told of the former
  // path. The identity comes back from the state, not from newversion(), so numbers noted earlier
  // fit again.
  const filepath oldpath = default_path;
  default_path = s.path;
  has_default_filename = s.named;
  holdsfile = s.holds;
  identity = s.identity;
  version = s.version;
  savedversion = s.savedversion;
  if (registry) registry->replaced(*this, oldpath);
}

void io_file::setdefault_mask(const char* m) { copybounded(default_mask, sizeof default_mask, m); }

void io_file::setfile_type_string(const char* s) {
  copybounded(file_type_string, sizeof file_type_string, s);
}

void io_file::setdefault_filename(const char* f) {
  // Replaces only the file name and keeps drive and directory, whereas takename() sets the whole
  // path.
  default_path.setfilename(f);
  has_default_filename = 1;
}

void io_file::takename(const char* name) {
  default_path.setpath(name);
  has_default_filename = TRUE;
}

int io_file::fileexists() const {
  char path[MAX_PATH_LENGTH];
  dos::ffblk found;
  return dos::findfirst(default_path.getpath(path), &found, 0) == 0 ? TRUE : FALSE;
}

outcome io_file::savefile() {
  char path[MAX_PATH_LENGTH];
  const outcome result = save(default_path.getpath(path));
  // A failed save leaves version numbers, record and registry untouched, so the document still
  // counts as changed.
  if (!result.ok()) return result;
  holdsfile = TRUE;
  savedversion = version;
  // Reads the file back from the disk, so it can only come after the save; the registry is told
  // last and finds everything up to date.
  recordfile();
  if (registry) registry->saved(*this);
  return result;
}

outcome io_file::loadfile() {
  char path[MAX_PATH_LENGTH];
  const outcome result = load(default_path.getpath(path));
  if (!result.ok()) return result;
  holdsfile = TRUE;
  recordfile();
  // The path stays the same on a load, so it is passed as the old one too. The record is taken
  // first, so that listeners already find it.
  arrived(default_path, true);
  return result;
}

std::string io_file::pathtext() const {
  char path[MAX_PATH_LENGTH];
  return default_path.getpath(path);
}

void io_file::recordfile() {
  filerecord = record_of_file(pathtext().c_str(), &filebytes);
  // A fresh record makes an earlier declined one meaningless, so it is cleared.
  declinedrecord = file_record();
}

int io_file::writebytes(std::vector<unsigned char>& bytes) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* stream = ::open_memstream(&buffer, &size);
  if (stream == nullptr) return MEMORY_ERROR;
  const int written = writecontents(stream);
  // The stream settles buffer and size when it is closed, so both are used only after this.
  const bool closed = std::fclose(stream) == 0;
  if (written == NO_ERROR && closed) bytes.assign(buffer, buffer + size);
  // The buffer belongs to the caller of open_memstream and is freed on failure too. The output
  // vector is changed only on success.
  std::free(buffer);
  if (written != NO_ERROR) return written;
  return closed ? NO_ERROR : MEMORY_ERROR;
}

int io_file::readbytes(const std::vector<unsigned char>& bytes) {
  // Answered here because fmemopen may refuse a size of zero, which would look like a lack of
  // memory.
  if (bytes.empty()) return FILE_READ_ERROR;
  // fmemopen reads the buffer without changing it.
  const file_handle file(::fmemopen(const_cast<unsigned char*>(bytes.data()), bytes.size(), "rb"));
  if (!file) return MEMORY_ERROR;
  const char* why = "";
  return readcontents(file.get(), true, why);
}

// The bytes decide: a file only touched, or copied back as it was, has
// not changed.
disk_change io_file::comparewithdisk() const {
  // Without a record or a held file there is nothing to compare, and that counts as no change.
  if (!filerecord.known || !holdsfile) return disk_change::same;
  char recorded[MAX_PATH_LENGTH];
  // A record taken under another path says nothing about the file now named.
  if (!samefile(filerecord.path.getpath(recorded), pathtext().c_str())) return disk_change::same;
  const file_record now = record_of_file(pathtext().c_str());
  // A file that exists but cannot be read also ends up here, since record_of_file() then leaves
  // its record unknown.
  if (!now.known) return disk_change::gone;
  return now.same_contents(filerecord) ? disk_change::same : disk_change::changed;
}

bool io_file::declined() const {
  if (!declinedrecord.known) return false;
  // Hashes the file afresh at each call, so the answer lapses as soon as the file gets other
  // contents than those declined.
  return record_of_file(pathtext().c_str()).same_contents(declinedrecord);
}

namespace {

// FNV-1a over 64 bits: cheap, and any change of a byte changes it.
constexpr unsigned long long HASH_START = 14695981039346656037ULL;
constexpr unsigned long long HASH_PRIME = 1099511628211ULL;

bool hashfile(const std::string& hostpath, unsigned long long& hash, std::vector<unsigned char>* bytes) {
  const file_handle file(pc::open_to_read(hostpath));
  if (!file) return false;
  hash = HASH_START;
  unsigned char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    // The multiplication wraps at 64 bits, as FNV-1a intends. An empty file keeps the start value.
    for (std::size_t i = 0; i < got; ++i) hash = (hash ^ buffer[i]) * HASH_PRIME;
    if (bytes) bytes->insert(bytes->end(), buffer, buffer + got);
  }
  // fread returns 0 at the end of the file and on an error alike; only ferror tells them apart.
  return std::ferror(file.get()) == 0;
}

}  // namespace

file_record record_of_file(const char* path, std::vector<unsigned char>* bytes) {
  file_record record;
  if (bytes) bytes->clear();
  const std::string host = dos::existing_host_path(path);
  pc::host_file_stat found;
  if (!pc::stat_host_file(host, found)) return record;
  if (!hashfile(host, record.hash, bytes)) {
    // Drops the part read before the error, so the caller never gets half a file.
    if (bytes) bytes->clear();
    return record;
  }
  record.device = found.device;
  record.inode = found.inode;
  record.size = found.size;
  record.modified_ns = found.modified_ns;
  record.path.setpath(path);
  // Set last, so a record marked as known has all its fields filled.
  record.known = true;
  return record;
}

void io_file::madefile() {
  holdsfile = TRUE;
  // No file has been read or written for these contents, so the old record goes and
  // comparewithdisk() reports no change until a new one is taken.
  filerecord = file_record();
  arrived(default_path, false);
}

// The base class refuses both directions; a document that can be streamed overrides them.
int io_file::writecontents(std::FILE*) { return GENERIC_ERROR; }

int io_file::readcontents(std::FILE*, bool, const char*& why) {
  why = "This file cannot be read";
  return GENERIC_ERROR;
}

outcome io_file::readfile(const char* path, const char* openerror) {
  const file_handle file(dos::fopen(path, "rb"));
  if (!file) return outcome::failure(FILE_OPEN_ERROR, path, openerror);
  const char* why = "";
  // Passes false for whole, while readhostfile() and the readers from memory pass true and so ask
  // for nothing to follow the contents.
  const int result = readcontents(file.get(), false, why);
  return result == NO_ERROR ? outcome::success() : outcome::failure(result, path, why);
}

int io_file::readhostfile(const std::string& path) {
  const file_handle file(pc::open_to_read(path));
  if (!file) return FILE_OPEN_ERROR;
  const char* why = "";
  return readcontents(file.get(), true, why);
}

int io_file::writesnapshot(std::vector<unsigned char>& bytes) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* file = open_memstream(&buffer, &size);
  if (!file) return MEMORY_ERROR;
  const int result = writecontents(file);
  // As in writebytes(), closing comes before the buffer is used, and an error from writecontents()
  // is reported ahead of one from closing.
  const bool closed = std::fclose(file) == 0;
  if (result == NO_ERROR && closed) bytes.assign(buffer, buffer + size);
  std::free(buffer);
  if (result != NO_ERROR) return result;
  return closed ? NO_ERROR : MEMORY_ERROR;
}

int io_file::readsnapshot(const std::vector<unsigned char>& bytes) {
  if (bytes.empty()) return FILE_READ_ERROR;
  // fmemopen wants a pointer to writable memory, so it gets a copy and the caller's bytes stay out
  // of its reach.
  std::vector<unsigned char> readable(bytes);
  const file_handle file(fmemopen(readable.data(), readable.size(), "rb"));
  if (!file) return MEMORY_ERROR;
  const char* why = "";
  return readcontents(file.get(), true, why);
}

int io_file::recover(const std::string& copy, const char* path) {
  // Read before name and state are touched, so a copy that cannot be read leaves both as they
  // were.
  const int result = readhostfile(copy);
  if (result != NO_ERROR) return result;
  const filepath oldpath = default_path;
  if (path) {
    takename(path);
  } else {
    default_path = filepath();
    has_default_filename = FALSE;
  }
  holdsfile = path ? TRUE : FALSE;
  filerecord = file_record();  // what the copy was made from is not known
  arrived(oldpath, false);
  markunsaved();
  return NO_ERROR;
}

// Exchanges names, numbers and file records only; the contents of the two documents stay where
// they are, and no registry is told here.
void io_file::swapfilewith(io_file& other) {
  std::swap(default_path, other.default_path);
  std::swap(has_default_filename, other.has_default_filename);
  std::swap(holdsfile, other.holdsfile);
  std::swap(identity, other.identity);
  std::swap(version, other.version);
  std::swap(savedversion, other.savedversion);
  std::swap(filerecord, other.filerecord);
  std::swap(declinedrecord, other.declinedrecord);
  std::swap(filebytes, other.filebytes);
}

std::string io_file::shownname(const char* unnamed) const {
  if (!has_default_filename) return unnamed;
  char name[MAX_MASK_LENGTH];
  return default_path.getfilename(name);
}

// The emptied document counts as saved, so nothing is left to write; tooknewcontents() also drops
// the name but marks the contents as unsaved.
void io_file::forgetfile() { leavefile(true); }

void io_file::tooknewcontents() { leavefile(false); }

void io_file::leavefile(bool unchanged) {
  const filepath oldpath = default_path;
  default_path = filepath();
  has_default_filename = FALSE;
  holdsfile = FALSE;
  // The record stays: an undone New gives the file back to the document,
  // and with it what the document last knew of it.
  arrived(oldpath, unchanged);
}

// Compares the text only: c:/maps/a.map equals C:\MAPS\A.MAP, but a relative path does not match
// the full path of the same file.
bool samefile(const char* a, const char* b) {
  const auto folded = [](char c) {
    return c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  };
  for (; *a && *b; ++a, ++b)
    if (folded(*a) != folded(*b)) return false;
  // True only when both texts ended together, so "A" and "AB" differ.
  return *a == *b;
}

void uppercase(char* text) {
  // The cast keeps bytes past ASCII from reaching toupper as negative values, for which it is
  // undefined.
  for (char* c = text; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
}

outcome outcome::failure(int code, const char* path, const char* why) {
  outcome result;
  result.code = code;
  // A null path leaves the file name unset, for a caller that adds it later as bmp::load() does. A
  // long reason is cut to fit its buffer.
  if (path != nullptr) result.file.setpath(path);
  std::snprintf(result.reason, sizeof result.reason, "%s", why != nullptr ? why : "");
  return result;
}
