#include "platform/hostfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace pc {

namespace {

std::string reason() { return std::strerror(errno); }

std::string real(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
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

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// mkstemp makes a file only its owner can read; the output is a file
// like any other the user makes.
mode_t created_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool is_directory(const std::string& path) {
  struct stat about {};
  return ::stat(path.c_str(), &about) == 0 && S_ISDIR(about.st_mode);
}

std::string make_directory(const std::string& path) {
  if (is_directory(path)) return "";
  if (::mkdir(path.c_str(), 0777) == 0) return "";
  return reason();
}

// The longest start of the path that exists is resolved by the host (links
// and all); the rest, which does not exist as written, is kept as text
// for the DOS view to find in any case.
std::string world_dos_path(const std::string& world, const std::string& path) {
  const std::string root = real(world);
  if (root.empty() || path.empty()) return "";
  const std::string absolute = path[0] == '/' ? path : current_folder() + "/" + path;
  const std::vector<std::string> names = names_of(absolute);
  std::size_t existing = names.size();
  std::string resolved;
  for (; existing > 0; --existing) {
    resolved = real(joined(names, existing));
    if (!resolved.empty()) break;
  }
  if (existing == 0) resolved = "/";
  for (std::size_t k = existing; k < names.size(); ++k) resolved += (resolved == "/" ? "" : "/") + names[k];
  const std::string prefix = root == "/" ? "/" : root + "/";
  if (resolved.compare(0, prefix.size(), prefix) != 0 || resolved.size() == prefix.size()) return "";
  return resolved.substr(prefix.size());
}

namespace {

// The bytes in a new file beside path, on the disk; its name, or empty
// with why set.
std::string staged(const std::string& path, const std::string& bytes, std::string& why) {
  std::string temporary = folder_of(path) + "/.mapweave-XXXXXX";
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    why = reason();
    return "";
  }
  temporary = name.data();
  const bool written = write_all(fd, bytes) && ::fchmod(fd, created_mode()) == 0 && ::fsync(fd) == 0;
  why = written ? "" : reason();
  if (::close(fd) != 0 || !written) {
    if (why.empty()) why = reason();
    ::unlink(temporary.c_str());
    return "";
  }
  return temporary;
}

void sync_folder_of(const std::string& path) {
  const int folder = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

}  // namespace

std::string replace_files(const std::vector<output_file>& outputs, std::string& failed) {
  std::vector<std::string> temporaries;
  std::string why;
  for (const output_file& out : outputs) {
    // A rename cannot put a file where a folder stands; found now, before
    // any target has changed.
    std::string temporary;
    if (is_directory(out.path))
      why = "a folder of that name is in the way";
    else
      temporary = staged(out.path, out.bytes, why);
    if (temporary.empty()) {
      for (const std::string& t : temporaries) ::unlink(t.c_str());
      failed = out.path;
      return why;
    }
    temporaries.push_back(temporary);
  }
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    if (::rename(temporaries[k].c_str(), outputs[k].path.c_str()) != 0) {
      why = reason();
      for (std::size_t later = k; later < outputs.size(); ++later) ::unlink(temporaries[later].c_str());
      failed = outputs[k].path;
      return why;
    }
    sync_folder_of(outputs[k].path);
  }
  return "";
}

std::string replace_file(const std::string& path, const std::string& bytes) {
  std::string failed;
  return replace_files({{path, bytes}}, failed);
}

}  // namespace pc
