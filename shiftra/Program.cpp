#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include "Fenhandles.h"
#include "Main.h"
#include "Window.h"

namespace {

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
  winui::RunShowingExceptions([] {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    TpMainfrm form;
    if (form.Create()) winui::RunMessageLoop();
  });
  return 0;
}
