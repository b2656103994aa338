/*
 * Two constant tables, one of three-byte signatures and one of upper-case suffixes, each lead to a
 * document kind. The name is looked at only when the bytes match no signature, so a palette
 * renamed to end in .MWV is still a palette. The configuration has no signature here and is told
 * by name alone.
 */
#include "model/merge/kinds.h"

#include <cctype>
#include <cstring>

#include "platform/pathnames.h"

namespace {

struct signature {
  const char* bytes;
  document_kind kind;
};

constexpr signature SIGNATURES[] = {{"MFF", document_kind::map},
                                    {"TFF", document_kind::tileset},
                                    {"PFF", document_kind::palette},
                                    {"SFF", document_kind::table}};

struct extension {
  const char* suffix;
  document_kind kind;
};

constexpr extension EXTENSIONS[] = {{".MWV", document_kind::map},
                                    {".TWV", document_kind::tileset},
                                    {".HWV", document_kind::palette},
                                    {".TBL", document_kind::table}};

std::string upper(const std::string& s) {
  std::string u = s;
  // toupper is undefined for negative values, which a plain char above 127 may be, hence the inner
  // cast.
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

bool endswith(const std::string& s, const char* suffix) {
  const std::size_t n = std::strlen(suffix);
  // The length test must come first, or s.size() - n would wrap around for a short name.
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

}  // namespace

const char* kind_words(document_kind kind) {
  switch (kind) {
    case document_kind::map: return "map";
    case document_kind::tileset: return "tile set";
    case document_kind::palette: return "palette";
    case document_kind::table: return "serial table";
    case document_kind::configuration: return "configuration";
    case document_kind::none: break;
  }
  return "file of no known kind";
}

document_kind kind_of_bytes(const unsigned char* bytes, std::size_t size) {
  // Returning here keeps memcmp from reading past a shorter buffer.
  if (size < 3) return document_kind::none;
  for (const signature& s : SIGNATURES)
    if (std::memcmp(bytes, s.bytes, 3) == 0) return s.kind;
  return document_kind::none;
}

document_kind kind_of_name(const std::string& path) {
  const std::string name = upper(std::string(pc::name_without_folder(path, pc::path_rules::host)));
  // The whole name must match: "maps/config.med" is the configuration, "myconfig.med" is none.
  if (name == "CONFIG.MED") return document_kind::configuration;
  for (const extension& e : EXTENSIONS)
    if (endswith(name, e.suffix)) return e.kind;
  return document_kind::none;
}

document_kind kind_of_file(const unsigned char* bytes, std::size_t size, const std::string& name) {
  const document_kind told = kind_of_bytes(bytes, size);
  return told != document_kind::none ? told : kind_of_name(name);
}
