#include "platform/dosfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/hostfiles.h"
#include "platform/pathnames.h"

namespace dos {

namespace {

constexpr int DRIVE_LETTERS = 26;
constexpr std::size_t BASE_LENGTH = 8;
constexpr std::size_t EXTENSION_LENGTH = 3;
constexpr std::size_t FCB_LENGTH = BASE_LENGTH + EXTENSION_LENGTH;
constexpr int DOS_EPOCH_YEAR = 1980;
constexpr int DOS_LAST_YEAR = DOS_EPOCH_YEAR + 127;  // seven bits of year

using host_parts = std::vector<std::string>;  // host names from the root down

struct world_state {
  bool ready = false;
  std::string root;
  // The root with its links followed, found once a mount: every name
  // opened is measured against it.
  std::filesystem::path followed_root;
  host_parts current;
};

world_state& world() {
  static world_state state;
  if (!state.ready) {
    std::error_code error;
    std::filesystem::path here = std::filesystem::current_path(error);
    state.root = error ? std::string(".") : here.string();
    state.ready = true;
  }
  return state;
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = upper(c);
  return result;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

bool is_separator(char c) { return pc::is_folder_separator(c, pc::path_rules::dos); }

std::string join(const std::string& directory, const std::string& name) {
  if (!directory.empty() && directory.back() == '/') return directory + name;
  return directory + '/' + name;
}

std::string host_path(const host_parts& parts) {
  std::string path = world().root;
  for (const std::string& part : parts) path = join(path, part);
  return path;
}

bool is_directory(const std::string& host) {
  struct stat info;
  return ::stat(host.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The names in a host directory, without "." and "..". False when the
// directory cannot be read.
bool list_names(const std::string& directory, std::vector<std::string>& names) {
  DIR* stream = ::opendir(directory.c_str());
  if (stream == nullptr) return false;
  while (const dirent* entry = ::readdir(stream)) {
    std::string_view name(entry->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(stream);
  return true;
}

// The host name of the entry in directory that name denotes: the exact
// name if it exists, else the first case-insensitive match in sorted order.
// For the exact name, exact_info receives what lstat says of it.
std::optional<std::string> lookup(const std::string& directory, const std::string& name,
                                  struct stat* exact_info = nullptr) {
  struct stat info;
  if (::lstat(join(directory, name).c_str(), &info) == 0) {
    if (exact_info) *exact_info = info;
    return name;
  }
  std::vector<std::string> names;
  if (!list_names(directory, names)) return std::nullopt;
  std::optional<std::string> best;
  for (std::string& candidate : names) {
    if (same_ignoring_case(candidate, name) && (!best || candidate < *best)) {
      best = std::move(candidate);
    }
  }
  return best;
}

bool dos_name_char(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

bool all_dos_chars(std::string_view text) { return std::all_of(text.begin(), text.end(), dos_name_char); }

// The name DOS makes of a typed one: the base cut to 8 characters and the
// extension to 3, case kept. None for a name DOS refuses: an empty base,
// a second dot, a control character or any other it does not allow.
// Opening, creating and searching all go by it, so a name that a save
// reports as written is one the searches list.
std::optional<std::string> dos_name(std::string_view name) {
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  if (base.empty() || !all_dos_chars(base) || !all_dos_chars(extension)) return std::nullopt;
  std::string cut(base.substr(0, BASE_LENGTH));
  if (!extension.empty()) cut.append(".").append(extension.substr(0, EXTENSION_LENGTH));
  return cut;
}

// Host names that DOS would not change are the ones a search shows.
bool fits_8_3(std::string_view name) {
  std::optional<std::string> cut = dos_name(name);
  return cut && *cut == name;
}

}  // namespace

std::string name_refusal(std::string_view name) {
  if (name.empty()) return "";
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  for (const char c : name) {
    if (c == ' ') return "the name holds a space, which DOS names cannot";
    if (c != '.' && !dos_name_char(c)) return std::string("the name holds '") + c + "', which DOS names cannot";
  }
  if (extension.find('.') != std::string_view::npos) return "the name holds a second dot, which DOS names cannot";
  if (base.empty()) return "the name has nothing before its dot";
  if (base.size() > BASE_LENGTH || extension.size() > EXTENSION_LENGTH)
    return "names are up to 8 letters, a dot and 3";
  return "";
}

namespace {

// Where host leads once every link on the way is followed; empty when it
// leads nowhere. A root mounted as "." ends in "/.", which would have the
// host look again whether the root is a folder on every walk from it;
// whether it is one is asked wherever a folder is needed.
std::filesystem::path followed(const std::string& host) {
  std::error_code error;
  const std::string_view trailing_dot = "/.";
  const bool dotted = host.size() > trailing_dot.size() &&
                      std::string_view(host).substr(host.size() - trailing_dot.size()) == trailing_dot;
  std::filesystem::path real =
      std::filesystem::canonical(dotted ? host.substr(0, host.size() - trailing_dot.size()) : host, error);
  return error ? std::filesystem::path() : real;
}

// Whether a place, links followed, lies in the world folder. A world
// folder may come from anyone, and a link in it must not reach the rest of
// the host. The root is compared in the same followed form, as it may
// itself be reached through a link.
bool within_world(const std::filesystem::path& target) {
  world_state& state = world();
  if (state.followed_root.empty()) state.followed_root = followed(state.root);
  const std::filesystem::path& root = state.followed_root;
  if (root.empty() || target.empty()) return false;
  return std::mismatch(root.begin(), root.end(), target.begin(), target.end()).first == root.end();
}

bool inside_world(const std::string& host) { return within_world(followed(host)); }

bool is_link(const std::string& host) {
  struct stat info;
  return ::lstat(host.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Where the entry `name` of a directory leads, given where the directory
// leads (links followed) and what lstat says of the entry: the same as
// following the whole path, without following every folder before the
// entry once more for each step of a walk. An entry that is a link is
// followed whole; empty when it leads nowhere.
std::filesystem::path followed_entry(const std::filesystem::path& followed_directory,
                                     const std::string& directory, const std::string& name,
                                     const struct stat& info) {
  if (followed_directory.empty()) return {};
  return S_ISLNK(info.st_mode) ? followed(join(directory, name)) : followed_directory / name;
}

// What lstat said of the entry a walk ended on, when that is what stat
// would say too: the entry is no link. Opening the entry to read needs
// to know no more, so it is not asked of the host again.
struct reached_entry {
  bool known = false;
  struct stat info;
};

// The host entry in a directory (which leads to followed_directory) that a
// typed DOS name denotes, if DOS takes the name and the entry lies in the
// world; followed_directory becomes where the entry leads and info what
// lstat says of the entry.
std::optional<std::string> find_entry(const std::string& directory, std::filesystem::path& followed_directory,
                                      std::string_view name, struct stat& info) {
  std::optional<std::string> cut = dos_name(name);
  if (!cut) return std::nullopt;
  std::optional<std::string> found = lookup(directory, *cut, &info);
  if (!found) return std::nullopt;
  // A name found by its case was not looked at yet.
  if (*found != *cut && ::lstat(join(directory, *found).c_str(), &info) != 0) return std::nullopt;
  followed_directory = followed_entry(followed_directory, directory, *found, info);
  if (!within_world(followed_directory)) return std::nullopt;
  return found;
}

struct dos_path {
  bool absolute = false;
  bool ends_in_name = false;  // not empty and no trailing separator
  std::vector<std::string> components;
};

// Splits a DOS path; fails for any drive but C:.
std::optional<dos_path> parse(std::string_view path) {
  if (pc::has_dos_drive(path)) {
    if (upper(path[0]) != 'C') return std::nullopt;
    path.remove_prefix(2);
  }
  dos_path parsed;
  parsed.absolute = !path.empty() && is_separator(path.front());
  parsed.ends_in_name = !path.empty() && !is_separator(path.back());
  std::string component;
  for (char c : path) {
    if (!is_separator(c)) {
      component += c;
    } else if (!component.empty()) {
      parsed.components.push_back(std::move(component));
      component.clear();
    }
  }
  if (!component.empty()) parsed.components.push_back(std::move(component));
  return parsed;
}

// Follows the first count components from parts. ".." is taken off the
// list rather than handed to the host, so no path climbs above the root.
// Every step is checked to stay in the world, the starting point too: the
// current directory may have been swapped for a link since it was entered.
bool walk(host_parts& parts, const std::vector<std::string>& components, std::size_t count,
          reached_entry* reached = nullptr) {
  reached_entry last;
  std::filesystem::path followed_here = followed(host_path(parts));
  if (!within_world(followed_here)) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& component = components[i];
    std::string here = host_path(parts);
    last.known = false;
    if (component == "." || component == "..") {
      if (!is_directory(here)) return false;
      if (component == ".." && !parts.empty()) {
        parts.pop_back();
        // The folder left may have been a link: where its parent leads
        // is found anew.
        followed_here = followed(host_path(parts));
      }
      continue;
    }
    std::optional<std::string> found = find_entry(here, followed_here, component, last.info);
    if (!found) return false;
    last.known = !S_ISLNK(last.info.st_mode);
    parts.push_back(std::move(*found));
  }
  if (reached) *reached = last;
  return true;
}

host_parts starting_point(const dos_path& parsed) { return parsed.absolute ? host_parts{} : world().current; }

// An empty path names the current directory here; the public functions
// refuse it before they get this far.
std::optional<host_parts> resolve_existing(std::string_view path, reached_entry* reached = nullptr) {
  std::optional<dos_path> parsed = parse(path);
  if (!parsed) return std::nullopt;
  host_parts parts = starting_point(*parsed);
  if (!walk(parts, parsed->components, parsed->components.size(), reached)) return std::nullopt;
  if (parsed->components.empty() && !is_directory(host_path(parts))) return std::nullopt;
  return parts;
}

// A name that is already there must lead into the world, links followed;
// a link that leads nowhere is refused, as creating through it would make
// a file wherever it points.
std::optional<host_parts> resolve_creatable(std::string_view path) {
  std::optional<dos_path> parsed = parse(path);
  if (!parsed || !parsed->ends_in_name) return std::nullopt;
  std::optional<std::string> name = dos_name(parsed->components.back());
  if (!name) return std::nullopt;
  host_parts parts = starting_point(*parsed);
  if (!walk(parts, parsed->components, parsed->components.size() - 1)) return std::nullopt;
  std::string directory = host_path(parts);
  if (!is_directory(directory)) return std::nullopt;
  std::optional<std::string> existing = lookup(directory, *name);
  if (existing && !inside_world(join(directory, *existing))) return std::nullopt;
  parts.push_back(existing ? std::move(*existing) : std::move(*name));
  return parts;
}

// Fields of a name or mask as DOS keeps them: base and extension padded
// with spaces, a mask's '*' spread into '?' over the rest of its field.
using fcb_name = std::array<char, FCB_LENGTH>;

void fill_field(std::string_view part, char* field, std::size_t width, bool is_mask) {
  std::size_t i = 0;
  bool star = false;
  for (; i < width && i < part.size(); ++i) {
    if (is_mask && part[i] == '*') {
      star = true;
      break;
    }
    field[i] = upper(part[i]);
  }
  for (; i < width; ++i) field[i] = star ? '?' : ' ';
}

fcb_name to_fcb(std::string_view text, bool is_mask) {
  std::string_view base = text;
  std::string_view extension;
  std::size_t dot = text.rfind('.');
  // "." and ".." are whole base names with no extension, as in a DOS directory.
  if (text != "." && text != ".." && dot != std::string_view::npos) {
    base = text.substr(0, dot);
    extension = text.substr(dot + 1);
  }
  fcb_name fcb;
  fill_field(base, fcb.data(), BASE_LENGTH, is_mask);
  fill_field(extension, fcb.data() + BASE_LENGTH, EXTENSION_LENGTH, is_mask);
  return fcb;
}

void pack_time(std::time_t stamp, unsigned short& time, unsigned short& date) {
  std::tm local{};
  if (::localtime_r(&stamp, &local) == nullptr || local.tm_year + 1900 < DOS_EPOCH_YEAR) {
    local = std::tm{};
    local.tm_year = DOS_EPOCH_YEAR - 1900;
    local.tm_mday = 1;
  } else if (local.tm_year + 1900 > DOS_LAST_YEAR) {
    local = std::tm{};
    local.tm_year = DOS_LAST_YEAR - 1900;
    local.tm_mon = 11;
    local.tm_mday = 31;
    local.tm_hour = 23;
    local.tm_min = 59;
    local.tm_sec = 58;
  }
  int year = local.tm_year + 1900 - DOS_EPOCH_YEAR;
  date = static_cast<unsigned short>(year << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
  time = static_cast<unsigned short>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
}

// What a search reports for a host entry, following symlinks; nothing for
// broken links, links that lead out of the world and special files.
std::optional<found_entry> describe(const std::string& host, std::string name) {
  struct stat info;
  if (::stat(host.c_str(), &info) != 0) return std::nullopt;
  if (is_link(host) && !inside_world(host)) return std::nullopt;
  found_entry entry{std::move(name), 0, 0, 0, 0};
  if (S_ISDIR(info.st_mode)) {
    entry.attrib = FA_DIREC;
  } else if (S_ISREG(info.st_mode)) {
    entry.attrib = FA_ARCH | (pc::is_read_only(host) ? FA_RDONLY : 0);
    entry.size = info.st_size > LONG_MAX ? LONG_MAX : static_cast<long>(info.st_size);
  } else {
    return std::nullopt;
  }
  pack_time(info.st_mtime, entry.time, entry.date);
  return entry;
}

struct candidate {
  std::string dos_name;
  std::string host_name;
};

// The 8.3 names in directory that match mask, sorted, one per DOS name.
// Of names that differ only by case the first in byte order stays: it is
// also the one that opening the reported name finds.
std::vector<candidate> matching_names(const std::string& directory, const std::string& mask) {
  std::vector<std::string> names;
  list_names(directory, names);
  std::vector<candidate> candidates;
  for (std::string& name : names) {
    if (!fits_8_3(name)) continue;
    std::string dos_name = upper(name);
    if (mask_matches(mask.c_str(), dos_name.c_str())) {
      candidates.push_back({std::move(dos_name), std::move(name)});
    }
  }
  std::sort(candidates.begin(), candidates.end(), [](const candidate& a, const candidate& b) {
    return a.dos_name != b.dos_name ? a.dos_name < b.dos_name : a.host_name < b.host_name;
  });
  auto same_dos_name = [](const candidate& a, const candidate& b) { return a.dos_name == b.dos_name; };
  candidates.erase(std::unique(candidates.begin(), candidates.end(), same_dos_name), candidates.end());
  return candidates;
}

void add_dot_entries(const host_parts& parts, const std::string& mask, std::vector<found_entry>& found) {
  host_parts parent(parts.begin(), parts.end() - 1);
  const std::pair<const char*, std::string> dots[] = {{".", host_path(parts)}, {"..", host_path(parent)}};
  for (const auto& [name, host] : dots) {
    if (!mask_matches(mask.c_str(), name)) continue;
    std::optional<found_entry> entry = describe(host, name);
    if (entry) found.push_back(std::move(*entry));
  }
}

std::vector<found_entry> search(const host_parts& parts, const std::string& mask, int attrib) {
  bool with_directories = (attrib & FA_DIREC) != 0;
  std::vector<found_entry> found;
  if (with_directories && !parts.empty()) add_dot_entries(parts, mask, found);
  std::string directory = host_path(parts);
  for (candidate& name : matching_names(directory, mask)) {
    std::optional<found_entry> entry = describe(join(directory, name.host_name), std::move(name.dos_name));
    if (!entry || ((entry->attrib & FA_DIREC) != 0 && !with_directories)) continue;
    found.push_back(std::move(*entry));
  }
  return found;
}

// Adds 'b' after the mode letter when it is missing; empty for a mode
// stdio would not take.
std::string binary_mode(std::string_view mode) {
  if (mode.empty() || std::string_view("rwa").find(mode[0]) == std::string_view::npos ||
      mode.find_first_not_of("+bx", 1) != std::string_view::npos) {
    return {};
  }
  std::string result(mode);
  if (mode.find('b') == std::string_view::npos) result.insert(1, 1, 'b');
  return result;
}

// DOS opens only files (the host would also open a directory, or wait on
// a pipe) and never writes one that is read-only. A name not there yet
// can only be written: it is a new file.
bool openable(const std::string& host, bool writing, const reached_entry& reached) {
  if (!writing && reached.known) return S_ISREG(reached.info.st_mode);
  struct stat info;
  if (::stat(host.c_str(), &info) != 0) return writing && errno == ENOENT;
  return S_ISREG(info.st_mode) && !(writing && pc::is_read_only(host));
}

std::string dos_form(const host_parts& parts) {
  std::string result;
  for (const std::string& part : parts) {
    if (!result.empty()) result += '\\';
    result += upper(part);
  }
  return result;
}

}  // namespace

void mount(const std::string& host_root) {
  world_state& state = world();
  std::error_code error;
  std::string given = host_root.empty() ? std::string(".") : host_root;
  std::filesystem::path absolute = std::filesystem::absolute(given, error);
  state.root = error ? given : absolute.string();
  state.followed_root.clear();
  state.current.clear();
}

int findfirst(const char* path, ffblk* block, int attrib) {
  if (block == nullptr) return -1;
  block->matches.clear();
  block->next = 0;
  if (path == nullptr) return -1;
  std::string_view whole(path);
  std::size_t start = pc::name_start(whole, pc::path_rules::dos);
  std::string mask(whole.substr(start));
  if (mask.empty()) return -1;
  std::optional<host_parts> directory = resolve_existing(whole.substr(0, start));
  if (!directory || !is_directory(host_path(*directory))) return -1;
  block->matches = search(*directory, mask, attrib);
  return findnext(block);
}

int findnext(ffblk* block) {
  if (block == nullptr) return -1;
  if (block->next >= block->matches.size()) {
    block->matches.clear();
    block->next = 0;
    return -1;
  }
  const found_entry& entry = block->matches[block->next++];
  block->ff_attrib = static_cast<char>(entry.attrib);
  block->ff_ftime = entry.time;
  block->ff_fdate = entry.date;
  block->ff_fsize = entry.size;
  std::size_t length = std::min(entry.name.size(), static_cast<std::size_t>(NAME_BUFFER - 1));
  std::memcpy(block->ff_name, entry.name.data(), length);
  block->ff_name[length] = '\0';
  return 0;
}

int getdisk() { return DRIVE_C; }

// C: is the only drive and always current, so there is nothing to switch.
int setdisk(int) { return DRIVE_LETTERS; }

int getcurdir(int drive, char* directory) {
  if (directory == nullptr || (drive != 0 && drive != DRIVE_C + 1)) return -1;
  std::string current = dos_form(world().current);
  std::size_t length = std::min(current.size(), static_cast<std::size_t>(MAX_DIRECTORY - 1));
  std::memcpy(directory, current.data(), length);
  directory[length] = '\0';
  return 0;
}

int chdir(const char* path) {
  if (path == nullptr || *path == '\0') return -1;
  std::optional<host_parts> target = resolve_existing(path);
  if (!target || !is_directory(host_path(*target))) return -1;
  world().current = std::move(*target);
  return 0;
}

namespace {

std::string existing_host_path(const char* path, reached_entry* reached) {
  if (path == nullptr || *path == '\0') return {};
  std::optional<host_parts> parts = resolve_existing(path, reached);
  return parts ? host_path(*parts) : std::string();
}

}  // namespace

std::string existing_host_path(const char* path) { return existing_host_path(path, nullptr); }

std::string creatable_host_path(const char* path) {
  if (path == nullptr) return {};
  std::optional<host_parts> parts = resolve_creatable(path);
  return parts ? host_path(*parts) : std::string();
}

std::FILE* fopen(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr) return nullptr;
  std::string host_mode = binary_mode(mode);
  if (host_mode.empty()) return nullptr;
  const bool reading = host_mode[0] == 'r';
  const bool writing = !reading || host_mode.find('+') != std::string::npos;
  reached_entry reached;
  std::string host = reading ? existing_host_path(path, &reached) : creatable_host_path(path);
  if (host.empty() || !openable(host, writing, reached)) return nullptr;
  return std::fopen(host.c_str(), host_mode.c_str());
}

int remove(const char* path) {
  std::string host = existing_host_path(path);
  // unlink rather than std::remove, which would also take an empty directory.
  if (host.empty() || ::unlink(host.c_str()) != 0) return -1;
  return 0;
}

int rename(const char* from, const char* to) {
  std::string source = existing_host_path(from);
  std::string target = creatable_host_path(to);
  if (source.empty() || target.empty()) return -1;
  return std::rename(source.c_str(), target.c_str()) == 0 ? 0 : -1;
}

bool mask_matches(const char* mask, const char* name) {
  if (mask == nullptr || name == nullptr) return false;
  fcb_name pattern = to_fcb(mask, true);
  fcb_name subject = to_fcb(name, false);
  for (std::size_t i = 0; i < FCB_LENGTH; ++i) {
    if (pattern[i] != '?' && pattern[i] != subject[i]) return false;
  }
  return true;
}

// The host's replacement follows a link to the file it names and refuses
// a read-only file, as a document's save must; the name found here leads
// into the world, links and all.
replacement::replacement(const char* path) {
  const std::string host = creatable_host_path(path);
  if (!host.empty()) host_ = std::make_unique<pc::replacement>(host);
}

replacement::~replacement() = default;

std::FILE* replacement::file() const { return host_ ? host_->file() : nullptr; }

bool replacement::commit() { return host_ && host_->commit(); }

bool replacement::finish() { return host_ && host_->finish(); }

bool replacement::put_in_place() { return host_ && host_->put_in_place(); }

std::string replacement::why() const {
  if (!host_) return "it is read-only, no file, or its folder is not there";
  return host_->why();
}

// Taken apart by the same rules as a path that is opened, but by its text
// alone: the names need not exist.
std::string canonical_path(const char* path) {
  if (path == nullptr) return {};
  std::optional<dos_path> parsed = parse(path);
  if (!parsed || parsed->components.empty()) return {};
  std::vector<std::string> names;
  if (!parsed->absolute) {
    for (const std::string& part : world().current) names.push_back(upper(part));
  }
  for (const std::string& component : parsed->components) {
    if (component == ".") continue;
    if (component == "..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    std::optional<std::string> name = dos_name(component);
    if (!name) return {};
    names.push_back(upper(*name));
  }
  if (names.empty()) return {};
  std::string canonical;
  for (const std::string& name : names) canonical += "\\" + name;
  return canonical;
}

}  // namespace dos
