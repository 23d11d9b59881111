/*
 * Creates a one-line text field that scrolls sideways when the text outgrows it; SetText does
 * nothing until Create has succeeded.
 */
#include "winui/Edit.h"

#include "winui/Window.h"

namespace winui {

bool Edit::Create(HWND parent, int id, const Options& options) {
  hwnd_ = CreateChild(parent, {L"EDIT", L"", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, options.x,
                               options.y, options.width, options.height, id, options.font});
  return hwnd_ != nullptr;
}

std::wstring Edit::Text() const { return TextOf(hwnd_); }

void Edit::SetText(const std::wstring& text) {
  if (hwnd_) SetWindowTextW(hwnd_, text.c_str());
}

}  // namespace winui
