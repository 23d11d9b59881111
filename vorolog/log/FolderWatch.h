// Wakes a window when something changes in a folder: a thread waits for the
// system's change notifications and posts a message, one at a time until the
// window has taken it, so a busy writer cannot flood the queue.
#pragma once
#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fenbase/Fenhandles.h"

namespace vorolog {

struct ChangeNotificationTraits {
  using Type = HANDLE;
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { FindCloseChangeNotification(h); }
};
using UniqueChangeNotification = fen::Unique<ChangeNotificationTraits>;

class FolderWatch {
 public:
  FolderWatch() = default;
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Posts `message` with the folder's index as wParam. A folder that cannot
  // be watched (missing) is left out; false when none can.
  bool Start(const std::vector<std::wstring>& folders, HWND window, UINT message);
  // The window took the message for this folder: the next change posts again.
  void Taken(size_t folder);
  void Stop();

 private:
  void Run();

  struct Folder {
    UniqueChangeNotification change;
    size_t index = 0;
    std::atomic<bool> posted{false};
  };
  std::vector<std::unique_ptr<Folder>> folders_;
  fen::UniqueHandle stop_;
  HWND window_ = nullptr;
  UINT message_ = 0;
  std::thread thread_;
};

}  // namespace vorolog
