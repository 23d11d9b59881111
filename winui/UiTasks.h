// Work handed from a worker thread to the UI thread that made this object:
// Post runs a task there later, in order; Call runs it there and waits for it.
#pragma once
#include <windows.h>

#include <functional>

namespace winui {

class UiTasks {
 public:
  // Call on the UI thread: the tasks run there, in its message loop (also in
  // modal loops of message boxes and dialogs).
  UiTasks();
  ~UiTasks();
  UiTasks(const UiTasks&) = delete;
  UiTasks& operator=(const UiTasks&) = delete;

  // False when the UI thread is gone (the task is dropped).
  bool Post(std::function<void()> task) const;
  // Runs the task on the UI thread and returns when it has run; from the UI
  // thread itself it runs at once. False when it could not run.
  bool Call(const std::function<void()>& task) const;

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  HWND window_ = nullptr;
  DWORD thread_ = 0;
};

}  // namespace winui
