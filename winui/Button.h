#pragma once
#include <windows.h>

#include <string>

namespace winui {

// A standard push button; the parent gets WM_COMMAND (BN_CLICKED, id).
class Button {
 public:
  struct Options {
    int x = 0, y = 0, width = 75, height = 25;  // 96-DPI pixels inside the parent
    HFONT font = nullptr;
    bool visible = true;
  };
  bool Create(HWND parent, int id, const std::wstring& caption, const Options& options);
  void SetCaption(const std::wstring& caption);
  std::wstring Caption() const;
  // Left edge in 96-DPI pixels inside the parent.
  void SetLeft(int x);
  void SetVisible(bool visible);
  bool Visible() const;
  // Paints at once, even while the thread does not serve its queue.
  void Repaint();
  HWND hwnd() const { return hwnd_; }

 private:
  HWND hwnd_ = nullptr;
};

}  // namespace winui
