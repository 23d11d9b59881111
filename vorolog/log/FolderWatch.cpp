/*
 * Start opens a change notification per folder and a worker thread turns their signals into window
 * messages. Both threads share each folder's posted flag, which holds back further posts until
 * Taken clears it.
 */
#include "vorolog/log/FolderWatch.h"

namespace vorolog {

FolderWatch::~FolderWatch() { Stop(); }

bool FolderWatch::Start(const std::vector<std::wstring>& folders, HWND window, UINT message) {
  Stop();
  window_ = window;
  message_ = message;
  for (size_t i = 0; i < folders.size(); ++i) {
    // Names for a log that is created or deleted, size and write time for lines appended.
    UniqueChangeNotification change(FindFirstChangeNotificationW(
        folders[i].c_str(), FALSE,
        FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE));
    if (!change) continue;
    auto folder = std::make_unique<Folder>();
    folder->change = std::move(change);
    // Keeps the caller's numbering when a folder is skipped: if folder 0 is missing, folder 1 sits
    // in folders_[0] but still posts 1.
    folder->index = i;
    folders_.push_back(std::move(folder));
  }
  if (folders_.empty()) return false;
  stop_ = fen::UniqueHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!stop_) {
    Stop();
    return false;
  }
  thread_ = std::thread([this] { Run(); });
  return true;
}

void FolderWatch::Run() {
  // The stop event comes first, so it wins when several handles are signalled, and result 2 means
  // folders_[1].
  std::vector<HANDLE> waits{stop_.get()};
  for (const auto& folder : folders_) waits.push_back(folder->change.get());
  for (;;) {
    DWORD r = WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE, INFINITE);
    if (r == WAIT_OBJECT_0 || r < WAIT_OBJECT_0 || r >= WAIT_OBJECT_0 + waits.size()) return;
    Folder& folder = *folders_[r - WAIT_OBJECT_0 - 1];
    if (!FindNextChangeNotification(folder.change.get())) return;
    if (!folder.posted.exchange(true)) PostMessageW(window_, message_, folder.index, 0);
  }
}

void FolderWatch::Taken(size_t folder) {
  for (const auto& f : folders_)
    if (f->index == folder) f->posted = false;
}

void FolderWatch::Stop() {
  // The thread must end before the handles and Folder objects it uses are released.
  if (thread_.joinable()) {
    SetEvent(stop_.get());
    thread_.join();
  }
  folders_.clear();
  stop_.reset();
}

}  // namespace vorolog
