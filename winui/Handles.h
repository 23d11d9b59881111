// Move-only owners for the handle kinds the UI uses.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <utility>

namespace winui {

template <typename Traits>
class Unique {
 public:
  using T = typename Traits::Type;
  Unique() = default;
  explicit Unique(T value) : value_(value) {}
  ~Unique() { reset(); }
  Unique(Unique&& other) noexcept : value_(std::exchange(other.value_, Traits::Invalid())) {}
  Unique& operator=(Unique&& other) noexcept {
    if (this != &other) {
      reset();
      value_ = std::exchange(other.value_, Traits::Invalid());
    }
    return *this;
  }
  Unique(const Unique&) = delete;
  Unique& operator=(const Unique&) = delete;

  T get() const { return value_; }
  explicit operator bool() const { return value_ != Traits::Invalid(); }
  T release() { return std::exchange(value_, Traits::Invalid()); }
  void reset(T value = Traits::Invalid()) {
    if (value_ != Traits::Invalid()) Traits::Close(value_);
    value_ = value;
  }

 private:
  T value_ = Traits::Invalid();
};

template <typename H, void (*CloseFn)(H)>
struct NullTraits {
  using Type = H;
  static H Invalid() { return nullptr; }
  static void Close(H h) { CloseFn(h); }
};

inline void CloseKernel(HANDLE h) { CloseHandle(h); }
inline void CloseFont(HFONT h) { DeleteObject(h); }
inline void CloseBitmap(HBITMAP h) { DeleteObject(h); }
inline void CloseBrush(HBRUSH h) { DeleteObject(h); }
inline void CloseIcon(HICON h) { DestroyIcon(h); }
inline void CloseImageList(HIMAGELIST h) { ImageList_Destroy(h); }

struct FileTraits {
  using Type = HANDLE;
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { CloseHandle(h); }
};

using UniqueHandle = Unique<NullTraits<HANDLE, CloseKernel>>;
using UniqueFile = Unique<FileTraits>;
using UniqueFont = Unique<NullTraits<HFONT, CloseFont>>;
using UniqueBitmap = Unique<NullTraits<HBITMAP, CloseBitmap>>;
using UniqueBrush = Unique<NullTraits<HBRUSH, CloseBrush>>;
using UniqueIcon = Unique<NullTraits<HICON, CloseIcon>>;
using UniqueImageList = Unique<NullTraits<HIMAGELIST, CloseImageList>>;

// A process started by CreateProcess: both handles closed together.
class ProcessInfo {
 public:
  ProcessInfo() = default;
  explicit ProcessInfo(const PROCESS_INFORMATION& pi) : process_(pi.hProcess), thread_(pi.hThread) {}
  HANDLE process() const { return process_.get(); }
  explicit operator bool() const { return static_cast<bool>(process_); }

 private:
  UniqueHandle process_;
  UniqueHandle thread_;
};

// SelectObject undone at scope end.
class SelectedObject {
 public:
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
