#include "winui/Label.h"

#include <cstring>
#include <vector>

#include "winui/Window.h"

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

// Labels are at least 15 px high, as the forms are laid out.
SIZE TextSize(HWND window, HFONT font, const std::wstring& text) {
  RECT r{0, 0, 0, 0};
  {
    WindowDc dc(window);
    SelectedObject selected(dc.get(), font);
    std::wstring measured = text.empty() ? L" " : text;
    DrawTextW(dc.get(), measured.c_str(), static_cast<int>(measured.size()), &r,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  }
  // A little room for the last glyph's overhang, which the measure leaves out.
  SIZE size{text.empty() ? 0 : r.right - r.left + Scale(window, 2), r.bottom - r.top};
  int minHeight = Scale(window, 15);
  if (size.cy < minHeight) size.cy = minHeight;
  return size;
}

}  // namespace

bool Label::Create(HWND parent, const std::wstring& caption, const Options& options) {
  HFONT font = InheritedFont(parent, options.font);
  if (options.bold) font = BoldOf(font);
  // Sized by SetCaption to its text.
  hwnd_ = CreateChild(
      parent, {L"STATIC", caption, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, options.x, options.y, 0, 0, -1, font});
  if (!hwnd_) return false;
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

std::wstring Label::Caption() const { return TextOf(hwnd_); }

}  // namespace winui
