/*
 * Passes progress to the shell's task-bar list, or to the recorder when one is set. ButtonCreated
 * has to succeed before the shell is told anything; until then Show does nothing.
 */
#include "winui/TaskbarProgress.h"

#include <shobjidl.h>

namespace winui {

TaskbarProgress::TaskbarProgress() = default;
TaskbarProgress::~TaskbarProgress() = default;

// Defined here because the call needs the full interface, which the header only declares.
void TaskbarProgress::Release::operator()(ITaskbarList3* list) const { list->Release(); }

UINT TaskbarProgress::ButtonCreatedMessage() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarButtonCreated");
  return message;
}

void TaskbarProgress::ButtonCreated(HWND /*window*/) {
  // The button can come again (the shell restarted): a fresh list each time.
  list_.reset();
  ITaskbarList3* list = nullptr;
  if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                              reinterpret_cast<void**>(&list))))
    return;
  list_.reset(list);
  // A list that fails to initialise must not be used, so it is dropped.
  if (FAILED(list_->HrInit())) list_.reset();
}

void TaskbarProgress::Show(HWND window, ULONGLONG done, ULONGLONG total) {
  if (calls_) {
    calls_(window, done, total);
    return;
  }
  if (!list_) return;
  if (total == 0) {
    list_->SetProgressState(window, TBPF_NOPROGRESS);
    return;
  }
  list_->SetProgressState(window, TBPF_NORMAL);
  // Caps the value at the total: 120 of 100 shows as 100.
  list_->SetProgressValue(window, done < total ? done : total, total);
}

}  // namespace winui
