#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <vector>

#include "fenbase/Fenhandles.h"
#include "shiftra/command/Invocation.h"
#include "shiftra/command/Unattended.h"
#include "shiftra/engine/RunLock.h"
#include "shiftra/engine/Texts.h"
#include "shiftra/window/StatusWindow.h"
#include "shiftra/window/WizardWindow.h"
#include "winui/Window.h"

namespace {

using shiftra::Invocation;

// The arguments as Windows splits them, without the program's name.
std::vector<std::wstring> Arguments() {
  int count = 0;
  fen::UniqueLocal list(CommandLineToArgvW(GetCommandLineW(), &count));
  std::vector<std::wstring> arguments;
  auto** argv = static_cast<wchar_t**>(list.get());
  for (int i = 1; argv && i < count; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

int Run(const Invocation& invocation) {
  switch (invocation.mode) {
    case Invocation::Mode::Usage:
      shiftra::TellStarter(invocation.error + L"\r\n\r\n" + shiftra::text::kUsage);
      return shiftra::kExitUsage;
    case Invocation::Mode::Help:
      MessageBoxW(nullptr, shiftra::text::kUsage, L"Shiftra", MB_OK | MB_ICONINFORMATION);
      return shiftra::kExitDone;
    case Invocation::Mode::Status: {
      StatusWindow status;
      if (status.Create(nullptr, true)) winui::RunMessageLoop();
      return shiftra::kExitDone;
    }
    case Invocation::Mode::Window: {
      // Opened while a run is under way, its START would be refused anyway.
      if (!shiftra::RunLock().Take()) {
        MessageBoxW(nullptr, shiftra::text::kAnotherRunAtLaunch, L"Shiftra", MB_OK | MB_ICONINFORMATION);
        return shiftra::kExitBusy;
      }
      WizardWindow wizard;
      if (wizard.Create()) winui::RunMessageLoop();
      // 2 when the user stopped a run by closing the window.
      return wizard.ExitCode();
    }
    case Invocation::Mode::Undo: {
      shiftra::RunLock lock;
      if (!lock.Take()) {
        shiftra::TellStarter(shiftra::text::kAnotherRunAtLaunch);
        return shiftra::kExitBusy;
      }
      return shiftra::UndoUnattended(invocation);
    }
    case Invocation::Mode::Run:
    case Invocation::Mode::Check:
      break;
  }
  shiftra::RunLock lock;
  if (!lock.Take()) {
    shiftra::TellStarter(shiftra::text::kAnotherRunAtLaunch);
    return shiftra::kExitBusy;
  }
  if (invocation.silent) return shiftra::RunSilently(invocation);
  WizardWindow wizard;
  if (!wizard.Create()) return shiftra::kExitNotStarted;
  wizard.StartUnattended(invocation);
  winui::RunMessageLoop();
  return wizard.ExitCode();
}

// The wizard runs in a job that ends with it. A robocopy it starts belongs to
// that job from its creation on: a wizard killed between starting a copy and
// handing it to the copy's own job leaves no copy behind. The handle is the
// process's own to the end: Windows closes it once the process has ended,
// and the job then ends what is left in it.
void JoinJobEndingWithUs() {
  fen::UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job && SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits) &&
      AssignProcessToJobObject(job.get(), GetCurrentProcess()))
    job.release();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  JoinJobEndingWithUs();
  winui::SetApplicationTitle(L"Shiftra");
  const Invocation invocation = shiftra::ParseInvocation(Arguments());
  int code = shiftra::kExitDone;
  const auto body = [&] {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    code = Run(invocation);
  };
  if (invocation.mode != Invocation::Mode::Run && invocation.mode != Invocation::Mode::Check &&
      invocation.mode != Invocation::Mode::Undo) {
    winui::RunShowingExceptions(body);
    return code;
  }
  // Nobody is there to read an error box; what ran is in the report.
  try {
    body();
  } catch (...) {
    return shiftra::kExitStopped;
  }
  return code;
}
