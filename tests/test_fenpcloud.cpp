/*
 * Checks how environment variables become the folders for settings, logs and temporary files, and
 * what happens when the ANSI code page cannot hold such a path. The first fixture changes APPDATA,
 * LOCALAPPDATA, TEMP and TMP and compares the ANSI text that comes back, along with any folder
 * created on the way. The second points the same variables at a user folder with a foreign letter
 * and follows settings and log writes to disk. There the library must either reach the real folder
 * or write nothing and report it; it must not end up in a similarly spelled folder of another
 * user.
 */
#include <gtest/gtest.h>

#include "fenbase/Fenappdata.h"
#include "fenbase/Fenlogfile.h"
#include "fenbase/Fenpcloud.h"
#include "fenbase/Fentext.h"
#include "fenbase/Iniaccessor.h"
#include "fenbase/Initexte.h"
#include "tests/support/Sandbox.h"

namespace {
using namespace fentest;

class FenPfadeTest : public SandboxTest {};

TEST_F(FenPfadeTest, ProgramFolderIsTheExecutablesFolderWithoutSeparator) {
  // ExeFolder() ends in a backslash, which the library's text must not have.
  std::wstring expected = ExeFolder();
  expected.pop_back();
  EXPECT_EQ(FenPfade().ProgramFolder(), fen::ToAnsi(expected));
}

// true selects APPDATA and false LOCALAPPDATA; in both cases "\Voro" is appended and only that
// last folder is made.
TEST_F(FenPfadeTest, SettingsFolderCreatesOneLevel) {
  // If the folder existed already, the check after the call would prove nothing.
  ASSERT_FALSE(IsFolder(SettingsDir()));
  EXPECT_EQ(FenPfade().SettingsFolder(true), fen::ToAnsi(AppData()) + "\\Voro");
  EXPECT_TRUE(IsFolder(SettingsDir()));
  // A second call gives the same text.
  EXPECT_EQ(FenPfade().SettingsFolder(true), fen::ToAnsi(AppData()) + "\\Voro");

  EXPECT_EQ(FenPfade().SettingsFolder(false), fen::ToAnsi(Root() + L"localappdata\\Voro"));
  EXPECT_TRUE(IsFolder(Root() + L"localappdata\\Voro"));

  // Missing parents are not created.
  SetEnvironmentVariableW(L"APPDATA", (Root() + L"missing\\roaming").c_str());
  // The text is returned even though the folder could not be made, so a result is no promise that
  // the folder exists.
  EXPECT_EQ(FenPfade().SettingsFolder(true), fen::ToAnsi(Root() + L"missing\\roaming\\Voro"));
  EXPECT_FALSE(Exists(Root() + L"missing"));
}

// Unlike TempFolder, this path is not normalised: only the appended separator is a backslash, so a
// slashed APPDATA gives a mixed path.
TEST_F(FenPfadeTest, SettingsFolderKeepsForwardSlashesAndUsesDriveRootWhenUnset) {
  std::wstring slashed = AppData();
  for (auto& c : slashed)
    if (c == L'\\') c = L'/';
  SetEnvironmentVariableW(L"APPDATA", slashed.c_str());
  EXPECT_EQ(FenPfade().SettingsFolder(true), fen::ToAnsi(slashed) + "\\Voro");

  // Unset: "\Voro" in the root of the current drive (P: here, the sandbox drive).
  SetEnvironmentVariableW(L"APPDATA", nullptr);
  // The current directory belongs to the whole process, so it is saved here and put back before
  // the test ends.
  wchar_t before[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, before);
  // Stops the test on failure, because "\Voro" would otherwise be created in the root of whatever
  // drive is current.
  ASSERT_TRUE(SetCurrentDirectoryW(L"P:\\"));
  EXPECT_EQ(FenPfade().SettingsFolder(true), "\\Voro");
  SetCurrentDirectoryW(before);
  EXPECT_TRUE(IsFolder(L"P:\\Voro"));
}

// The order is TEMP, TMP, LOCALAPPDATA, then an empty text. Slashes are turned and doubled ones
// merged, but a trailing backslash stays, so callers may get a folder with or without one. None of
// these folders has to exist.
TEST_F(FenPfadeTest, TempFolderFallsBackAndNormalises) {
  SetEnvironmentVariableW(L"TEMP", L"C:/Users/x//Temp\\");
  EXPECT_EQ(FenPfade().TempFolder(), "C:\\Users\\x\\Temp\\");
  SetEnvironmentVariableW(L"TEMP", nullptr);
  SetEnvironmentVariableW(L"TMP", L"D:/tmp");
  EXPECT_EQ(FenPfade().TempFolder(), "D:\\tmp");
  // A variable that is set but empty counts as unset, so the search goes on to LOCALAPPDATA.
  SetEnvironmentVariableW(L"TMP", L"");
  SetEnvironmentVariableW(L"LOCALAPPDATA", L"E:/local/app");
  EXPECT_EQ(FenPfade().TempFolder(), "E:\\local\\app");
  SetEnvironmentVariableW(L"LOCALAPPDATA", nullptr);
  EXPECT_EQ(FenPfade().TempFolder(), "");
}

// Neither normalised nor extended, and asking for it creates nothing, in contrast to
// SettingsFolder.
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
  // This alone would also pass if both sides converted wrongly in the same way; the next check
  // therefore looks for the actual byte.
  EXPECT_EQ(FenPfade().TempFolder(), fen::ToAnsi(umlaut));
  EXPECT_NE(FenPfade().TempFolder().find("J\xFCrgen"), std::string::npos);  // cp1252 under LC_ALL=C.UTF-8
}

}  // namespace

// A profile folder whose name the ANSI code page lacks, as "C:\Users\Łukasz"
// on a Western system.
class ProfileOutsideTheCodePage : public SandboxTest {
 protected:
  // Takes the first name the code page cannot hold. Where the Polish letter fits, as on a Central
  // European system, the Cyrillic one is used instead. A code page that holds all three, such as
  // UTF-8, leaves nothing to test, and the skip keeps the test body from running.
  void SetUp() override {
    SandboxTest::SetUp();
    for (const wchar_t* name : {L"\u0141ukasz", L"\u0416enja", L"\u10E5eti"})
      if (!fen::FitsAnsi(name)) {
        user_ = name;
        break;
      }
    if (user_.empty()) GTEST_SKIP() << "the ANSI code page " << GetACP() << " holds every test name";
    lookAlike_ = fen::ToWide(fen::ToAnsi(user_));
    WriteText(Register(), {"[Muster]"});
  }
  // Points the environment at <root>\<user>\{appdata,localappdata,temp}.
  void UseProfile(const std::wstring& profile) {
    // Sets the variables only. The folders are made separately by MakeProfile, so a test can also
    // point at a profile that does not exist.
    SetEnvironmentVariableW(L"APPDATA", (profile + L"\\appdata").c_str());
    SetEnvironmentVariableW(L"LOCALAPPDATA", (profile + L"\\localappdata").c_str());
    SetEnvironmentVariableW(L"TEMP", (profile + L"\\temp").c_str());
    SetEnvironmentVariableW(L"TMP", (profile + L"\\temp").c_str());
  }
  void MakeProfile(const std::wstring& profile) {
    for (const wchar_t* sub : {L"\\appdata", L"\\localappdata", L"\\temp"}) MakeFolders(profile + sub);
  }
  // The user folder's real name, and the different name it turns into after conversion to ANSI and
  // back.
  std::wstring user_, lookAlike_;
};

TEST_F(ProfileOutsideTheCodePage, SettingsLogAndTempFolderAreTheRealFolders) {
  const std::wstring profile = Root() + user_;
  MakeProfile(profile);
  // Another user whose name is the best fit of this one.
  MakeProfile(Root() + lookAlike_);
  UseProfile(profile);
  // Holds only because the folders were made first: an existing folder can have a short form that
  // fits the code page.
  EXPECT_TRUE(fen::UnreachableFolders().empty());

  FenAppData settings;
  settings.WriteInteger("Allgemein", "SchreibeLog", true, 1);
  FenLogfile().Write("abc", "", "");
  // The complete listing also shows that localappdata is still empty here; its Voro folder appears
  // only with SettingsFolder(false) further down.
  EXPECT_EQ(ListTree(profile),
            (std::vector<std::string>{"appdata\\", "appdata\\Voro\\", "appdata\\Voro\\AktMandant.fen",
                                      "appdata\\Voro\\VoroAppData_Muster.fen", "localappdata\\", "temp\\",
                                      "temp\\VoroLog.txt"}));
  // The log line is padded with blanks to 70 characters, 3 for "abc" and 67 more, before the line
  // end.
  EXPECT_EQ(ReadBytes(profile + L"\\temp\\VoroLog.txt"), "abc" + std::string(67, ' ') + "\r\n");
  // The other user's folders exist and could have been written to, so their staying empty is a
  // real result.
  EXPECT_EQ(ListTree(Root() + lookAlike_), (std::vector<std::string>{"appdata\\", "localappdata\\", "temp\\"}));

  // The ANSI texts name the same folders, for every ANSI part that opens them.
  EXPECT_TRUE(IsFolder(fen::ToWide(FenPfade().SettingsFolder(true))));
  EXPECT_TRUE(Exists(fen::ToWide(FenPfade().TempFolder() + "\\VoroLog.txt")));
  EXPECT_TRUE(Exists(fen::ToWide(FenPfade().AppDataFolder() + "\\Voro\\AktMandant.fen")));
  EXPECT_TRUE(IsFolder(fen::ToWide(FenPfade().SettingsFolder(false))));
  EXPECT_TRUE(Exists(profile + L"\\localappdata\\Voro"));
}

// Without a short form (a folder still to be made, or a volume without 8.3
// names) nothing may land in the look-alike, and the folder is reported.
TEST_F(ProfileOutsideTheCodePage, WithoutShortFormNothingLandsInALookAlike) {
  // Only the look-alike is created, not the profile itself. A wrong conversion would therefore
  // find an existing folder to write into.
  const std::wstring profile = Root() + user_;
  MakeProfile(Root() + lookAlike_);
  UseProfile(profile);
  std::vector<std::string> before = ListTree(Root());

  std::vector<fen::UnreachableFolder> unreachable = fen::UnreachableFolders();
  // LOCALAPPDATA is just as unusable but is not listed, since TEMP is set and goes before it. The
  // assertion guards the indexing below.
  ASSERT_EQ(unreachable.size(), 2u);
  EXPECT_EQ(unreachable[0].variable, L"APPDATA");
  EXPECT_EQ(unreachable[0].path, profile + L"\\appdata");
  EXPECT_EQ(unreachable[1].variable, L"TEMP");
  EXPECT_EQ(unreachable[1].path, profile + L"\\temp");
  std::wstring message = fen::UnreachableFoldersMessage(unreachable);
  EXPECT_NE(
      message.find(L"Der Ordner \"" + profile + L"\\appdata\" (APPDATA) enth\u00E4lt Zeichen, die die Codepage"),
      std::wstring::npos)
      << U8(message);
  EXPECT_NE(message.find(L"; Der Ordner \"" + profile + L"\\temp\" (TEMP)"), std::wstring::npos) << U8(message);

  // From here on each call has to do without its folder: writes vanish, DataPath gives its
  // default, and no client is active although the register holds "Muster".
  FenAppData settings;
  settings.WriteInteger("Allgemein", "SchreibeLog", true, 1);
  EXPECT_EQ(settings.DataPath(), "c:\\Voro4000Data");
  FenLogfile().Write("abc", "", "");
  EXPECT_EQ(IniMandant().ActiveClient(), "");
  FenPfade().SettingsFolder(false);
  EXPECT_EQ(ListTree(Root()), before);
  // The look-alike's temp folder does exist, so this fails if the returned text names it.
  EXPECT_FALSE(IsFolder(fen::ToWide(FenPfade().TempFolder())));
}

TEST_F(ProfileOutsideTheCodePage, TheVariableInUseIsReported) {
  const std::wstring profile = Root() + user_;
  // TEMP wins over TMP, and an unusable TMP behind it does not count.
  SetEnvironmentVariableW(L"TMP", (profile + L"\\temp").c_str());
  // At this point TEMP still names the sandbox's own folder, so the list is empty.
  EXPECT_TRUE(fen::UnreachableFolders().empty());
  // Without TEMP the bad TMP becomes the one in use; once that is removed as well, LOCALAPPDATA
  // takes its place. There is one entry each time because APPDATA stays usable.
  SetEnvironmentVariableW(L"TEMP", nullptr);
  ASSERT_EQ(fen::UnreachableFolders().size(), 1u);
  EXPECT_EQ(fen::UnreachableFolders()[0].variable, L"TMP");
  SetEnvironmentVariableW(L"TMP", nullptr);
  SetEnvironmentVariableW(L"LOCALAPPDATA", (profile + L"\\localappdata").c_str());
  ASSERT_EQ(fen::UnreachableFolders().size(), 1u);
  EXPECT_EQ(fen::UnreachableFolders()[0].variable, L"LOCALAPPDATA");
}
