// Files of the host outside the DOS view of the world: the world folder
// as the user names it, paths as the shell gives them, the pictures and
// maps the commands write, and the program's own state folder (where the
// recovery copies are kept). Every file the program writes, in the world
// or outside it, goes through the one replacement below.
#ifndef PLATFORM_HOSTFILES_H
#define PLATFORM_HOSTFILES_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace pc {

bool is_directory(const std::string& path);
// Whether anything is at the path (a link counts as what it leads to).
bool exists(const std::string& path);
// Makes the folder when it is not there (its parent must be); the empty
// string, or what went wrong.
std::string make_directory(const std::string& path);
// Makes the folder and every folder above it that is missing; the empty
// string, or what went wrong.
std::string make_directories(const std::string& path);

// The path with every link followed and "." and ".." taken out; empty
// when it does not lead to anything.
std::string real_path(const std::string& path);

// The DOS path inside the world folder of a path the shell gave (relative
// to the current folder, any case in the part that does not exist as
// written), with '/' between its names; empty when it lies outside the
// world folder.
std::string world_dos_path(const std::string& world, const std::string& path);

// Whether two paths name one file, links followed (the same device and
// inode, so a hard link is the file too); false when either is not there.
bool same_file(const std::string& a, const std::string& b);

// Whether a file that is there may not be written: it has no write bit at
// all (which counts even for root, who could write it anyway), or this
// process may not write it.
bool is_read_only(const std::string& path);

// A file written in place of another, or as a new one: the bytes go to a
// new file beside the target (its name followed by "~new", made
// exclusively and never through a link; one a crash left there goes
// first), which takes the target's name only once everything is written
// and on the disk. Without that the target stays as it was and the new
// file is removed. The new file gets the old one's permissions. Where the
// target is a link, the file it names is replaced and the link stays; a
// link that leads nowhere, a read-only file and anything that is not a
// file are not replaced: file() is null and why() says which.
class replacement {
 public:
  explicit replacement(const std::string& target);
  ~replacement();
  replacement(const replacement&) = delete;
  replacement& operator=(const replacement&) = delete;

  // Null when the new file could not be made.
  std::FILE* file() const { return file_; }
  // Flushes the new file to the disk and closes it; false (the new file
  // removed) when a step fails.
  bool finish();
  // Puts the finished file in the target's place in one rename, then
  // syncs the folder so that the rename lasts; false (the target
  // untouched, the new file removed) when the rename fails. A folder
  // that cannot be synced does not fail it: the target is already
  // replaced, and some file systems cannot sync a folder.
  bool put_in_place();
  bool commit() { return finish() && put_in_place(); }
  // What went wrong at the step that failed.
  const std::string& why() const { return why_; }
  // The file replaced (a link's target for a link) and the new file
  // beside it; empty when the target is not replaced.
  const std::string& replaced() const { return target_; }
  const std::string& new_file() const { return temporary_; }

 private:
  void abandon();

  std::FILE* file_ = nullptr;
  bool finished_ = false;
  std::string target_;
  std::string temporary_;
  std::string why_;
};

// For tests of the order in which replacements reach the disk: while a
// log is given, "sync FILE" is added to it when a new file is on the disk
// and "rename FILE" when it has taken its name, FILE the file replaced.
// Null (as a process starts): nothing is logged.
void log_disk_steps(std::vector<std::string>* log);

// Writes bytes as the file path through a replacement. The empty string,
// or what went wrong.
std::string replace_file(const std::string& path, const std::string& bytes);
// One output of several written as a whole.
struct output_file {
  std::string path;
  std::string bytes;
};
// All the outputs are first written beside their targets and synced; only
// when every one is on the disk are they renamed into place, in order, so
// that an output that cannot be written leaves all the targets as they
// were. "" when done; else why, with failed naming the output.
std::string replace_files(const std::vector<output_file>& outputs, std::string& failed);

// As replace_files, and all or none also when the process is killed on
// the way. A journal file (its path given, in the folder of the files'
// world) first names the new files as being written; once all are on the
// disk it is replaced by one that names them as to be renamed, which is
// the moment the outputs are decided; then they are renamed and the
// journal removed. settle_journal at the next start finishes the renames
// or removes the new files from what the journal says. A journal already
// there is another process's at work: nothing is written.
std::string replace_files_journaled(const std::vector<output_file>& outputs, const std::string& journal,
                                    std::string& failed);
// What a journal left by a process that is gone was settled as.
enum class journal_settled { nothing, completed, rolled_back, in_use };
// Completes the renames of a journal that names its new files as to be
// renamed, or removes the new files of one that names them as being
// written, and then the journal; a journal of a process that still runs
// is left alone (in_use, with pid set).
journal_settled settle_journal(const std::string& journal, long& pid);

// The file that lies beside a target while it is being replaced: a name
// with this ending outlives a write only when its process was stopped.
constexpr char NEW_FILE_SUFFIX[] = "~new";

// A symbolic link at `link` that leads to `target`: "" or why not.
std::string make_link(const std::string& target, const std::string& link);
// Whether the path is a symbolic link (whether or not it leads anywhere).
bool is_link(const std::string& path);

// Opens a file of the host for reading; null when it is not a file or
// cannot be read.
std::FILE* open_to_read(const std::string& path);

// An entry of a folder: its name, whether it is a folder itself, and when
// it was last modified (nanoseconds since 1970).
struct folder_entry {
  std::string name;
  bool folder;
  std::int64_t modified_ns;
};
// The entries of a folder, "." and ".." left out, sorted by name; empty
// when it cannot be read.
std::vector<folder_entry> folder_entries(const std::string& path);
// When the file or folder was last modified; false when it is not there.
bool modified_time(const std::string& path, std::int64_t& ns);
// Renames from to to (both in one file system); "" or what went wrong.
std::string move_entry(const std::string& from, const std::string& to);
// Removes a file (never a folder); false when it was not removed.
bool remove_file(const std::string& path);
// Removes a folder that is empty; false when it is not.
bool remove_empty_folder(const std::string& path);
// Removes a folder and everything in it.
void remove_tree(const std::string& path);

// Seconds since 1970 on the host's calendar clock.
std::int64_t seconds_since_1970();
// The value of an environment variable; empty when it is not set.
std::string environment_value(const char* name);

// For a command that reads file after file of much the same sizes: the
// memory one file's document frees is kept for the next rather than given
// back to the system and faulted in again.
void keep_freed_memory();

// Whether standard error is a terminal (someone watching), not a file or
// a pipe.
bool error_stream_is_terminal();
// The folder the user's programs keep their state in, for this program:
// $XDG_STATE_HOME/mapweave, or ~/.local/state/mapweave without it. Empty
// when HOME is not set or is no folder (XDG_STATE_HOME counts only as an
// absolute path, as the XDG rules have it).
std::string user_state_folder();
// The folder the editor keeps its locks of world folders in:
// $XDG_RUNTIME_DIR/mapweave, the user's own folder that the system
// empties at logout; without it (an absolute path to a folder), the state
// folder's locks/. Empty when neither can be had.
std::string user_lock_folder();
// The user's folders for settings and for caches, as the XDG base
// directories name them ($XDG_CONFIG_HOME, else ~/.config; $XDG_CACHE_HOME,
// else ~/.cache); empty when neither says.
std::string user_config_folder();
std::string user_cache_folder();

// What the host says of a file: the device and inode that name it, its
// size and the time of its last change in nanoseconds. False when the path
// names no file that can be looked at.
struct host_file_stat {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  unsigned long long size = 0;
  long long modified_ns = 0;
};
bool stat_host_file(const std::string& path, host_file_stat& found);

}  // namespace pc

#endif
