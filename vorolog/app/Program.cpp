/*
 * Lets the first instance open the viewer window and run messages until they end, while a later
 * start only brings that window forward and exits.
 */
#include <windows.h>

#include <commctrl.h>

#include "vorolog/app/SingleInstance.h"
#include "vorolog/window/LogViewerWindow.h"
#include "winui/Window.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  winui::SetApplicationTitle(L"Tarvos Log");
  // Held until the program ends. Per session: another user's viewer is theirs.
  vorolog::SingleInstance instance(L"Local\\Tarvos.VoroLog.Viewer");
  if (!instance.First()) {
    vorolog::BringToFront(LogViewerWindow::kClassName, 5000);
    return 0;
  }
  winui::RunShowingExceptions([] {
    // The control classes are registered before the form creates its windows.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    LogViewerWindow form;
    if (form.Create()) winui::RunMessageLoop();
  });
  return 0;
}
