#include "vorolog/app/SingleInstance.h"

namespace vorolog {

SingleInstance::SingleInstance(const wchar_t* name) : mutex_(CreateMutexW(nullptr, FALSE, name)) {
  // Without a mutex (no rights, a name taken by another kind of object) the
  // viewer runs as it would without the guard.
  first_ = !mutex_ || GetLastError() != ERROR_ALREADY_EXISTS;
}

bool BringToFront(const wchar_t* windowClass, DWORD waitMs) {
  DWORD start = GetTickCount();
  for (;;) {
    HWND window = FindWindowW(windowClass, nullptr);
    if (window && IsWindowVisible(window)) {
      if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
      SetForegroundWindow(window);
      return true;
    }
    if (GetTickCount() - start >= waitMs) return false;
    Sleep(50);
  }
}

}  // namespace vorolog
