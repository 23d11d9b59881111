// Plays the demo through the programs' real windows, as a user would:
//   demo-driver SHOTS PROGRAM1 PROGRAM2 APPDATA2
// A master run in PROGRAM1, a follow run in PROGRAM2 (the second machine, whose
// settings live in APPDATA2), then VoroLog of PROGRAM1 beside a program that
// writes to the log. Screenshots go to SHOTS.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "fenbase/Fenlogfile.h"
#include "fenbase/Fentext.h"
#include "shiftra/window/Ids.h"
#include "tests/support/GuiDriver.h"

namespace {

using fentest::AppProcess;
using fentest::Prompt;

std::wstring shots;

void Say(const std::wstring& text) {
  std::printf("demo: %s\n", fen::ToAnsi(text).c_str());
  std::fflush(stdout);
}

void Shot(const wchar_t* name) {
  Sleep(400);  // let the windows finish painting
  std::wstring path = shots + L"\\" + name;
  Say(fentest::SaveScreenshot(path) ? L"screenshot " + path : L"screenshot failed: " + path);
}

// Moves the closing message over the empty lower part of the follow panel:
// centred on the wizard it would hide half of the master panel's ticks.
void MoveClearOfTicks(HWND prompt, HWND wizard) {
  RECT w, p;
  if (!GetWindowRect(wizard, &w) || !GetWindowRect(prompt, &p)) return;
  SetWindowPos(prompt, nullptr, w.right - (p.right - p.left) - 60, w.bottom - (p.bottom - p.top) - 110, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Runs one sequence of the wizard; false when it did not end with
// "Verarbeitung OK".
bool RunWizard(const std::wstring& program, const std::wstring& user, bool follow, const wchar_t* shotStart,
               const wchar_t* shotEnd) {
  AppProcess app;
  if (!app.Start(program + L"\\Shiftra.exe")) {
    Say(L"Shiftra.exe does not start in " + program);
    return false;
  }
  HWND window = app.WaitWindow(L"Shiftra");
  if (!window) {
    Say(L"no wizard window");
    return false;
  }
  fentest::TypeText(fentest::FindControl(window, shiftra_id::UserName), user);
  Shot(shotStart);
  fentest::Click(fentest::FindControl(window, follow ? shiftra_id::StartFollow : shiftra_id::StartMaster));
  for (;;) {
    Prompt prompt = fentest::WaitPrompt(app, 120000);
    if (prompt.kind == Prompt::None) {
      Say(L"the wizard ended without Verarbeitung OK");
      return false;
    }
    Say(L"the wizard asks: " + prompt.text);
    if (prompt.text == L"Einstellungen nach %AppData% kopieren?") {
      fentest::Answer(prompt, IDYES);
    } else if (prompt.text.rfind(L"Verarbeitung OK", 0) == 0) {  // and where the run's report is
      MoveClearOfTicks(prompt.window, window);
      Shot(shotEnd);
      fentest::Answer(prompt, IDOK);
      DWORD code = 1;
      app.WaitExit(20000, &code);
      return code == 0;
    } else {
      Shot(shotEnd);
      fentest::Answer(prompt, IDOK);
      return false;
    }
    fentest::WaitGone(prompt.window);
  }
}

bool RunViewer(const std::wstring& program) {
  AppProcess app;
  if (!app.Start(program + L"\\VoroLog.exe")) {
    Say(L"VoroLog.exe does not start");
    return false;
  }
  HWND window = app.WaitWindow(L"Log Messages");
  if (!window) return false;
  // The viewer has switched logging on; the product writes meanwhile.
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    FenLogfile log;
    for (int n = 1; !stop; ++n) {
      log.Write(
          "Demo", "Buchung " + std::to_string(n),
          fen::Utf8ToAnsi("Mandant M\xC3\xBCller & S\xC3\xB6hne, Beleg " + std::to_string(1000 + n) + " gebucht"));
      Sleep(40);
    }
  });
  Say(L"VoroLog is open, a writer appends lines");
  Sleep(11000);  // two reloads
  Shot(L"5-vorolog.png");
  stop = true;
  writer.join();
  PostMessageW(window, WM_CLOSE, 0, 0);
  DWORD code = 1;
  return app.WaitExit(20000, &code) && code == 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: demo-driver SHOTS PROGRAM1 PROGRAM2 APPDATA2\n");
    return 2;
  }
  shots = argv[1];
  CreateDirectoryW(shots.c_str(), nullptr);
  std::wstring program1 = argv[2], program2 = argv[3], appData2 = argv[4];
  wchar_t appData1[MAX_PATH] = L"";
  GetEnvironmentVariableW(L"APPDATA", appData1, MAX_PATH);

  Say(L"MASTER PC run in " + program1);
  if (!RunWizard(program1, L"demo", false, L"1-master-start.png", L"2-master-done.png")) return 1;
  Say(L"FOLGE PC run in " + program2);
  SetEnvironmentVariableW(L"APPDATA", appData2.c_str());
  if (!RunWizard(program2, L"demo2", true, L"3-follow-start.png", L"4-follow-done.png")) return 1;
  SetEnvironmentVariableW(L"APPDATA", appData1);
  Say(L"log viewer");
  if (!RunViewer(program1)) return 1;
  Say(L"done");
  return 0;
}
