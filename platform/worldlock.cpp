#include "platform/worldlock.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/hostfiles.h"
#include "platform/pathnames.h"

namespace pc {

namespace {

// Tries at a lock file that its holder removes as we open it.
constexpr int TAKING_TRIES = 8;
// Reads of a held lock whose holder has not written its id yet: it does so
// right after taking it.
constexpr int HOLDER_READS = 1000;

std::string reason() { return std::strerror(errno); }

// Whether the open file is still the one at path: a holder that lets go
// removes the file while it holds it, so a lock taken on a removed file
// is no lock.
bool still_named(int fd, const std::string& path) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

long id_in(const char* text, ssize_t length) {
  long id = 0;
  ssize_t k = 0;
  for (; k < length && text[k] >= '0' && text[k] <= '9'; ++k) {
    if (id > 100000000) return 0;
    id = id * 10 + (text[k] - '0');
  }
  return k < length && text[k] == '\n' ? id : 0;
}

long holder_of(int fd) {
  for (int read = 0; read < HOLDER_READS; ++read) {
    char text[32];
    const ssize_t length = ::pread(fd, text, sizeof text, 0);
    const long id = length > 0 ? id_in(text, length) : 0;
    if (id > 0) return id;
    sched_yield();
  }
  return 0;
}

bool write_id(int fd) {
  const std::string text = std::to_string(process_id()) + "\n";
  return ::ftruncate(fd, 0) == 0 &&
         ::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
}

}  // namespace

long process_id() { return static_cast<long>(::getpid()); }

world_lock::~world_lock() { release(); }

world_lock::result world_lock::take(const std::string& path) {
  release();
  holder_ = 0;
  why_.clear();
  const std::string made = make_directories(host_folder(path));
  if (!made.empty()) {
    why_ = made;
    return result::not_available;
  }
  for (int attempt = 0; attempt < TAKING_TRIES; ++attempt) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      why_ = reason();
      return result::not_available;
    }
    path_ = path;
    const result r = lockopened(fd);
    if (r != result::not_available || !why_.empty()) return r;
  }
  why_ = "the lock file was replaced again and again";
  return result::not_available;
}

// not_available without a reason: the file went as it was taken, and the
// caller tries again.
world_lock::result world_lock::lockopened(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EWOULDBLOCK) holder_ = holder_of(fd);
    ::close(fd);
    if (error == EWOULDBLOCK) return result::held;
    errno = error;
    why_ = reason();
    return result::not_available;
  }
  if (!still_named(fd, path_)) {
    ::close(fd);
    return result::not_available;
  }
  if (!write_id(fd)) {
    why_ = reason();
    ::close(fd);
    return result::not_available;
  }
  fd_ = fd;
  return result::taken;
}

// A file someone removed by hand while it was held may name another's lock
// now: only our own is removed.
void world_lock::release() {
  if (fd_ < 0) return;
  if (still_named(fd_, path_)) ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
}

}  // namespace pc
