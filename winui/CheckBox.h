#pragma once
#include <windows.h>

namespace winui {

// A check box the user cannot change (clicks do nothing), not a tab stop.
// A standard BUTTON, so BM_GETCHECK and UI automation read its state.
class CheckBox {
 public:
  struct Options {
    int x = 0, y = 0, width = 22, height = 17;  // 96-DPI pixels inside the parent
    bool enabled = true;
  };
  bool Create(HWND parent, int id, const Options& options);
  void SetChecked(bool checked);
  bool Checked() const;
  HWND hwnd() const { return hwnd_; }

 private:
  HWND hwnd_ = nullptr;
};

}  // namespace winui
