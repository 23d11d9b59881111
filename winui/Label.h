#pragma once
#include <windows.h>

#include <string>

namespace winui {

// A static text, sized to its caption; answers WM_GETTEXT like any STATIC.
class Label {
 public:
  struct Options {
    int x = 0, y = 0;  // 96-DPI pixels inside the parent
    HFONT font = nullptr;
    bool enabled = true;
    bool bold = false;
  };
  bool Create(HWND parent, const std::wstring& caption, const Options& options);
  void SetCaption(const std::wstring& caption);
  std::wstring Caption() const;
  HWND hwnd() const { return hwnd_; }

 private:
  HWND hwnd_ = nullptr;
};

}  // namespace winui
