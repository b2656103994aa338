// The conflict file is written one conflict a line, so that a person can
// read it and git can show its changes line by line. Its strings are the
// bytes the documents hold (DOS paths are no UTF-8), carried as
// model/files/bytetext.h carries them, so every string comes back exactly.
#include "model/merge/conflicts.h"

#include <climits>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "model/files/bytetext.h"

namespace {

using json = nlohmann::ordered_json;

// The object is an ordered_json, so the keys stay in the order written here and two writings of
// one conflict give the same line.
json conflict_json(const merge_conflict& c) {
  // Made as an array from the start, so that a conflict without values is written as [] and not as
  // null, which values() would refuse.
  json values = json::array();
  for (long v : c.theirs_value) values.push_back(v);
  return {{"unit", bytes_as_utf8(c.unit)},
          {"base", bytes_as_utf8(c.base)},
          {"ours", bytes_as_utf8(c.ours)},
          {"theirs", bytes_as_utf8(c.theirs)},
          {"field", bytes_as_utf8(c.field)},
          {"x", c.x},
          {"y", c.y},
          {"block", c.block},
          {"theirs_value", values}};
}

// The kinds a conflict file may name. none is left out because kind_named returns it for words it
// does not know; a kind missing here can be written by conflicts_text but not read back.
constexpr document_kind KINDS[] = {document_kind::map, document_kind::tileset, document_kind::palette,
                                   document_kind::table, document_kind::configuration};

// The inverse of kind_words, found by trying each kind, so the words are spelled in one place.
document_kind kind_named(const std::string& words) {
  for (document_kind k : KINDS)
    if (words == kind_words(k)) return k;
  return document_kind::none;
}

// Reads a conflict file's parts, each refusal saying which part is wrong.
class reader {
 public:
  // Keeps a reference, so the caller's string must outlive the reader. It is written to only by
  // refuse.
  explicit reader(std::string& why) : why_(why) {}

  bool text(const json& object, const char* key, std::string& into) {
    const auto found = object.find(key);
    if (found != object.end() && found->is_string() && utf8_as_bytes(found->get<std::string>(), into)) return true;
    return refuse(std::string("\"") + key + "\" is missing or no text of single bytes");
  }

  bool number(const json& object, const char* key, int& into) {
    const auto found = object.find(key);
    if (found != object.end() && found->is_number_integer()) {
      const long long v = found->get<long long>();
      // The parser holds whole numbers without a minus sign as unsigned, and one above the long
      // long range would wrap in v: 18446744073709551615 becomes -1 and would pass the signed
      // test. Such numbers are therefore compared unsigned. 3.0 is a floating-point number to the
      // parser and is refused.
      if (found->is_number_unsigned() ? found->get<unsigned long long>() <= INT_MAX
                                      : v >= INT_MIN && v <= INT_MAX) {
        into = static_cast<int>(v);
        return true;
      }
    }
    return refuse(std::string("\"") + key + "\" is missing or no whole number");
  }

  // Appends to into, so the caller passes an empty list; file() does, with a conflict it has just
  // added.
  bool values(const json& object, std::vector<long>& into) {
    const auto found = object.find("theirs_value");
    if (found == object.end() || !found->is_array()) return refuse("\"theirs_value\" is missing or no list");
    for (const json& v : *found) {
      if (!v.is_number_integer() || (v.is_number_unsigned() && v.get<unsigned long long>() > LONG_MAX))
        return refuse("\"theirs_value\" holds something else than whole numbers");
      into.push_back(v.get<long>());
    }
    return true;
  }

  // The && chain stops at the first part that is refused, so the reason names that part. Keys not
  // asked for here are ignored.
  bool conflict(const json& object, merge_conflict& c) {
    if (!object.is_object()) return refuse("a conflict is no object");
    return text(object, "unit", c.unit) && text(object, "base", c.base) && text(object, "ours", c.ours) &&
           text(object, "theirs", c.theirs) && text(object, "field", c.field) && number(object, "x", c.x) &&
           number(object, "y", c.y) && number(object, "block", c.block) && values(object, c.theirs_value);
  }

  bool file(const json& root, conflict_file& into) {
    // A discarded root is what json::parse gives for malformed text when it may not throw.
    if (!root.is_object())
      return refuse(root.is_discarded() ? "it cannot be read as JSON" : "it holds no object");
    std::string kind;
    if (!text(root, "file", into.file) || !text(root, "kind", kind)) return false;
    into.kind = kind_named(kind);
    if (into.kind == document_kind::none) return refuse("\"kind\" names no kind of document");
    const auto conflicts = root.find("conflicts");
    if (conflicts == root.end() || !conflicts->is_array())
      return refuse("\"conflicts\" is missing or no list");
    for (const json& object : *conflicts) {
      // The conflict is added first and filled in place. A refusal leaves it half filled, which
      // does no harm because read_conflicts_text then drops the whole result.
      into.conflicts.emplace_back();
      if (!conflict(object, into.conflicts.back())) return false;
    }
    // The fingerprint may be absent, as conflicts_text leaves it out when it is empty; if it is
    // there it must be text like the others.
    return root.find("fingerprint") == root.end() || text(root, "fingerprint", into.fingerprint);
  }

  // Returns false in every case, so that a check can set the reason and fail in one return
  // statement.
  bool refuse(const std::string& what) {
    why_ = "not a conflict file: " + what;
    return false;
  }

 private:
  std::string& why_;
};

}  // namespace

std::string conflicts_path_of(const std::string& path) { return path + CONFLICTS_SUFFIX; }

std::string fingerprint_of(const std::string& bytes) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  // The bytes are taken as unsigned char: a signed one of 0x80 or more would be sign-extended and
  // change the upper bits of the hash too.
  for (unsigned char c : bytes) hash = (hash ^ c) * 0x100000001b3u;
  static const char digits[] = "0123456789abcdef";
  std::string hex(16, '0');
  // Filled from the right, the lowest four bits last in the string, so a hash ending in 0x25 ends
  // in "25" and leading zeros are kept.
  for (int i = 15; i >= 0; --i, hash >>= 4) hex[i] = digits[hash & 0xF];
  return hex;
}

// The outer object is laid out by hand because dump() puts either everything on one line or each
// value on its own. dump() throws on text that is not UTF-8, hence bytes_as_utf8 around the
// document's strings.
std::string conflicts_text(const conflict_file& file) {
  std::string text = "{\n  \"file\": " + json(bytes_as_utf8(file.file)).dump() +
                     ",\n  \"kind\": " + json(kind_words(file.kind)).dump() + ",\n  \"conflicts\": [";
  for (std::size_t i = 0; i < file.conflicts.size(); ++i)
    text += (i == 0 ? "\n    " : ",\n    ") + conflict_json(file.conflicts[i]).dump();
  text += file.conflicts.empty() ? "]" : "\n  ]";
  if (!file.fingerprint.empty()) text += ",\n  \"fingerprint\": " + json(bytes_as_utf8(file.fingerprint)).dump();
  return text + "\n}\n";
}

int read_conflicts_text(const std::string& text, conflict_file& into, std::string& why) {
  into = conflict_file{};
  reader read(why);
  // Tested before parsing, so an oversized text costs no parse.
  if (text.size() > MAX_CONFLICTS_BYTES) {
    read.refuse("it is longer than " + std::to_string(MAX_CONFLICTS_BYTES) + " bytes");
    return INVALID_FORMAT_ERROR;
  }
  conflict_file read_file;
  // The last argument turns exceptions off; malformed text comes back as a discarded value, which
  // file() refuses with its reason.
  if (!read.file(json::parse(text, nullptr, false), read_file)) return INVALID_FORMAT_ERROR;
  // Handed over only once everything has been read, so a failure part way leaves into as emptied
  // above.
  into = std::move(read_file);
  return NO_ERROR;
}
