/*
 * Wraps a multi-line EDIT whose options are kept so that the control can be built again. First
 * creation and a change of alignment go through the same builder, and a move updates the kept
 * position along with the window.
 */
#include "winui/Memo.h"

#include "winui/Window.h"

namespace winui {

HWND Memo::Make(HWND parent, const std::wstring& text) {
  DWORD style =
      WS_VISIBLE | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | (options_.centred ? ES_CENTER : ES_LEFT);
  return CreateChild(parent, {L"EDIT", text, style, 0, options_.x, options_.y, options_.width, options_.height,
                              id_, options_.font});
}

bool Memo::Create(HWND parent, int id, const Options& options) {
  id_ = id;
  options_ = options;
  hwnd_ = Make(parent, L"");
  return hwnd_ != nullptr;
}

void Memo::SetText(const std::wstring& text) {
  if (hwnd_) SetWindowTextW(hwnd_, text.c_str());
}

std::wstring Memo::Text() const { return TextOf(hwnd_); }

int Memo::LineCount() const {
  if (!hwnd_) return 0;
  int count = static_cast<int>(SendMessageW(hwnd_, EM_GETLINECOUNT, 0, 0));
  if (count > 1) {
    // Text that ends in CR LF has an extra empty line: "a" plus CR LF reports 2 and gives 1. Empty
    // text reports 1 and stays 1.
    auto start = SendMessageW(hwnd_, EM_LINEINDEX, static_cast<WPARAM>(count - 1), 0);
    if (start >= 0 && SendMessageW(hwnd_, EM_LINELENGTH, static_cast<WPARAM>(start), 0) == 0) --count;
  }
  return count;
}

void Memo::SetCentred(bool centred) {
  if (!hwnd_ || centred == options_.centred) return;
  options_.centred = centred;
  HWND parent = GetParent(hwnd_);
  RECT r;
  GetWindowRect(hwnd_, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  std::wstring text = Text();
  HWND old = hwnd_;
  // The old control lives until the new one exists, so a failed creation leaves it in use. On
  // success hwnd() changes, and handles kept elsewhere go stale.
  hwnd_ = Make(parent, text);
  if (!hwnd_) {
    hwnd_ = old;
    return;
  }
  // Placing the new control right behind the old one keeps its tab position, so this must come
  // before the old one is destroyed.
  SetWindowPos(hwnd_, old, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE);
  DestroyWindow(old);
}

void Memo::Move(int x, int y) {
  if (!hwnd_) return;
  options_.x = x;
  options_.y = y;
  HWND parent = GetParent(hwnd_);
  SetWindowPos(hwnd_, nullptr, Scale(parent, x), Scale(parent, y), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace winui
