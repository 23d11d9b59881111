#include "winui/CheckBox.h"

#include "winui/Window.h"

namespace winui {

bool CheckBox::Create(HWND parent, int id, const Options& options) {
  // BS_CHECKBOX, not BS_AUTOCHECKBOX: a click only notifies the parent, the
  // state changes only through SetChecked. No WS_TABSTOP.
  hwnd_ = CreateChild(parent, {L"BUTTON", L"", WS_VISIBLE | BS_CHECKBOX, 0, options.x, options.y, options.width,
                               options.height, id, nullptr});
  if (!hwnd_) return false;
  if (!options.enabled) EnableWindow(hwnd_, FALSE);
  return true;
}

void CheckBox::SetChecked(bool checked) {
  if (hwnd_) SendMessageW(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool CheckBox::Checked() const { return hwnd_ && SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

}  // namespace winui
