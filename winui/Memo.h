#pragma once
#include <windows.h>

#include <string>

namespace winui {

// A borderless, read-only, word-wrapping multi-line EDIT: screen readers and
// WM_GETTEXT see its text. Background: the parent's WM_CTLCOLORSTATIC.
class Memo {
 public:
  struct Options {
    int x = 0, y = 0, width = 0, height = 0;  // 96-DPI pixels inside the parent
    HFONT font = nullptr;
    bool centred = false;
  };
  bool Create(HWND parent, int id, const Options& options);
  void SetText(const std::wstring& text);  // lines separated by CR LF
  std::wstring Text() const;
  // Displayed lines, wrapped ones included; an empty last line does not count.
  int LineCount() const;
  // Alignment is fixed when an EDIT is created: the control is made anew with
  // the same text, place and font.
  void SetCentred(bool centred);
  bool Centred() const { return options_.centred; }
  // Position in 96-DPI pixels inside the parent.
  void Move(int x, int y);
  HWND hwnd() const { return hwnd_; }

 private:
  HWND Make(HWND parent, const std::wstring& text);
  HWND hwnd_ = nullptr;
  int id_ = 0;
  Options options_;
};

}  // namespace winui
