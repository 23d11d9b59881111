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
  WriteBytes(L"p:\\Quelle\\Firma\\Stammdaten\\Doku.3db", "doku");
  WriteBytes(L"p:\\Quelle\\M\u00FCller\\a.txt", "a");
  MakeFolders(L"p:\\Quelle\\Leer");

  shiftra::RunResult r = shiftra::RunRobocopy(L"p:\\Quelle\\", L"p:\\Voro Daten");
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.exitCode, 1u);
  EXPECT_TRUE(shiftra::RobocopySucceeded(r));
  EXPECT_EQ(ListTree(L"p:\\Voro Daten"),
            (std::vector<std::string>{"Firma\\", "Firma\\Stammdaten\\", "Firma\\Stammdaten\\Doku.3db", "Leer\\",
                                      "M\xC3\xBCller\\", "M\xC3\xBCller\\a.txt"}));
  EXPECT_EQ(ReadBytes(log_), "p:\\Quelle\\|p:\\Voro Daten|/e|/R:2|/W:5\n");
  // The one in the system folder, never one that lies beside the program.
  EXPECT_EQ(
      CompareStringOrdinal(shiftra::RobocopyPath().c_str(), -1, L"C:\\windows\\system32\\robocopy.exe", -1, TRUE),
      CSTR_EQUAL)
      << U8(shiftra::RobocopyPath());
}

// robocopy's rules that the wizard relies on, which the stand-in must keep:
// /XO leaves a target newer than its source (beyond the 2 s of a drive that
// keeps times to the second), without it an older source replaces it; names
// the ANSI code page cannot hold and paths longer than MAX_PATH are copied.
TEST_F(RobocopyRun, NewerTargetsStayWithXOAndEveryNameIsCopied) {
  std::wstring deep = L"p:\\Quelle";
  while (deep.size() < MAX_PATH) deep += L"\\Ablage " + std::to_wstring(deep.size());
  const std::wstring longPath = deep.substr(10) + L"\\Vertrag.pdf";
  struct Row {
    std::wstring name;
    const char* there;  // nullptr: not on the target
    long long later;    // seconds the target was written after its source
    bool keptWithXO;
  } rows[] = {
      {L"Doku.3db", "im B\xC3\xBCro ge\xC3\xA4ndert", 3600, true},
      {L"Projekt.3db", "eine Sekunde sp\xC3\xA4ter", 1, false},
      {L"Alt.3db", "\xC3\xA4lter", -3600, false},
      {L"\u041E\u0442\u0447\u0451\u0442.txt", nullptr, 0, false},
      {L"\u0141odz.txt", nullptr, 0, false},
      {L"Lodz.txt", nullptr, 0, false},
      {longPath, nullptr, 0, false},
  };
  for (const Row& row : rows) {
    WriteBytes(L"p:\\Quelle\\" + row.name, "Quelle " + U8(row.name));
    if (!row.there) continue;
    WriteBytes(L"p:\\Ziel\\" + row.name, row.there);
    ASSERT_TRUE(SetWrittenAfter(L"p:\\Ziel\\" + row.name, L"p:\\Quelle\\" + row.name, row.later));
  }
  for (bool keepNewer : {true, false}) {
    SCOPED_TRACE(keepNewer ? "/XO" : "without /XO");
    shiftra::RunResult r = shiftra::RunRobocopy(L"p:\\Quelle", L"p:\\Ziel", {}, keepNewer);
    EXPECT_EQ(r.exitCode, 1u);
    for (const Row& row : rows)
      EXPECT_EQ(ReadBytes(L"p:\\Ziel\\" + row.name),
                keepNewer && row.keptWithXO ? std::string(row.there) : "Quelle " + U8(row.name))
          << U8(row.name);
  }
  EXPECT_EQ(ReadBytes(log_), "p:\\Quelle|p:\\Ziel|/e|/XO|/R:2|/W:5\np:\\Quelle|p:\\Ziel|/e|/R:2|/W:5\n");
}

TEST_F(RobocopyRun, FailuresAreSeen) {
  shiftra::RunResult missing = shiftra::RunRobocopy(Root() + L"fehlt", L"p:\\x");
  EXPECT_TRUE(missing.started);
  EXPECT_EQ(missing.exitCode, 16u);
  EXPECT_FALSE(shiftra::RobocopySucceeded(missing));

  // robocopy's exit codes: up to 7 some kind of success, from 8 on failure.
  const struct {
    DWORD code;
    bool succeeded;
  } rows[] = {{0, true}, {1, true}, {3, true}, {7, true}, {8, false}, {9, false}, {16, false}};
  for (const auto& row : rows) {
    SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_EXIT", std::to_wstring(row.code).c_str());
    shiftra::RunResult r = shiftra::RunRobocopy(Root(), L"p:\\x");
    EXPECT_EQ(r.exitCode, row.code);
    EXPECT_EQ(shiftra::RobocopySucceeded(r), row.succeeded) << row.code;
  }

  shiftra::RunResult absent = shiftra::RunAndWait(Root() + L"kein-robocopy.exe", {L"a", L"b"});
  EXPECT_FALSE(absent.started);
  EXPECT_EQ(absent.error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(shiftra::RobocopySucceeded(absent));
}

}  // namespace
