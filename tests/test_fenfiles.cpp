#include <gtest/gtest.h>

#include "fenbase/Fenfiles.h"
#include "tests/support/Sandbox.h"

namespace {
using namespace fentest;

class FenFilesTest : public SandboxTest {};

TEST_F(FenFilesTest, ExistsForFilesAndFoldersOnly) {
  WriteBytes(L"P:\\Temp\\Mandanten.ini", "[A]\r\n");
  WriteBytes(Root() + L"Stra\u00DFe mit Blank.txt", "x");
  // Names the ANSI code page cannot hold are looked up converted: the file
  // under its own name is missed, one under the converted name is found.
  WriteBytes(L"P:\\Temp\\\u0416.ini", "x");
  WriteBytes(L"P:\\Temp\\Lukasz.ini", "x");
  struct Case {
    std::wstring path;
    bool exists;
  } cases[] = {
      {L"P:\\Temp\\Mandanten.ini", true},
      {L"p:\\temp\\mandanten.ini", true},
      {L"P:\\Temp", true},
      {L"P:\\", true},
      {Root() + L"Stra\u00DFe mit Blank.txt", true},
      {L"P:\\Temp\\fehlt.ini", false},
      {L"P:\\fehlt\\fehlt.ini", false},
      {L"", false},
      {L"P:\\Temp\\\u0416.ini", false},
      {L"P:\\Temp\\\u0141ukasz.ini", true},
  };
  for (const Case& c : cases) EXPECT_EQ(FenFiles().Exists(c.path), c.exists) << U8(c.path);
}

TEST_F(FenFilesTest, UnmountedDriveReadsAsMissing) {
  WriteBytes(L"P:\\Temp\\Mandanten.ini", "[A]\r\n");
  DriveP::TakeAway();
  EXPECT_FALSE(FenFiles().Exists(L"P:\\Temp\\Mandanten.ini"));
  EXPECT_FALSE(FenFiles().Exists(L"P:\\"));
  DriveP::GiveBack();
  EXPECT_TRUE(FenFiles().Exists(L"P:\\Temp\\Mandanten.ini"));
}

}  // namespace
