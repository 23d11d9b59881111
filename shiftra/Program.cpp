#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <exception>

#include "Fentext.h"
#include "Main.h"
#include "Window.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  winui::SetApplicationTitle(L"Shiftra");
  try {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    TpMainfrm form;
    if (!form.Create()) return 0;
    winui::RunMessageLoop();
  } catch (const std::exception& e) {
    winui::ShowException(nullptr, fen::ToWide(e.what()));
  } catch (...) {
    winui::ShowException(nullptr, L"");
  }
  return 0;
}
