// What the viewer's tests share: a tick of the viewer's timer and the whole
// read it may hand to its worker, and a writer that appends to the log.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/Sandbox.h"
#include "vorolog/log/ViewerSettings.h"
#include "vorolog/window/LogViewerWindow.h"

namespace fentest {

// The registry is the Wine prefix's, shared by every test: each viewer test
// starts with no place, font size or words kept from another.
inline void ForgetViewerSettings() { RegDeleteTreeW(HKEY_CURRENT_USER, vorolog::kSettingsKey); }

// Fails the test when the whole read is still under way after `budgetMs`.
inline void ReloadAndWait(LogViewerWindow& form, DWORD budgetMs = 30000) {
  form.Reload();
  const DWORD start = GetTickCount();
  while (form.Loading() && GetTickCount() - start < budgetMs) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    Pump();
  }
  Pump();
  EXPECT_FALSE(form.Loading()) << "the whole read of the log did not end within " << budgetMs << " ms";
}

// Held open by a writer that lets others read, write and delete, as a
// logging program that keeps its log open would.
class OpenForAppending {
 public:
  explicit OpenForAppending(const std::wstring& path)
      : handle_(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~OpenForAppending() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  OpenForAppending(const OpenForAppending&) = delete;
  OpenForAppending& operator=(const OpenForAppending&) = delete;
  bool Append(const std::string& bytes) {
    DWORD written = 0;
    return WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
  }

 private:
  HANDLE handle_;
};

// Appends to the file as it is, without replacing it.
inline void AppendBytes(const std::wstring& path, const std::string& bytes) {
  OpenForAppending file(path);
  ASSERT_TRUE(file.Append(bytes));
}

}  // namespace fentest
