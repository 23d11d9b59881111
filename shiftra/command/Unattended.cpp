#include "shiftra/command/Unattended.h"

#include <windows.h>

#include "fenbase/Fenhandles.h"
#include "fenbase/Fentext.h"
#include "shiftra/engine/PcStatus.h"
#include "shiftra/engine/Texts.h"
#include "shiftra/engine/Undo.h"
#include "winui/OffWindowThread.h"
#include "winui/Window.h"

namespace shiftra {

namespace {

// A report file announces its encoding, as the run's report does.
const char kUtf8Mark[] = "\xEF\xBB\xBF";

// Nobody sees it: the report keeps every message.
class SilentView : public MigrationView {
 public:
  void Tick(Box, bool) override {}
  void ShowClientCount(int) override {}
  void Tell(Note, const std::wstring&, const std::wstring&) override {}
  // The answer is given beforehand (PrepareUnattended); never asked.
  bool Ask(const std::wstring&) override { return false; }
};

// Hidden, but a top-level window: only such a window is asked whether the
// session may end.
class SessionGuard : public winui::Window {
 public:
  bool Create() {
    if (!CreateWindowOf(L"ShiftraStill", 0, WS_OVERLAPPED, L"Shiftra", 0, 0, 0, 0, nullptr, nullptr)) return false;
    ShutdownBlockReasonCreate(hwnd(), text::kShutdownBlocked);
    return true;
  }
  ~SessionGuard() override {
    if (hwnd()) ShutdownBlockReasonDestroy(hwnd());
  }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // It lives only while the run does.
    if (message == WM_QUERYENDSESSION) return FALSE;
    return Window::HandleMessage(message, wParam, lParam);
  }
};

bool WriteAll(const std::wstring& path, const std::string& bytes) {
  fen::UniqueFile file(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  return file && WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

// The work on a worker while a hidden window refuses the end of the session.
template <typename Work>
void WhileSessionGuarded(Work work) {
  SessionGuard guard;
  guard.Create();
  winui::OffWindowJob job;
  // A work that throws stopped: whether it changed something is not known.
  winui::RunOffWindowThread(job, {}, [&]() -> winui::WindowThreadEnd {
    work();
    return nullptr;
  });
}

}  // namespace

void PrepareUnattended(Migration& migration, const Invocation& invocation) {
  migration.AnswerSettingsQuestion(invocation.fetchSettings);
  migration.SetCheckOnly(invocation.mode == Invocation::Mode::Check);
}

int FinishUnattended(const Migration& migration, Migration::Outcome outcome, const Invocation& invocation) {
  if (!invocation.reportCopy.empty() && !WriteAll(invocation.reportCopy, migration.ReportText()))
    TellStarter(text::ReportNotWritten(invocation.reportCopy));
  if (migration.CheckOnly()) return outcome == Migration::Outcome::Completed ? kExitDone : kExitNotStarted;
  return ExitCodeOf(outcome);
}

int RunSilently(const Invocation& invocation) {
  SilentView view;
  Migration migration(view);
  PrepareUnattended(migration, invocation);
  Migration::Outcome outcome = Migration::Outcome::Stopped;
  WhileSessionGuarded([&] {
    outcome =
        invocation.master ? migration.RunMaster(invocation.userName) : migration.RunFollow(invocation.userName);
  });
  return FinishUnattended(migration, outcome, invocation);
}

int UndoUnattended(const Invocation& invocation) {
  Undo undo;
  if (!undo.Find()) {
    TellStarter(undo.Message());
    if (!invocation.reportCopy.empty())
      WriteAll(invocation.reportCopy,
               kUtf8Mark + std::string(text::file::kReportResult) + fen::ToUtf8(undo.Message()) + "\r\n");
    return kExitNotStarted;
  }
  Undo::Outcome outcome = Undo::Outcome::Stopped;
  WhileSessionGuarded([&] { outcome = undo.Run(invocation.changedBack); });
  if (!invocation.reportCopy.empty() && !WriteAll(invocation.reportCopy, undo.ReportText()))
    TellStarter(text::ReportNotWritten(invocation.reportCopy));
  if (outcome != Undo::Outcome::Completed) TellStarter(undo.Message());
  return outcome == Undo::Outcome::Completed    ? kExitDone
         : outcome == Undo::Outcome::NotStarted ? kExitNotStarted
                                                : kExitStopped;
}

void TellStarter(const std::wstring& text) {
  const std::wstring line = L"\r\n" + text + L"\r\n";
  DWORD written = 0;
  // An error output the starter redirected (a script's log), else the
  // console it runs in (cmd.exe).
  HANDLE redirected = GetStdHandle(STD_ERROR_HANDLE);
  if (redirected && redirected != INVALID_HANDLE_VALUE && GetFileType(redirected) != FILE_TYPE_CHAR) {
    const std::string bytes = fen::ToUtf8(line);
    WriteFile(redirected, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    return;
  }
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  fen::UniqueFile console(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
  if (console) WriteConsoleW(console.get(), line.c_str(), static_cast<DWORD>(line.size()), &written, nullptr);
  FreeConsole();
}

}  // namespace shiftra
