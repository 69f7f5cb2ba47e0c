#pragma once
// One copy of the game per data folder. A second copy on the same folder read its progress at
// start-up and would write it back over whatever the first one stored since (level 6 over level 9),
// so it does not start: it says so in one line and ends. The lock is an exclusive lock on a small
// file in the folder; the system lets it go when the process ends, however it ends.
#include <filesystem>
#include <string>

namespace hh::app {

class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the folder's lock without waiting; false with a message when another copy holds it or
  // the lock file cannot be made.
  bool Take(const std::filesystem::path& folder, std::string& error);
  bool held() const { return fd_ >= 0; }

  static constexpr const char* kFileName = "hexharbor.lock";

 private:
  int fd_ = -1;
};

}  // namespace hh::app
