#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include "Fenhandles.h"
#include "Robocopy.h"
#include "Sandbox.h"

namespace {
using namespace fentest;

std::vector<std::wstring> ParseBack(const std::wstring& line) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(line.c_str(), &argc);
  fen::UniqueLocal owned(argv);
  return std::vector<std::wstring>(argv, argv + argc);
}

TEST(RobocopyArguments, SurviveCommandLineToArgvW) {
  const std::vector<std::wstring> arguments = {
      L"C:\\src\\",
      L"C:\\src\\\\",
      L"p:\\Voro4000Data",
      L"C:\\Program Files\\Voro Daten",
      L"\\\\server\\share\\dir\\",
      L"say \"hi\"",
      L"back\\\"slash",
      L"",
      L"  ",
      L"C:\\D\u00E4ten\\M\u00FCller & Co",
      L"/e",
      L"a\\\\b\\",
  };
  std::wstring line = shiftra::BuildCommandLine(L"C:\\windows\\system32\\robocopy.exe", arguments);
  std::vector<std::wstring> back = ParseBack(line);
  ASSERT_EQ(back.size(), arguments.size() + 1) << U8(line);
  EXPECT_EQ(back[0], L"C:\\windows\\system32\\robocopy.exe");
  for (size_t i = 0; i < arguments.size(); ++i)
    EXPECT_EQ(back[i + 1], arguments[i]) << "argument " << i << " in " << U8(line);
}

class RobocopyRun : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    log_ = Root() + L"robocopy-args.txt";
    SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_LOG", log_.c_str());
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_LOG", nullptr);
    SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_EXIT", nullptr);
    SandboxTest::TearDown();
  }
  std::wstring log_;
};

TEST_F(RobocopyRun, CopiesTheTreeFromTheSystemFolderWithBoundedRetries) {
  std::wstring source = Root() + L"Voro Daten\\";
  WriteBytes(source + L"Firma\\Stammdaten\\Doku.3db", "doku");
  WriteBytes(source + L"M\u00FCller\\a.txt", "a");
  MakeFolders(source + L"Leer");
  std::wstring target = L"p:\\Voro Daten";

  shiftra::RunResult r = shiftra::RunRobocopy(source, target);
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_TRUE(shiftra::RobocopySucceeded(r)) << r.exitCode;
  EXPECT_EQ(ListTree(target), (std::vector<std::string>{"Firma\\", "Firma\\Stammdaten\\",
                                                        "Firma\\Stammdaten\\Doku.3db", "Leer\\",
                                                        "M\xC3\xBCller\\", "M\xC3\xBCller\\a.txt"}));
  EXPECT_EQ(ReadBytes(log_), U8(source) + "|p:\\Voro Daten|/e|/R:2|/W:5\n");

  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  EXPECT_EQ(shiftra::RobocopyPath(), std::wstring(system) + L"\\robocopy.exe");
}

TEST_F(RobocopyRun, FailuresAreSeen) {
  shiftra::RunResult missing = shiftra::RunRobocopy(Root() + L"fehlt", L"p:\\x");
  EXPECT_TRUE(missing.started);
  EXPECT_EQ(missing.exitCode, 16u);
  EXPECT_FALSE(shiftra::RobocopySucceeded(missing));

  for (DWORD code : {7u, 8u, 16u}) {
    SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_EXIT", std::to_wstring(code).c_str());
    shiftra::RunResult r = shiftra::RunRobocopy(Root(), L"p:\\x");
    EXPECT_EQ(r.exitCode, code);
    EXPECT_EQ(shiftra::RobocopySucceeded(r), code < 8);
  }

  shiftra::RunResult absent = shiftra::RunAndWait(Root() + L"kein-robocopy.exe", {L"a", L"b"});
  EXPECT_FALSE(absent.started);
  EXPECT_NE(absent.error, 0u);
  EXPECT_FALSE(shiftra::RobocopySucceeded(absent));
}

}  // namespace
