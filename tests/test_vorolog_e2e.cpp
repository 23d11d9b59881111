// The real VoroLog.exe beside a writer: lines written through FenLogfile show
// up in its window, a second start only brings the first window back, and
// closing it switches logging off and deletes the log.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fenbase/Fenlogfile.h"
#include "tests/ViewerReload.h"
#include "tests/support/GuiDriver.h"
#include "tests/support/Sandbox.h"
#include "winui/LogView.h"

namespace {
using namespace fentest;

// SetUp writes the register and clears the viewer's settings before a test starts the program. The
// helpers then read the two outward signs of logging, the SchreibeLog value and the log file.
class VoroLogProgram : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    WriteText(Register(), {"[Muster]"});
    ForgetViewerSettings();
  }
  std::wstring Log() const { return Temp() + L"\\VoroLog.txt"; }
  std::wstring Exe() const { return ProgramFolder() + L"VoroLog.exe"; }
  // A missing file or key gives -1, which passes neither for on (1) nor for off (0).
  int SchreibeLog() const {
    return static_cast<int>(GetPrivateProfileIntW(L"Allgemein", L"SchreibeLog", -1,
                                                  (SettingsDir() + L"\\VoroAppData_Muster.fen").c_str()));
  }
  static LRESULT Lines(HWND view) { return SendMessageW(view, winui::LogView::kMsgLineCount, 0, 0); }
  // Polls for up to `ms`.
  template <typename F>
  static bool Within(DWORD ms, F done) {
    // The unsigned difference stays right even when the tick count wraps round to zero during the
    // wait.
    for (DWORD start = GetTickCount(); GetTickCount() - start < ms; Sleep(50))
      if (done()) return true;
    // One last look after the deadline catches a change during the final Sleep, and gives `ms` = 0
    // a single check.
    return done();
  }
  void CloseAndExpectLoggingOff(AppProcess& app, HWND window) {
    // Posted, not sent, so the test does not block inside the other process and WaitExit's time
    // limit holds.
    PostMessageW(window, WM_CLOSE, 0, 0);
    // Starts as a failure code, so only an exit code really reported as 0 passes.
    DWORD code = 1;
    ASSERT_TRUE(app.WaitExit(10000, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(SchreibeLog(), 0);
    EXPECT_FALSE(Exists(Log()));
  }
};

TEST_F(VoroLogProgram, ShowsWhatTheWriterAppendsAndSwitchesLoggingOffOnClose) {
  // A leftover log has to be gone once the window is up. Its line would otherwise make the count
  // below 3 instead of 2.
  WriteBytes(Log(), "vom letzten Mal\r\n");
  AppProcess app;
  ASSERT_TRUE(app.Start(Exe()));
  HWND window = app.WaitWindow(L"Log Messages", 10000);
  ASSERT_NE(window, nullptr);
  HWND view = FindWindowExW(window, nullptr, L"FenLogView", nullptr);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(SchreibeLog(), 1);
  EXPECT_FALSE(Exists(Log()));

  FenLogfile().Write("Mandant", "Muster", "");
  // The bytes FC and DF are ü and ß in the Windows code page. The literal is split because the "e"
  // after \xDF would be read as another hex digit.
  FenLogfile().Write(
      "Gr\xFC\xDF"
      "e",
      "", "Ende");
  ASSERT_TRUE(Within(12000, [&] { return Lines(view) == 2; }));
  wchar_t text[512] = L"";
  SendMessageW(view, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
  // The first two texts fill 35 characters each: 7 + 28 and 6 + 29. With the second text empty,
  // "Ende" starts after 5 + 65 = 70. No line break follows the last line.
  EXPECT_EQ(std::wstring(text), L"Mandant" + std::wstring(28, L' ') + L"Muster" + std::wstring(29, L' ') +
                                    L"\r\nGrüße" + std::wstring(65, L' ') + L"Ende");
  CloseAndExpectLoggingOff(app, window);
}

TEST_F(VoroLogProgram, SecondStartBringsTheFirstWindowBackAndChangesNothingElse) {
  AppProcess first;
  ASSERT_TRUE(first.Start(Exe()));
  HWND window = first.WaitWindow(L"Log Messages", 10000);
  ASSERT_NE(window, nullptr);
  FenLogfile().Write("vor dem zweiten Start", "", "");
  const std::string logBefore = ReadBytes(Log());
  // The log needs content here, or the comparison after the second start could hardly show a loss.
  ASSERT_FALSE(logBefore.empty());
  ShowWindow(window, SW_MINIMIZE);
  ASSERT_TRUE(Within(5000, [&] { return IsIconic(window) != FALSE; }));

  AppProcess second;
  ASSERT_TRUE(second.Start(Exe()));
  DWORD code = 1;
  ASSERT_TRUE(second.WaitExit(10000, &code)) << "the second start keeps running";
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(Within(5000, [&] { return !IsIconic(window); })) << "the first window stays minimised";
  EXPECT_TRUE(first.Running());
  // Neither its start nor its end touched the switch or the log.
  EXPECT_EQ(SchreibeLog(), 1);
  EXPECT_EQ(ReadBytes(Log()), logBefore);
  // A fresh write shows that logging still works, beyond what the stored value says.
  FenLogfile().Write("danach", "", "");
  EXPECT_NE(ReadBytes(Log()), logBefore) << "logging was switched off";

  CloseAndExpectLoggingOff(first, window);
}

// The real program, closed and started again, opens where its window was,
// and keeps the font size the user picked with Ctrl+wheel.
TEST_F(VoroLogProgram, TheNextStartOpensWhereTheLastWindowWas) {
  RECT placed{};
  {
    AppProcess app;
    ASSERT_TRUE(app.Start(Exe()));
    HWND window = app.WaitWindow(L"Log Messages", 10000);
    ASSERT_NE(window, nullptr);
    SetWindowPos(window, nullptr, 40, 30, 1050, 820, SWP_NOZORDER | SWP_NOACTIVATE);
    // The check also fills `placed`. The measured rectangle, not the requested 1050 x 820, is what
    // the saved place and the next window are compared with.
    ASSERT_TRUE(Within(5000, [&] {
      GetWindowRect(window, &placed);
      return placed.left == 40 && placed.top == 30;
    }));
    HWND view = FindWindowExW(window, nullptr, L"FenLogView", nullptr);
    ASSERT_NE(view, nullptr);
    // The high word carries the wheel distance: three notches up, which the check below expects as
    // three pixels more.
    SendMessageW(view, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 3 * WHEEL_DELTA), 0);
    CloseAndExpectLoggingOff(app, window);
  }
  // Read after the first program has ended and before the next one starts, so this is what the
  // first one left behind.
  std::optional<vorolog::WindowPlace> kept = vorolog::LoadWindowPlace();
  ASSERT_TRUE(kept.has_value());
  EXPECT_TRUE(EqualRect(&kept->rect, &placed));
  EXPECT_EQ(kept->fontPx, LogViewerWindow::kDefaultFontPx + 3);

  AppProcess again;
  ASSERT_TRUE(again.Start(Exe()));
  HWND window = again.WaitWindow(L"Log Messages", 10000);
  ASSERT_NE(window, nullptr);
  RECT now{};
  GetWindowRect(window, &now);
  EXPECT_TRUE(EqualRect(&now, &placed)) << now.left << "," << now.top << " " << now.right << "," << now.bottom;
  CloseAndExpectLoggingOff(again, window);
}

}  // namespace
