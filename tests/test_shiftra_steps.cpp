// The wizard's steps on real files with drive P: mapped, in a real window.
#include <windows.h>

#include <gtest/gtest.h>
#include <sddl.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <regex>
#include <thread>

#include "fenbase/Fenerrortext.h"
#include "fenbase/Fenstrings.h"
#include "fenbase/Iniaccessor.h"
#include "shiftra/engine/Claim.h"
#include "shiftra/engine/CopyToP.h"
#include "shiftra/engine/Files.h"
#include "shiftra/engine/PcStatus.h"
#include "shiftra/engine/Profile.h"
#include "shiftra/engine/Progress.h"
#include "shiftra/engine/Proof.h"
#include "shiftra/engine/Robocopy.h"
#include "shiftra/engine/RunLock.h"
#include "shiftra/engine/StepTools.h"
#include "shiftra/engine/Undo.h"
#include "tests/ShiftraFixture.h"
#include "tests/StopTexts.h"

namespace {
using namespace fentest;
namespace steps = shiftra::steps;
using shiftra::Box;

const std::wstring kLength = L"Bei Data-Ordner stimmt L\u00E4nge nicht\n\n";

class PreconditionsTest : public WizardTest {};

TEST_F(PreconditionsTest, CountClientsFromTheRegisterInUse) {
  RunState().clients = {"alt"};
  EXPECT_FALSE(steps::CountClients(RunState()));
  EXPECT_EQ(Texts(), std::vector<std::wstring>{NoRegisterText(ExeFolder().substr(0, ExeFolder().size() - 1))});
  EXPECT_EQ(View().Count(), L"0");
  EXPECT_FALSE(Ticked(Box::ClientCount));
  EXPECT_EQ(RunState().clients, std::vector<std::string>{"alt"});

  // A register without sections counts as missing, also when it is the .fxt.
  WriteText(ExeFolder() + L"Mandanten.fxt", {"; leer"});
  WriteText(Register(), {"[A]", "[B]"});
  EXPECT_FALSE(steps::CountClients(RunState()));
  EXPECT_EQ(messages_.back().text, NoRegisterText(ExeFolder().substr(0, ExeFolder().size() - 1)));

  WriteText(ExeFolder() + L"Mandanten.fxt", {"[F1]", "[F2]", "[F3]"});
  messages_.clear();
  EXPECT_TRUE(steps::CountClients(RunState()));
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(View().Count(), L"3");
  EXPECT_TRUE(Ticked(Box::ClientCount));
  EXPECT_EQ(RunState().clients, (std::vector<std::string>{"F1", "F2", "F3"}));
}

TEST_F(PreconditionsTest, CloudDriveMustTakeAWrite) {
  WriteBytes(L"p:\\Test.txt", "alt");
  EXPECT_TRUE(steps::CheckCloudDrive(RunState(), false));
  EXPECT_TRUE(Ticked(Box::MasterDrive));
  EXPECT_FALSE(Ticked(Box::FollowDrive));
  EXPECT_EQ(ReadBytes(L"p:\\Test.txt"), "alt");
  EXPECT_TRUE(steps::CheckCloudDrive(RunState(), true));
  EXPECT_TRUE(Ticked(Box::FollowDrive));
  EXPECT_TRUE(messages_.empty());

  {
    HeldOpen busy(L"p:\\Test.txt");
    ASSERT_TRUE(busy.ok());
    EXPECT_FALSE(steps::CheckCloudDrive(RunState(), true));
    EXPECT_FALSE(Ticked(Box::FollowDrive));
    EXPECT_TRUE(Ticked(Box::MasterDrive));  // the other panel's box stays
  }
  DriveP::TakeAway();
  EXPECT_FALSE(steps::CheckCloudDrive(RunState(), false));
  EXPECT_FALSE(Ticked(Box::MasterDrive));
  EXPECT_EQ(Texts(), std::vector<std::wstring>(2, kDriveInactiveText));
}

TEST_F(PreconditionsTest, SecondMigrationIsRefused) {
  EXPECT_FALSE(steps::IsAlreadyMigrated(RunState()));
  EXPECT_TRUE(messages_.empty());
  MakeFolders(L"p:\\Temp\\Mandanten.ini");  // a folder of that name counts too
  EXPECT_TRUE(steps::IsAlreadyMigrated(RunState()));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].kind, Told::Box);
  EXPECT_EQ(messages_[0].text, L"Eine zweite Umstellung ist nicht m\u00F6glich!" + kSecondMigrationFixText);
  EXPECT_EQ(messages_[0].style, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
}

const wchar_t kClaim[] = L"p:\\Temp\\Shiftra\\MASTER PC.txt";

// A finished run refuses a second master, and names the master that ran it.
TEST_F(PreconditionsTest, AFinishedRunIsNamedByItsMaster) {
  WriteBytes(L"p:\\Temp\\Mandanten.ini", "[A]\r\npCloud=1\r\n");
  WriteBytes(kClaim, "MASTER PC: BUERO9\r\nWindows-Benutzer: emil\r\nseit: 16.12.2026 08:15:00\r\n");
  EXPECT_TRUE(steps::IsAlreadyMigrated(RunState()));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text,
            L"Eine zweite Umstellung ist nicht m\u00F6glich!\n\nUmgestellt hat der MASTER PC BUERO9 "
            L"(Windows-Benutzer emil), begonnen am 16.12.2026 08:15:00." +
                kSecondMigrationFixText);
}

// One master on P:: the first claims the drive with its PC, user and time;
// the same PC and user go on after a stop; anyone else is refused by name,
// and a claim that cannot be read refuses everyone. A refused claim stays.
TEST_F(PreconditionsTest, OneMasterClaimsTheDrive) {
  const shiftra::Claim self = shiftra::ThisMaster();
  EXPECT_TRUE(steps::ClaimCloudDrive(RunState()));
  EXPECT_TRUE(messages_.empty());
  shiftra::Claim found;
  ASSERT_TRUE(shiftra::ReadClaim(found));
  EXPECT_EQ(found.pc, self.pc);
  EXPECT_EQ(found.user, self.user);
  EXPECT_EQ(found.since.size(), sizeof "16.12.2026 08:15:00" - 1) << U8(found.since);
  const std::string claimed = ReadBytes(kClaim);
  EXPECT_EQ(claimed.find("MASTER PC: " + U8(self.pc) + "\r\nWindows-Benutzer: " + U8(self.user) + "\r\nseit: "),
            0u)
      << claimed;
  // The same master again: it goes on, and the claim keeps its first time.
  Sleep(1100);
  EXPECT_TRUE(steps::ClaimCloudDrive(RunState()));
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(ReadBytes(kClaim), claimed);

  const std::string thisPc = "MASTER PC: " + U8(self.pc) + "\r\n";
  struct Row {
    const char* what;
    std::string claim;
    std::wstring says;  // empty: the claim is this PC's, and is written whole
  } rows[] = {
      {"another PC", "MASTER PC: BUERO9\r\nWindows-Benutzer: emil\r\nseit: 16.12.2026 08:15:00\r\n",
       L"Eine zweite Umstellung ist nicht m\u00F6glich: P: wird seit 16.12.2026 08:15:00 vom MASTER PC BUERO9 "
       L"(Windows-Benutzer emil) umgestellt.\n\nDie Umstellung dort zu Ende f\u00FChren"},
      {"this PC, another Windows user", thisPc + "Windows-Benutzer: emil\r\nseit: 16.12.2026 08:15:00\r\n",
       L"Eine zweite Umstellung ist nicht m\u00F6glich: P: wird seit 16.12.2026 08:15:00 vom MASTER PC " +
           self.pc + L" (Windows-Benutzer emil) umgestellt."},
      {"another PC's, cut short", "MASTER PC: BUERO9\r\nWindows-Be",
       L"Eine zweite Umstellung ist nicht m\u00F6glich: P: wird seit  vom MASTER PC BUERO9"},
      // The drive gone while a claim was written: whose it is, is this PC's.
      {"an empty claim", "", L""},
      {"this PC's, cut short in its name", "MASTER PC: " + U8(self.pc.substr(0, 1)), L""},
      {"this PC's, cut short after its name", thisPc, L""},
      {"this PC's, cut short in the user's name", thisPc + "Windows-Benutzer: " + U8(self.user.substr(0, 1)), L""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    WriteBytes(kClaim, row.claim);
    messages_.clear();
    EXPECT_EQ(steps::ClaimCloudDrive(RunState()), row.says.empty());
    if (row.says.empty()) {
      EXPECT_TRUE(messages_.empty());
      ASSERT_TRUE(shiftra::ReadClaim(found));
      EXPECT_TRUE(found.SameMaster(self) && found.whole) << ReadBytes(kClaim);
      continue;
    }
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text.find(row.says), 0u) << U8(messages_[0].text);
    // What to do about it, in the message.
    EXPECT_NE(messages_[0].text.find(L"p:\\Temp\\Shiftra\\MASTER PC.txt l\u00F6schen, dann hier erneut START"),
              std::wstring::npos)
        << U8(messages_[0].text);
    EXPECT_EQ(ReadBytes(kClaim), row.claim) << "the claim stays";
  }
  EXPECT_FALSE(Exists(std::wstring(kClaim) + L".tmp")) << "no passing name left";
  // One that another program holds.
  WriteBytes(kClaim, claimed);
  {
    HeldOpen held(kClaim, false);
    ASSERT_TRUE(held.ok());
    messages_.clear();
    EXPECT_FALSE(steps::ClaimCloudDrive(RunState()));
  }
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text.find(L"p:\\Temp\\Shiftra\\MASTER PC.txt kann nicht gelesen werden: "), 0u);
  EXPECT_EQ(messages_[0].kind, Told::StepError);
}

// The claim and the report name the master's Windows user as Windows has
// it, also a name the ANSI code page lacks ("Ł" has no place in 1252).
// Wine takes the user's name from WINEUSERNAME, read at each call.
TEST_F(PreconditionsTest, TheReportNamesTheClaimsUserAsWindowsHasIt) {
  const std::wstring user = L"\u0141ukasz";
  wchar_t before[257] = {};
  GetEnvironmentVariableW(L"WINEUSERNAME", before, 257);
  SetEnvironmentVariableW(L"WINEUSERNAME", user.c_str());
  const shiftra::Claim self = shiftra::ThisMaster();
  RunState().report.Begin(true, L"Anna Muster");
  const bool claimed = steps::ClaimCloudDrive(RunState());
  SetEnvironmentVariableW(L"WINEUSERNAME", before);
  ASSERT_EQ(self.user, user);
  ASSERT_TRUE(claimed) << U8(messages_.empty() ? L"" : messages_[0].text);

  shiftra::Claim found;
  ASSERT_TRUE(shiftra::ReadClaim(found));
  EXPECT_EQ(found.user, user);
  // The report on P:, UTF-8 with its mark, read back: the name is whole. A
  // step's lines go in at its end; the step is called alone here.
  RunState().report.Flush();
  const std::string bytes = ReadBytes(fen::ToWide(RunState().report.Path()));
  ASSERT_EQ(bytes.compare(0, 3, "\xEF\xBB\xBF"), 0) << bytes;
  const std::wstring report = fen::Utf8ToWide(bytes.substr(3));
  EXPECT_NE(report.find(L"P: belegt: p:\\Temp\\Shiftra\\MASTER PC.txt (" + self.pc + L", " + user + L", " +
                        self.since.substr(0, 10)),
            std::wstring::npos)
      << bytes;
  EXPECT_EQ(report.find(L"Lukasz"), std::wstring::npos) << bytes;
}

// One run per PC, whichever Windows user starts it: a run of another user
// holds a lock this user may not open for all rights; it is busy, not free.
// (Wine has one user: the other user's lock is made here, with the rights a
// lock of another user leaves this one.)
TEST(RunLockTest, AnotherUsersRunIsBusyToo) {
  const wchar_t* name = L"Global\\Shiftra-Umstellung";
  auto holdIn = [&](const wchar_t* sddl, HANDLE holding, HANDLE done) {
    return std::thread([=] {
      SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, FALSE};
      if (sddl)
        ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1,
                                                             &attributes.lpSecurityDescriptor, nullptr);
      HANDLE lock = CreateMutexW(&attributes, TRUE, name);
      SetEvent(holding);
      WaitForSingleObject(done, INFINITE);
      ReleaseMutex(lock);
      CloseHandle(lock);
      if (attributes.lpSecurityDescriptor) LocalFree(attributes.lpSecurityDescriptor);
    });
  };
  struct Row {
    const char* what;
    const wchar_t* sddl;  // the other run's lock; nullptr: made by this user's run
  } rows[] = {{"this user's other run", nullptr}, {"another user's run", L"D:(A;;0x00100000;;;WD)"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fen::UniqueHandle holding(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread other = holdIn(row.sddl, holding.get(), done.get());
    WaitForSingleObject(holding.get(), INFINITE);
    if (row.sddl) {
      HANDLE all = CreateMutexW(nullptr, FALSE, name);
      const DWORD error = GetLastError();
      if (all) CloseHandle(all);
      if (all)
        std::printf("note: Wine grants this user all rights on the lock; the branch is checked by its result\n");
      else
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    {
      shiftra::RunLock mine;
      EXPECT_FALSE(mine.Take());
    }
    SetEvent(done.get());
    other.join();
    shiftra::RunLock free;
    EXPECT_TRUE(free.Take()) << "once the other run has ended";
  }
}

// Before anything is copied: a register in use that the hand-over does not
// carry, and clients whose data the copy of the data folder would miss.
TEST_F(PreconditionsTest, WhatTheRunCannotCarryIsRefused) {
  WriteText(Register(), {"[A]", "VoroIniPfad=" + Ansi(Root() + L"Daten\\A")});
  EXPECT_TRUE(steps::CheckRegisterInUse(RunState()));
  WriteText(ExeFolder() + L"Mandanten.fxt", {"[A]", "VoroIniPfad=" + Ansi(Root() + L"Daten\\A")});
  EXPECT_FALSE(steps::CheckRegisterInUse(RunState()));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text.find(L"Tarvos Voro liest die Mandanten auf diesem PC aus der Mandanten.fxt, nicht "
                                   L"aus der Mandanten.ini: " +
                                   ExeFolder() + L"Mandanten.fxt\n\n"),
            0u)
      << U8(messages_[0].text);
  EXPECT_NE(messages_[0].text.find(L"Mandanten.fxt umbenennen"), std::wstring::npos);
  DeleteFileW((ExeFolder() + L"Mandanten.fxt").c_str());

  // The folder the master copies is there; where the others lie is asked.
  const std::string data = Ansi(Root() + L"Daten");
  MakeFolders(Root() + L"Daten");
  struct Row {
    const char* what;
    std::vector<std::string> reg;
    std::wstring named;  // empty: none is outside
  } rows[] = {
      {"all below the first's parent",
       {"[A]", "VoroIniPfad=" + data + "\\A", "[B]", "VoroIniPfad=" + data + "\\Tief\\B\\", "[C]",
        "VoroIniPfad=" + fen::ToAnsi(fen::ToWide(data).substr(0, 3)) + "//" +
            fen::ToAnsi(fen::ToWide(data).substr(3)) + "/C"},
       L""},
      {"another folder",
       {"[A]", "VoroIniPfad=" + data + "\\A", "[B]", "VoroIniPfad=" + Ansi(Root() + L"Woanders\\B")},
       L"\nB: " + Root() + L"Woanders\\B"},
      {"a folder whose name begins alike",
       {"[A]", "VoroIniPfad=" + data + "\\A", "[B]", "VoroIniPfad=" + data + "2\\B"},
       L"\nB: " + Root() + L"Daten2\\B"},
      {"another drive",
       {"[A]", "VoroIniPfad=" + data + "\\A", "[B]", "VoroIniPfad=n:\\Daten\\B"},
       L"\nB: n:\\Daten\\B"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    WriteText(Register(), row.reg);
    ASSERT_TRUE(steps::CountClients(RunState()));
    messages_.clear();
    EXPECT_EQ(steps::CheckDataFolders(RunState()), row.named.empty());
    if (row.named.empty()) {
      EXPECT_TRUE(messages_.empty());
      continue;
    }
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(
        messages_[0].text.find(L"Die Datenordner dieser Mandanten liegen nicht im Ordner, den die Umstellung "
                               L"kopiert (" +
                               Root() + L"Daten):\n"),
        0u)
        << U8(messages_[0].text);
    EXPECT_NE(messages_[0].text.find(row.named + L"\n\n"), std::wstring::npos) << U8(messages_[0].text);
  }
}

// Files the product reads through Windows' profile reader must not be saved
// as UTF-8: that reader loses their first section and misreads the rest. A
// master looks at the register, the active client and every client's
// settings; a follow PC at its register and active client.
TEST_F(PreconditionsTest, FilesSavedAsUtf8AreRefused) {
  const std::string utf8 = "\xEF\xBB\xBF";
  const std::wstring active = SettingsDir() + L"\\AktMandant.fen",
                     eins = SettingsDir() + L"\\VoroAppData_Eins.fen",
                     zwei = SettingsDir() + L"\\VoroAppData_Zwei.fen";
  const std::wstring advice =
      L"\n\nDie Datei im Editor \u00F6ffnen und als ANSI speichern (Speichern unter\u2026, Codierung ANSI), dann "
      L"erneut START";
  struct Row {
    const char* what;
    std::vector<std::wstring> utf8;  // saved with UTF-8's mark
    bool follow;
    std::wstring says;  // empty: the check passes
  } rows[] = {
      {"nothing saved as UTF-8", {}, false, L""},
      {"the register, master",
       {Register()},
       false,
       L"Die Mandanten.ini ist als UTF-8 gespeichert; Tarvos Voro liest sie so nicht richtig (der erste Mandant "
       L"ginge verloren): " +
           Register() + advice},
      {"the register, follow", {Register()}, true, L"Die Mandanten.ini ist als UTF-8 gespeichert; "},
      {"the active client, follow",
       {active},
       true,
       L"Die Datei AktMandant.fen ist als UTF-8 gespeichert; Tarvos Voro liest sie so nicht richtig (der erste "
       L"Abschnitt ginge verloren): " +
           active + advice},
      {"a settings file, master",
       {zwei},
       false,
       L"Die Datei VoroAppData_Zwei.fen ist als UTF-8 gespeichert; Tarvos Voro liest sie so nicht richtig (der "
       L"erste Abschnitt ginge verloren): " +
           zwei + advice},
      {"a settings file, follow: fetched from P: in its place", {zwei}, true, L""},
      {"several, all named",
       {eins, Register(), zwei},
       false,
       L"Die Mandanten.ini ist als UTF-8 gespeichert; Tarvos Voro liest sie so nicht richtig (der erste Mandant "
       L"ginge verloren): " +
           Register() + L"\n\nEbenso als UTF-8 gespeichert:\n" + eins + L"\n" + zwei + advice},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    WriteText(Register(), {"[Eins]", "VoroIniPfad=c:\\D\\Eins", "[Zwei]", "VoroIniPfad=c:\\D\\Zwei"});
    WriteText(active, {"[Mandant]", "aktiv=Eins"});
    for (const std::wstring& file : {eins, zwei}) WriteText(file, {"[Logo1]", "Pfad="});
    for (const std::wstring& file : row.utf8) WriteBytes(file, utf8 + ReadBytes(file));
    ASSERT_TRUE(steps::CountClients(RunState()));
    messages_.clear();
    EXPECT_EQ(steps::CheckTextEncoding(RunState(), row.follow), row.says.empty());
    if (row.says.empty()) {
      EXPECT_TRUE(messages_.empty());
      continue;
    }
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].kind, Told::StepError);
    EXPECT_EQ(messages_[0].text.find(row.says), 0u) << U8(messages_[0].text);
    if (row.says.size() > 60) {
      EXPECT_EQ(messages_[0].text, row.says);
    }
  }
  // UTF-16 with its mark is Unicode to the reader: no reason to stop.
  for (const std::wstring& file : {eins, zwei}) WriteText(file, {"[Logo1]", "Pfad="});
  const std::wstring text = L"[Eins]\r\nVoroIniPfad=c:\\D\\Eins\r\n";
  WriteBytes(Register(), "\xFF\xFE" + std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2));
  messages_.clear();
  EXPECT_TRUE(steps::CheckTextEncoding(RunState(), false));
  EXPECT_TRUE(messages_.empty());
}

class DataFolderTest : public WizardTest {};

TEST_F(DataFolderTest, SplitPath) {
  using V = std::vector<std::string>;
  struct Case {
    std::string path;
    V parts;
  } cases[] = {
      {"c:\\Voro4000Data\\Firma", {"c:", "Voro4000Data", "Firma"}},   {"", {""}},
      {"c:\\Voro4000Data\\Firma\\", {"c:", "Voro4000Data", "Firma"}}, {"c:\\\\Firma", {"c:", "", "Firma"}},
      {"\\\\srv\\share\\V\\F", {"", "", "srv", "share", "V", "F"}},
  };
  for (const Case& c : cases) {
    std::string path = c.path;
    EXPECT_EQ(shiftra::SplitPath(path), c.parts) << c.path;
    EXPECT_EQ(path, c.path);
  }
  // It leaves the token position of the library's tokenizer alone: another
  // caller in the middle of a string goes on where it was.
  char text[] = "a;b;c";
  FenStrings strings;
  EXPECT_STREQ(strings.NextToken(text, ";"), "a");
  EXPECT_EQ(shiftra::SplitPath("x\\y"), (std::vector<std::string>{"x", "y"}));
  EXPECT_STREQ(strings.NextToken(nullptr, ";"), "b");
}

// The register, the space check and the logo step put a client's folder in
// the same place on P:, whichever form the register gives it.
TEST_F(DataFolderTest, AFolderLiesOnPWhereTheMasterPutsIt) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\Voro4000Data\\Firma", "p:\\Voro4000Data\\Firma"},
      {"c:\\Voro4000Data\\Firma\\", "p:\\Voro4000Data\\Firma"},
      {"D:\\Daten\\Voro\\Firma", "p:\\Daten\\Voro\\Firma"},
      {"\\\\SERVER\\Daten\\Voro\\Firma", "p:\\SERVER\\Daten\\Voro\\Firma"},
      {"\\\\SERVER\\Daten\\Voro\\Firma\\", "p:\\SERVER\\Daten\\Voro\\Firma"},
      {"", ""},
  };
  for (const auto& [local, onP] : cases) EXPECT_EQ(shiftra::CloudFolderOf(local), onP) << local;
}

TEST_F(DataFolderTest, CopiesTheFolderAboveTheFirstClientsFolder) {
  InstallationPlan plan = Plan();
  MakeInstallation(plan);
  WriteBytes(plan.dataRoot + L"\\Gemeinsam\\x.txt", "x");
  // A trailing backslash loses its empty last part.
  IniAccessor(Ansi(Register()))
      .WriteString(plan.clients[0], "VoroIniPfad",
                   Ansi(plan.dataRoot + L"\\" + ClientFolder(plan.clients[0]) + L"\\"));
  ASSERT_TRUE(steps::CountClients(RunState()));
  View().Set(Box::MasterDrive);
  EXPECT_TRUE(steps::CopyDataFolder(RunState()));
  EXPECT_TRUE(Ticked(Box::DataCopy));
  EXPECT_TRUE(messages_.empty());
  // Only what is not on P: yet: robocopy replaces nothing there.
  EXPECT_EQ(RobocopyCalls(), U8(plan.dataRoot) + "|" + U8(OnP(plan.dataRoot)) + "|/e|/XC|/XN|/XO|/R:2|/W:5\n");
  EXPECT_EQ(ListTree(OnP(plan.dataRoot)), ListTree(plan.dataRoot));
  EXPECT_TRUE(Exists(OnP(plan.dataRoot) + L"\\Gemeinsam\\x.txt"));
}

// The proof takes the listing of the space check; a file that changed in the
// source since then counts as it is now. A name the ANSI code page cannot
// hold is found on P: all the same.
TEST_F(DataFolderTest, AFileChangedAfterTheSpaceCheckIsProvenAsItIsNow) {
  InstallationPlan plan = Plan();
  MakeInstallation(plan);
  WriteBytes(plan.dataRoot + L"\\" + ClientFolder(plan.clients[1]) + L"\\Rechnung \u0141\u00F3d\u017A.txt",
             "Lodz");
  ASSERT_TRUE(steps::CountClients(RunState()));
  ASSERT_TRUE(steps::CheckSpace(RunState(), false));
  WriteBytes(plan.dataRoot + L"\\" + ClientFolder(plan.clients[0]) + L"\\Stammdaten\\Doku.3db",
             "inzwischen gewachsen");
  EXPECT_TRUE(steps::CopyDataFolder(RunState()));
  EXPECT_TRUE(messages_.empty()) << U8(messages_.empty() ? L"" : messages_[0].text);
  EXPECT_EQ(ReadBytes(OnP(plan.dataRoot) + L"\\" + ClientFolder(plan.clients[0]) + L"\\Stammdaten\\Doku.3db"),
            "inzwischen gewachsen");
}

TEST_F(DataFolderTest, ShortPathsStopWithTheClientsName) {
  for (const char* path : {"c:\\Firma", "", "Firma"}) {
    WriteText(Register(), {"[Erster Mandant]", std::string("VoroIniPfad=") + path, "[Zweiter]"});
    ASSERT_TRUE(steps::CountClients(RunState()));
    View().Set(Box::MasterDrive);
    messages_.clear();
    EXPECT_FALSE(steps::CopyDataFolder(RunState())) << path;
    EXPECT_EQ(Texts(), std::vector<std::wstring>{kLength + L"Erster Mandant" + kNothingChangedWayOut}) << path;
    EXPECT_FALSE(Ticked(Box::MasterDrive));
    EXPECT_FALSE(Ticked(Box::DataCopy));
  }
  EXPECT_EQ(RobocopyCalls(), "");
}

TEST_F(DataFolderTest, FailedRobocopyStopsWithAMessage) {
  MakeInstallation(Plan());
  ASSERT_TRUE(steps::CountClients(RunState()));
  for (const wchar_t* code : {L"8", L"16"}) {
    SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_EXIT", code);
    messages_.clear();
    EXPECT_FALSE(steps::CopyDataFolder(RunState()));
    EXPECT_FALSE(Ticked(Box::DataCopy));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].kind, Told::StepError);
    EXPECT_NE(messages_[0].text.find(L"robocopy-Code " + std::wstring(code)), std::wstring::npos);
  }
  // Codes below 8 are robocopy's successes, but only what arrived counts: a
  // "success" that copied nothing stops at the proof, naming what is missing.
  SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_EXIT", L"3");
  messages_.clear();
  EXPECT_FALSE(steps::CopyDataFolder(RunState()));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text.find(L"Data: auf P: fehlen oder weichen ab: "), 0u) << U8(messages_[0].text);
  EXPECT_NE(messages_[0].text.find(L"Dateien, zuerst:\n  "), std::wstring::npos);
  SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_EXIT", nullptr);
  EXPECT_TRUE(steps::CopyDataFolder(RunState()));
  EXPECT_TRUE(Ticked(Box::DataCopy));
}

TEST_F(DataFolderTest, RobocopyThatCannotStartStopsWithAMessage) {
  // Only where the system folder lets us move robocopy away (the test prefix);
  // it comes back however the test ends, also after one that was cut off.
  struct Aside {
    std::wstring robocopy = shiftra::RobocopyPath(), aside = robocopy + L".aside";
    Aside() {
      if (!Exists(robocopy)) MoveFileW(aside.c_str(), robocopy.c_str());
    }
    bool Move() const { return MoveFileW(robocopy.c_str(), aside.c_str()) != 0; }
    ~Aside() {
      if (Exists(aside)) MoveFileW(aside.c_str(), robocopy.c_str());
    }
  } moved;
  if (!moved.Move())
    GTEST_SKIP() << "robocopy cannot be moved aside in " << U8(moved.robocopy) << ": case skipped";
  MakeInstallation(Plan());
  ASSERT_TRUE(steps::CountClients(RunState()));
  const bool copied = steps::CopyDataFolder(RunState());
  EXPECT_FALSE(copied);
  EXPECT_FALSE(Ticked(Box::DataCopy));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].kind, Told::StepError);
  EXPECT_EQ(messages_[0].text.rfind(L"robocopy konnte nicht gestartet werden: ", 0), 0u) << U8(messages_[0].text);
}

class RegisterHandOverTest : public WizardTest {};

// The master prepares the register away from P:; the published name, which
// marks a finished migration, appears only when the run has finished.
TEST_F(RegisterHandOverTest, PreparedAwayAndPublishedLast) {
  WriteText(Register(), {"[A]", "VoroIniPfad=c:\\D\\A"});
  EXPECT_TRUE(steps::PublishClientRegister(RunState()));
  EXPECT_TRUE(Ticked(Box::RegisterToP));
  EXPECT_EQ(ReadBytes(Staged()), ReadBytes(Register()));
  EXPECT_FALSE(Exists(L"p:\\Temp\\Mandanten.ini"));
  EXPECT_TRUE(IsFolder(L"p:\\Temp"));

  WriteText(Staged(), {"[A]", "VoroIniPfad=p:\\D\\A", "pCloud=1"});
  const std::string adjusted = ReadBytes(Staged());
  EXPECT_TRUE(steps::PublishFinishedRegister(RunState()));
  EXPECT_EQ(ReadBytes(L"p:\\Temp\\Mandanten.ini"), adjusted);
  EXPECT_EQ(ListTree(L"p:\\Temp"),
            (std::vector<std::string>{"Mandanten.ini", "Shiftra\\", "Shiftra\\Manifest.txt"}))
      << "no temporary file left";
  EXPECT_FALSE(Exists(Staged()));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(RegisterHandOverTest, PublishFailuresStopWithoutTheMark) {
  // Only Mandanten.fxt: there is no Mandanten.ini to hand over.
  WriteText(ExeFolder() + L"Mandanten.fxt", {"[A]"});
  EXPECT_FALSE(steps::PublishClientRegister(RunState()));
  EXPECT_FALSE(Ticked(Box::RegisterToP));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text.find(L"Mandanten.ini konnte nicht f\u00FCr p:\\Temp vorbereitet werden"), 0u);

  // The published name held by another program: the rename over it fails.
  WriteText(Register(), {"[A]"});
  ASSERT_TRUE(steps::PublishClientRegister(RunState()));
  WriteBytes(L"p:\\Temp\\Mandanten.ini", "alt");
  {
    HeldOpen busy(L"p:\\Temp\\Mandanten.ini");
    EXPECT_FALSE(steps::PublishFinishedRegister(RunState()));
  }
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[1].text.find(L"Mandanten.ini konnte nicht nach p:\\Temp gestellt werden"), 0u);
  EXPECT_FALSE(Exists(L"p:\\Temp\\Mandanten.ini.tmp"));
  EXPECT_EQ(ReadBytes(L"p:\\Temp\\Mandanten.ini"), "alt");
  // Nothing to publish from: no mark.
  DeleteFileW(L"p:\\Temp\\Mandanten.ini");
  DeleteFileW(Staged().c_str());
  EXPECT_FALSE(steps::PublishFinishedRegister(RunState()));
  EXPECT_FALSE(Exists(L"p:\\Temp\\Mandanten.ini"));
}

TEST_F(RegisterHandOverTest, AdjustPointsEveryClientToP) {
  struct Case {
    std::string stored, written;
  } cases[] = {
      {"c:\\Daten\\Muster\\", "p:\\Daten\\Muster"},
      {"d:/Daten//Muster", "p:\\Daten\\Muster"},
      {"p:\\Daten\\Muster\\", "p:\\Daten\\Muster"},
      {"\\\\server\\share\\Muster", "p:\\server\\share\\Muster"},
      {"\"c:\\Daten\\In Anfuehrungszeichen\"", "p:\\Daten\\In Anfuehrungszeichen"},
      {"", ""},
  };
  std::vector<std::string> lines;
  RunState().clients.clear();
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string client = "K" + std::to_string(i);
    lines.push_back("[" + client + "]");
    lines.push_back("VoroIniPfad=" + cases[i].stored);
    lines.push_back("Andere=bleibt");
    RunState().clients.push_back(client);
  }
  RunState().clients.push_back("Ohne Abschnitt");
  WriteText(Staged(), lines);
  RunState().userName = "Anna";
  EXPECT_TRUE(steps::AdjustClientRegister(RunState()));
  EXPECT_TRUE(Ticked(Box::RegisterAdjusted));
  IniAccessor published(Ansi(Staged()));
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string client = "K" + std::to_string(i);
    EXPECT_EQ(published.ReadString(client, "VoroIniPfad", "?"), cases[i].written) << cases[i].stored;
    EXPECT_EQ(published.ReadString(client, "pCloud", "?"), "1");
    EXPECT_EQ(published.ReadString(client, "UserAPName", "?"), "Anna");
    EXPECT_EQ(published.ReadString(client, "Andere", "?"), "bleibt");
  }
  EXPECT_EQ(published.ReadString("Ohne Abschnitt", "pCloud", "?"), "1");
  EXPECT_EQ(published.ReadString("Ohne Abschnitt", "VoroIniPfad", "?"), "");
  // The local register is never touched.
  EXPECT_FALSE(Exists(Register()));
}

// The stage is written in one go in the encoding it came in; one that only
// the profile functions know how to write (big-endian) goes key by key.
TEST_F(RegisterHandOverTest, TheAdjustedStageKeepsItsEncoding) {
  const std::wstring text = L"[A]\r\nVoroIniPfad=c:\\D\\A\r\n[B]\r\nVoroIniPfad=c:\\D\\B\r\nAndere=bleibt\r\n";
  struct Row {
    const char* what;
    std::string mark;
    std::string bytes;
  } rows[] = {
      {"ANSI", "", Ansi(text)},
      {"UTF-16 LE", "\xFF\xFE", std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2)},
      {"UTF-16 BE", "\xFE\xFF",
       [&] {
         std::string swapped;
         for (wchar_t c : text) swapped += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
         return swapped;
       }()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    WriteBytes(Staged(), row.mark + row.bytes);
    RunState().clients = {"A", "B", "C"};
    RunState().userName = "Anna";
    ASSERT_TRUE(steps::AdjustClientRegister(RunState()));
    const std::string bytes = ReadBytes(Staged());
    EXPECT_EQ(bytes.substr(0, row.mark.size()), row.mark);
    if (row.mark.empty()) {
      EXPECT_EQ(bytes.find('\0'), std::string::npos) << "ANSI stays ANSI";
    }
    IniAccessor stage(Ansi(Staged()));
    EXPECT_EQ(stage.ReadSections(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(stage.ReadString("A", "VoroIniPfad", "?"), "p:\\D\\A");
    EXPECT_EQ(stage.ReadString("B", "VoroIniPfad", "?"), "p:\\D\\B");
    EXPECT_EQ(stage.ReadString("B", "Andere", "?"), "bleibt");
    EXPECT_EQ(stage.ReadString("C", "UserAPName", "?"), "Anna");
    EXPECT_EQ(stage.ReadString("C", "pCloud", "?"), "1");
  }
  EXPECT_TRUE(messages_.empty());
}

// What the one-read parse does not return stays in the stage: comments,
// blank lines, what stands before the first section, a repeated section,
// the casing; only the keys the step sets change.
TEST_F(RegisterHandOverTest, TheAdjustedStageKeepsWhatTheReaderPassesOver) {
  const std::string before =
      "; Mandanten, gepflegt von Hand\r\nStand=2026\r\n\r\n[Eins]\r\n  VoroIniPfad = c:\\D\\Eins\r\n"
      "; alter Pfad: "
      "d:\\Alt\r\n\r\n[ZWEI]\r\nvoroinipfad=c:\\D\\Zwei\r\npCloud=0\r\n[eins]\r\nVoroIniPfad=doppelt\r\n";
  const std::string after =
      "; Mandanten, gepflegt von "
      "Hand\r\nStand=2026\r\n\r\n[Eins]\r\nVoroIniPfad=p:\\D\\Eins\r\nUserAPName=Anna\r\n"
      "pCloud=1\r\n; alter Pfad: d:\\Alt\r\n\r\n[ZWEI]\r\nvoroinipfad=p:\\D\\Zwei\r\npCloud=1\r\n"
      "UserAPName=Anna\r\n[eins]\r\nVoroIniPfad=doppelt\r\n";
  WriteBytes(Staged(), before);
  RunState().clients = {"Eins", "Zwei"};
  RunState().userName = "Anna";
  ASSERT_TRUE(steps::AdjustClientRegister(RunState()));
  EXPECT_EQ(ReadBytes(Staged()), after);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(RegisterHandOverTest, FetchReplacesTheLocalRegister) {
  WriteText(Register(), {"[Lokal]"});
  WriteText(L"p:\\Temp\\Mandanten.ini", {"[Veroeffentlicht]", "pCloud=1"});
  SetFileAttributesW(Register().c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(steps::FetchClientRegister(RunState(), true));
  EXPECT_TRUE(Ticked(Box::RegisterFetched));
  EXPECT_EQ(ReadBytes(Register()), ReadBytes(L"p:\\Temp\\Mandanten.ini"));
  EXPECT_FALSE(GetFileAttributesW(Register().c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(messages_.empty());
  DeleteFileW(L"p:\\Temp\\Mandanten.ini");
  EXPECT_FALSE(steps::FetchClientRegister(RunState(), true));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text.find(L"Mandanten.ini konnte nicht von p:\\Temp geholt werden"), 0u);
}

// Backups are never overwritten: the first stays, a different later state is
// kept beside it.
TEST_F(RegisterHandOverTest, LocalFilesAreKeptBeforeTheyChange) {
  WriteText(Register(), {"[Erst]"});
  const std::string first = ReadBytes(Register());
  WriteText(SettingsDir() + L"\\VoroAppData_A.fen", {"[Logo1]", "Pfad=c:\\x.png"});
  WriteText(SettingsDir() + L"\\Unterordner\\x.txt", {"x"});
  EXPECT_TRUE(steps::KeepLocalFiles(RunState()));
  EXPECT_EQ(ReadBytes(Register() + L".bak"), first);
  std::vector<std::string> kept = ListTree(AppData() + L"\\Voro Sicherung");
  ASSERT_EQ(kept.size(), 4u);  // one folder of this run, its files
  EXPECT_EQ(ListTree(AppData() + L"\\Voro Sicherung\\" + FromUtf8(kept[0])), ListTree(SettingsDir()));

  // The same register again: nothing more. A different one: kept as well.
  EXPECT_TRUE(steps::KeepLocalFiles(RunState()));
  WriteText(Register(), {"[Zweit]"});
  const std::string second = ReadBytes(Register());
  EXPECT_TRUE(steps::KeepLocalFiles(RunState()));
  EXPECT_EQ(ReadBytes(Register() + L".bak"), first);
  std::vector<std::string> registers;
  for (const std::string& file : ListTree(ExeFolder()))
    if (file.rfind("Mandanten.ini", 0) == 0 && file.size() > 4 && file.substr(file.size() - 4) == ".bak")
      registers.push_back(file);
  ASSERT_EQ(registers.size(), 2u) << "the first backup and the second state";
  const std::string later = registers[0] == "Mandanten.ini.bak" ? registers[1] : registers[0];
  EXPECT_EQ(ReadBytes(ExeFolder() + FromUtf8(later)), second);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(RegisterHandOverTest, AFollowPcTakesOnlyAFinishedMasterRun) {
  struct Row {
    const char* what;
    std::vector<std::string> published;  // empty: no file
    std::wstring says;
  } rows[] = {
      {"no register on P:", {}, L"p:\\Temp\\Mandanten.ini fehlt"},
      {"a register not adjusted", {"[A]", "VoroIniPfad=c:\\D\\A"}, L"ist nicht angepasst (Mandant A)"},
      {"one client not adjusted", {"[A]", "pCloud=1", "[B]", "pCloud=0"}, L"(Mandant B)"},
      {"no client", {"; leer"}, L"nennt keinen Mandanten"},
  };
  for (const Row& row : rows) {
    RemoveTree(L"p:\\Temp");
    if (!row.published.empty()) WriteText(L"p:\\Temp\\Mandanten.ini", row.published);
    messages_.clear();
    EXPECT_FALSE(steps::CheckMasterFinished(RunState())) << row.what;
    ASSERT_EQ(messages_.size(), 1u) << row.what;
    EXPECT_EQ(messages_[0].text.find(L"Die Umstellung des MASTER PC ist nicht abgeschlossen"), 0u) << row.what;
    EXPECT_NE(messages_[0].text.find(row.says), std::wstring::npos) << U8(messages_[0].text);
  }
  WriteText(L"p:\\Temp\\Mandanten.ini", {"[A]", "pCloud=1", "[B]", "pCloud=1"});
  messages_.clear();
  EXPECT_TRUE(steps::CheckMasterFinished(RunState()));
  EXPECT_TRUE(messages_.empty());
}

class LogoTest : public WizardTest {
 protected:
  std::string Entry(const std::string& client, const char* section, const char* key) {
    return IniAccessor(Ansi(SettingsDir() + L"\\VoroAppData_" + fen::ToWide(client) + L".fen"))
        .ReadString(section, key, "<fehlt>");
  }
};

TEST_F(LogoTest, EveryNamedFileIsCopiedAndItsEntryRewritten) {
  InstallationPlan plan = Plan();
  MakeInstallation(plan);
  ASSERT_TRUE(steps::CountClients(RunState()));
  EXPECT_TRUE(steps::CopyLogos(RunState()));
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(Ticked(Box::Logos));
  for (const std::string& client : plan.clients) {
    std::wstring target = OnP(plan.dataRoot) + L"\\" + ClientFolder(client);
    for (const FileEntry& e : kFileEntries) {
      std::wstring name = fen::ToWide(std::string(e.section) + e.key) + L".png";
      EXPECT_EQ(Entry(client, e.section, e.key), Ansi(target + L"\\" + name));
      EXPECT_EQ(ReadBytes(target + L"\\" + name), TinyPng());
    }
  }
}

TEST_F(LogoTest, TheStepCountsItsClientsUnderItsRow) {
  InstallationPlan plan = Plan();
  MakeInstallation(plan);
  ASSERT_TRUE(steps::CountClients(RunState()));
  ASSERT_TRUE(steps::CopyLogos(RunState()));
  const auto& shown = View().progress;
  const std::wstring all = std::to_wstring(plan.clients.size());
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown.front(), std::make_pair(Box::Logos, std::wstring(L"Logos 1 von " + all + L" Mandanten")));
  EXPECT_EQ(shown[shown.size() - 2], std::make_pair(Box::Logos, L"Logos " + all + L" von " + all + L" Mandanten"));
  EXPECT_EQ(shown.back(), std::make_pair(Box::Logos, std::wstring())) << "the figure is taken away at the end";
}

TEST_F(LogoTest, EntryEdgeCases) {
  const std::wstring images = Root() + L"Bilder";
  WriteBytes(images + L"\\a\\logo.bmp", "A");
  WriteBytes(images + L"\\b\\logo.bmp", "B");
  WriteText(Register(), {"[Firma]", "VoroIniPfad=" + Ansi(Root() + L"Daten\\Firma")});
  std::string slashed = Ansi(images + L"\\a\\logo.bmp");
  for (char& c : slashed)
    if (c == '\\') c = '/';
  WriteText(SettingsDir() + L"\\VoroAppData_Firma.fen",
            {"[Logo1]", "Pfad=" + slashed, "[FussLogo1]", "Pfad=" + Ansi(images + L"\\b\\logo.bmp"), "[Logo2]",
             "Pfad=" + Ansi(images + L"\\fehlt.png"), "[EZ]", "Pfad=ohneOrdner.png", "[RegieRechnung]",
             "Pfad=" + Ansi(images + L"\\a\\logo.bmp"), "PfadFS=" + Ansi(images + L"\\b\\")});
  ASSERT_TRUE(steps::CountClients(RunState()));
  EXPECT_TRUE(steps::CopyLogos(RunState()));
  EXPECT_TRUE(messages_.empty());
  const std::string target = Ansi(OnP(Root() + L"Daten\\Firma"));
  // Same names from two folders: each keeps its file; one file named twice
  // is one copy.
  EXPECT_EQ(Entry("Firma", "Logo1", "Pfad"), target + "\\logo.bmp");
  EXPECT_EQ(Entry("Firma", "FussLogo1", "Pfad"), target + "\\logo (2).bmp");
  EXPECT_EQ(Entry("Firma", "RegieRechnung", "Pfad"), target + "\\logo.bmp");
  EXPECT_EQ(ReadBytes(OnP(Root() + L"Daten\\Firma") + L"\\logo.bmp"), "A");
  EXPECT_EQ(ReadBytes(OnP(Root() + L"Daten\\Firma") + L"\\logo (2).bmp"), "B");
  // A missing file: the entry stays.
  EXPECT_EQ(Entry("Firma", "Logo2", "Pfad"), Ansi(images + L"\\fehlt.png"));
  // No folder in the value: left as it was.
  EXPECT_EQ(Entry("Firma", "EZ", "Pfad"), "ohneOrdner.png");
  // A folder, not a file: nothing copied, entry rewritten.
  EXPECT_EQ(Entry("Firma", "RegieRechnung", "PfadFS"), target + "\\");
  EXPECT_EQ(Entry("Firma", "ListeRap", "Pfad"), "");
}

// A logo never replaces a different file on P:: a name taken there gets
// " (2)", " (3)" …; a file there with the same bytes serves as it is. A
// source that is missing leaves its entry as it was. A second pass, as after
// a stop, changes nothing.
TEST_F(LogoTest, LogosKeepTheirIdentity) {
  const std::wstring images = Root() + L"Bilder", target = OnP(Root() + L"Daten\\Firma");
  WriteBytes(images + L"\\Kopf\\logo.bmp", "KOPF");
  WriteBytes(images + L"\\Fuss\\logo.bmp", "FUSS");
  WriteBytes(images + L"\\Alt\\stempel.png", "NEU");
  WriteBytes(images + L"\\Gleich\\marke", "MARKE");
  WriteBytes(target + L"\\stempel.png", "ALT");
  WriteBytes(target + L"\\stempel (2).png", "AUCH ALT");
  WriteBytes(target + L"\\marke", "MARKE");
  WriteText(Register(), {"[Firma]", "VoroIniPfad=" + Ansi(Root() + L"Daten\\Firma")});
  WriteText(
      SettingsDir() + L"\\VoroAppData_Firma.fen",
      {"[Logo1]", "Pfad=" + Ansi(images + L"\\Kopf\\logo.bmp"), "[FussLogo1]",
       "Pfad=" + Ansi(images + L"\\Fuss\\logo.bmp"), "[Logo2]", "Pfad=" + Ansi(images + L"\\Alt\\stempel.png"),
       "[EZ]", "Pfad=" + Ansi(images + L"\\Gleich\\marke"), "[LogoAus1]", "Pfad=n:\\Logos\\weg.png"});
  ASSERT_TRUE(steps::CountClients(RunState()));
  EXPECT_TRUE(steps::CopyLogos(RunState()));
  EXPECT_TRUE(messages_.empty());
  const struct {
    const char* section;
    std::wstring entry;
    std::string bytes;  // empty: the entry names no file on P:
  } rows[] = {
      {"Logo1", target + L"\\logo.bmp", "KOPF"},       {"FussLogo1", target + L"\\logo (2).bmp", "FUSS"},
      {"Logo2", target + L"\\stempel (3).png", "NEU"}, {"EZ", target + L"\\marke", "MARKE"},
      {"LogoAus1", L"n:\\Logos\\weg.png", ""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Entry("Firma", row.section, "Pfad"), Ansi(row.entry)) << row.section;
    if (!row.bytes.empty()) {
      EXPECT_EQ(ReadBytes(row.entry), row.bytes) << row.section;
    }
  }
  const std::vector<std::string> onP = {"logo (2).bmp",    "logo.bmp",        "marke",
                                        "stempel (2).png", "stempel (3).png", "stempel.png"};
  EXPECT_EQ(ListTree(target), onP);
  EXPECT_EQ(ReadBytes(target + L"\\stempel.png"), "ALT");
  EXPECT_EQ(ReadBytes(target + L"\\stempel (2).png"), "AUCH ALT");

  const std::string settings = ReadBytes(SettingsDir() + L"\\VoroAppData_Firma.fen");
  EXPECT_TRUE(steps::CopyLogos(RunState()));
  EXPECT_EQ(ReadBytes(SettingsDir() + L"\\VoroAppData_Firma.fen"), settings);
  EXPECT_EQ(ListTree(target), onP);
}

// A logo that is not found is named at the end of the run and in its report;
// its entry stays.
TEST_F(LogoTest, LogosNotFoundAreToldAtTheEnd) {
  const struct {
    std::vector<std::string> missing;
    std::wstring told;
  } rows[] = {
      {{"n:\\Logos\\weg.png"}, L"1 Logo nicht gefunden: n:\\Logos\\weg.png (Eintrag unver\u00E4ndert)"},
      {{"n:\\Logos\\weg.png", "n:\\Logos\\auch weg.png"},
       L"2 Logos nicht gefunden: n:\\Logos\\auch weg.png, n:\\Logos\\weg.png (Eintr\u00E4ge unver\u00E4ndert)"},
  };
  for (const auto& row : rows) {
    RemoveTree(L"c:\\pTarvosSynch");
    EmptyFolder(DriveP::Folder());
    InstallationPlan plan = Plan({"Eins"});
    plan.logosPerClient = 2;
    MakeInstallation(plan);
    const char* const entries[] = {"LogoAus1", "EZ"};
    for (size_t i = 0; i < row.missing.size(); ++i)
      IniAccessor(Ansi(SettingsDir() + L"\\VoroAppData_Eins.fen")).WriteString(entries[i], "Pfad", row.missing[i]);
    messages_.clear();
    EXPECT_EQ(M().RunMaster(L"Anna"), shiftra::Migration::Outcome::Completed);
    ASSERT_FALSE(messages_.empty());
    EXPECT_EQ(messages_.back().text, FinishedText(true, row.told));
    const std::string report = ReadBytes(messages_.back().report);
    for (size_t i = 0; i < row.missing.size(); ++i) {
      EXPECT_EQ(Entry("Eins", entries[i], "Pfad"), row.missing[i]);
      EXPECT_NE(report.find("Logo nicht gefunden: " + row.missing[i] + " (Eintrag unver"), std::string::npos)
          << report;
    }
    EXPECT_NE(report.find("Ergebnis: Verarbeitung OK"), std::string::npos) << report;
    EXPECT_EQ(Entry("Eins", "Logo1", "Pfad").substr(0, 3), "p:\\");
  }
}

// A client whose user never had settings gets none, here or on P:.
TEST_F(LogoTest, AClientWithoutSettingsGetsNone) {
  InstallationPlan plan = Plan({"Eins", "Zwei"});
  MakeInstallation(plan);
  const std::wstring none = SettingsDir() + L"\\VoroAppData_Zwei.fen";
  ASSERT_TRUE(DeleteFileW(none.c_str()));
  EXPECT_EQ(M().RunMaster(L"Anna"), shiftra::Migration::Outcome::Completed);
  EXPECT_FALSE(Exists(none));
  EXPECT_FALSE(Exists(L"p:\\Temp\\Voro\\VoroAppData_Zwei.fen"));
  EXPECT_TRUE(Exists(L"p:\\Temp\\Voro\\VoroAppData_Eins.fen"));
  EXPECT_EQ(Entry("Eins", "Logo1", "Pfad").substr(0, 3), "p:\\");
  EXPECT_NE(ReadBytes(messages_.back().report).find("Mandant Zwei: keine Einstellungsdatei, keine Logos"),
            std::string::npos);
}

TEST_F(LogoTest, StopsAtTheFirstClientWithoutDataFolder) {
  InstallationPlan plan = Plan({"Eins", "Zwei", "Drei"});
  MakeInstallation(plan);
  IniAccessor(Ansi(Register())).WriteString("Zwei", "VoroIniPfad", "");
  ASSERT_TRUE(steps::CountClients(RunState()));
  View().Set(Box::MasterDrive);
  EXPECT_FALSE(steps::CopyLogos(RunState()));
  EXPECT_EQ(Texts(), std::vector<std::wstring>{kLength + L"Zwei" + kNothingChangedWayOut});
  EXPECT_FALSE(Ticked(Box::MasterDrive));
  EXPECT_EQ(Entry("Eins", "Logo1", "Pfad").substr(0, 2), "p:");
  EXPECT_NE(Entry("Zwei", "Logo1", "Pfad").substr(0, 2), "p:");
  EXPECT_NE(Entry("Drei", "Logo1", "Pfad").substr(0, 2), "p:");
}

TEST_F(LogoTest, AFileThatCannotBeCopiedStopsAndKeepsItsEntry) {
  InstallationPlan plan = Plan({"Eins", "Zwei"});
  plan.logosPerClient = 3;
  MakeInstallation(plan);
  const std::string before = Entry("Eins", "FussLogo1", "Pfad");
  ASSERT_TRUE(steps::CountClients(RunState()));
  {
    HeldOpen locked(fen::ToWide(before), false);
    ASSERT_TRUE(locked.ok());
    EXPECT_FALSE(steps::CopyLogos(RunState()));
  }
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text.find(L"Datei konnte nicht kopiert werden"), 0u);
  EXPECT_NE(messages_[0].text.find(fen::ToWide(before)), std::wstring::npos);
  EXPECT_EQ(Entry("Eins", "FussLogo1", "Pfad"), before);
  EXPECT_EQ(Entry("Eins", "Logo1", "Pfad").substr(0, 2), "p:");
  EXPECT_NE(Entry("Zwei", "Logo1", "Pfad").substr(0, 2), "p:");
  EXPECT_FALSE(Ticked(Box::Logos));
}

// A settings file is written once, with its comments, blank lines and other
// keys as they were: only the lines of the entries change.
TEST_F(LogoTest, SettingsKeepWhatTheyHoldBesideTheEntries) {
  const std::wstring images = Root() + L"Bilder";
  WriteBytes(images + L"\\logo.bmp", "L");
  WriteText(Register(), {"[Schlicht]", "VoroIniPfad=" + Ansi(Root() + L"Daten\\Schlicht"), "[Kommentiert]",
                         "VoroIniPfad=" + Ansi(Root() + L"Daten\\Kommentiert")});
  const std::vector<std::string> settings = {"[Allgemein]",
                                             "SchreibeLog=1",
                                             "",
                                             "[Logo1]",
                                             "Breite=120",
                                             "Pfad=" + Ansi(images + L"\\logo.bmp"),
                                             "",
                                             "[EZ]",
                                             "Pfad=\"" + Ansi(images + L"\\logo.bmp") + "\""};
  WriteText(SettingsDir() + L"\\VoroAppData_Schlicht.fen", settings);
  std::vector<std::string> commented = settings;
  commented.insert(commented.begin() + 3, "; vom Anwender");
  WriteText(SettingsDir() + L"\\VoroAppData_Kommentiert.fen", commented);
  ASSERT_TRUE(steps::CountClients(RunState()));
  EXPECT_TRUE(steps::CopyLogos(RunState()));
  EXPECT_TRUE(messages_.empty());
  for (const std::string client : {"Schlicht", "Kommentiert"}) {
    SCOPED_TRACE(client);
    const std::string target = Ansi(OnP(Root() + L"Daten\\" + FromUtf8(client)));
    EXPECT_EQ(Entry(client, "Logo1", "Pfad"), target + "\\logo.bmp");
    EXPECT_EQ(Entry(client, "EZ", "Pfad"), target + "\\logo.bmp");
    EXPECT_EQ(Entry(client, "Logo1", "Breite"), "120");
    EXPECT_EQ(Entry(client, "Allgemein", "SchreibeLog"), "1");
    EXPECT_EQ(Entry(client, "ListeRap", "PfadFS"), "") << "every entry is written";
  }
  const std::string commentedNow = ReadBytes(SettingsDir() + L"\\VoroAppData_Kommentiert.fen");
  EXPECT_EQ(
      commentedNow.find("[Allgemein]\r\nSchreibeLog=1\r\n\r\n; vom Anwender\r\n[Logo1]\r\nBreite=120\r\nPfad=" +
                        Ansi(OnP(Root() + L"Daten\\Kommentiert")) + "\\logo.bmp\r\n\r\n[EZ]\r\n"),
      0u)
      << commentedNow;
}

// The space check reads the settings first; a file changed after it is read
// again before its entries are rewritten.
TEST_F(LogoTest, ASettingsFileChangedAfterTheSpaceCheckIsReadAgain) {
  InstallationPlan plan = Plan({"Eins"});
  MakeInstallation(plan);
  ASSERT_TRUE(steps::CountClients(RunState()));
  ASSERT_TRUE(steps::CheckSpace(RunState(), false));
  const std::wstring other = plan.imageRoot + L"\\anders.png";
  WriteBytes(other, "anders");
  IniAccessor(Ansi(SettingsDir() + L"\\VoroAppData_Eins.fen")).WriteString("Logo1", "Pfad", Ansi(other));
  EXPECT_TRUE(steps::CopyLogos(RunState()));
  const std::wstring target = OnP(plan.dataRoot) + L"\\Eins";
  EXPECT_EQ(Entry("Eins", "Logo1", "Pfad"), Ansi(target + L"\\anders.png"));
  EXPECT_EQ(ReadBytes(target + L"\\anders.png"), "anders");
  EXPECT_EQ(Entry("Eins", "Logo2", "Pfad"), Ansi(target + L"\\Logo2Pfad.png"));
}

class SettingsTransferTest : public WizardTest {
 protected:
  // The manifest a finished master leaves, of what is in p:\Temp\Voro now.
  static void ManifestOfSettings() {
    shiftra::FileSizes manifest;
    for (const auto& [path, size] : shiftra::FilesBelow("p:\\Temp\\Voro")) manifest[L"Temp\\Voro\\" + path] = size;
    ASSERT_TRUE(shiftra::WriteManifest(manifest));
  }
};

TEST_F(SettingsTransferTest, RoundTripThroughP) {
  MakeInstallation(Plan());
  EXPECT_TRUE(steps::CopySettingsToCloud(RunState()));
  EXPECT_TRUE(Ticked(Box::SettingsToP));
  EXPECT_EQ(ListTree(L"p:\\Temp\\Voro"), ListTree(SettingsDir()));
  ManifestOfSettings();

  // A follow machine with its own, empty settings folder (with a blank in its path).
  SetEnvironmentVariableW(L"APPDATA", (Root() + L"Folge Roaming").c_str());
  View().answerYes = false;
  EXPECT_TRUE(steps::FetchSettings(RunState()));
  EXPECT_TRUE(Ticked(Box::SettingsToC));
  EXPECT_FALSE(Exists(Root() + L"Folge Roaming\\Voro"));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, L"Einstellungen nach %AppData% kopieren?");
  EXPECT_EQ(messages_[0].style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));

  View().answerYes = true;
  View().Untick(Box::SettingsToC);
  EXPECT_TRUE(steps::FetchSettings(RunState()));
  EXPECT_TRUE(Ticked(Box::SettingsToC));
  EXPECT_EQ(ListTree(Root() + L"Folge Roaming\\Voro"), ListTree(L"p:\\Temp\\Voro"));
}

// Settings are taken whole: "Ja" waits until every settings file of the
// master's manifest has arrived; "Nein" waits for nothing.
TEST_F(SettingsTransferTest, FetchWaitsForEverySettingsFileOfTheMaster) {
  MakeInstallation(Plan());
  ASSERT_TRUE(steps::CopySettingsToCloud(RunState()));
  ManifestOfSettings();
  SetEnvironmentVariableW(L"APPDATA", (Root() + L"Folge").c_str());
  const std::wstring aside = Root() + L"aside.fen";
  ASSERT_TRUE(MoveFileW(L"p:\\Temp\\Voro\\AktMandant.fen", aside.c_str()));
  struct Row {
    const char* what;
    std::optional<bool> told;  // the answer given before the run
    bool answerYes;
    bool goesOn;
    size_t asked;
  } rows[] = {
      {"asked, Nein", {}, false, true, 1},
      {"asked, Ja", {}, true, false, 1},
      {"told Nein", false, true, true, 0},
      {"told Ja", true, false, false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    messages_.clear();
    View().answerYes = row.answerYes;
    M().AnswerSettingsQuestion(row.told);
    EXPECT_EQ(steps::FetchSettings(RunState()), row.goesOn);
    EXPECT_EQ(Ticked(Box::SettingsToC), row.goesOn);
    View().Untick(Box::SettingsToC);
    ASSERT_EQ(messages_.size(), row.asked + (row.goesOn ? 0 : 1));
    if (!row.goesOn) {
      const std::wstring& said = messages_.back().text;
      EXPECT_EQ(said.find(L"Die Daten des MASTER PC sind noch nicht vollst\u00E4ndig auf P:"), 0u) << U8(said);
      EXPECT_NE(said.find(L"Noch nicht da: 1 Datei, zuerst:\n  Temp\\Voro\\AktMandant.fen"), std::wstring::npos)
          << U8(said);
      // Since when the master's files are listed: the manifest's time.
      EXPECT_TRUE(std::regex_search(U8(said), std::regex(R"(\(p:\\Temp\\Shiftra\\Manifest\.txt\) besteht )"
                                                         R"(seit \d\d\.\d\d\.\d{4} \d\d:\d\d$)")))
          << U8(said);
    }
    EXPECT_FALSE(Exists(Root() + L"Folge\\Voro\\AktMandant.fen"));
  }
  M().AnswerSettingsQuestion(std::nullopt);
  ASSERT_TRUE(MoveFileW(aside.c_str(), L"p:\\Temp\\Voro\\AktMandant.fen"));
  messages_.clear();
  View().answerYes = true;
  EXPECT_TRUE(steps::FetchSettings(RunState()));
  EXPECT_EQ(ListTree(Root() + L"Folge\\Voro"), ListTree(L"p:\\Temp\\Voro"));
}

TEST_F(SettingsTransferTest, FetchWithoutMasterCopyFails) {
  View().answerYes = true;
  EXPECT_FALSE(steps::FetchSettings(RunState()));
  EXPECT_FALSE(Ticked(Box::SettingsToC));
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[1].kind, Told::StepError);
  EXPECT_NE(messages_[1].text.find(L"Es fehlt das Verzeichnis der Dateien: p:\\Temp\\Shiftra\\Manifest.txt"),
            std::wstring::npos)
      << U8(messages_[1].text);
  // A master without settings: nothing to wait for, and nothing to copy.
  ASSERT_TRUE(shiftra::WriteManifest(shiftra::FileSizes{}));
  messages_.clear();
  EXPECT_FALSE(steps::FetchSettings(RunState()));
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_NE(messages_[1].text.find(L"robocopy-Code 16"), std::wstring::npos);
}

class SyncTest : public WizardTest {};

// A master run opens the user's settings as the product does, which records
// the active client when none is recorded: the run leaves it as the product
// would. One that is recorded stays.
TEST_F(SyncTest, TheActiveClientIsRecordedWhenNoneIs) {
  InstallationPlan plan = Plan();
  MakeInstallation(plan);
  const std::wstring active = SettingsDir() + L"\\AktMandant.fen";
  for (const std::string& before : {std::string("[Mandant]\r\naktiv=\r\n"), std::string()}) {
    SCOPED_TRACE(before.empty() ? "no file" : "an empty entry");
    if (before.empty())
      DeleteFileW(active.c_str());
    else
      WriteBytes(active, before);
    EmptyFolder(DriveP::Folder());
    ASSERT_EQ(M().RunMaster(L"Anna"), shiftra::Migration::Outcome::Completed);
    EXPECT_EQ(IniAccessor(Ansi(active)).ReadString("Mandant", "aktiv", ""), plan.clients[0]);
  }
  WriteText(active, {"[Mandant]", "aktiv=" + plan.clients[1]});
  EmptyFolder(DriveP::Folder());
  ASSERT_EQ(M().RunMaster(L"Anna"), shiftra::Migration::Outcome::Completed);
  EXPECT_EQ(IniAccessor(Ansi(active)).ReadString("Mandant", "aktiv", ""), plan.clients[1]);
}

// Undo keeps what it cannot prove to be the run's own: a file the run was
// writing when it stopped (its record has no state of it after the write)
// counts as changed since, and stays unless the original is wanted back.
TEST_F(SyncTest, UndoKeepsAFileWhoseStateTheRunNeverRecorded) {
  const std::wstring folder = AppData() + L"\\Voro Sicherung", file = Root() + L"Einstellung.fen",
                     original = folder + L"\\2026-12-18 08-00-00\\Einstellung.fen";
  WriteBytes(original, "vorher");
  WriteBytes(file, "danach vom Benutzer bearbeitet");
  WriteBytes(folder + L"\\2026-12-18 08-00-00 Shiftra-Lauf.txt",
             fen::ToUtf8(L"Shiftra-Lauf\tFOLGE PC\t2026-12-18 08:00:00\r\nersetzt\t" + file + L"\t" + original +
                         L"\r\n"));
  for (const bool back : {false, true}) {
    SCOPED_TRACE(back ? "the original back" : "kept");
    shiftra::Undo undo;
    ASSERT_TRUE(undo.Find());
    ASSERT_EQ(undo.Items().size(), 1u);
    EXPECT_EQ(undo.Items()[0].action, shiftra::Undo::Item::Changed);
    if (!back) continue;
    EXPECT_EQ(undo.Run(true), shiftra::Undo::Outcome::Completed) << U8(undo.Message());
    EXPECT_EQ(ReadBytes(file), "vorher");
    EXPECT_EQ(ReadBytes(Root() + L"Einstellung (ge\u00E4ndert nach der Umstellung).fen"),
              "danach vom Benutzer bearbeitet");
  }
}

TEST_F(SyncTest, DatabasesOfEveryClientAreCopied) {
  InstallationPlan plan = Plan();
  MakeInstallation(plan);
  // One client without Projekt.3db, one whose data folder ends in a backslash.
  DeleteFileW((plan.dataRoot + L"\\" + ClientFolder(plan.clients[1]) + L"\\Stammdaten\\Projekt.3db").c_str());
  IniAccessor(Ansi(Register()))
      .WriteString(plan.clients[2], "VoroIniPfad",
                   Ansi(plan.dataRoot + L"\\" + ClientFolder(plan.clients[2]) + L"\\"));
  RunState().userName = "Anna";
  RunState().clients = {"Alt"};  // the list is read anew from the register
  EXPECT_TRUE(steps::CopyLocalDatabases(RunState(), false));
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(Ticked(Box::MasterSyncFolders));
  EXPECT_TRUE(Ticked(Box::MasterDatabases));
  EXPECT_FALSE(Ticked(Box::FollowDatabases));
  EXPECT_TRUE(IsFolder(L"p:\\pTarvosSynch\\Anna"));
  const std::wstring sql = L"c:\\pTarvosSynch\\SQL_DB\\";
  const std::wstring f0 = ClientFolder(plan.clients[0]), f1 = ClientFolder(plan.clients[1]);
  std::vector<std::string> expected = {"SQL_DB\\",
                                       "SQL_DB\\Doku.3db",
                                       "SQL_DB\\Projekt.3db",
                                       "SQL_DB\\" + U8(f1) + "\\",
                                       "SQL_DB\\" + U8(f1) + "\\Doku.3db",
                                       "SQL_DB\\" + U8(f0) + "\\",
                                       "SQL_DB\\" + U8(f0) + "\\Doku.3db",
                                       "SQL_DB\\" + U8(f0) + "\\Projekt.3db"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ListTree(L"c:\\pTarvosSynch"), expected);
  EXPECT_EQ(ReadBytes(sql + f0 + L"\\Doku.3db"), "Doku " + plan.clients[0]);
  EXPECT_EQ(ReadBytes(sql + L"Projekt.3db"), "Projekt " + plan.clients[2]);

  // A second run replaces the copies.
  WriteBytes(plan.dataRoot + L"\\" + f0 + L"\\Stammdaten\\Doku.3db", "neu");
  EXPECT_TRUE(steps::CopyLocalDatabases(RunState(), true));
  EXPECT_EQ(ReadBytes(sql + f0 + L"\\Doku.3db"), "neu");
  EXPECT_TRUE(Ticked(Box::FollowDatabases));
}

// A follow run again, after this PC worked on its databases: those it
// replaces are kept first, beside the settings' backup of the run, in the
// tree of c:\pTarvosSynch; an unchanged copy needs none. Its report names
// the clients that the fetched register no longer lists.
TEST_F(SyncTest, ARepeatFollowRunKeepsTheDatabasesItReplaces) {
  InstallationPlan plan = Plan();
  MakeInstallation(plan);
  ASSERT_EQ(M().RunMaster(L"Anna"), shiftra::Migration::Outcome::Completed);
  RemoveTree(L"c:\\pTarvosSynch");  // the follow PC has none yet
  // This PC's register knows a client that the office has given up.
  const std::string gone = "[Alt]\r\nVoroIniPfad=" + Ansi(plan.dataRoot + L"\\Alt") + "\r\n";
  WriteBytes(Register(), ReadBytes(Register()) + gone);
  messages_.clear();
  ASSERT_EQ(M().RunFollow(L"Bert"), shiftra::Migration::Outcome::Completed);
  EXPECT_EQ(messages_.back().text, FinishedText(false));
  std::string report = ReadBytes(messages_.back().report);
  EXPECT_NE(report.find("Mandanten, die die geholte Mandanten.ini nicht mehr nennt: Alt"), std::string::npos)
      << report;
  EXPECT_EQ(report.find("gesichert: c:\\pTarvosSynch"), std::string::npos) << "nothing changed here yet";
  // The client it drops is gone from this PC's register, not made up again.
  EXPECT_EQ(ReadBytes(Register()), ReadBytes(L"p:\\Temp\\Mandanten.ini"));

  const std::wstring doku = L"c:\\pTarvosSynch\\SQL_DB\\" + ClientFolder(plan.clients[0]) + L"\\Doku.3db";
  WriteBytes(doku, "hier bearbeitet");
  // The same run again, as a logon task starts it: this PC is set up from
  // this master run already, and nothing changes.
  const std::vector<std::string> backups = ListTree(AppData() + L"\\Voro Sicherung");
  messages_.clear();
  ASSERT_EQ(M().RunFollow(L"Bert"), shiftra::Migration::Outcome::Completed);
  EXPECT_EQ(messages_.back().text.rfind(L"Dieser PC ist schon eingerichtet", 0), 0u) << U8(messages_.back().text);
  EXPECT_EQ(ReadBytes(doku), "hier bearbeitet");
  EXPECT_EQ(ListTree(AppData() + L"\\Voro Sicherung"), backups) << "no backup, no record";

  // A newer master run (its manifest is another): the follow run takes it,
  // and keeps what it replaces.
  shiftra::FileSizes manifest;
  ASSERT_TRUE(shiftra::ReadManifest(manifest));
  ASSERT_TRUE(shiftra::WriteManifest(manifest));
  messages_.clear();
  ASSERT_EQ(M().RunFollow(L"Bert"), shiftra::Migration::Outcome::Completed);
  EXPECT_EQ(ReadBytes(doku),
            ReadBytes(OnP(plan.dataRoot) + L"\\" + ClientFolder(plan.clients[0]) + L"\\Stammdaten\\Doku.3db"));
  std::vector<std::string> kept;
  for (const std::string& file : ListTree(AppData() + L"\\Voro Sicherung"))
    if (file.back() != '\\' && file.find(" pTarvosSynch\\") != std::string::npos) kept.push_back(file);
  ASSERT_EQ(kept.size(), 1u) << "only the database this PC changed";
  EXPECT_EQ(kept[0].substr(kept[0].find('\\')), "\\SQL_DB\\" + U8(ClientFolder(plan.clients[0])) + "\\Doku.3db");
  EXPECT_EQ(ReadBytes(AppData() + L"\\Voro Sicherung\\" + fen::Utf8ToWide(kept[0])), "hier bearbeitet");
  // Kept under the time of the run, as the settings are.
  const std::string stamp = kept[0].substr(0, kept[0].find(" pTarvosSynch"));
  EXPECT_TRUE(IsFolder(AppData() + L"\\Voro Sicherung\\" + fen::Utf8ToWide(stamp))) << stamp;
  report = ReadBytes(messages_.back().report);
  EXPECT_NE(report.find("gesichert: " + Ansi(doku) + " -> "), std::string::npos) << report;
  EXPECT_NE(report.find("Mandanten, die die geholte Mandanten.ini nicht mehr nennt: keine"), std::string::npos)
      << report;
}

// The databases step takes the folders the sync-folder step asked, but only
// while the register is as it was then.
TEST_F(SyncTest, ARegisterChangedAfterTheSyncFoldersIsAskedAgain) {
  InstallationPlan plan = Plan({"Eins"});
  MakeInstallation(plan);
  RunState().userName = "Anna";
  ASSERT_TRUE(steps::CountClients(RunState()));
  ASSERT_TRUE(steps::CreateSyncFolders(RunState(), false));
  const std::wstring moved = Root() + L"Umgezogen";
  WriteBytes(moved + L"\\Stammdaten\\Doku.3db", "umgezogen");
  IniAccessor(Ansi(Register())).WriteString("Eins", "VoroIniPfad", Ansi(moved));
  EXPECT_TRUE(steps::CopyLocalDatabases(RunState(), false));
  EXPECT_EQ(ReadBytes(L"c:\\pTarvosSynch\\SQL_DB\\Umgezogen\\Doku.3db"), "umgezogen");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(SyncTest, ADatabaseThatCannotBeCopiedStops) {
  InstallationPlan plan = Plan({"Eins"});
  MakeInstallation(plan);
  std::wstring doku = plan.dataRoot + L"\\Eins\\Stammdaten\\Doku.3db";
  {
    HeldOpen locked(doku, false);
    EXPECT_FALSE(steps::CopyLocalDatabases(RunState(), false));
  }
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text.find(L"Datenbank konnte nicht kopiert werden"), 0u);
  EXPECT_FALSE(Ticked(Box::MasterDatabases));
}

// It says why with the copy's own error, also in a whole run, which records
// each file it writes between the copy and the message.
TEST_F(SyncTest, ADatabaseThatCannotBeCopiedSaysWhy) {
  InstallationPlan plan = Plan({"Eins"});
  MakeInstallation(plan);
  const std::wstring folder = L"c:\\pTarvosSynch\\SQL_DB\\" + ClientFolder(plan.clients[0]);
  MakeFolders(folder);
  WriteBytes(folder + L"\\Doku.3db", "hier bearbeitet");
  {
    // Another program reads it: it is kept, but cannot be replaced.
    HeldOpen locked(folder + L"\\Doku.3db", false, FILE_SHARE_READ);
    EXPECT_EQ(M().RunMaster(L"Anna"), shiftra::Migration::Outcome::Stopped);
  }
  ASSERT_FALSE(messages_.empty());
  const std::wstring why = fen::SystemMessage(ERROR_SHARING_VIOLATION);
  EXPECT_EQ(messages_.back().text.find(L"Datenbank konnte nicht kopiert werden: " + why + L"\n\n"), 0u)
      << U8(messages_.back().text);
}

// The profile parsed in one read must be what Windows' private-profile reader
// returns: the wizard decides by it what the product will find.
class ProfileTest : public WizardTest {
 protected:
  // What a reader returns of a file: its sections in order, each with its
  // keys in order and their values; each name once, as the first counts.
  using Keys = std::vector<std::pair<std::wstring, std::wstring>>;
  using Read = std::vector<std::pair<std::wstring, Keys>>;

  static Read ByParser(const shiftra::Profile& profile) {
    Read read;
    for (const std::wstring& section : profile.Sections()) {
      read.push_back({section, {}});
      for (const std::wstring& key : profile.Keys(section)) {
        std::wstring value = L"<fehlt>";
        profile.Find(section, key, value);
        read.back().second.push_back({key, value});
      }
    }
    return read;
  }

  static Read ByApi(const std::wstring& file) {
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str());  // read afresh
    auto names = [](const std::wstring& block) {
      std::vector<std::wstring> list;
      for (const wchar_t* name = block.c_str(); *name; name += wcslen(name) + 1)
        if (std::none_of(list.begin(), list.end(),
                         [&](const std::wstring& n) { return _wcsicmp(n.c_str(), name) == 0; }))
          list.push_back(name);
      return list;
    };
    std::wstring block(1 << 16, L'\0');
    block.resize(GetPrivateProfileSectionNamesW(block.data(), static_cast<DWORD>(block.size()), file.c_str()) + 1);
    Read read;
    for (const std::wstring& section : names(block)) {
      read.push_back({section, {}});
      std::wstring keys(1 << 16, L'\0');
      keys.resize(GetPrivateProfileStringW(section.c_str(), nullptr, L"", keys.data(),
                                           static_cast<DWORD>(keys.size()), file.c_str()) +
                  1);
      for (const std::wstring& key : names(keys)) {
        wchar_t value[4096];
        GetPrivateProfileStringW(section.c_str(), key.c_str(), L"<fehlt>", value, 4096, file.c_str());
        read.back().second.push_back({key, value});
      }
    }
    return read;
  }

  // The name in the other case: names match without regard to it.
  static std::wstring OtherCase(std::wstring name) {
    for (wchar_t& c : name) {
      const wchar_t upper =
          static_cast<wchar_t>(reinterpret_cast<ULONG_PTR>(CharUpperW(reinterpret_cast<LPWSTR>(c))));
      c = upper != c ? upper
                     : static_cast<wchar_t>(reinterpret_cast<ULONG_PTR>(CharLowerW(reinterpret_cast<LPWSTR>(c))));
    }
    return name;
  }

  static std::string Utf16(const std::wstring& text) {
    return "\xFF\xFE" + std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
  }
};

// Each fact of Windows' reader a row: the file's bytes and what the reader
// returns. Where Wine's reader agrees, it is asked too; where it reads
// otherwise (a header without "]", a name up to the last "]", a UTF-8 file),
// only the one-read parse is held to Windows.
TEST_F(ProfileTest, ReadsAFileAsWindowsReadsIt) {
  struct Row {
    const char* fact;
    std::string bytes;
    Read windows;
    bool wineReadsSo;
  } rows[] = {
      {"CR LF, LF and CR alone end lines",
       "[A]\r\nk=1\n[B]\rx=2\r\n\r[C]\n\ry=3",
       {{L"A", {{L"k", L"1"}}}, {L"B", {{L"x", L"2"}}}, {L"C", {{L"y", L"3"}}}},
       true},
      {"CR alone throughout", "[A]\rk=1\r[B]\rx=2\r", {{L"A", {{L"k", L"1"}}}, {L"B", {{L"x", L"2"}}}}, true},
      {"a header without ] is a section to the line's end",
       "[A\r\nk=1\r\n[B]\r\nx=2\r\n",
       {{L"A", {{L"k", L"1"}}}, {L"B", {{L"x", L"2"}}}},
       false},
      {"a section's name ends at the first ]",
       "[A]x]\r\nk=1\r\n[B] ] ; z\r\nx=2\r\n",
       {{L"A", {{L"k", L"1"}}}, {L"B", {{L"x", L"2"}}}},
       false},
      {"a missing [ makes no section",
       "[A]\r\nk=1\r\nB]\r\nx=2\r\n",
       {{L"A", {{L"k", L"1"}, {L"x", L"2"}}}},
       true},
      {"blanks (space, tab, vertical tab) around keys and values",
       "[A]\r\n \t\vk \t\v= \t\vv w \t\v\r\nk2 = wert = mehr \r\n",
       {{L"A", {{L"k", L"v w"}, {L"k2", L"wert = mehr"}}}},
       true},
      {"one pair of matching outer quotes",
       "[A]\r\na=\"q\"\r\nb='q'\r\nc=\"q'\r\nd=\"\r\ne=\"\"\r\nf= \" x \" \r\ng=\"a\"b\"\r\n",
       {{L"A",
         {{L"a", L"q"},
          {L"b", L"q"},
          {L"c", L"\"q'"},
          {L"d", L"\""},
          {L"e", L""},
          {L"f", L" x "},
          {L"g", L"a\"b"}}}},
       true},
      {"; starts a comment only at a line's start",
       "[A]\r\n;c=1\r\n \t;d=2\r\nf=4 ;x\r\n",
       {{L"A", {{L"f", L"4 ;x"}}}},
       true},
      {"# is an ordinary character", "[A]\r\n#e=3\r\n# [B]\r\n", {{L"A", {{L"#e", L"3"}}}}, true},
      {"a repeated section is passed over",
       "[A]\r\nk=1\r\n[B]\r\nx=1\r\n[a]\r\nk=3\r\nz=4\r\n",
       {{L"A", {{L"k", L"1"}}}, {L"B", {{L"x", L"1"}}}},
       true},
      {"of a repeated key the first counts", "[A]\r\nk=1\r\nK=2\r\n", {{L"A", {{L"k", L"1"}}}}, true},
      {"names match without regard to case",
       "[M\xFCller]\r\nSchl\xFCssel=1\r\n",
       {{L"M\u00FCller", {{L"Schl\u00FCssel", L"1"}}}},
       true},
      {"lines before the first section belong to none",
       "Version=2\r\n; Kopf\r\n[A]\r\nk=1\r\n",
       {{L"A", {{L"k", L"1"}}}},
       true},
      {"UTF-16 LE with its mark is Unicode",
       Utf16(L"[A]\r\nk=\u00FC\u0141\r\n[\u0141\u00F3d\u017A]\nx = ' y '\r"),
       {{L"A", {{L"k", L"\u00FC\u0141"}}}, {L"\u0141\u00F3d\u017A", {{L"x", L" y "}}}},
       true},
      {"UTF-8 with its mark: the section on the mark's line is lost, the rest is ANSI",
       "\xEF\xBB\xBF[A]\r\nk=1\r\n[B]\r\nx=\xC3\xBC\r\n",
       {{L"B", {{L"x", L"\u00C3\u00BC"}}}},
       false},
      {"UTF-8 with its mark, the first section on a later line",
       "\xEF\xBB\xBF; Mandanten\r\n[A]\r\nk=1\r\n",
       {{L"A", {{L"k", L"1"}}}},
       true},
  };
  const std::wstring file = Root() + L"leser.ini";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fact);
    WriteBytes(file, row.bytes);
    shiftra::Profile profile;
    ASSERT_TRUE(profile.Load(Ansi(file)));
    EXPECT_EQ(ByParser(profile), row.windows);
    if (row.wineReadsSo) {
      EXPECT_EQ(ByApi(file), row.windows) << "Wine's reader";
    }
    for (const auto& [section, keys] : row.windows)
      for (const auto& [key, value] : keys) {
        std::wstring found;
        EXPECT_TRUE(profile.Find(OtherCase(section), OtherCase(key), found)) << U8(OtherCase(key));
        EXPECT_EQ(found, value);
      }
    EXPECT_EQ(profile.Text(), row.bytes) << "read, not changed";
  }
  // A file that is not there is an empty profile; one that cannot be read is none.
  shiftra::Profile profile;
  EXPECT_TRUE(profile.Load(Ansi(Root() + L"fehlt.ini")));
  EXPECT_EQ(profile.Text(), "");
  HeldOpen locked(file, false);
  EXPECT_FALSE(profile.Load(Ansi(file)));
}

// A write changes the lines of the keys it sets and adds those it lacks, as
// Windows' own write does: comments, blank lines, what stands before the first
// section, a repeated section, the file's casing and line ends stay, in ANSI
// and in UTF-16 (where letters beyond the code page stay too).
TEST_F(ProfileTest, AWriteChangesOnlyTheLinesOfItsKeys) {
  const std::wstring before =
      L"; Mandanten der Firma\r\nVersion=2\r\n\r\n[Eins]\r\n  VoroIniPfad = c:\\Daten\\Eins  \r\n"
      L"; alter Pfad: d:\\x\r\nAndere=\"bleibt\"\r\n\r\n[Zwei]\rvoroinipfad=c:\\Daten\\Zwei\r"
      L"[eins]\r\nVoroIniPfad=doppelt\r\n# kein Kommentar=1\r\n[M\u00FCller\r\n; \u0141\u00F3d\u017A\r\nX=1";
  const std::wstring after =
      L"; Mandanten der Firma\r\nVersion=2\r\n\r\n[Eins]\r\nVoroIniPfad=p:\\Daten\\Eins\r\n"
      L"; alter Pfad: d:\\x\r\nAndere=\"bleibt\"\r\npCloud=1\r\n\r\n[Zwei]\rvoroinipfad=p:\\Daten\\Zwei\r"
      L"[eins]\r\nVoroIniPfad=doppelt\r\n# kein Kommentar=1\r\n[M\u00FCller\r\n; \u0141\u00F3d\u017A\r\nX=2\r\n"
      L"[Vier]\r\npCloud=1\r\n";
  for (const bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "UTF-16" : "ANSI");
    const std::string odd = wide ? "\x0A" : "";  // a last byte without its pair
    shiftra::Profile profile;
    profile.Parse((wide ? Utf16(before) : Ansi(before)) + odd);
    EXPECT_TRUE(profile.Set(L"EINS", L"voroinipfad", L"p:\\Daten\\Eins"));
    EXPECT_TRUE(profile.Set(L"eins", L"pCloud", L"1"));
    EXPECT_FALSE(profile.Set(L"Eins", L"Andere", L"\"bleibt\"")) << "as it is";
    EXPECT_TRUE(profile.Set(L"Zwei", L"VoroIniPfad", L"  p:\\Daten\\Zwei "));
    EXPECT_TRUE(profile.Set(L"m\u00DCller", L"x", L"2"));
    EXPECT_TRUE(profile.Set(L"Vier", L"pCloud", L"1"));
    const std::string expected = wide ? Utf16(after) + odd : Ansi(after);
    EXPECT_EQ(profile.Text(), expected);
    shiftra::Profile back;
    back.Parse(profile.Text());
    EXPECT_TRUE(back == profile);
    std::wstring value;
    EXPECT_TRUE(back.Find(L"EINS", L"VoroIniPfad", value));
    EXPECT_EQ(value, L"p:\\Daten\\Eins");
    EXPECT_EQ(back.Sections(), (std::vector<std::wstring>{L"Eins", L"Zwei", L"M\u00FCller", L"Vier"}))
        << "the repeated section is still passed over";
  }
}

// Keys set in memory and written once read back as the profile functions'
// own writes, key by key, leave them, in ANSI and in UTF-16.
TEST_F(ProfileTest, WrittenOnceReadsLikeWrittenKeyByKey) {
  const std::wstring text =
      L"; vorne\r\n[A]\r\nk1=alt\r\nohne\r\n; "
      L"Kommentar\r\n[B]\r\nx=\"q\"\r\n[M\u00FCller]\r\ny=\u00E4\r\n[a]\r\nk1=zweites\r\n";
  struct Change {
    const wchar_t *section, *key, *value;
  } changes[] = {{L"A", L"k1", L"neu"}, {L"a", L"K2", L"  zwei  "}, {L"A", L"ohne", L"jetzt"},
                 {L"C", L"c", L"3"},    {L"B", L"x", L"\"q\""},     {L"m\u00FCller", L"y", L"\u00F6"}};
  for (const bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "UTF-16" : "ANSI");
    const std::string bytes = wide ? Utf16(text) : Ansi(text);
    const std::wstring once = Root() + L"einmal.ini", byKey = Root() + L"einzeln.ini";
    WriteBytes(once, bytes);
    WriteBytes(byKey, bytes);
    shiftra::Profile profile;
    ASSERT_TRUE(profile.Load(Ansi(once)));
    for (const Change& change : changes) {
      profile.Set(change.section, change.key, change.value);
      WritePrivateProfileStringW(change.section, change.key, change.value, byKey.c_str());
    }
    EXPECT_FALSE(profile.Set(L"B", L"X", L"\"q\"")) << "nothing changed";
    ASSERT_TRUE(shiftra::WriteProfileText(Ansi(once), profile.Text()));
    EXPECT_EQ(ReadBytes(once).substr(0, 2), wide ? "\xFF\xFE" : "; ");
    shiftra::Profile written, keyByKey;
    ASSERT_TRUE(written.Load(Ansi(once)));
    ASSERT_TRUE(keyByKey.Load(Ansi(byKey)));
    EXPECT_TRUE(written == profile);
    EXPECT_TRUE(written == keyByKey) << written.Text() << "\n--\n" << keyByKey.Text();
    EXPECT_EQ(ByParser(written), ByApi(byKey));
  }
}

// The byte-for-byte proof: sizes, every byte, the last chunk of a large file,
// and nothing beyond what the sizes say.
class ProofTest : public WizardTest {};

TEST_F(ProofTest, CopiesAreTheSameOnlyByteForByte) {
  const std::string large(3 * 65536 + 17, 'x');
  std::string lastByte = large;
  lastByte.back() = 'y';
  std::string firstChunkEnd = large;
  firstChunkEnd[65535] = 'y';
  struct Case {
    const char* what;
    std::string source, copy;
    bool same;
  } cases[] = {
      {"both empty", "", "", true},
      {"equal", "abc", "abc", true},
      {"one byte differs", "abc", "abd", false},
      {"copy shorter", "abc", "ab", false},
      {"copy longer", "abc", "abcd", false},
      {"equal, several chunks", large, large, true},
      {"last byte of the last chunk", large, lastByte, false},
      {"last byte of the first chunk", large, firstChunkEnd, false},
  };
  const std::wstring source = Root() + L"quelle.bin", copy = Root() + L"kopie.bin";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(source, c.source);
    WriteBytes(copy, c.copy);
    std::uint64_t size = 99;
    EXPECT_EQ(shiftra::SameContent(Ansi(source), Ansi(copy), &size), c.same);
    if (c.same) {
      EXPECT_EQ(size, c.source.size());
    }
  }
  EXPECT_FALSE(shiftra::SameContent(Ansi(source), Ansi(Root() + L"fehlt.bin"))) << "a missing copy";
}

// Names as Windows has them: two that the ANSI code page would fold into one
// stay two, in the listing, the proof and the manifest, which an earlier
// version wrote in the ANSI code page and which still reads.
TEST_F(ProofTest, EveryNameAsWindowsHasIt) {
  const std::wstring source = Root() + L"quelle", target = Root() + L"ziel";
  const std::wstring names[] = {L"Angebot \u0141\u00F3d\u017A.pdf", L"\u041E\u0442\u0447\u0451\u0442.txt",
                                L"\u0141odz.txt", L"Lodz.txt"};
  MakeFolders(target);
  for (size_t i = 0; i < 4; ++i) {
    WriteBytes(source + L"\\" + names[i], std::string(i + 1, 'a'));
    if (i != 2) CopyFileW((source + L"\\" + names[i]).c_str(), (target + L"\\" + names[i]).c_str(), FALSE);
  }
  shiftra::FileSizes listed = shiftra::FilesBelow(Ansi(source));
  EXPECT_EQ(listed, (shiftra::FileSizes{{names[0], 1}, {names[1], 2}, {names[2], 3}, {names[3], 4}}));
  EXPECT_EQ(shiftra::Differences(Ansi(source), Ansi(target), true), std::vector<std::wstring>{names[2]});
  CopyFileW((source + L"\\" + names[2]).c_str(), (target + L"\\" + names[2]).c_str(), FALSE);
  EXPECT_EQ(shiftra::Differences(Ansi(source), Ansi(target), true), std::vector<std::wstring>{});

  ASSERT_TRUE(shiftra::WriteManifest(listed));
  shiftra::FileSizes back;
  EXPECT_TRUE(shiftra::ReadManifest(back));
  EXPECT_EQ(back, listed);
  WriteBytes(L"p:\\Temp\\Shiftra\\Manifest.txt", "Shiftra-Manifest 1\r\n3\tData\\M\xFCller.txt\r\n");
  EXPECT_TRUE(shiftra::ReadManifest(back));
  EXPECT_EQ(back, (shiftra::FileSizes{{L"Data\\M\u00FCller.txt", 3}}));
}

// What a master run again does with each file, judged against what the
// last run left on P: (its manifest) and what an earlier attempt of this
// run began (its journal), never by which side looks newer alone.
TEST_F(ProofTest, EachFileJudgedByWhatTheLastRunLeft) {
  using shiftra::Verdict;
  const std::uint64_t t = 134000000000000000ull, hour = 36000000000ull, second = 10000000ull;
  struct Entry {
    std::uint64_t size, written, sourceWritten;
    bool pending;
  };
  const Entry kNone{~0ull, 0, 0, false};
  struct Row {
    const char* what;
    shiftra::FileState source;
    std::optional<shiftra::FileState> onP;
    Entry last, journal;
    bool sameContent;
    Verdict verdict;
  } rows[] = {
      {"not on P:", {10, t}, {}, kNone, kNone, false, Verdict::New},
      {"as its source, to the second", {10, t}, {{10, t + second}}, kNone, kNone, false, Verdict::Same},
      {"as the last run left it, source unchanged",
       {10, t},
       {{10, t}},
       {10, t, t, false},
       kNone,
       false,
       Verdict::Same},
      {"the drive kept no time; as left, source unchanged",
       {10, t},
       {{10, t + hour}},
       {10, t + hour, t, false},
       kNone,
       false,
       Verdict::Unchanged},
      {"as left, the source changed since",
       {12, t + 2 * hour},
       {{10, t + hour}},
       {10, t + hour, t, false},
       kNone,
       false,
       Verdict::Replace},
      {"the office changed it on P:, the source not",
       {10, t},
       {{15, t + 3 * hour}},
       {10, t + hour, t, false},
       kNone,
       false,
       Verdict::Kept},
      {"changed on both sides",
       {12, t + 2 * hour},
       {{15, t + 3 * hour}},
       {10, t + hour, t, false},
       kNone,
       false,
       Verdict::Conflict},
      {"the office's, kept last time; the source unchanged",
       {10, t},
       {{15, t + 3 * hour}},
       {15, 0, t, false},
       kNone,
       false,
       Verdict::Kept},
      {"the office's, kept last time; the source changed",
       {12, t + 2 * hour},
       {{15, t + 3 * hour}},
       {15, 0, t, false},
       kNone,
       false,
       Verdict::Conflict},
      {"begun by this run before a stop, whole after all",
       {10, t},
       {{10, t + hour}},
       kNone,
       {0, 0, 0, true},
       true,
       Verdict::Same},
      {"begun by this run before a stop, half there",
       {10, t},
       {{5, t + hour}},
       kNone,
       {0, 0, 0, true},
       false,
       Verdict::Replace},
      {"proven by this run before a stop",
       {10, t},
       {{10, t + hour}},
       kNone,
       {10, t + hour, t, false},
       false,
       Verdict::Unchanged},
      {"robocopy's mark of a copy not finished",
       {10, t},
       {{10, 119600064000000000ull}},
       kNone,
       kNone,
       false,
       Verdict::Replace},
      {"nothing recorded: the same bytes", {10, t}, {{10, t + hour}}, kNone, kNone, true, Verdict::Same},
      {"nothing recorded: newer on P:", {10, t}, {{15, t + hour}}, kNone, kNone, false, Verdict::KeptNewer},
      {"nothing recorded: older on P:", {10, t}, {{15, t - hour}}, kNone, kNone, false, Verdict::Conflict},
      {"an older manifest of sizes only: as it left it",
       {12, t + 2 * hour},
       {{15, t + hour}},
       {15, 0, 0, false},
       kNone,
       false,
       Verdict::Replace},
      {"an older manifest of sizes only: changed since, newer on P:",
       {10, t},
       {{15, t + hour}},
       {12, 0, 0, false},
       kNone,
       false,
       Verdict::KeptNewer},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto entry = [](const Entry& e, std::optional<shiftra::ManifestEntry>& out) -> const shiftra::ManifestEntry* {
      if (e.size == ~0ull) return nullptr;
      out = shiftra::ManifestEntry{L"Data\\Doku.3db", e.size, e.written, e.sourceWritten, e.pending};
      return &*out;
    };
    std::optional<shiftra::ManifestEntry> last, journal;
    bool asked = false;
    const Verdict verdict = shiftra::Judge(row.source, row.onP ? &*row.onP : nullptr, entry(row.last, last),
                                           entry(row.journal, journal), [&] {
                                             asked = true;
                                             return row.sameContent;
                                           });
    EXPECT_EQ(static_cast<int>(verdict), static_cast<int>(row.verdict));
    if (row.last.size != ~0ull) {
      EXPECT_FALSE(asked) << "with a record, no file is read";
    }
  }
  // Where P:'s version goes when both sides changed: no colon in the name.
  const std::wstring beside =
      shiftra::BesideName(L"p:\\Data\\Doku.3db", t, [](const std::wstring&) { return false; });
  EXPECT_EQ(beside.find(L':', 2), std::wstring::npos) << U8(beside);
  EXPECT_EQ(beside.rfind(L"p:\\Data\\Doku (P ", 0), 0u) << U8(beside);
  EXPECT_EQ(beside.substr(beside.size() - 5), L").3db");
}

// The manifest: every version still reads; its keys are one form whatever
// form the data folder had; and it is read in pieces, at any size.
TEST_F(ProofTest, TheManifestReadsAtAnySizeInEveryForm) {
  shiftra::Manifest written;
  shiftra::Add(written, {L"\\SERVER\\Daten\\Firma\\Stammdaten\\Doku.3db", 3, 4, 5, false});
  shiftra::Add(written, {L"Voro4000Data\\Firma\\Stammdaten\\Projekt.3db", 6, 7, 8, false});
  ASSERT_TRUE(shiftra::WriteManifest(written));
  shiftra::Manifest back;
  ASSERT_TRUE(shiftra::ReadManifest(back));
  ASSERT_EQ(back.size(), 2u);
  const shiftra::ManifestEntry* share = shiftra::Find(back, L"server\\daten\\FIRMA\\Stammdaten\\Doku.3db");
  ASSERT_NE(share, nullptr) << "a server share's folder, as the register names it on P:";
  EXPECT_EQ(share->size, 3u);
  EXPECT_EQ(share->written, 4u);
  EXPECT_EQ(share->sourceWritten, 5u);
  EXPECT_NE(shiftra::Find(back, L"Voro4000Data\\\\Firma\\Stammdaten\\Projekt.3db"), nullptr);

  // Larger than any whole read would take.
  std::string big = "\xEF\xBB\xBFShiftra-Manifest 3\r\n";
  const std::string longName(1 << 20, 'x');
  for (int i = 0; i < 70; ++i) big += "1\t2\t3\tData\\" + std::to_string(i) + longName + "\r\n";
  WriteBytes(L"p:\\Temp\\Shiftra\\Manifest.txt", big);
  EXPECT_TRUE(shiftra::ReadManifest(back));
  EXPECT_EQ(back.size(), 70u);
  // Cut short, it is no manifest.
  WriteBytes(L"p:\\Temp\\Shiftra\\Manifest.txt", big.substr(0, big.size() - 2));
  EXPECT_FALSE(shiftra::ReadManifest(back));
}

}  // namespace

namespace {

// robocopy's log as it grows, whatever robocopy's language: a file's line
// is written when its copy starts, so a file counts once the next line or
// the table follows, and the last one once robocopy has ended. A file with
// an error counts as failed, not copied, and its bytes are no longer to come.
TEST_F(DataFolderTest, TheCopysFiguresComeFromTheLinesRobocopyAdds) {
  const std::wstring log = Root() + L"robocopy.txt";
  WriteBytes(log, "\t    New File  \t\t       999\tfrueher.dat\r\n");  // an earlier copy's
  shiftra::CopyWatch watch(log, 4, 4000);
  auto add = [&](const std::string& text) { WriteBytes(log, ReadBytes(log) + text); };
  add("\r\n  Source : C:\\Daten\\\r\n"
      "\t  New Dir          4\tC:\\Daten\\Belege\\\r\n"
      "\t    New File  \t\t      1000\tbeleg1.dat\r\n"
      "\t    Neue Datei\t\t      1500\tbeleg2.dat\r\n"
      "\t    Newer     \t\t       500\tbel");
  watch.Poll();
  EXPECT_EQ(watch.FilesCopied(), 1u);
  EXPECT_EQ(watch.BytesCopied(), 1000u);
  EXPECT_EQ(watch.Now().text.find(L"1 von 4 Dateien, 1000 Bytes von 3,9 KB, "), 0u) << U8(watch.Now().text);
  add("eg3.dat\r\n"
      "2026/12/17 02:00:00 ERROR 5 (0x00000005) Copying File C:\\Daten\\Belege\\beleg3.dat\r\n"
      "Access is denied.\r\n"
      "\t    New File  \t\t      1000\tbeleg4.dat\r\n");
  watch.Poll();
  EXPECT_EQ(watch.FilesCopied(), 2u);
  EXPECT_EQ(watch.FilesFailed(), 1u);
  const std::wstring failed = watch.Now().text;
  EXPECT_EQ(failed.find(L"2 von 4 Dateien, 2,4 KB von 3,9 KB, "), 0u) << U8(failed);
  EXPECT_EQ(failed.substr(failed.size() - 18), L", 1 fehlgeschlagen") << U8(failed);
  // The last copy is over when robocopy has ended.
  watch.Ended();
  EXPECT_EQ(watch.FilesCopied(), 3u);
  EXPECT_EQ(watch.BytesCopied(), 3500u);
  EXPECT_EQ(watch.Now().done, 3500u);
  EXPECT_EQ(watch.Now().total, 4000u);
}

TEST(TimeLeft, InTheUnitThatFits) {
  const std::pair<double, const wchar_t*> rows[] = {{0.2, L"noch 0 s"},
                                                    {44.6, L"noch 45 s"},
                                                    {61, L"noch 1 min"},
                                                    {719, L"noch 12 min"},
                                                    {3900, L"noch 1 h 05 min"}};
  for (const auto& [seconds, text] : rows) EXPECT_EQ(shiftra::TimeLeft(seconds), text) << seconds;
}

}  // namespace
