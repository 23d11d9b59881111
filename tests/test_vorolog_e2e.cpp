// The real VoroLog.exe beside a writer: lines written through FenLogfile show
// up in its window, and closing it switches logging off and deletes the log.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "Fenlogfile.h"
#include "LogView.h"
#include "Sandbox.h"

namespace {
using namespace fentest;

class VoroLogProgram : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    WriteText(Register(), {"[Muster]"});
  }
  void TearDown() override {
    if (process.hProcess) {
      if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process.hProcess, 1);
      CloseHandle(process.hProcess);
      CloseHandle(process.hThread);
    }
    SandboxTest::TearDown();
  }
  int SchreibeLog() const {
    return static_cast<int>(GetPrivateProfileIntW(L"Allgemein", L"SchreibeLog", -1,
                                                  (SettingsDir() + L"\\VoroAppData_Muster.fen").c_str()));
  }
  // Polls for up to `ms`; the viewer reloads every 5 s.
  template <typename F>
  static bool Within(DWORD ms, F done) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < ms; Sleep(100))
      if (done()) return true;
    return done();
  }

  PROCESS_INFORMATION process{};
};

TEST_F(VoroLogProgram, ShowsWhatTheWriterAppendsAndSwitchesLoggingOffOnClose) {
  const std::wstring log = Temp() + L"\\VoroLog.txt";
  WriteBytes(log, "vom letzten Mal\r\n");
  std::wstring command = L"\"" + ProgramFolder() + L"VoroLog.exe\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &process))
      << GetLastError();
  HWND window = nullptr;
  ASSERT_TRUE(Within(10000, [&] {
    window = FindWindowW(L"TpMainfrmVoroLog", L"Log Messages");
    return window && IsWindowVisible(window);
  }));
  HWND view = FindWindowExW(window, nullptr, L"FenLogView", nullptr);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(SchreibeLog(), 1);
  EXPECT_FALSE(Exists(log));

  FenLogfile().Write("Mandant", "Muster", "");
  FenLogfile().Write("Gr\xFC\xDF" "e", "", "Ende");
  ASSERT_TRUE(Within(12000, [&] { return SendMessageW(view, winui::LogView::kMsgLineCount, 0, 0) == 2; }));
  wchar_t text[512] = L"";
  SendMessageW(view, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::wstring(text), L"Mandant" + std::wstring(28, L' ') + L"Muster" + std::wstring(29, L' ') +
                                    L"\r\nGrüße" + std::wstring(65, L' ') + L"Ende");

  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_EQ(WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(SchreibeLog(), 0);
  EXPECT_FALSE(Exists(log));
}

}  // namespace
