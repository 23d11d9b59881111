// Move-only owners for the handle kinds the UI uses.
#pragma once
#include <windows.h>

#include <utility>

namespace winui {

template <typename T, T Invalid, typename Closer>
class Unique {
 public:
  Unique() = default;
  explicit Unique(T value) : value_(value) {}
  ~Unique() { reset(); }
  Unique(Unique&& other) noexcept : value_(std::exchange(other.value_, Invalid)) {}
  Unique& operator=(Unique&& other) noexcept {
    if (this != &other) {
      reset();
      value_ = std::exchange(other.value_, Invalid);
    }
    return *this;
  }
  Unique(const Unique&) = delete;
  Unique& operator=(const Unique&) = delete;

  T get() const { return value_; }
  explicit operator bool() const { return value_ != Invalid; }
  T release() { return std::exchange(value_, Invalid); }
  void reset(T value = Invalid) {
    if (value_ != Invalid) Closer()(value_);
    value_ = value;
  }

 private:
  T value_ = Invalid;
};

struct CloseHandleCloser {
  void operator()(HANDLE h) const { CloseHandle(h); }
};
struct DeleteObjectCloser {
  void operator()(HGDIOBJ h) const { DeleteObject(h); }
};
struct DestroyIconCloser {
  void operator()(HICON h) const { DestroyIcon(h); }
};
struct ImageListCloser {
  void operator()(HIMAGELIST h) const;
};

using UniqueHandle = Unique<HANDLE, nullptr, CloseHandleCloser>;
using UniqueFile = Unique<HANDLE, INVALID_HANDLE_VALUE, CloseHandleCloser>;
using UniqueFont = Unique<HFONT, nullptr, DeleteObjectCloser>;
using UniqueBitmap = Unique<HBITMAP, nullptr, DeleteObjectCloser>;
using UniqueBrush = Unique<HBRUSH, nullptr, DeleteObjectCloser>;
using UniqueIcon = Unique<HICON, nullptr, DestroyIconCloser>;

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
