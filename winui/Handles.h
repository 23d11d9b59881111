// Move-only owners for the window and drawing handles the UI uses; kernel
// handles have theirs in the library (fen::UniqueHandle, fen::UniqueFile).
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "fenbase/Fenhandles.h"

namespace winui {

using fen::NullTraits;
using fen::Unique;

// These give each handle kind a closing function of its own type, as NullTraits takes it. A GDI
// object must be out of every DC before it is deleted, so a SelectedObject has to end before the
// owner of its object does.
inline void CloseFont(HFONT h) { DeleteObject(h); }
inline void CloseBitmap(HBITMAP h) { DeleteObject(h); }
inline void CloseBrush(HBRUSH h) { DeleteObject(h); }
inline void CloseRegion(HRGN h) { DeleteObject(h); }
inline void CloseIcon(HICON h) { DestroyIcon(h); }
inline void CloseImageList(HIMAGELIST h) { ImageList_Destroy(h); }
inline void CloseMenu(HMENU h) { DestroyMenu(h); }
inline void CloseMemoryDc(HDC h) { DeleteDC(h); }

using UniqueFont = Unique<NullTraits<HFONT, CloseFont>>;
using UniqueBitmap = Unique<NullTraits<HBITMAP, CloseBitmap>>;
using UniqueBrush = Unique<NullTraits<HBRUSH, CloseBrush>>;
using UniqueRegion = Unique<NullTraits<HRGN, CloseRegion>>;
using UniqueIcon = Unique<NullTraits<HICON, CloseIcon>>;
using UniqueImageList = Unique<NullTraits<HIMAGELIST, CloseImageList>>;
using UniqueMenu = Unique<NullTraits<HMENU, CloseMenu>>;
// CreateCompatibleDC / DeleteDC.
using MemoryDc = Unique<NullTraits<HDC, CloseMemoryDc>>;

// GetDC / ReleaseDC of one window (null: the screen).
class WindowDc {
 public:
  // GetDC can fail; then get() returns null and nothing is released.
  explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~WindowDc() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// SelectObject undone at scope end.
class SelectedObject {
 public:
  // Keeps what was selected before. Nested ones on one DC end in reverse order, which brings back
  // the first object; all of them must end before the DC is deleted or released.
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
  ~SelectedObject() { SelectObject(dc_, old_); }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// BeginPaint / EndPaint.
class PaintDc {
 public:
  // For use while handling WM_PAINT: BeginPaint marks the update region as painted, and without it
  // Windows would send WM_PAINT again and again.
  explicit PaintDc(HWND window) : window_(window) { dc_ = BeginPaint(window_, &ps_); }
  ~PaintDc() { EndPaint(window_, &ps_); }
  PaintDc(const PaintDc&) = delete;
  PaintDc& operator=(const PaintDc&) = delete;
  HDC dc() const { return dc_; }
  const RECT& area() const { return ps_.rcPaint; }

 private:
  HWND window_;
  PAINTSTRUCT ps_{};
  HDC dc_;
};

}  // namespace winui
