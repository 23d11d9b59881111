/*
 * Checks how three texts become one log line, and when such a line reaches the log file. The
 * format tests call FormatLine alone and touch no file. The fixture writes a register and, through
 * Logging, the settings file with the switch that Write obeys. The result of a Write is then
 * judged on disk, by the bytes of the log with their line ends or by the log's absence.
 */
#include <gtest/gtest.h>

#include "fenbase/Fenappdata.h"
#include "fenbase/Fenlogfile.h"
#include "fenbase/Fentext.h"
#include "tests/support/Sandbox.h"

namespace {
using namespace fentest;

TEST(FenLogfileFormat, ColumnsAndCuts) {
  // The first two texts share 70 columns, the second starting at column 35. s37 is two characters
  // too long for its half: a second text takes the place of its "c)", so "C:\D" gives 35 + 4
  // characters and 31 blanks. With no second text all 37 characters stay, followed by 33 blanks.
  const std::string s35(35, 'a'), s37 = "IniMandanten: schreibe VoroIniPfad c)";
  struct Case {
    std::string first, second, third, line;
  } cases[] = {
      {"abc", "", "", "abc" + std::string(67, ' ')},
      {"", "", "", std::string(70, ' ')},
      {s35, "zweite", "", s35 + "zweite" + std::string(29, ' ')},
      {"", "", "dritte", std::string(70, ' ') + "dritte"},
      {std::string(100, 'x'), "", "", std::string(70, 'x')},
      {s37, "C:\\D", "", "IniMandanten: schreibe VoroIniPfad C:\\D" + std::string(31, ' ')},
      {s37, "", "", s37 + std::string(33, ' ')},
      {"IniMandanten: lesen VoroIniPfad b)", "x", "",
       "IniMandanten: lesen VoroIniPfad b) x" + std::string(34, ' ')},
      {"eins", std::string(40, 'z'), "drei", "eins" + std::string(31, ' ') + std::string(35, 'z') + "drei"},
  };
  for (const Case& c : cases) {
    std::string line = FenLogfile::FormatLine(c.first, c.second, c.third);
    EXPECT_EQ(line, c.line) << c.first << "|" << c.second << "|" << c.third;
    EXPECT_EQ(line.size(), 70 + c.third.size());
  }
}

TEST(FenLogfileFormat, TextsBeyondTheBufferAreCut) {
  const std::string huge(10000, 'h');
  for (const auto& texts : {std::vector<std::string>{huge, "", ""}, std::vector<std::string>{"", huge, ""},
                            std::vector<std::string>{"", "", huge}, std::vector<std::string>{huge, huge, huge}}) {
    std::string line = FenLogfile::FormatLine(texts[0], texts[1], texts[2]);
    EXPECT_LE(line.size(), 511u);
    EXPECT_EQ(line.size(), texts[2].empty() ? 70u : 511u);
    EXPECT_EQ(line.find('\0'), std::string::npos);
  }
  // 70 + 441 is exactly the limit of 511; with 442 the last character is dropped.
  EXPECT_EQ(FenLogfile::FormatLine("", "", std::string(441, 't')).size(), 511u);
  EXPECT_EQ(FenLogfile::FormatLine("", "", std::string(442, 't')).size(), 511u);
}

class FenLogfileTest : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    WriteText(Register(), {"[Muster]"});
  }
  std::wstring Log() const { return Temp() + L"\\VoroLog.txt"; }
  void Logging(const char* value) {
    WriteText(SettingsDir() + L"\\VoroAppData_Muster.fen", {"[Allgemein]", std::string("SchreibeLog=") + value});
  }
};

TEST_F(FenLogfileTest, WritesNothingWhileLoggingIsOff) {
  FenLogfile().Write("a", "b", "c");
  EXPECT_FALSE(Exists(Log()));
  // An empty value, a word and a hexadecimal zero count as off, just like a plain 0.
  for (const char* off : {"0", "", "nein", "0x0"}) {
    Logging(off);
    FenLogfile().Write("a", "b", "c");
    EXPECT_FALSE(Exists(Log())) << off;
  }
}

TEST_F(FenLogfileTest, AppendsLinesWithCrLfWhileOn) {
  Logging("1");
  FenLogfile().Write("abc", "", "");
  EXPECT_EQ(ReadBytes(Log()), "abc" + std::string(67, ' ') + "\r\n");
  FenLogfile().Write("", "", "zwei");
  EXPECT_EQ(ReadBytes(Log()), "abc" + std::string(67, ' ') + "\r\n" + std::string(70, ' ') + "zwei\r\n");
  Logging("0x1");
  FenLogfile().Write(std::string(10000, 'a'), std::string(10000, 'b'), std::string(10000, 'c'));
  std::string all = ReadBytes(Log());
  // The search starts just before the file's final CR LF, so it finds the line end before that
  // one; what follows is the last line with its own CR LF.
  std::string last = all.substr(all.rfind("\r\n", all.size() - 3) + 2);
  EXPECT_EQ(last.size(), 511u + 2);
}

TEST_F(FenLogfileTest, ViewerCanHoldReadAndDeleteTheLog) {
  Logging("1");
  FenLogfile().Write("eins", "", "");
  // A reader that shares everything, as the viewer does, blocks no writer.
  HANDLE viewer = CreateFileW(Log().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(viewer, INVALID_HANDLE_VALUE);
  FenLogfile().Write("zwei", "", "");
  CloseHandle(viewer);
  // Each line is 70 columns plus CR LF.
  EXPECT_EQ(ReadBytes(Log()).size(), 2 * 72u);
  EXPECT_TRUE(DeleteFileW(Log().c_str()));
  FenLogfile().Write("drei", "", "");
  EXPECT_EQ(ReadBytes(Log()), "drei" + std::string(66, ' ') + "\r\n");
}

TEST_F(FenLogfileTest, LockedOrMissingLogIsDroppedSilently) {
  Logging("1");
  {
    HeldOpen lock(Log());
    ASSERT_TRUE(lock.ok());
    EXPECT_NO_THROW(FenLogfile().Write("weg", "", ""));
  }
  EXPECT_EQ(ReadBytes(Log()), "");
  SetEnvironmentVariableW(L"TEMP", (Root() + L"fehlt").c_str());
  EXPECT_NO_THROW(FenLogfile().Write("weg", "", ""));
  // Write does not create the missing folder either.
  EXPECT_FALSE(Exists(Root() + L"fehlt"));
}

}  // namespace
