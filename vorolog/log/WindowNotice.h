// How a worker thread tells the window that its result is ready: a message
// posted to it, taken on the window's thread.
#pragma once
#include <windows.h>

namespace vorolog {

struct WindowNotice {
  HWND window = nullptr;
  UINT message = 0;
  void Post(WPARAM detail = 0) const {
    if (window) PostMessageW(window, message, detail, 0);
  }
};

}  // namespace vorolog
