/*
 * Creates a standard BUTTON child window and passes captions, moves and visibility on to it. The
 * setters do nothing until Create has succeeded.
 */
#include "winui/Button.h"

#include "winui/Window.h"

namespace winui {

bool Button::Create(HWND parent, int id, const std::wstring& caption, const Options& options) {
  DWORD style = WS_TABSTOP | BS_PUSHBUTTON | (options.visible ? WS_VISIBLE : 0);
  hwnd_ = CreateChild(parent, {L"BUTTON", caption, style, 0, options.x, options.y, options.width, options.height,
                               id, options.font});
  return hwnd_ != nullptr;
}

void Button::SetCaption(const std::wstring& caption) {
  if (hwnd_) SetWindowTextW(hwnd_, caption.c_str());
}

std::wstring Button::Caption() const { return TextOf(hwnd_); }

// Moves the button sideways only. Its screen rectangle is mapped into the parent's client area to
// get the present top, which is already in real pixels, while x still has to be scaled.
void Button::SetLeft(int x) {
  if (!hwnd_) return;
  HWND parent = GetParent(hwnd_);
  RECT r;
  GetWindowRect(hwnd_, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  SetWindowPos(hwnd_, nullptr, Scale(parent, x), r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Button::SetVisible(bool visible) {
  if (hwnd_) ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
}

// Reads the button's own style bit, so it can be true while the parent is hidden.
bool Button::Visible() const { return hwnd_ && (GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE); }

void Button::Repaint() {
  if (hwnd_) RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

}  // namespace winui
