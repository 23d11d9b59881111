// The progress bar on a window's task-bar button (ITaskbarList3). The shell
// says when the button exists ("TaskbarButtonCreated"); before that, and
// where the shell has no such list, the bar stays away and nothing fails.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>

struct ITaskbarList3;

namespace winui {

class TaskbarProgress {
 public:
  // What the button is told: `done` of `total`; total 0 takes the bar away.
  // Tests put a recorder in the shell's place.
  using Calls = std::function<void(HWND window, ULONGLONG done, ULONGLONG total)>;

  TaskbarProgress();
  ~TaskbarProgress();
  TaskbarProgress(const TaskbarProgress&) = delete;
  TaskbarProgress& operator=(const TaskbarProgress&) = delete;

  // The registered message that says the button is there.
  static UINT ButtonCreatedMessage();
  // On that message: the shell's list for the window's button.
  void ButtonCreated(HWND window);
  void Show(HWND window, ULONGLONG done, ULONGLONG total);
  void Clear(HWND window) { Show(window, 0, 0); }
  void SetCalls(Calls calls) { calls_ = std::move(calls); }

 private:
  struct Release {
    void operator()(ITaskbarList3* list) const;
  };
  std::unique_ptr<ITaskbarList3, Release> list_;
  Calls calls_;
};

}  // namespace winui
