// The private working folder of one transfer: "temp/call-XXXXXX" under the
// state folder, created 0700 and locked (flock) for as long as the transfer
// runs, so two processes never share a working file. A folder whose lock can
// be taken belongs to a process that died; the next transfer removes it.
#pragma once

#include <filesystem>
#include <system_error>

namespace tidewell {

class PrivateWorkFolder {
 public:
  PrivateWorkFolder() = default;
  ~PrivateWorkFolder();
  PrivateWorkFolder(const PrivateWorkFolder&) = delete;
  PrivateWorkFolder& operator=(const PrivateWorkFolder&) = delete;

  // Removes the working folders of dead processes, then creates and locks a
  // new one. Fails (with the system error) when there is no usable state
  // folder: its "temp" must be a real folder owned by this user.
  std::error_code Create();
  // Removes the folder with everything in it and releases the lock; the
  // shared "temp" folder goes too when nothing else is in it.
  void Remove();

  bool IsCreated() const { return fd_ >= 0; }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

// The folder that holds every private working folder ("temp" under the user's
// state folder); empty when neither XDG_STATE_HOME nor HOME names one.
std::filesystem::path WorkFolderRoot();

// Removes the working folders under WorkFolderRoot() whose lock is free.
void RemoveStaleWorkFolders();

}  // namespace tidewell
