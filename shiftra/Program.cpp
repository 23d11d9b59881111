#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include "Main.h"
#include "Window.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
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
