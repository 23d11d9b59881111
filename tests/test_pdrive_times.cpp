// Drive P: as the cloud drive may keep file times (scripts/ptimes-off.sh
// preloads tests/pdrive-times into Wine): a time set after writing is
// dropped, and a file keeps the time it was written, in whole seconds. These
// cases prove that the mode does so; without it they say they were skipped.
#include <gtest/gtest.h>

#include "shiftra/engine/Robocopy.h"
#include "tests/support/Sandbox.h"

namespace {
using namespace fentest;

constexpr ULONGLONG kSecond = 10000000;  // FILETIME ticks

ULONGLONG WrittenAt(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime;
}

ULONGLONG Now() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return static_cast<ULONGLONG>(now.dwHighDateTime) << 32 | now.dwLowDateTime;
}

// 1 January 2001, noon: long before any file of the test was written.
FILETIME Old() {
  const SYSTEMTIME noon{2001, 1, 1, 1, 12, 0, 0, 0};
  FILETIME old;
  SystemTimeToFileTime(&noon, &old);
  return old;
}
ULONGLONG OldTicks() {
  const FILETIME old = Old();
  return static_cast<ULONGLONG>(old.dwHighDateTime) << 32 | old.dwLowDateTime;
}

bool SetOld(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const FILETIME old = Old();
  const bool set = SetFileTime(file, nullptr, nullptr, &old) != 0;
  CloseHandle(file);
  return set;
}

class PDriveWithoutSetTimes : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    if (GetEnvironmentVariableW(L"FENTEST_PTIMES_FOLDER", nullptr, 0) == 0)
      GTEST_SKIP() << "P: keeps set times here; scripts/ptimes-off.sh runs these cases with a P: that does not";
  }

  // The time the file has: that of its writing (between `from` and `to`),
  // cut to the second, whatever was set on it since.
  static void ExpectWrittenInWholeSeconds(const std::wstring& path, ULONGLONG from, ULONGLONG to) {
    SCOPED_TRACE(U8(path));
    const ULONGLONG written = WrittenAt(path);
    EXPECT_EQ(written % kSecond, 0u);
    EXPECT_GE(written, from - from % kSecond);
    EXPECT_LE(written, to);
  }
};

TEST_F(PDriveWithoutSetTimes, AFileKeepsTheTimeOfItsWritingInWholeSeconds) {
  const ULONGLONG before = Now();
  {
    HANDLE file = CreateFileW(L"p:\\Zeit.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, "Zeit", 4, &written, nullptr));
    const FILETIME old = Old();
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &old)) << "the drive takes the call and drops the time";
    CloseHandle(file);
  }
  ExpectWrittenInWholeSeconds(L"p:\\Zeit.txt", before, Now());
  // Set later on its own, it is dropped too.
  EXPECT_TRUE(SetOld(L"p:\\Zeit.txt"));
  EXPECT_NE(WrittenAt(L"p:\\Zeit.txt"), OldTicks());
  // Off P: a set time stays.
  WriteBytes(Root() + L"lokal.txt", "lokal");
  ASSERT_TRUE(SetOld(Root() + L"lokal.txt"));
  EXPECT_EQ(WrittenAt(Root() + L"lokal.txt"), OldTicks());
}

// The copies the wizard makes onto P: take no time from their source there.
TEST_F(PDriveWithoutSetTimes, CopiesOntoPKeepNoSourceTime) {
  const std::wstring source = Root() + L"Quelle";
  WriteBytes(source + L"\\Doku.3db", "Datenbank");
  ASSERT_TRUE(SetOld(source + L"\\Doku.3db"));
  ASSERT_EQ(WrittenAt(source + L"\\Doku.3db"), OldTicks());

  ULONGLONG before = Now();
  ASSERT_TRUE(CopyFileW((source + L"\\Doku.3db").c_str(), L"p:\\Kopie.3db", FALSE));
  ExpectWrittenInWholeSeconds(L"p:\\Kopie.3db", before, Now());

  before = Now();
  const shiftra::RunResult copied = shiftra::RunRobocopy(source, L"p:\\Ziel");
  ASSERT_TRUE(shiftra::RobocopySucceeded(copied)) << copied.exitCode;
  EXPECT_EQ(ReadBytes(L"p:\\Ziel\\Doku.3db"), "Datenbank");
  ExpectWrittenInWholeSeconds(L"p:\\Ziel\\Doku.3db", before, Now());

  // Copied back from P:, a file keeps the time P: gave it.
  const ULONGLONG onP = WrittenAt(L"p:\\Ziel\\Doku.3db");
  ASSERT_TRUE(CopyFileW(L"p:\\Ziel\\Doku.3db", (Root() + L"zurueck.3db").c_str(), FALSE));
  EXPECT_EQ(WrittenAt(Root() + L"zurueck.3db"), onP);
}

}  // namespace
