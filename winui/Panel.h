#pragma once
#include <windows.h>

#include "winui/Handles.h"
#include "winui/Window.h"

namespace winui {

// A plain coloured container. Its labels and check boxes paint on its colour;
// WM_COMMAND from its children goes on to its parent.
class Panel : public Window {
 public:
  struct Options {
    int x = 0, y = 0, width = 0, height = 0;  // 96-DPI pixels inside the parent
    COLORREF color = RGB(240, 240, 240);
  };
  bool Create(HWND parent, const Options& options);
  COLORREF Color() const { return color_; }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  COLORREF color_ = 0;
  UniqueBrush brush_;
};

}  // namespace winui
