/*
 * Declares a wrapper around a standard EDIT control that holds only the window handle; the text
 * itself lives in the control.
 */
#pragma once
#include <windows.h>

#include <string>

namespace winui {

class Edit {
 public:
  struct Options {
    int x = 0, y = 0, width = 121, height = 23;  // 96-DPI pixels inside the parent
    HFONT font = nullptr;
  };
  bool Create(HWND parent, int id, const Options& options);
  std::wstring Text() const;
  void SetText(const std::wstring& text);
  HWND hwnd() const { return hwnd_; }

 private:
  HWND hwnd_ = nullptr;
};

}  // namespace winui
