/*
 * Drives the common status bar and keeps a copy of each part's text to tell what has changed.
 * SetParts must come before any text is set, because it sizes that copy and texts for parts beyond
 * it are ignored.
 */
#include "winui/StatusBar.h"

#include <commctrl.h>

#include "winui/Window.h"

namespace winui {

bool StatusBar::Create(HWND parent, int id, HFONT font) {
  hwnd_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  if (!hwnd_) return false;
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(InheritedFont(parent, font)), FALSE);
  return true;
}

void StatusBar::SetParts(const std::vector<int>& widths) {
  std::vector<int> rights;
  int right = 0;
  // The control wants right edges, not widths: {100, 50} becomes {100, 150, -1}, where -1 runs to
  // the bar's right edge.
  for (int width : widths) rights.push_back(right += width);
  rights.push_back(-1);
  SendMessageW(hwnd_, SB_SETPARTS, rights.size(), reinterpret_cast<LPARAM>(rights.data()));
  texts_.resize(rights.size());
}

void StatusBar::SetText(size_t part, const std::wstring& text) {
  if (part >= texts_.size() || texts_[part] == text) return;
  texts_[part] = text;
  SendMessageW(hwnd_, SB_SETTEXTW, part, reinterpret_cast<LPARAM>(texts_[part].c_str()));
}

void StatusBar::SetTexts(const std::vector<std::wstring>& texts) {
  std::vector<size_t> changed;
  for (size_t part = 0; part < texts.size() && part < texts_.size(); ++part)
    if (!texts[part].empty() && texts[part] != texts_[part]) changed.push_back(part);
  if (changed.empty()) return;
  // Each text set alone would redraw the bar; drawing it once is cheaper.
  SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
  for (size_t part : changed) SetText(part, texts[part]);
  SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
  // Turning redraw back on paints nothing by itself, so the changed parts are invalidated here.
  for (size_t part : changed) {
    RECT r{};
    SendMessageW(hwnd_, SB_GETRECT, part, reinterpret_cast<LPARAM>(&r));
    InvalidateRect(hwnd_, &r, TRUE);
  }
}

std::wstring StatusBar::Text(size_t part) const {
  if (!hwnd_) return {};
  // The high word holds the drawing style, so only the low word is the length. The buffer has one
  // more character for the terminator, which is cut off afterwards.
  size_t length = LOWORD(SendMessageW(hwnd_, SB_GETTEXTLENGTHW, part, 0));
  std::wstring text(length + 1, L'\0');
  SendMessageW(hwnd_, SB_GETTEXTW, part, reinterpret_cast<LPARAM>(text.data()));
  text.resize(length);
  return text;
}

// The bar ignores the size in the message and fits itself to its parent's client area.
void StatusBar::Resize() { SendMessageW(hwnd_, WM_SIZE, 0, 0); }

int StatusBar::Height() const {
  RECT r{};
  GetWindowRect(hwnd_, &r);
  return r.bottom - r.top;
}

}  // namespace winui
