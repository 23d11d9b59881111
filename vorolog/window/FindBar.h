// The find field in the strip above the log: the text to find, whether case
// matters, whether the view shows only the lines with matches ("Nur
// Treffer"), and "n von m". Keys that step or close the search go to the
// parent as LogView::kMsgKey, the same as from the view.
#pragma once
#include <windows.h>

#include <string>

namespace vorolog {

class FindBar {
 public:
  bool Create(HWND parent, int editId, int matchCaseId, int filterId, HFONT font);
  // Places the controls from `x` on; sizes in device pixels.
  void Place(int x, int y, int height, int editWidth, int optionWidth, int gap);
  void Show(bool visible);
  bool Visible() const { return visible_; }
  std::wstring Query() const;
  bool MatchCase() const;
  bool FilterOnly() const;
  void SetFilterOnly(bool on);
  void SetCount(const std::wstring& text);
  std::wstring Count() const;
  HWND Edit() const { return edit_; }
  HWND MatchCaseBox() const { return matchCase_; }
  HWND FilterBox() const { return filter_; }
  HWND CountLabel() const { return count_; }

 private:
  static LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                   DWORD_PTR data);
  HWND parent_ = nullptr;
  HWND edit_ = nullptr, matchCase_ = nullptr, filter_ = nullptr, count_ = nullptr;
  bool visible_ = false;
};

}  // namespace vorolog
