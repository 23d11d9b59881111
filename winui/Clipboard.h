// The clipboard, opened for one owner window and closed at scope end.
#pragma once
#include <windows.h>

#include <string>

namespace winui {

// OpenClipboard / CloseClipboard. Another program may hold the clipboard:
// check open() before use.
class OpenedClipboard {
 public:
  explicit OpenedClipboard(HWND owner) : open_(OpenClipboard(owner) != FALSE) {}
  ~OpenedClipboard() {
    if (open_) CloseClipboard();
  }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
  bool open() const { return open_; }

 private:
  bool open_;
};

// Replaces the clipboard's content with `text` as Unicode text; false when
// the clipboard could not be opened or took nothing.
bool PutTextOnClipboard(HWND owner, const std::wstring& text);

}  // namespace winui
