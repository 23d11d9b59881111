// The common status bar at the bottom of a window, in parts of fixed width
// and a last part that takes the rest. A part's text is set only when it
// changes, so an unchanged state costs no paint.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace winui {

class StatusBar {
 public:
  bool Create(HWND parent, int id, HFONT font);
  // Widths in device pixels of all parts but the last.
  void SetParts(const std::vector<int>& widths);
  void SetText(size_t part, const std::wstring& text);
  // Several parts at once (empty: leave that part), drawn together.
  void SetTexts(const std::vector<std::wstring>& texts);
  std::wstring Text(size_t part) const;
  // Follows the parent's size; call on its WM_SIZE.
  void Resize();
  int Height() const;
  HWND hwnd() const { return hwnd_; }

 private:
  HWND hwnd_ = nullptr;
  std::vector<std::wstring> texts_;
};

}  // namespace winui
