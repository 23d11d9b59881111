#include "Label.h"

#include <cstring>
#include <vector>

#include "Window.h"

namespace winui {

namespace {

// Bold variants of caller fonts, kept for the life of the program: labels are
// plain handles the forms copy around, so they cannot own a font.
HFONT BoldOf(HFONT font) {
  static std::vector<std::pair<LOGFONTW, HFONT>> cache;
  LOGFONTW lf{};
  if (!GetObjectW(font, sizeof lf, &lf)) return font;
  lf.lfWeight = FW_BOLD;
  for (const auto& entry : cache) {
    if (std::memcmp(&entry.first, &lf, sizeof lf) == 0) return entry.second;
  }
  HFONT bold = CreateFontIndirectW(&lf);
  if (!bold) return font;
  cache.emplace_back(lf, bold);
  return bold;
}

HFONT FontFor(HWND parent, HFONT requested) {
  if (requested) return requested;
  if (HFONT inherited = reinterpret_cast<HFONT>(SendMessageW(parent, WM_GETFONT, 0, 0))) return inherited;
  return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Labels are at least 15 px high, as the forms are laid out.
SIZE TextSize(HWND window, HFONT font, const std::wstring& text) {
  HDC dc = GetDC(window);
  SelectedObject selected(dc, font);
  RECT r{0, 0, 0, 0};
  std::wstring measured = text.empty() ? L" " : text;
  DrawTextW(dc, measured.c_str(), static_cast<int>(measured.size()), &r,
            DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  ReleaseDC(window, dc);
  // A little room for the last glyph's overhang, which the measure leaves out.
  SIZE size{text.empty() ? 0 : r.right - r.left + Scale(window, 2), r.bottom - r.top};
  int minHeight = Scale(window, 15);
  if (size.cy < minHeight) size.cy = minHeight;
  return size;
}

}  // namespace

bool Label::Create(HWND parent, const std::wstring& caption, const Options& options) {
  HFONT font = FontFor(parent, options.font);
  if (options.bold) font = BoldOf(font);
  hwnd_ = CreateWindowExW(0, L"STATIC", caption.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                          Scale(parent, options.x), Scale(parent, options.y), 0, 0, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(-1)), GetModuleHandleW(nullptr),
                          nullptr);
  if (!hwnd_) return false;
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SetCaption(caption);
  // A disabled STATIC draws its text greyed.
  if (!options.enabled) EnableWindow(hwnd_, FALSE);
  return true;
}

void Label::SetCaption(const std::wstring& caption) {
  if (!hwnd_) return;
  SetWindowTextW(hwnd_, caption.c_str());
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0));
  if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SIZE size = TextSize(hwnd_, font, caption);
  SetWindowPos(hwnd_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

std::wstring Label::Caption() const {
  if (!hwnd_) return {};
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd_)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(hwnd_, &text[0], static_cast<int>(text.size()))));
  return text;
}

}  // namespace winui
