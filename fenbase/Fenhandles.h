// Move-only owners for kernel handles and system-allocated buffers. Window
// and drawing handles have theirs in the Win32 layer.
#pragma once
#include <windows.h>

#include <utility>

namespace fen {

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

// For the handles whose "none" is INVALID_HANDLE_VALUE (CreateFile, FindFirstFile).
template <void (*CloseFn)(HANDLE)>
struct InvalidTraits {
  using Type = HANDLE;
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { CloseFn(h); }
};

inline void CloseKernel(HANDLE h) { CloseHandle(h); }
inline void CloseFind(HANDLE h) { FindClose(h); }
inline void FreeLocal(void* p) { LocalFree(p); }

using UniqueHandle = Unique<NullTraits<HANDLE, CloseKernel>>;
using UniqueFile = Unique<InvalidTraits<CloseKernel>>;
// A search of FindFirstFile / FindFirstFileEx, ended by FindClose.
using UniqueFind = Unique<InvalidTraits<CloseFind>>;
// A buffer the system allocated with LocalAlloc (FormatMessage, CommandLineToArgvW).
using UniqueLocal = Unique<NullTraits<void*, FreeLocal>>;

// A process started by CreateProcess: both handles closed together.
class ProcessInfo {
 public:
  ProcessInfo() = default;
  explicit ProcessInfo(const PROCESS_INFORMATION& pi) : process_(pi.hProcess), thread_(pi.hThread) {}
  HANDLE process() const { return process_.get(); }
  HANDLE thread() const { return thread_.get(); }
  explicit operator bool() const { return static_cast<bool>(process_); }

 private:
  UniqueHandle process_;
  UniqueHandle thread_;
};

// Runs `action` when the scope ends, however it ends (an early return, an
// exception); Dismiss() calls it off.
template <typename Action>
class ScopeExit {
 public:
  explicit ScopeExit(Action action) : action_(std::move(action)) {}
  ~ScopeExit() {
    if (armed_) action_();
  }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;
  void Dismiss() { armed_ = false; }

 private:
  Action action_;
  bool armed_ = true;
};

}  // namespace fen
