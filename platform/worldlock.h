// One editor to a world folder: a lock file that the running editor holds
// while it is open on the world, naming its process. The file is held
// with flock, which the system lets go when the process ends however it
// ends, so a lock left by a process that died is simply taken by the
// next one; the process id in it is only there to be shown.
#ifndef PLATFORM_WORLDLOCK_H
#define PLATFORM_WORLDLOCK_H

#include <string>

namespace pc {

class world_lock {
 public:
  enum class result {
    taken,          // this process holds it now
    held,           // a live process holds it: holder() says which
    not_available,  // no lock could be made (why() says why); none is held
  };

  world_lock() = default;
  // Lets go of a lock held.
  ~world_lock();
  world_lock(const world_lock&) = delete;
  world_lock& operator=(const world_lock&) = delete;

  // Takes the lock file at path (its folder made when missing), writing
  // this process's id into it.
  result take(const std::string& path);
  // Removes the file and lets go of it; nothing when none is held.
  void release();

  bool holds() const { return fd_ >= 0; }
  // The process that held the lock when take() found it held; 0 when it
  // had not written its id yet.
  long holder() const { return holder_; }
  const std::string& why() const { return why_; }

 private:
  result lockopened(int fd);

  int fd_ = -1;
  std::string path_;
  long holder_ = 0;
  std::string why_;
};

// The id of the running process.
long process_id();

}  // namespace pc

#endif
