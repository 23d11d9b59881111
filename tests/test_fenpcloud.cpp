#include <gtest/gtest.h>

#include "Fenpcloud.h"
#include "Fentext.h"
#include "Sandbox.h"

namespace {
using namespace fentest;

class FenPfadeTest : public SandboxTest {};

TEST_F(FenPfadeTest, ProgramFolderIsTheExecutablesFolderWithoutSeparator) {
  std::wstring expected = ExeFolder();
  expected.pop_back();
  EXPECT_EQ(FenPfade().ProgramFolder(), fen::ToAnsi(expected));
}

TEST_F(FenPfadeTest, SettingsFolderCreatesOneLevel) {
  ASSERT_FALSE(IsFolder(SettingsDir()));
  EXPECT_EQ(FenPfade().SettingsFolder(true), fen::ToAnsi(AppData()) + "\\Voro");
  EXPECT_TRUE(IsFolder(SettingsDir()));
  // A second call gives the same text.
  EXPECT_EQ(FenPfade().SettingsFolder(true), fen::ToAnsi(AppData()) + "\\Voro");

  EXPECT_EQ(FenPfade().SettingsFolder(false), fen::ToAnsi(Root() + L"localappdata\\Voro"));
  EXPECT_TRUE(IsFolder(Root() + L"localappdata\\Voro"));

  // Missing parents are not created.
  SetEnvironmentVariableW(L"APPDATA", (Root() + L"missing\\roaming").c_str());
  EXPECT_EQ(FenPfade().SettingsFolder(true), fen::ToAnsi(Root() + L"missing\\roaming\\Voro"));
  EXPECT_FALSE(Exists(Root() + L"missing"));
}

TEST_F(FenPfadeTest, SettingsFolderKeepsForwardSlashesAndUsesDriveRootWhenUnset) {
  std::wstring slashed = AppData();
  for (auto& c : slashed)
    if (c == L'\\') c = L'/';
  SetEnvironmentVariableW(L"APPDATA", slashed.c_str());
  EXPECT_EQ(FenPfade().SettingsFolder(true), fen::ToAnsi(slashed) + "\\Voro");

  // Unset: "\Voro" in the root of the current drive (P: here, the sandbox drive).
  SetEnvironmentVariableW(L"APPDATA", nullptr);
  wchar_t before[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, before);
  ASSERT_TRUE(SetCurrentDirectoryW(L"P:\\"));
  EXPECT_EQ(FenPfade().SettingsFolder(true), "\\Voro");
  SetCurrentDirectoryW(before);
  EXPECT_TRUE(IsFolder(L"P:\\Voro"));
}

TEST_F(FenPfadeTest, TempFolderFallsBackAndNormalises) {
  SetEnvironmentVariableW(L"TEMP", L"C:/Users/x//Temp\\");
  EXPECT_EQ(FenPfade().TempFolder(), "C:\\Users\\x\\Temp\\");
  SetEnvironmentVariableW(L"TEMP", nullptr);
  SetEnvironmentVariableW(L"TMP", L"D:/tmp");
  EXPECT_EQ(FenPfade().TempFolder(), "D:\\tmp");
  SetEnvironmentVariableW(L"TMP", L"");
  SetEnvironmentVariableW(L"LOCALAPPDATA", L"E:/local/app");
  EXPECT_EQ(FenPfade().TempFolder(), "E:\\local\\app");
  SetEnvironmentVariableW(L"LOCALAPPDATA", nullptr);
  EXPECT_EQ(FenPfade().TempFolder(), "");
}

TEST_F(FenPfadeTest, AppDataFolderIsTheVariableUnchanged) {
  SetEnvironmentVariableW(L"APPDATA", L"C:/A//b\\");
  EXPECT_EQ(FenPfade().AppDataFolder(), "C:/A//b\\");
  SetEnvironmentVariableW(L"APPDATA", nullptr);
  EXPECT_EQ(FenPfade().AppDataFolder(), "");
  EXPECT_FALSE(IsFolder(SettingsDir()));
}

TEST_F(FenPfadeTest, EnvironmentValuesArriveInTheAnsiCodePage) {
  std::wstring umlaut = Root() + L"J\u00FCrgen";
  SetEnvironmentVariableW(L"TEMP", umlaut.c_str());
  EXPECT_EQ(FenPfade().TempFolder(), fen::ToAnsi(umlaut));
  EXPECT_NE(FenPfade().TempFolder().find("J\xFCrgen"), std::string::npos);  // cp1252 under LC_ALL=C.UTF-8
}

}  // namespace
