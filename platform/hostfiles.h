// Files of the host that the command line reads and writes outside the
// DOS view of the world: the world folder as the user names it, paths as
// the shell gives them, and the pictures and maps the commands write.
#ifndef PLATFORM_HOSTFILES_H
#define PLATFORM_HOSTFILES_H

#include <string>
#include <vector>

namespace pc {

bool is_directory(const std::string& path);
// Makes the folder when it is not there (its parent must be); the empty
// string, or what went wrong.
std::string make_directory(const std::string& path);

// The DOS path inside the world folder of a path the shell gave (relative
// to the current folder, any case in the part that does not exist as
// written), with '/' between its names; empty when it lies outside the
// world folder.
std::string world_dos_path(const std::string& world, const std::string& path);

// Writes bytes as the file path: first to a new file beside it, flushed to
// the disk, then renamed over it, so a failure leaves no half-written
// file and whatever was there before. The empty string, or what went
// wrong.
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

}  // namespace pc

#endif
