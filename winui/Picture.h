#pragma once
#include <windows.h>

#include "winui/Handles.h"

namespace winui {

// A PNG from the program's RCDATA resources, drawn stretched into its
// rectangle with its transparency; faded while disabled. A click sends WM_COMMAND (STN_CLICKED, id)
// to the parent, as a STATIC with SS_NOTIFY does.
class Picture {
 public:
  struct Options {
    int x = 0, y = 0, width = 0, height = 0;  // 96-DPI pixels inside the parent
    int pngResource = 0;                      // RCDATA id
    const wchar_t* accessibleName = L"";      // window text, for screen readers
  };
  bool Create(HWND parent, int id, const Options& options);
  HWND hwnd() const { return hwnd_; }

 private:
  HWND hwnd_ = nullptr;
  UniqueBitmap bitmap_;  // stays empty: the window owns its image, so it outlives every paint
};

// Decodes a PNG (RCDATA resource) through WIC into a 32-bit premultiplied DIB.
UniqueBitmap LoadPngResource(int resourceId, int* width = nullptr, int* height = nullptr);

}  // namespace winui
