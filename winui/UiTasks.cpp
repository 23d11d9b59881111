#include "winui/UiTasks.h"

#include <exception>
#include <memory>

#include "fenbase/Fentext.h"
#include "winui/Handles.h"
#include "winui/Window.h"

namespace winui {

namespace {
const wchar_t kClass[] = L"FenUiTasks";
constexpr UINT kRunTask = WM_APP + 1;
}  // namespace

UiTasks::UiTasks() : thread_(GetCurrentThreadId()) {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &UiTasks::Procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    return RegisterClassExW(&wc) != 0;
  }();
  // A message-only window: it gets posted messages in every loop of the thread.
  if (registered)
    window_ =
        CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
}

UiTasks::~UiTasks() {
  if (!window_) return;
  // Tasks still queued are dropped with the window; free what they hold.
  MSG msg;
  while (PeekMessageW(&msg, window_, kRunTask, kRunTask, PM_REMOVE))
    delete reinterpret_cast<std::function<void()>*>(msg.lParam);
  DestroyWindow(window_);
}

bool UiTasks::Post(std::function<void()> task) const {
  auto owned = std::make_unique<std::function<void()>>(std::move(task));
  if (!window_ || !PostMessageW(window_, kRunTask, 0, reinterpret_cast<LPARAM>(owned.get()))) return false;
  owned.release();
  return true;
}

bool UiTasks::Call(const std::function<void()>& task) const {
  if (GetCurrentThreadId() == thread_) {
    task();
    return true;
  }
  // Set when the posted task has run, or when it is dropped unrun (the
  // window went away): the waiter never waits for a task that cannot come.
  struct Done {
    fen::UniqueHandle event{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    ~Done() { SetEvent(event.get()); }
  };
  auto done = std::make_shared<Done>();
  if (!done->event) return false;
  fen::UniqueHandle waitFor(nullptr);
  HANDLE event = done->event.get();
  // Keep the event open for the wait even after the task released it.
  if (!DuplicateHandle(GetCurrentProcess(), event, GetCurrentProcess(), &event, SYNCHRONIZE, FALSE, 0))
    return false;
  waitFor.reset(event);
  bool ran = false;
  if (!Post([&task, &ran, done]() mutable {
        ran = true;
        auto atEnd = std::move(done);
        task();
      }))
    return false;
  done.reset();
  WaitForSingleObject(waitFor.get(), INFINITE);
  return ran;
}

LRESULT CALLBACK UiTasks::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunTask) {
    std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lParam));
    // No exception may cross a window procedure.
    try {
      (*task)();
    } catch (const std::exception& e) {
      ShowException(nullptr, fen::ToWide(e.what()));
    } catch (...) {
      ShowException(nullptr, L"");
    }
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace winui
