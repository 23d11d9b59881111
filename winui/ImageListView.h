#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "winui/Handles.h"
#include "winui/Window.h"

namespace winui {

// Shows one image of an image list, chosen by index, on its own colour. The
// window text names the image shown, for screen readers.
class ImageListView : public Window {
 public:
  struct Options {
    int x = 0, y = 0, width = 0, height = 0;  // 96-DPI pixels inside the parent
    COLORREF color = RGB(255, 255, 255);
  };
  bool Create(HWND parent, int id, const Options& options);
  // Takes a 32-bit top-down DIB of the view's size; returns its index or -1.
  int Add(UniqueBitmap image, const std::wstring& name);
  void SetIndex(int index);
  int Index() const { return index_; }
  int Count() const { return static_cast<int>(names_.size()); }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC dc);
  UniqueImageList list_;
  UniqueBrush brush_;
  std::vector<std::wstring> names_;
  int index_ = -1;
};

}  // namespace winui
