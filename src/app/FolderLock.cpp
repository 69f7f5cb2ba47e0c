#include "app/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace hh::app {

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool FolderLock::Take(const std::filesystem::path& folder, std::string& error) {
  if (fd_ >= 0) return true;
  const std::filesystem::path file = folder / kFileName;
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // A lock file left read-only still takes the lock.
  if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A folder that allows no new file takes no progress from a second copy either (the game only
    // reads there); anything else is said.
    if (errno == EACCES || errno == EROFS || errno == ENOENT) return true;
    error = "cannot make " + file.string() + " (" + std::strerror(errno) + ")";
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int why = errno;
    ::close(fd);
    if (why == EWOULDBLOCK) {
      error = "another copy of the game is running on the data folder " + folder.string() +
              "; play on in that one (or start this one with --data-dir and another folder)";
    } else {
      error = "cannot lock " + file.string() + " (" + std::strerror(why) + ")";
    }
    return false;
  }
  fd_ = fd;
  return true;
}

}  // namespace hh::app
