/*
 * Turns worlds and their documents into file names under one folder of recovery copies, and
 * writes, lists, reads, sets aside and deletes those copies with the steps and the manifest beside
 * them. The free functions convert paths and times to names and back; store joins such names to
 * folder_, which its constructor settles. An empty folder_ marks a store that keeps nothing, and
 * the methods that touch the disk test for it first. makefolder makes the world's folder; write,
 * writesteps and writemanifest do not call it.
 */
#include "model/files/recovery.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "model/files/binio.h"
#include "model/files/fileio.h"
#include "platform/dosfs.h"
#include "platform/hostfiles.h"

namespace recovery {

namespace {

constexpr char MANIFEST[] = "manifest";
constexpr char ASIDE[] = "aside";
constexpr char UNNAMED[] = "unnamed";
constexpr char MAP_LINE[] = "map ";
constexpr char TEMPORARY_ENDING[] = "~new";  // a copy being written (pc::replacement)
constexpr char STEPS_ENDING[] = "~steps";   // the history's steps beside a copy
// Exactly SIGNATURE_LENGTH characters; it is written without its terminating zero.
constexpr char STEPS_SIGNATURE[] = "MWSTEPS1";
constexpr std::size_t SIGNATURE_LENGTH = 8;
// A folder's name may be 255 bytes; a key this long or longer is cut.
constexpr std::size_t LONGEST_KEY = 200;
// A cut key has 16 hash digits, a '~' and at most these 150 bytes: 167 in all, well below
// LONGEST_KEY.
constexpr std::size_t KEPT_KEY_END = 150;
constexpr std::size_t ASIDE_NAME_LENGTH = 20;  // "2026-12-25T08-21-44Z"

// The cast matters: std::isalnum is undefined for the negative values a plain char may have. A
// first '.' is refused so that no key is "." or ".." or names a hidden folder.
bool kept_as_is(char c, bool first) {
  const unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || (c == '.' && !first);
}

// Room for '%', two digits and the terminating zero. Without the cast a negative char would print
// as eight digits and be cut to the wrong two. '-' comes here too and becomes "%2D", which leaves
// a bare '-' to stand for '/' alone.
void append_escaped(std::string& key, char c) {
  char escaped[4];
  std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
  key += escaped;
}

// FNV-1a, 64 bits: the same path always gives the same hash.
std::string hash_of(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  // Padded with zeros to 16 digits, so that the hash part of a cut key has one length.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

bool ends_with(const std::string& text, const char* ending) {
  const std::size_t n = std::strlen(ending);
  return text.size() >= n && text.compare(text.size() - n, n, ending) == 0;
}

// Leaves out what else lies in a world's folder: aside/ is a folder, and the manifest,
// half-written files and steps are known by name. A new kind of file kept there has to be left out
// here too, or list would report it as a copy and tidy would never find the folder free of copies.
bool is_copy(const pc::folder_entry& entry) {
  return !entry.folder && entry.name != MANIFEST && !ends_with(entry.name, TEMPORARY_ENDING) &&
         !ends_with(entry.name, STEPS_ENDING);
}

// Whether the copy holds more than the file it belongs to: the file is not
// there, or was last written before the copy.
bool newer_than_its_file(const std::string& dos_path, std::int64_t copy_time) {
  // In doubt the copy counts as newer: for an unnamed document, a file that is not found and a
  // time that cannot be read. Equal times count as not newer.
  if (dos_path.empty()) return true;
  const std::string file = dos::existing_host_path(dos_path.c_str());
  std::int64_t file_time = 0;
  if (file.empty() || !pc::modified_time(file, file_time)) return true;
  return copy_time > file_time;
}

// Days since 1970-01-01 as a date of the Gregorian calendar.
void civil_date(std::int64_t days, int& year, int& month, int& day) {
  // Counts from 1 March of year 0 instead, so that a leap day is the last day of its year. Day 0
  // becomes 719468: era 4, day 135080 of it, year 369 of the era, day 306 of that year, shifted
  // month 10. That gives day 1, month 1 and, as January belongs to the next calendar year, 369 +
  // 1600 + 1 = 1970.
  days += 719468;
  // Division rounds toward zero, so a negative day is moved down first to land in the era before.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t of_era = days - era * 146097;
  const std::int64_t year_of_era = (of_era - of_era / 1460 + of_era / 36524 - of_era / 146096) / 365;
  const std::int64_t day_of_year = of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
  day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  year = static_cast<int>(year_of_era + era * 400 + (month <= 2 ? 1 : 0));
}

// A name aside_name gives, perhaps with "-2" and so on after it.
bool is_aside_name(const std::string& name) {
  // Each 'd' stands for any digit and the rest for itself. Only the first 20 characters are looked
  // at, and the digits are not checked to be a real date.
  const std::string pattern = "dddd-dd-ddTdd-dd-ddZ";
  if (name.size() < ASIDE_NAME_LENGTH) return false;
  for (std::size_t k = 0; k < pattern.size(); ++k) {
    const bool digit = std::isdigit(static_cast<unsigned char>(name[k])) != 0;
    if (pattern[k] == 'd' ? !digit : name[k] != pattern[k]) return false;
  }
  return true;
}

// Lowest byte first, whatever the machine's own order: 258 is written as 02 01 00 00.
void put_u32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// Reads fields from a file of steps held in memory, never past its end.
class step_reader {
 public:
  // Keeps a reference, so the string must outlive the reader.
  explicit step_reader(const std::string& bytes) : bytes_(bytes) {}
  bool u32(std::uint32_t& value) {
    // at_ never passes the size, so the subtraction cannot wrap. Adding a length read from the
    // file to at_ instead could overflow where std::size_t has 32 bits.
    if (bytes_.size() - at_ < 4) return false;
    value = 0;
    for (int k = 0; k < 4; ++k) value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[at_ + k])) << (8 * k);
    at_ += 4;
    return true;
  }
  bool run(std::size_t length, std::string& into) {
    if (bytes_.size() - at_ < length) return false;
    into.assign(bytes_, at_, length);
    at_ += length;
    return true;
  }
  bool atend() const { return at_ == bytes_.size(); }

 private:
  const std::string& bytes_;
  std::size_t at_ = 0;
};

std::string steps_name(const std::string& name) { return name + STEPS_ENDING; }

}  // namespace

std::string world_key(const std::string& real_path) {
  std::string key;
  // The first '/' is dropped, not written as '-'. An empty path and "/" both end as "-".
  const std::size_t start = !real_path.empty() && real_path[0] == '/' ? 1 : 0;
  for (std::size_t k = start; k < real_path.size(); ++k) {
    const char c = real_path[k];
    if (c == '/')
      key += '-';
    else if (kept_as_is(c, key.empty()))
      key += c;
    else
      append_escaped(key, c);
  }
  if (key.empty()) return "-";
  if (key.size() < LONGEST_KEY) return key;
  // The cut may fall inside an escape. In "%2D" a cut before '2' moves on two places and one
  // before 'D' moves on one, so the escape is dropped entirely; a cut before '%' stays.
  std::size_t cut = key.size() - KEPT_KEY_END;
  // An escape is kept whole.
  while (cut < key.size() && (key[cut - 1] == '%' || (cut >= 2 && key[cut - 2] == '%'))) ++cut;
  // '~' is escaped in an uncut key, so a cut key can never equal an uncut one.
  return hash_of(real_path) + "~" + key.substr(cut);
}

std::string copy_name(const std::string& canonical_dos_path) {
  std::string name;
  for (char c : canonical_dos_path) {
    // The backslash of the root is dropped because name is still empty there; dos_path_of puts it
    // back.
    if (c != '\\')
      name += c;
    else if (!name.empty())
      name += '+';
  }
  return name;
}

std::string unnamed_copy_name(const char* mask) {
  std::string name = UNNAMED;
  // The extension runs from the first dot: "*.MWV" gives "unnamed.mwv". A null mask or one without
  // a dot gives just "unnamed".
  const char* dot = mask ? std::strchr(mask, '.') : nullptr;
  for (const char* c = dot; c && *c; ++c)
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  return name;
}

std::string dos_path_of(const std::string& name) {
  // The prefix alone decides, in lower case, so the extension does not matter.
  if (name.compare(0, std::strlen(UNNAMED), UNNAMED) == 0) return "";
  std::string path = "\\";
  for (char c : name) path += c == '+' ? '\\' : c;
  return path;
}

std::string copy_name_of(const io_file& document) {
  if (!document.keepscopy()) return "";
  // Asked before getholdsfile, since a document without a name has no file its contents could fail
  // to belong to.
  if (!document.gethas_default_filename()) return unnamed_copy_name(document.getdefault_mask());
  if (!document.getholdsfile()) return "";
  char path[MAX_PATH_LENGTH];
  const std::string canonical = dos::canonical_path(document.getdefault_path().getpath(path));
  return canonical.empty() ? "" : copy_name(canonical);
}

std::string aside_name(std::int64_t seconds) {
  constexpr std::int64_t DAY = 24 * 60 * 60;
  std::int64_t days = seconds / DAY;
  std::int64_t rest = seconds % DAY;
  // Division rounds toward zero, so times before 1970 leave a negative rest. Second -1 gives day 0
  // and rest -1, which become day -1 and rest 86399: "1969-12-31T23-59-59Z".
  if (rest < 0) {
    rest += DAY;
    --days;
  }
  int year = 0, month = 0, day = 0;
  civil_date(days, year, month, day);
  char name[32];
  std::snprintf(name, sizeof name, "%04d-%02d-%02dT%02d-%02d-%02dZ", year, month, day,
                static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
  return name;
}

// A state folder inside the world folder (a world that is the home
// folder, say) would put the copies among the world's files: none are
// kept then.
store::store(const std::string& state_folder, const std::string& world_real_path) : world_(world_real_path) {
  if (state_folder.empty() || world_real_path.empty()) return;
  const std::string folder = state_folder + "/recovery/" + world_key(world_real_path);
  // An empty DOS path means that the folder lies outside the world; only then is it taken.
  if (pc::world_dos_path(world_real_path, folder).empty()) folder_ = folder;
}

bool store::makefolder() const { return usable() && pc::make_directories(folder_).empty(); }

std::vector<copy> store::list() const {
  std::vector<copy> copies;
  if (!usable()) return copies;
  for (const pc::folder_entry& entry : pc::folder_entries(folder_)) {
    if (!is_copy(entry)) continue;
    const std::string dos_path = dos_path_of(entry.name);
    copies.push_back({entry.name, dos_path, newer_than_its_file(dos_path, entry.modified_ns)});
  }
  return copies;
}

// Each failure returns before commit, the step that puts the new copy in place of the old one.
std::string store::write(io_file& document, const std::string& name) const {
  if (!usable()) return "there is no state folder";
  pc::replacement out(path_of(name));
  if (!out.file()) return out.why();
  if (document.writecontents(out.file()) != NO_ERROR) return "its contents could not be written";
  if (!out.commit()) return out.why();
  return "";
}

int store::read(const copy& c, io_file& document, const char* path) const {
  if (!usable()) return FILE_OPEN_ERROR;
  return document.recover(path_of(c.name), path);
}

void store::remove(const std::string& name) const {
  if (!usable()) return;
  pc::remove_file(path_of(name));
  // The steps go with their copy; left behind, they could be read beside a later copy of the same
  // name.
  pc::remove_file(path_of(steps_name(name)));
}

// Signature, count, then for each step its order, the length and text of
// what it did, and the length and bytes of the contents before it; all
// numbers 32 bits, little-endian.
std::string store::writesteps(const std::string& name, const std::vector<saved_step>& steps) const {
  // One step with 4 bytes of text and 10 of contents makes 8 + 4 + (4 + 4 + 4 + 4 + 10) = 38
  // bytes. readsteps refuses the whole file for a text of 256 bytes or more, empty contents,
  // orders that do not rise or more than MOST_STEPS steps, so callers have to keep within those
  // limits.
  if (!usable()) return "there is no state folder";
  if (steps.empty()) {
    pc::remove_file(path_of(steps_name(name)));
    return "";
  }
  std::string text(STEPS_SIGNATURE, SIGNATURE_LENGTH);
  put_u32(text, static_cast<std::uint32_t>(steps.size()));
  for (const saved_step& step : steps) {
    put_u32(text, static_cast<std::uint32_t>(step.order));
    put_u32(text, static_cast<std::uint32_t>(step.what.size()));
    text += step.what;
    put_u32(text, static_cast<std::uint32_t>(step.before.size()));
    text.append(step.before.begin(), step.before.end());
  }
  return pc::replace_file(path_of(steps_name(name)), text);
}

bool store::readsteps(const std::string& name, std::vector<saved_step>& steps) const {
  steps.clear();
  if (!usable()) return false;
  const file_handle file(pc::open_to_read(path_of(steps_name(name))));
  if (!file) return false;
  std::string bytes;
  char buffer[65536];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) {
    bytes.append(buffer, got);
    // Tested after each block, so a file of any size takes up at most one buffer more than the
    // limit.
    if (bytes.size() > MOST_STEP_BYTES) return false;
  }
  step_reader in(bytes);
  std::string signature;
  std::uint32_t count = 0;
  // The count is bounded before it sizes the vector below, so a damaged file cannot ask for a huge
  // allocation.
  if (!in.run(SIGNATURE_LENGTH, signature) || signature != STEPS_SIGNATURE || !in.u32(count) || count == 0 ||
      count > static_cast<std::uint32_t>(MOST_STEPS))
    return false;
  std::vector<saved_step> read(count);
  std::uint32_t previous = 0;
  for (std::uint32_t k = 0; k < count; ++k) {
    // Orders count the steps of every document, so gaps are normal: 3, 7, 8 is good, while 3, 3 is
    // refused.
    std::uint32_t order = 0, what = 0, size = 0;
    std::string contents;
    // Steps come in the order the history holds them.
    if (!in.u32(order) || (k > 0 && order <= previous) || order > static_cast<std::uint32_t>(MOST_STEPS) ||
        !in.u32(what) || what >= 256 || !in.run(what, read[k].what) || !in.u32(size) || size == 0 ||
        !in.run(size, contents))
      return false;
    previous = order;
    read[k].order = static_cast<int>(order);
    read[k].before.assign(contents.begin(), contents.end());
  }
  // Bytes after the last step mean that the file is not what writesteps wrote. steps is filled
  // only past this point, so every failure leaves it empty.
  if (!in.atend()) return false;
  steps = std::move(read);
  return true;
}

std::string store::setaside(const std::vector<std::string>& names, std::int64_t now) const {
  if (!usable() || names.empty()) return "";
  const std::string base = folder_ + "/" + ASIDE + "/" + aside_name(now);
  std::string target = base;
  // A second call within the same second goes to a folder ending in "-2", the next to "-3".
  for (int n = 2; pc::is_directory(target); ++n) target = base + "-" + std::to_string(n);
  // why holds the first failure, after which nothing more is moved; copies moved before it stay in
  // the new folder. A failed move of steps or of the manifest is not reported.
  std::string why = pc::make_directories(target);
  for (const std::string& name : names) {
    if (why.empty()) why = pc::move_entry(path_of(name), target + "/" + name);
    const std::string steps = steps_name(name);
    if (why.empty() && pc::exists(path_of(steps))) pc::move_entry(path_of(steps), target + "/" + steps);
  }
  if (why.empty() && list().empty()) pc::move_entry(path_of(MANIFEST), target + "/" + MANIFEST);
  return why;
}

void store::pruneaside(std::int64_t now) const {
  if (!usable()) return;
  const std::string aside = folder_ + "/" + ASIDE;
  // One second is added because names below this one go. With now at 2026-12-25T08-21-44Z it is
  // 2026-12-18T08-21-45Z, so a folder named 2026-12-18T08-21-44Z, exactly seven days old, is
  // removed. Comparing 20 characters leaves an ending such as "-2" out of it.
  const std::string oldest_kept = aside_name(now - ASIDE_SECONDS + 1);
  for (const pc::folder_entry& entry : pc::folder_entries(aside))
    if (entry.folder && is_aside_name(entry.name) &&
        entry.name.compare(0, ASIDE_NAME_LENGTH, oldest_kept) < 0)
      pc::remove_tree(aside + "/" + entry.name);
  pc::remove_empty_folder(aside);
}

std::string store::writemanifest(const std::string& open_map) const {
  if (!usable()) return "there is no state folder";
  // The map comes first, where a reader finds it within a line of
  // bounded length; the world is there for a person who looks.
  const std::string text = MAP_LINE + open_map + "\nworld " + world_ + "\n";
  return pc::replace_file(path_of(MANIFEST), text);
}

bool store::readmanifest(std::string& open_map) const {
  if (!usable()) return false;
  const file_handle file(pc::open_to_read(path_of(MANIFEST)));
  if (!file) return false;
  // Room for the "map " before a path, the line's end and the terminating zero.
  char line[MAX_PATH_LENGTH + 16];
  if (!std::fgets(line, sizeof line, file.get())) return false;
  line[std::strcspn(line, "\r\n")] = '\0';
  if (std::strncmp(line, MAP_LINE, std::strlen(MAP_LINE)) != 0) return false;
  // Set only on success. A line with nothing after "map " succeeds with an empty name: a map
  // without one was open.
  open_map = line + std::strlen(MAP_LINE);
  return true;
}

void store::tidy() const {
  if (!usable() || !list().empty()) return;
  // The manifest has to go first, or the folder would not be empty. Copies set aside still keep
  // the folder.
  pc::remove_file(path_of(MANIFEST));
  pc::remove_empty_folder(folder_);
}

}  // namespace recovery
