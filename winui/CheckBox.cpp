#include "CheckBox.h"

#include "Window.h"

namespace winui {

bool CheckBox::Create(HWND parent, int id, const Options& options) {
  // BS_CHECKBOX, not BS_AUTOCHECKBOX: a click only notifies the parent, the
  // state changes only through SetChecked. No WS_TABSTOP.
  hwnd_ = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, Scale(parent, options.x),
                          Scale(parent, options.y), Scale(parent, options.width),
                          Scale(parent, options.height), parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                          nullptr);
  if (!hwnd_) return false;
  if (!options.enabled) EnableWindow(hwnd_, FALSE);
  return true;
}

void CheckBox::SetChecked(bool checked) {
  if (hwnd_) SendMessageW(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool CheckBox::Checked() const {
  return hwnd_ && SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

}  // namespace winui
