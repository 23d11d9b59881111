// The wizard window: a "MASTER PC" panel and a "FOLGE PC" panel, one row per
// step. It is a view of the migration engine, which runs on a worker thread:
// the window shows ticks and messages and stays responsive throughout.
#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shiftra/command/Invocation.h"
#include "shiftra/engine/Migration.h"
#include "shiftra/engine/RunLock.h"
#include "shiftra/engine/Undo.h"
#include "winui/Edit.h"
#include "winui/Label.h"
#include "winui/OffWindowThread.h"
#include "winui/TaskbarProgress.h"
#include "winui/UiTasks.h"
#include "winui/Window.h"

namespace winui {
class CheckBox;
}

// What the wizard tells the user: a step's failure in the message window, a
// standard message box (information, question), or the error box of an
// error that left a step.
struct WizardMessage {
  enum Kind { StepError, Box, Error } kind;
  std::wstring text;    // as handed over (the message window appends its full stop)
  UINT style;           // message-box style; 0 otherwise
  std::wstring report;  // with a message that ends a run: where its report is
};

class StatusWindow;

class WizardWindow : public winui::Window, private shiftra::MigrationView {
 public:
  // Tests answer in place of the user: the sink gets every message on the UI
  // thread instead of a window and returns the answer (IDOK, IDYES, IDNO).
  using MessageSink = std::function<int(const WizardMessage&)>;
  void SetMessageSink(MessageSink sink) { sink_ = std::move(sink); }

  WizardWindow();
  ~WizardWindow() override;
  bool Create();  // creates and shows the window, centred on the screen

  // A click on a START picture: the sequence starts on the worker with the
  // user name as the edit holds it now. Ignored while a run is under way.
  void StartMaster() { Start(true); }
  void StartFollow() { Start(false); }
  // A run from the command line: the window only shows it (nothing is
  // shown in a message, nothing asked) and closes at its end; the program's
  // exit code is then ExitCode().
  void StartUnattended(const shiftra::Invocation& invocation);
  int ExitCode() const { return exitCode_; }
  // "Stand der PCs…" of the system menu: the list of every PC.
  void ShowStatusList();
  StatusWindow* StatusList() { return statusList_.get(); }
  // "Umstellung rückgängig…" of the system menu: the plan, one question,
  // the undo, its message. Plan and undo run on the worker; meanwhile the
  // window shows them as it shows a run.
  void UndoLastRun();
  // Tests hold the undo before each file is put in place.
  void SetUndoFileHook(shiftra::Undo::FileHook hook) { undoHook_ = std::move(hook); }
  // A run or an undo is under way.
  bool Running() const { return running_; }
  // Serves the queue until the window has taken the end of the run or undo
  // under way (after a completed run, the window's close is then waiting in
  // the queue).
  void WaitForRun();

  shiftra::Migration& Engine() { return migration_; }
  winui::CheckBox& BoxOf(shiftra::Box box);
  winui::Edit& UserNameEdit() { return userName_; }
  std::wstring ClientCountText() const { return clientCount_.Caption(); }
  // The line under the row of the step under way; hidden when none shows.
  HWND ProgressLine() const;
  // Tests record what the task-bar button is told.
  void SetTaskbarCalls(winui::TaskbarProgress::Calls calls) { taskbar_.SetCalls(std::move(calls)); }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // One handler per message; false (or none): the default handling follows.
  bool OnClick(WPARAM wParam);          // WM_COMMAND: a START picture
  bool OnSystemCommand(WPARAM wParam);  // the system menu's own items
  void OnClose();                       // during a run: asks whether to stop it
  std::optional<LRESULT> OnStaticColour(WPARAM wParam, LPARAM lParam);

  // MigrationView, called on the worker: ticks are posted, messages asked.
  void Tick(shiftra::Box box, bool ticked) override;
  void ShowClientCount(int count) override;
  void Tell(shiftra::Note kind, const std::wstring& text, const std::wstring& report) override;
  bool Ask(const std::wstring& question) override;
  void ShowProgress(shiftra::Box box, const shiftra::StepProgress& progress) override;
  // On the UI thread: the progress line and the task-bar button show nothing.
  void HideProgress();
  // The progress line of the panel `row` lies in: under its label, with `text`.
  HWND ProgressLineOf(size_t row) const;
  void PlaceProgressLine(size_t row);
  void ShowProgressLine(size_t row, const std::wstring& text);

  void Start(bool master);
  void RunEnded(shiftra::Migration::Outcome outcome);
  // The steps of an undo on the UI thread: the plan was made (the question
  // follows), the undo ended (its message follows). `error`: the work left
  // with an exception (its text).
  void UndoPlanned(const std::shared_ptr<shiftra::Undo>& undo, bool found,
                   const std::optional<std::wstring>& error);
  void UndoEnded(const shiftra::Undo& undo, shiftra::Undo::Outcome outcome,
                 const std::optional<std::wstring>& error);
  // While an undo is under way the window shows it as a run, with a line.
  void ShowUndoing(bool undoing);
  // The window was closed during the undo: it closes now.
  void CloseIfAsked();
  void ShowRunning(bool running);
  // On the UI thread: shows one message and returns the answer.
  int ShowMessage(const WizardMessage& message);

  shiftra::Migration migration_;
  winui::UiTasks tasks_;
  winui::OffWindowJob job_;  // the run or the undo under way
  bool running_ = false;
  bool undoing_ = false;
  bool closeAfterUndo_ = false;  // closed during an undo: the window goes when it has ended
  shiftra::Undo::FileHook undoHook_;
  bool explainingClose_ = false;       // the question of a close during a run is open
  std::atomic<bool> stopping_{false};  // the user asked the run to stop
  MessageSink sink_;
  shiftra::RunLock runLock_;
  std::optional<shiftra::Invocation> unattended_;
  int exitCode_ = 0;
  std::unique_ptr<StatusWindow> statusList_;
  winui::TaskbarProgress taskbar_;
  std::optional<shiftra::Box> progressBox_;  // whose progress the line shows

  winui::Edit userName_;
  winui::Label clientCount_;
  struct Controls;  // panels, labels, boxes, pictures, font
  std::unique_ptr<Controls> controls_;
};
