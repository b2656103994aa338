#include "platform/hostfiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/pathnames.h"

namespace pc {

namespace {

std::string reason() { return std::strerror(errno); }

std::vector<std::string>* disk_steps = nullptr;

void log_step(const char* step, const std::string& file) {
  if (disk_steps) disk_steps->push_back(std::string(step) + " " + file);
}

// The bytes of an open file on the disk, not just in the kernel's cache.
bool synced(std::FILE* file, const std::string& target) {
  if (::fsync(::fileno(file)) != 0) return false;
  log_step("sync", target);
  return true;
}

std::string current_folder() {
  std::vector<char> buffer(PATH_MAX);
  return ::getcwd(buffer.data(), buffer.size()) ? std::string(buffer.data()) : std::string();
}

// The names of an absolute path with "." and ".." taken out by their
// text; ".." above the root stays at the root.
std::vector<std::string> names_of(const std::string& path) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string name = path.substr(start, end - start);
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    start = end + 1;
  }
  return names;
}

std::string joined(const std::vector<std::string>& names, std::size_t count) {
  std::string path;
  for (std::size_t k = 0; k < count; ++k) path += "/" + names[k];
  return path.empty() ? "/" : path;
}

void sync_folder_of(const std::string& path) {
  const int folder = ::open(host_folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

// Opened exclusively and without following links, so nothing planted
// under the name is written through. One left by a crash goes first, as a
// name: unlink never follows it.
std::FILE* create_exclusive(const std::string& path) {
  constexpr int FLAGS = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  constexpr mode_t NEW_FILE_MODE = 0666;  // less the umask, as fopen makes files
  int fd = ::open(path.c_str(), FLAGS, NEW_FILE_MODE);
  if (fd < 0 && errno == EEXIST && ::unlink(path.c_str()) == 0)
    fd = ::open(path.c_str(), FLAGS, NEW_FILE_MODE);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    ::close(fd);
    ::unlink(path.c_str());
  }
  return file;
}

// The file a replacement writes in place of: the target, or the file a
// link there names, so that the link goes on naming the new file. Empty,
// with why set, for a target that must not be replaced.
std::string file_to_replace(const std::string& target, std::string& why) {
  struct stat about {};
  if (::lstat(target.c_str(), &about) != 0) return target;  // a new file, or an error creating will say
  std::string file = target;
  if (S_ISLNK(about.st_mode)) {
    file = real_path(target);
    if (file.empty() || ::stat(file.c_str(), &about) != 0) {
      why = "it is a link that leads nowhere";
      return "";
    }
  }
  // A rename cannot put a file where a folder stands.
  if (S_ISDIR(about.st_mode))
    why = "a folder of that name is in the way";
  else if (!S_ISREG(about.st_mode))
    why = "it is no file";
  else if (is_read_only(file))
    why = "the file is read-only";
  return why.empty() ? file : "";
}

std::int64_t nanoseconds_of(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

bool is_directory(const std::string& path) {
  struct stat about {};
  return ::stat(path.c_str(), &about) == 0 && S_ISDIR(about.st_mode);
}

bool exists(const std::string& path) {
  struct stat about {};
  return ::stat(path.c_str(), &about) == 0;
}

std::string make_directory(const std::string& path) {
  if (is_directory(path)) return "";
  if (::mkdir(path.c_str(), 0777) == 0) return "";
  return reason();
}

std::string make_directories(const std::string& path) {
  if (path.empty() || is_directory(path)) return "";
  const std::string parent = host_folder(path);
  if (parent != path) {
    const std::string why = make_directories(parent);
    if (!why.empty()) return why;
  }
  if (::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && is_directory(path))) return "";
  return reason();
}

std::string real_path(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// The longest start of the path that exists is resolved by the host (links
// and all); the rest, which does not exist as written, is kept as text
// for the DOS view to find in any case.
std::string world_dos_path(const std::string& world, const std::string& path) {
  const std::string root = real_path(world);
  if (root.empty() || path.empty()) return "";
  const std::string absolute = path[0] == '/' ? path : current_folder() + "/" + path;
  const std::vector<std::string> names = names_of(absolute);
  std::size_t existing = names.size();
  std::string resolved;
  for (; existing > 0; --existing) {
    resolved = real_path(joined(names, existing));
    if (!resolved.empty()) break;
  }
  if (existing == 0) resolved = "/";
  for (std::size_t k = existing; k < names.size(); ++k) resolved += (resolved == "/" ? "" : "/") + names[k];
  const std::string prefix = root == "/" ? "/" : root + "/";
  if (resolved.compare(0, prefix.size(), prefix) != 0 || resolved.size() == prefix.size()) return "";
  return resolved.substr(prefix.size());
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

bool is_read_only(const std::string& path) {
  constexpr mode_t ANY_WRITE_BIT = S_IWUSR | S_IWGRP | S_IWOTH;
  struct stat about {};
  if (::stat(path.c_str(), &about) != 0) return false;
  return (about.st_mode & ANY_WRITE_BIT) == 0 || ::access(path.c_str(), W_OK) != 0;
}

replacement::replacement(const std::string& target) {
  target_ = file_to_replace(target, why_);
  if (target_.empty()) return;
  temporary_ = target_ + NEW_FILE_SUFFIX;
  file_ = create_exclusive(temporary_);
  if (!file_) {
    why_ = reason();
    return;
  }
  struct stat old {};
  // The new file takes the place of the old one with its permissions.
  if (::stat(target_.c_str(), &old) == 0) ::fchmod(::fileno(file_), old.st_mode & 07777);
}

replacement::~replacement() { abandon(); }

void replacement::abandon() {
  if (file_) std::fclose(file_);
  if (file_ || finished_) ::unlink(temporary_.c_str());
  file_ = nullptr;
  finished_ = false;
}

// The new file is synced before the rename, or a crash just after it
// could leave the name on an empty file.
bool replacement::finish() {
  if (!file_) return false;
  const bool written = std::fflush(file_) == 0 && synced(file_, target_);
  if (!written) why_ = reason();
  const bool closed = std::fclose(file_) == 0;
  if (written && !closed) why_ = reason();
  file_ = nullptr;
  if (!written || !closed) {
    ::unlink(temporary_.c_str());
    return false;
  }
  finished_ = true;
  return true;
}

bool replacement::put_in_place() {
  if (!finished_) return false;
  finished_ = false;
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    why_ = reason();
    ::unlink(temporary_.c_str());
    return false;
  }
  log_step("rename", target_);
  sync_folder_of(target_);
  return true;
}

namespace {

// The bytes in a new file beside path, on the disk; null with why set.
std::unique_ptr<replacement> staged(const std::string& path, const std::string& bytes, std::string& why) {
  auto out = std::make_unique<replacement>(path);
  if (!out->file()) {
    why = out->why();
    return nullptr;
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), out->file()) != bytes.size()) {
    why = reason();
    return nullptr;
  }
  if (!out->finish()) {
    why = out->why();
    return nullptr;
  }
  return out;
}

}  // namespace

std::string replace_files(const std::vector<output_file>& outputs, std::string& failed) {
  std::vector<std::unique_ptr<replacement>> ready;
  std::string why;
  for (const output_file& out : outputs) {
    std::unique_ptr<replacement> file = staged(out.path, out.bytes, why);
    if (!file) {
      failed = out.path;
      return why;
    }
    ready.push_back(std::move(file));
  }
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    if (!ready[k]->put_in_place()) {
      failed = outputs[k].path;
      return ready[k]->why();
    }
  }
  return "";
}

namespace {

constexpr char JOURNAL_HEAD[] = "mapweave journal";
constexpr char JOURNAL_WRITING[] = "writing";
constexpr char JOURNAL_RENAMING[] = "renaming";

struct journal_entry {
  std::string new_file;
  std::string target;
};

struct journal_text {
  long pid = 0;
  std::string state;
  std::vector<journal_entry> entries;
};

// A name the journal's lines can hold: one line, the tab its separator.
bool journal_safe(const std::string& path) { return path.find_first_of("\t\n") == std::string::npos; }

std::string journal_bytes(const std::string& state, const std::vector<journal_entry>& entries) {
  std::string text = std::string(JOURNAL_HEAD) + "\npid " + std::to_string(::getpid()) + "\n" + state + "\n";
  for (const journal_entry& e : entries) text += e.new_file + "\t" + e.target + "\n";
  return text + "end\n";
}

// The journal as written, or false when it is not whole (cut short by a
// kill as it was written) or no journal of this program.
bool parse_journal(const std::string& bytes, journal_text& journal) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) return false;
    lines.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  if (lines.size() < 4 || lines[0] != JOURNAL_HEAD || lines.back() != "end") return false;
  if (lines[1].compare(0, 4, "pid ") != 0) return false;
  journal.pid = std::strtol(lines[1].c_str() + 4, nullptr, 10);
  journal.state = lines[2];
  if (journal.state != JOURNAL_WRITING && journal.state != JOURNAL_RENAMING) return false;
  for (std::size_t k = 3; k + 1 < lines.size(); ++k) {
    const std::size_t tab = lines[k].find('\t');
    if (tab == std::string::npos) return false;
    journal.entries.push_back({lines[k].substr(0, tab), lines[k].substr(tab + 1)});
  }
  return true;
}

bool read_whole(const std::string& path, std::string& bytes) {
  std::FILE* file = open_to_read(path);
  if (!file) return false;
  char buffer[4096];
  std::size_t got = 0;
  bytes.clear();
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  const bool good = !std::ferror(file);
  std::fclose(file);
  return good;
}

bool process_runs(long pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

bool entry_there(const std::string& path) {
  struct stat about {};
  return ::lstat(path.c_str(), &about) == 0;
}

// Only a regular file is a new file this program made; anything else
// under the name is not renamed over a target.
bool is_regular_entry(const std::string& path) {
  struct stat about {};
  return ::lstat(path.c_str(), &about) == 0 && S_ISREG(about.st_mode);
}

void remove_journal(const std::string& journal) {
  ::unlink(journal.c_str());
  sync_folder_of(journal);
}

// What a journal's ~new file left: removed, unless a process at work is
// writing it.
void settle_unfinished_journal(const std::string& journal) {
  const std::string unfinished = journal + NEW_FILE_SUFFIX;
  if (!entry_there(unfinished)) return;
  std::string bytes;
  journal_text text;
  if (read_whole(unfinished, bytes) && parse_journal(bytes, text) && process_runs(text.pid)) return;
  ::unlink(unfinished.c_str());
}

}  // namespace

journal_settled settle_journal(const std::string& journal, long& pid) {
  settle_unfinished_journal(journal);
  if (!entry_there(journal)) return journal_settled::nothing;
  std::string bytes;
  journal_text text;
  const bool whole = read_whole(journal, bytes) && parse_journal(bytes, text);
  pid = text.pid;
  if (whole && process_runs(text.pid)) return journal_settled::in_use;
  // A journal takes its name whole, so one that is not whole was never
  // this program's: it is left for the user to look at.
  if (!whole) return journal_settled::nothing;
  const bool renaming = text.state == JOURNAL_RENAMING;
  for (const journal_entry& e : text.entries) {
    if (renaming && is_regular_entry(e.new_file)) {
      if (std::rename(e.new_file.c_str(), e.target.c_str()) == 0) sync_folder_of(e.target);
    }
    // A new file that could not take its name is no use to anyone.
    if (is_regular_entry(e.new_file)) ::unlink(e.new_file.c_str());
  }
  remove_journal(journal);
  return renaming ? journal_settled::completed : journal_settled::rolled_back;
}

namespace {

// The new file and the file replaced of each output, as the replacements
// will name them; "" or why not, with failed naming the output.
std::string journal_entries(const std::vector<output_file>& outputs, std::vector<journal_entry>& entries,
                            std::string& failed) {
  for (const output_file& out : outputs) {
    std::string why;
    const std::string file = file_to_replace(out.path, why);
    if (file.empty() || !journal_safe(file)) {
      failed = out.path;
      return file.empty() ? why : "its name holds a tab or a line break";
    }
    entries.push_back({file + NEW_FILE_SUFFIX, file});
  }
  return "";
}

// Every output in a new file beside its target, on the disk with its
// folder's entry, so that a journal naming them as to be renamed finds
// them after a crash; "" or why not, with failed naming the output.
std::string stage_all(const std::vector<output_file>& outputs, const std::vector<journal_entry>& entries,
                      std::vector<std::unique_ptr<replacement>>& ready, std::string& failed) {
  std::string why;
  for (std::size_t k = 0; k < outputs.size() && why.empty(); ++k) {
    std::unique_ptr<replacement> file = staged(outputs[k].path, outputs[k].bytes, why);
    if (file && file->new_file() != entries[k].new_file) why = "it was changed while it was written";
    if (!why.empty()) failed = outputs[k].path;
    if (file) sync_folder_of(file->new_file());
    ready.push_back(std::move(file));
  }
  return why;
}

}  // namespace

std::string replace_files_journaled(const std::vector<output_file>& outputs, const std::string& journal,
                                    std::string& failed) {
  if (entry_there(journal)) {
    failed = journal;
    return "another process is replacing files of the world (its journal is there): wait for it to end";
  }
  std::vector<journal_entry> entries;
  std::string why = journal_entries(outputs, entries, failed);
  if (!why.empty()) return why;
  why = replace_file(journal, journal_bytes(JOURNAL_WRITING, entries));
  if (!why.empty()) {
    failed = journal;
    return why;
  }
  std::vector<std::unique_ptr<replacement>> ready;
  why = stage_all(outputs, entries, ready, failed);
  if (why.empty()) {
    why = replace_file(journal, journal_bytes(JOURNAL_RENAMING, entries));
    if (!why.empty()) failed = journal;
  }
  for (std::size_t k = 0; k < ready.size() && why.empty(); ++k) {
    if (!ready[k]->put_in_place()) {
      failed = outputs[k].path;
      why = ready[k]->why();
    }
  }
  ready.clear();  // the new files of a step that failed go with them
  remove_journal(journal);
  return why;
}

void log_disk_steps(std::vector<std::string>* log) { disk_steps = log; }

std::string replace_file(const std::string& path, const std::string& bytes) {
  std::string failed;
  return replace_files({{path, bytes}}, failed);
}

std::FILE* open_to_read(const std::string& path) {
  struct stat about {};
  if (::stat(path.c_str(), &about) != 0 || !S_ISREG(about.st_mode)) return nullptr;
  return std::fopen(path.c_str(), "rb");
}

std::vector<folder_entry> folder_entries(const std::string& path) {
  std::vector<folder_entry> entries;
  DIR* stream = ::opendir(path.c_str());
  if (stream == nullptr) return entries;
  while (const dirent* entry = ::readdir(stream)) {
    const std::string name = entry->d_name;
    struct stat about {};
    if (name == "." || name == ".." || ::lstat((path + "/" + name).c_str(), &about) != 0) continue;
    entries.push_back({name, S_ISDIR(about.st_mode), nanoseconds_of(about.st_mtim)});
  }
  ::closedir(stream);
  std::sort(entries.begin(), entries.end(),
            [](const folder_entry& a, const folder_entry& b) { return a.name < b.name; });
  return entries;
}

bool modified_time(const std::string& path, std::int64_t& ns) {
  struct stat about {};
  if (::stat(path.c_str(), &about) != 0) return false;
  ns = nanoseconds_of(about.st_mtim);
  return true;
}

std::string move_entry(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return reason();
  sync_folder_of(to);
  return "";
}

bool remove_file(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool remove_empty_folder(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

void remove_tree(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

std::int64_t seconds_since_1970() { return static_cast<std::int64_t>(std::time(nullptr)); }

void keep_freed_memory() {
  constexpr int KEPT = 64 << 20;
  mallopt(M_TRIM_THRESHOLD, KEPT);
}

bool error_stream_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

std::string environment_value(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

namespace {

// An XDG base directory: the variable when it is an absolute path, else
// the fallback under the home folder.
std::string base_directory(const char* variable, const char* under_home) {
  const std::string set = environment_value(variable);
  if (!set.empty() && set[0] == '/') return set;
  const std::string home = environment_value("HOME");
  if (home.empty() || home[0] != '/' || !is_directory(home)) return "";
  return home + "/" + under_home;
}

}  // namespace

std::string user_state_folder() {
  const std::string state = base_directory("XDG_STATE_HOME", ".local/state");
  return state.empty() ? "" : state + "/mapweave";
}

std::string user_lock_folder() {
  const std::string runtime = environment_value("XDG_RUNTIME_DIR");
  if (!runtime.empty() && runtime[0] == '/' && is_directory(runtime)) return runtime + "/mapweave";
  const std::string state = user_state_folder();
  return state.empty() ? "" : state + "/locks";
}

std::string user_config_folder() { return base_directory("XDG_CONFIG_HOME", ".config"); }

std::string user_cache_folder() { return base_directory("XDG_CACHE_HOME", ".cache"); }

std::string make_link(const std::string& target, const std::string& link) {
  return ::symlink(target.c_str(), link.c_str()) == 0 ? "" : reason();
}

bool is_link(const std::string& path) {
  struct stat about {};
  return ::lstat(path.c_str(), &about) == 0 && S_ISLNK(about.st_mode);
}

bool stat_host_file(const std::string& path, host_file_stat& found) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  found.device = static_cast<unsigned long long>(st.st_dev);
  found.inode = static_cast<unsigned long long>(st.st_ino);
  found.size = static_cast<unsigned long long>(st.st_size);
  found.modified_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return true;
}

}  // namespace pc
