// The wizard's steps on real files with drive P: mapped, in a real window.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <regex>

#include "Claim.h"
#include "Fenerrortext.h"
#include "Fenstrings.h"
#include "Files.h"
#include "Iniaccessor.h"
#include "Profile.h"
#include "Progress.h"
#include "Proof.h"
#include "Robocopy.h"
#include "ShiftraFixture.h"
#include "StepTools.h"

namespace {
using namespace fentest;
namespace steps = shiftra::steps;
using shiftra::Box;

const std::wstring kLength = L"Bei Data-Ordner stimmt L\u00E4nge nicht\n\n";

class PreconditionsTest : public WizardTest {};

TEST_F(PreconditionsTest, CountClientsFromTheRegisterInUse) {
  RunState().clients = {"alt"};
  EXPECT_FALSE(steps::CountClients(RunState()));
  EXPECT_EQ(Texts(), std::vector<std::wstring>{L"Keine Mandanten.ini vorhanden"});
  EXPECT_EQ(View().Count(), L"0");
  EXPECT_FALSE(Ticked(Box::ClientCount));
  EXPECT_EQ(RunState().clients, std::vector<std::string>{"alt"});

  // A register without sections counts as missing, also when it is the .fxt.
  WriteText(ExeFolder() + L"Mandanten.fxt", {"; leer"});
  WriteText(Register(), {"[A]", "[B]"});
  EXPECT_FALSE(steps::CountClients(RunState()));
  EXPECT_EQ(messages_.back().text, L"Keine Mandanten.ini vorhanden");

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
  EXPECT_EQ(Texts(), std::vector<std::wstring>(2, L"pCloud Laufwerk P: nicht aktiv"));
}

TEST_F(PreconditionsTest, SecondMigrationIsRefused) {
  EXPECT_FALSE(steps::IsAlreadyMigrated(RunState()));
  EXPECT_TRUE(messages_.empty());
  MakeFolders(L"p:\\Temp\\Mandanten.ini");  // a folder of that name counts too
  EXPECT_TRUE(steps::IsAlreadyMigrated(RunState()));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].kind, Told::Box);
  EXPECT_EQ(messages_[0].text, L"Eine zweite Umstellung ist nicht m\u00F6glich!");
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
            L"(Windows-Benutzer emil), begonnen am 16.12.2026 08:15:00.");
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
    std::wstring says;
  } rows[] = {
      {"another PC", "MASTER PC: BUERO9\r\nWindows-Benutzer: emil\r\nseit: 16.12.2026 08:15:00\r\n",
       L"Eine zweite Umstellung ist nicht m\u00F6glich: P: wird seit 16.12.2026 08:15:00 vom MASTER PC BUERO9 "
       L"(Windows-Benutzer emil) umgestellt.\n\nDie Umstellung dort zu Ende f\u00FChren"},
      {"this PC, another Windows user", thisPc + "Windows-Benutzer: emil\r\nseit: 16.12.2026 08:15:00\r\n",
       L"Eine zweite Umstellung ist nicht m\u00F6glich: P: wird seit 16.12.2026 08:15:00 vom MASTER PC " +
           self.pc + L" (Windows-Benutzer emil) umgestellt."},
      {"an empty claim", "",
       L"p:\\Temp\\Shiftra\\MASTER PC.txt kann nicht gelesen werden: kein MASTER PC eingetragen"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    WriteBytes(kClaim, row.claim);
    messages_.clear();
    EXPECT_FALSE(steps::ClaimCloudDrive(RunState()));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text.find(row.says), 0u) << U8(messages_[0].text);
    EXPECT_EQ(ReadBytes(kClaim), row.claim) << "the claim stays";
  }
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

// Before anything is copied: a register in use that the hand-over does not
// carry, and clients whose data the copy of the data folder would miss.
TEST_F(PreconditionsTest, WhatTheRunCannotCarryIsRefused) {
  WriteText(Register(), {"[A]", "VoroIniPfad=" + A(Root() + L"Daten\\A")});
  EXPECT_TRUE(steps::CheckRegisterInUse(RunState()));
  WriteText(ExeFolder() + L"Mandanten.fxt", {"[A]", "VoroIniPfad=" + A(Root() + L"Daten\\A")});
  EXPECT_FALSE(steps::CheckRegisterInUse(RunState()));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text.find(L"Tarvos Voro liest die Mandanten auf diesem PC aus der Mandanten.fxt, nicht "
                                   L"aus der Mandanten.ini: " +
                                   ExeFolder() + L"Mandanten.fxt\n\n"),
            0u)
      << U8(messages_[0].text);
  EXPECT_NE(messages_[0].text.find(L"Mandanten.fxt umbenennen"), std::wstring::npos);
  DeleteFileW((ExeFolder() + L"Mandanten.fxt").c_str());

  const std::string data = A(Root() + L"Daten");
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
       {"[A]", "VoroIniPfad=" + data + "\\A", "[B]", "VoroIniPfad=" + A(Root() + L"Woanders\\B")},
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

TEST_F(DataFolderTest, CopiesTheFolderAboveTheFirstClientsFolder) {
  InstallationPlan plan = Plan();
  MakeInstallation(plan);
  WriteBytes(plan.dataRoot + L"\\Gemeinsam\\x.txt", "x");
  // A trailing backslash loses its empty last part.
  IniAccessor(A(Register()))
      .WriteString(plan.clients[0], "VoroIniPfad",
                   A(plan.dataRoot + L"\\" + ClientFolder(plan.clients[0]) + L"\\"));
  ASSERT_TRUE(steps::CountClients(RunState()));
  View().Set(Box::MasterDrive);
  EXPECT_TRUE(steps::CopyDataFolder(RunState()));
  EXPECT_TRUE(Ticked(Box::DataCopy));
  EXPECT_TRUE(messages_.empty());
  // /XO: a file on P: newer than its source stays.
  EXPECT_EQ(RobocopyCalls(), U8(plan.dataRoot) + "|" + U8(OnP(plan.dataRoot)) + "|/e|/XO|/FFT|/R:2|/W:5\n");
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
    EXPECT_EQ(Texts(), std::vector<std::wstring>{kLength + L"Erster Mandant"}) << path;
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
  IniAccessor published(A(Staged()));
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
// the profile functions know how to write goes key by key.
TEST_F(RegisterHandOverTest, TheAdjustedStageKeepsItsEncoding) {
  const std::wstring text = L"[A]\r\nVoroIniPfad=c:\\D\\A\r\n[B]\r\nVoroIniPfad=c:\\D\\B\r\nAndere=bleibt\r\n";
  struct Row {
    const char* what;
    std::string mark;
    std::string bytes;
  } rows[] = {
      {"ANSI", "", A(text)},
      {"UTF-16 LE", "\xFF\xFE", std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2)},
      {"UTF-8", "\xEF\xBB\xBF", U8(text)},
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
    IniAccessor stage(A(Staged()));
    EXPECT_EQ(stage.ReadSections(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(stage.ReadString("A", "VoroIniPfad", "?"), "p:\\D\\A");
    EXPECT_EQ(stage.ReadString("B", "VoroIniPfad", "?"), "p:\\D\\B");
    EXPECT_EQ(stage.ReadString("B", "Andere", "?"), "bleibt");
    EXPECT_EQ(stage.ReadString("C", "UserAPName", "?"), "Anna");
    EXPECT_EQ(stage.ReadString("C", "pCloud", "?"), "1");
  }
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
  EXPECT_EQ(ListTree(AppData() + L"\\Voro Sicherung\\" + W(kept[0])), ListTree(SettingsDir()));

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
  EXPECT_EQ(ReadBytes(ExeFolder() + W(later)), second);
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
    return IniAccessor(A(SettingsDir() + L"\\VoroAppData_" + fen::ToWide(client) + L".fen"))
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
      EXPECT_EQ(Entry(client, e.section, e.key), A(target + L"\\" + name));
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
  WriteText(Register(), {"[Firma]", "VoroIniPfad=" + A(Root() + L"Daten\\Firma")});
  std::string slashed = A(images + L"\\a\\logo.bmp");
  for (char& c : slashed)
    if (c == '\\') c = '/';
  WriteText(SettingsDir() + L"\\VoroAppData_Firma.fen",
            {"[Logo1]", "Pfad=" + slashed, "[FussLogo1]", "Pfad=" + A(images + L"\\b\\logo.bmp"), "[Logo2]",
             "Pfad=" + A(images + L"\\fehlt.png"), "[EZ]", "Pfad=ohneOrdner.png", "[RegieRechnung]",
             "Pfad=" + A(images + L"\\a\\logo.bmp"), "PfadFS=" + A(images + L"\\b\\")});
  ASSERT_TRUE(steps::CountClients(RunState()));
  EXPECT_TRUE(steps::CopyLogos(RunState()));
  EXPECT_TRUE(messages_.empty());
  const std::string target = A(OnP(Root() + L"Daten\\Firma"));
  // Same names from two folders: each keeps its file; one file named twice
  // is one copy.
  EXPECT_EQ(Entry("Firma", "Logo1", "Pfad"), target + "\\logo.bmp");
  EXPECT_EQ(Entry("Firma", "FussLogo1", "Pfad"), target + "\\logo (2).bmp");
  EXPECT_EQ(Entry("Firma", "RegieRechnung", "Pfad"), target + "\\logo.bmp");
  EXPECT_EQ(ReadBytes(OnP(Root() + L"Daten\\Firma") + L"\\logo.bmp"), "A");
  EXPECT_EQ(ReadBytes(OnP(Root() + L"Daten\\Firma") + L"\\logo (2).bmp"), "B");
  // A missing file: the entry stays.
  EXPECT_EQ(Entry("Firma", "Logo2", "Pfad"), A(images + L"\\fehlt.png"));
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
  WriteText(Register(), {"[Firma]", "VoroIniPfad=" + A(Root() + L"Daten\\Firma")});
  WriteText(SettingsDir() + L"\\VoroAppData_Firma.fen",
            {"[Logo1]", "Pfad=" + A(images + L"\\Kopf\\logo.bmp"), "[FussLogo1]",
             "Pfad=" + A(images + L"\\Fuss\\logo.bmp"), "[Logo2]", "Pfad=" + A(images + L"\\Alt\\stempel.png"),
             "[EZ]", "Pfad=" + A(images + L"\\Gleich\\marke"), "[LogoAus1]", "Pfad=n:\\Logos\\weg.png"});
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
    EXPECT_EQ(Entry("Firma", row.section, "Pfad"), A(row.entry)) << row.section;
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
      IniAccessor(A(SettingsDir() + L"\\VoroAppData_Eins.fen")).WriteString(entries[i], "Pfad", row.missing[i]);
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
  IniAccessor(A(Register())).WriteString("Zwei", "VoroIniPfad", "");
  ASSERT_TRUE(steps::CountClients(RunState()));
  View().Set(Box::MasterDrive);
  EXPECT_FALSE(steps::CopyLogos(RunState()));
  EXPECT_EQ(Texts(), std::vector<std::wstring>{kLength + L"Zwei"});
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

// A settings file is written once when its sections, as the profile reader
// returns them, are all it holds but blank lines; one with more (a comment)
// goes key by key and keeps it. Either way the other keys stay.
TEST_F(LogoTest, SettingsKeepWhatTheyHoldBesideTheEntries) {
  const std::wstring images = Root() + L"Bilder";
  WriteBytes(images + L"\\logo.bmp", "L");
  WriteText(Register(), {"[Schlicht]", "VoroIniPfad=" + A(Root() + L"Daten\\Schlicht"), "[Kommentiert]",
                         "VoroIniPfad=" + A(Root() + L"Daten\\Kommentiert")});
  const std::vector<std::string> settings = {"[Allgemein]",
                                             "SchreibeLog=1",
                                             "",
                                             "[Logo1]",
                                             "Breite=120",
                                             "Pfad=" + A(images + L"\\logo.bmp"),
                                             "",
                                             "[EZ]",
                                             "Pfad=\"" + A(images + L"\\logo.bmp") + "\""};
  WriteText(SettingsDir() + L"\\VoroAppData_Schlicht.fen", settings);
  std::vector<std::string> commented = settings;
  commented.insert(commented.begin() + 3, "; vom Anwender");
  WriteText(SettingsDir() + L"\\VoroAppData_Kommentiert.fen", commented);
  ASSERT_TRUE(steps::CountClients(RunState()));
  EXPECT_TRUE(steps::CopyLogos(RunState()));
  EXPECT_TRUE(messages_.empty());
  for (const std::string client : {"Schlicht", "Kommentiert"}) {
    SCOPED_TRACE(client);
    const std::string target = A(OnP(Root() + L"Daten\\" + W(client)));
    EXPECT_EQ(Entry(client, "Logo1", "Pfad"), target + "\\logo.bmp");
    EXPECT_EQ(Entry(client, "EZ", "Pfad"), target + "\\logo.bmp");
    EXPECT_EQ(Entry(client, "Logo1", "Breite"), "120");
    EXPECT_EQ(Entry(client, "Allgemein", "SchreibeLog"), "1");
    EXPECT_EQ(Entry(client, "ListeRap", "PfadFS"), "") << "every entry is written";
  }
  EXPECT_NE(ReadBytes(SettingsDir() + L"\\VoroAppData_Kommentiert.fen").find("; vom Anwender"), std::string::npos);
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
  IniAccessor(A(SettingsDir() + L"\\VoroAppData_Eins.fen")).WriteString("Logo1", "Pfad", A(other));
  EXPECT_TRUE(steps::CopyLogos(RunState()));
  const std::wstring target = OnP(plan.dataRoot) + L"\\Eins";
  EXPECT_EQ(Entry("Eins", "Logo1", "Pfad"), A(target + L"\\anders.png"));
  EXPECT_EQ(ReadBytes(target + L"\\anders.png"), "anders");
  EXPECT_EQ(Entry("Eins", "Logo2", "Pfad"), A(target + L"\\Logo2Pfad.png"));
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
                                                         R"(seit \d\d\.\d\d\.\d{4} \d\d:\d\d\.$)")))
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
  ASSERT_TRUE(shiftra::WriteManifest({}));
  messages_.clear();
  EXPECT_FALSE(steps::FetchSettings(RunState()));
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_NE(messages_[1].text.find(L"robocopy-Code 16"), std::wstring::npos);
}

class SyncTest : public WizardTest {};

TEST_F(SyncTest, DatabasesOfEveryClientAreCopied) {
  InstallationPlan plan = Plan();
  MakeInstallation(plan);
  // One client without Projekt.3db, one whose data folder ends in a backslash.
  DeleteFileW((plan.dataRoot + L"\\" + ClientFolder(plan.clients[1]) + L"\\Stammdaten\\Projekt.3db").c_str());
  IniAccessor(A(Register()))
      .WriteString(plan.clients[2], "VoroIniPfad",
                   A(plan.dataRoot + L"\\" + ClientFolder(plan.clients[2]) + L"\\"));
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
  const std::string gone = "[Alt]\r\nVoroIniPfad=" + A(plan.dataRoot + L"\\Alt") + "\r\n";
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
  EXPECT_NE(report.find("gesichert: " + A(doku) + " -> "), std::string::npos) << report;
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
  IniAccessor(A(Register())).WriteString("Eins", "VoroIniPfad", A(moved));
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
    HeldOpen locked(folder + L"\\Doku.3db", false);
    EXPECT_EQ(M().RunMaster(L"Anna"), shiftra::Migration::Outcome::Stopped);
  }
  ASSERT_FALSE(messages_.empty());
  const std::wstring why = fen::SystemMessage(ERROR_SHARING_VIOLATION);
  EXPECT_EQ(messages_.back().text.find(L"Datenbank konnte nicht kopiert werden: " + why + L"\n\n"), 0u)
      << U8(messages_.back().text);
}

// What the profile reader returns is what a file written from it holds.
class ProfileTest : public WizardTest {};

TEST_F(ProfileTest, TheReaderReturnsSectionsWithoutCommentsOrBlankLines) {
  const std::wstring file = Root() + L"profil.ini";
  WriteText(file, {"; vorne", "Vorher=1", "", "[A]", "; Kommentar", "k1 = \"in Anfuehrungszeichen\" ", "",
                   "ohne Gleichheitszeichen", "k2='x'", "K1=zweiter", "[B]", "x=1", "[a]", "doppelt=1"});
  shiftra::Profile profile;
  std::string bytes;
  ASSERT_TRUE(profile.Load(A(file), &bytes));
  EXPECT_EQ(profile.TextEncoding(), shiftra::Profile::Encoding::Ansi);
  // Quotes stay; comments, blank lines, blanks around "=", what stands before
  // the first section and a repeated section do not.
  EXPECT_EQ(profile.Text(),
            "[A]\r\nk1=\"in Anfuehrungszeichen\"\r\nohne Gleichheitszeichen\r\nk2='x'\r\nK1=zweiter\r\n"
            "[B]\r\nx=1\r\n");
  EXPECT_FALSE(profile.HoldsOnly(bytes));
  std::wstring value;
  EXPECT_TRUE(profile.Find(L"a", L"K1", value));
  EXPECT_EQ(value, L"\"in Anfuehrungszeichen\"") << "the first key of the name";
  EXPECT_TRUE(profile.Find(L"A", L"ohne Gleichheitszeichen", value));
  EXPECT_EQ(value, L"");
  EXPECT_FALSE(profile.Find(L"A", L"doppelt", value)) << "the repeated section is not read";
  // Blank lines alone are nothing to lose.
  WriteText(file, {"[A]", "k=1", "", "[B]", "", "x=2", ""});
  ASSERT_TRUE(profile.Load(A(file), &bytes));
  EXPECT_TRUE(profile.HoldsOnly(bytes));
  // A file that is not there is an empty profile; one that cannot be read is none.
  EXPECT_TRUE(profile.Load(A(Root() + L"fehlt.ini"), &bytes));
  EXPECT_EQ(profile.Text(), "");
  HeldOpen locked(file, false);
  EXPECT_FALSE(profile.Load(A(file), &bytes));
}

// The file is parsed in one read; what comes out must be what the reader
// itself returns, section by section, for files written by people.
TEST_F(ProfileTest, OneReadFindsWhatTheReaderReturns) {
  const std::vector<std::vector<std::string>> files = {
      {"vorher=1", "[A]", "k1 = wert = mehr ", "\tk2\t=\t x ", "k3=", "; Kommentar", "  ;eingerueckt",
       "nur Text  ", "[ Leer ]", "a=1", "  [B]  ", "b=\"q\"", "[a]", "doppelt=1", "[C", "c=1", "[D]", "[E", "e=1"},
      {"[Mandant 1]", "VoroIniPfad=C:\\Daten\\M1", "pCloud=1", "", "[Mandant 2]", "", "VoroIniPfad = C:\\D\\M2 "},
  };
  for (const auto& lines : files) {
    SCOPED_TRACE(lines[1]);
    const std::wstring file = Root() + L"leser.ini";
    WriteText(file, lines);
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str());  // the reader reads it afresh
    std::wstring byReader;
    std::vector<std::wstring> seen;
    wchar_t names[4096], section[4096];
    const DWORD n = GetPrivateProfileSectionNamesW(names, 4096, file.c_str());
    for (const wchar_t* name = names; name < names + n && *name; name += wcslen(name) + 1) {
      if (std::any_of(seen.begin(), seen.end(),
                      [&](const std::wstring& s) { return _wcsicmp(s.c_str(), name) == 0; }))
        continue;
      seen.push_back(name);
      byReader += L"[" + std::wstring(name) + L"]\r\n";
      const DWORD m = GetPrivateProfileSectionW(name, section, 4096, file.c_str());
      for (const wchar_t* line = section; line < section + m && *line; line += wcslen(line) + 1)
        byReader += std::wstring(line) + L"\r\n";
    }
    shiftra::Profile profile;
    ASSERT_TRUE(profile.Load(A(file)));
    EXPECT_EQ(profile.Text(), A(byReader));
  }
}

// Keys set in memory and written once read back as the profile functions'
// own writes, key by key, leave them, in ANSI and in UTF-16.
TEST_F(ProfileTest, WrittenOnceReadsLikeWrittenKeyByKey) {
  const std::wstring text = L"[A]\r\nk1=alt\r\nohne\r\n[B]\r\nx=\"q\"\r\n[M\u00FCller]\r\ny=\u00E4\r\n";
  struct Change {
    const wchar_t *section, *key, *value;
  } changes[] = {{L"A", L"k1", L"neu"}, {L"a", L"K2", L"  zwei  "}, {L"A", L"ohne", L"jetzt"},
                 {L"C", L"c", L"3"},    {L"B", L"x", L"\"q\""},     {L"m\u00FCller", L"y", L"\u00F6"}};
  for (const bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "UTF-16" : "ANSI");
    const std::string bytes =
        wide ? "\xFF\xFE" + std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2) : A(text);
    const std::wstring once = Root() + L"einmal.ini", byKey = Root() + L"einzeln.ini";
    WriteBytes(once, bytes);
    WriteBytes(byKey, bytes);
    shiftra::Profile profile;
    ASSERT_TRUE(profile.Load(A(once)));
    for (const Change& change : changes) {
      profile.Set(change.section, change.key, change.value);
      WritePrivateProfileStringW(change.section, change.key, change.value, byKey.c_str());
    }
    EXPECT_FALSE(profile.Set(L"B", L"X", L"\"q\"")) << "nothing changed";
    ASSERT_TRUE(shiftra::WriteProfileText(A(once), profile.Text()));
    EXPECT_EQ(ReadBytes(once).substr(0, 2), wide ? "\xFF\xFE" : "[A");
    shiftra::Profile written, keyByKey;
    ASSERT_TRUE(written.Load(A(once)));
    ASSERT_TRUE(keyByKey.Load(A(byKey)));
    EXPECT_TRUE(written == profile);
    EXPECT_TRUE(written == keyByKey) << written.Text() << "\n--\n" << keyByKey.Text();
    EXPECT_TRUE(written.HoldsOnly(ReadBytes(once)));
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
    EXPECT_EQ(shiftra::SameContent(A(source), A(copy), &size), c.same);
    if (c.same) {
      EXPECT_EQ(size, c.source.size());
    }
  }
  EXPECT_FALSE(shiftra::SameContent(A(source), A(Root() + L"fehlt.bin"))) << "a missing copy";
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
  shiftra::FileSizes listed = shiftra::FilesBelow(A(source));
  EXPECT_EQ(listed, (shiftra::FileSizes{{names[0], 1}, {names[1], 2}, {names[2], 3}, {names[3], 4}}));
  EXPECT_EQ(shiftra::Differences(A(source), A(target), true), std::vector<std::wstring>{names[2]});
  CopyFileW((source + L"\\" + names[2]).c_str(), (target + L"\\" + names[2]).c_str(), FALSE);
  EXPECT_EQ(shiftra::Differences(A(source), A(target), true), std::vector<std::wstring>{});

  ASSERT_TRUE(shiftra::WriteManifest(listed));
  shiftra::FileSizes back;
  EXPECT_TRUE(shiftra::ReadManifest(back));
  EXPECT_EQ(back, listed);
  WriteBytes(L"p:\\Temp\\Shiftra\\Manifest.txt", "Shiftra-Manifest 1\r\n3\tData\\M\xFCller.txt\r\n");
  EXPECT_TRUE(shiftra::ReadManifest(back));
  EXPECT_EQ(back, (shiftra::FileSizes{{L"Data\\M\u00FCller.txt", 3}}));
}

// A copy with /XO leaves a target that is newer than its source: the proof
// takes it as it is there. Within the cloud drive's 2 s it is no newer.
TEST_F(ProofTest, AFileNewerOnTheTargetIsKeptNotADifference) {
  const std::wstring source = Root() + L"quelle", target = Root() + L"ziel";
  struct Row {
    const char* what;
    std::string there;
    long long later;  // seconds the target was written after its source
    bool kept, differs;
  } rows[] = {
      {"an hour later, grown", "alt und gewachsen", 3600, true, false},
      {"an hour later, same size", "neu", 3600, true, false},
      {"a second later, grown", "alt und gewachsen", 1, false, true},
      {"an hour earlier, grown", "alt und gewachsen", -3600, false, true},
      {"an hour earlier, same", "alt", -3600, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    WriteBytes(source + L"\\Stammdaten\\Doku.3db", "alt");
    WriteBytes(target + L"\\Stammdaten\\Doku.3db", row.there);
    ASSERT_TRUE(
        SetWrittenAfter(target + L"\\Stammdaten\\Doku.3db", source + L"\\Stammdaten\\Doku.3db", row.later));

    shiftra::FileTimes times;
    shiftra::FileSizes listed = shiftra::FilesBelow(A(source), &times);
    shiftra::NewerKept kept{&times, {}};
    const std::vector<std::wstring> differ = shiftra::Differences(A(source), listed, A(target), false, &kept);
    const std::wstring path = L"Stammdaten\\Doku.3db";
    EXPECT_EQ(kept.paths, row.kept ? std::vector<std::wstring>{path} : std::vector<std::wstring>{});
    EXPECT_EQ(differ, row.differs ? std::vector<std::wstring>{path} : std::vector<std::wstring>{});
    EXPECT_EQ(listed[path], row.kept ? row.there.size() : 3u) << "the size the manifest gets";
  }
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
