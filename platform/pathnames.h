// Where a path's folders end and its last name begins: the one place that
// says which characters separate folders, for the DOS paths of the world
// (tables, documents, the DOS drive) and for the host's paths (what the
// shell gives, what the commands write).
//
// DOS separates folders with '\' and takes '/' as well, and a path may
// begin with a drive letter and ':' ("C:TOWN.MWV" is TOWN.MWV in drive
// C:'s current folder). The host (Linux) separates folders with '/' only:
// there '\' is a character like any other, which a file's name may hold,
// so "my\town.mwv" is one file of that name in the current folder. Taking
// '\' for a separator there would make the commands name their outputs
// after another file than the one the user gave; and no host path has a
// drive.
#ifndef PLATFORM_PATHNAMES_H
#define PLATFORM_PATHNAMES_H

#include <cstddef>
#include <string>
#include <string_view>

namespace pc {

enum class path_rules { dos, host };

constexpr bool is_folder_separator(char c, path_rules rules) {
  return c == '/' || (rules == path_rules::dos && c == '\\');
}

// A DOS drive: a letter, in either case, and ':'.
constexpr bool has_dos_drive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// The index of the last name: just after the last separator, else just
// after a DOS drive, else 0; the path's size when it ends in a separator.
constexpr std::size_t name_start(std::string_view path, path_rules rules) {
  for (std::size_t k = path.size(); k > 0; --k)
    if (is_folder_separator(path[k - 1], rules)) return k;
  return rules == path_rules::dos && has_dos_drive(path) ? 2 : 0;
}

// The last name, without the folders (and drive) before it.
constexpr std::string_view name_without_folder(std::string_view path, path_rules rules) {
  return path.substr(name_start(path, rules));
}

// The folder a host path's last name is in, as the host can open it: "."
// for a bare name, "/" for a name at the root.
inline std::string host_folder(std::string_view path) {
  const std::size_t start = name_start(path, path_rules::host);
  if (start == 0) return ".";
  return std::string(start == 1 ? path.substr(0, 1) : path.substr(0, start - 1));
}

}  // namespace pc

#endif
