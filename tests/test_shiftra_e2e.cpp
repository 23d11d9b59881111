// The real Shiftra.exe in its real window, driven from outside as a user
// would: type the user name, click START, answer what the windows ask.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fenbase/Fentext.h"
#include "shiftra/window/Ids.h"
#include "tests/Finished.h"
#include "tests/StopTexts.h"
#include "tests/support/GuiDriver.h"
#include "tests/support/Installation.h"
#include "tests/support/Processes.h"
#include "tests/support/Sandbox.h"

namespace fentest {
namespace {

namespace id = shiftra_id;

// Every check box of the window.
const int kBoxes[] = {
    id::ClientCount,      id::MasterDrive,       id::DataCopy,    id::RegisterToP,       id::Logos,
    id::RegisterAdjusted, id::SettingsToP,       id::RegisterToC, id::MasterSyncFolders, id::MasterDatabases,
    id::FollowDrive,      id::FollowRegisterToC, id::SettingsToC, id::FollowDatabases,   id::FollowSyncFolders};

std::wstring ReadIni(const std::wstring& file, const std::string& section, const std::string& key) {
  wchar_t value[2048] = L"";
  GetPrivateProfileStringW(fen::ToWide(section).c_str(), fen::ToWide(key).c_str(), L"<none>", value, 2048,
                           file.c_str());
  return value;
}

// The name the PC's record on P: has.
std::string ThisPc() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  return GetComputerNameW(name, &size) ? U8(name) : "PC";
}

class ShiftraWindowTest : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    dataRoot_ = Root() + L"Voro4000Data";
  }

  InstallationPlan Plan(const std::wstring& programFolder, const std::wstring& appData) const {
    InstallationPlan plan;
    plan.programFolder = programFolder;
    plan.appData = appData;
    plan.dataRoot = dataRoot_;
    plan.imageRoot = Root() + L"Bilder";
    plan.clients = DefaultClients();
    plan.extraDataFiles = 7;
    return plan;
  }

  // Starts the wizard of a program folder and waits for its window.
  void Launch(const std::wstring& programFolder) {
    std::wstring exe = programFolder + L"Shiftra.exe";
    if (programFolder != ExeFolder()) {
      ASSERT_TRUE(CopyFileW((ExeFolder() + L"Shiftra.exe").c_str(), exe.c_str(), FALSE));
    }
    app_ = std::make_unique<AppProcess>();
    ASSERT_TRUE(app_->Start(exe));
    window_ = app_->WaitWindow(L"Shiftra");
    ASSERT_NE(nullptr, window_) << "the wizard window did not open";
  }

  void EnterUserName(const std::wstring& name) {
    HWND edit = FindControl(window_, id::UserName);
    ClearEdit(edit);
    TypeText(edit, name);
  }
  void ClickStart(bool follow) { Click(FindControl(window_, follow ? id::StartFollow : id::StartMaster)); }

  std::set<int> Ticked() const {
    std::set<int> ticked;
    for (int box : kBoxes)
      if (IsChecked(FindControl(window_, box))) ticked.insert(box);
    return ticked;
  }
  std::wstring Count() const { return TextOf(FindControl(window_, id::ClientCountLabel)); }

  // Answers prompts until the wizard closes or asks something not in `answers`.
  // Returns the prompts seen, without their report lines (in reports_);
  // `whileOpen` runs while the last one is open.
  std::vector<Prompt> Answer(const std::map<std::wstring, int>& answers,
                             const std::function<void()>& whileOpen = {}) {
    std::vector<Prompt> seen;
    reports_.clear();
    for (;;) {
      Prompt prompt = WaitPrompt(*app_);
      if (prompt.kind == Prompt::None) break;
      reports_.push_back(TakeReport(prompt));
      seen.push_back(prompt);
      auto answer = answers.find(prompt.text);
      if (whileOpen &&
          (answer == answers.end() || IsFinishedText(prompt.text, true) || IsFinishedText(prompt.text, false)))
        whileOpen();
      EXPECT_TRUE(fentest::Answer(prompt, answer == answers.end() ? IDOK : answer->second));
      EXPECT_TRUE(WaitGone(prompt.window));
      if (answer == answers.end()) break;
    }
    WaitRunEnd();
    return seen;
  }

  // The run's work goes on after its last message closes; the START
  // pictures answer again once the window has taken the run's end.
  void WaitRunEnd() const {
    HWND start = FindControl(window_, id::StartMaster);
    for (int i = 0; i < 400 && IsWindow(start) && !IsWindowEnabled(start); ++i) Sleep(25);
    EXPECT_TRUE(!IsWindow(start) || IsWindowEnabled(start)) << "the run did not end";
  }

  // The program ends by itself, with exit code 0.
  void ExpectExitsCleanly() {
    DWORD code = 1;
    EXPECT_TRUE(app_->WaitExit(20000, &code)) << "the window must close";
    EXPECT_EQ(0u, code);
  }
  void CloseAndWait() {
    PostMessageW(window_, WM_CLOSE, 0, 0);
    ExpectExitsCleanly();
  }

  // The files a path on drive P: should hold, relative to P:.
  static std::string OnP(const std::wstring& localPath) { return U8(localPath.substr(3)); }
  static void AddFolders(std::set<std::string>& tree, const std::string& relative) {
    for (size_t at = relative.find('\\'); at != std::string::npos; at = relative.find('\\', at + 1))
      tree.insert(relative.substr(0, at + 1));
  }

  // A complete master run of the installation in the test's program folder.
  void RunMaster(const std::wstring& user) {
    Launch(ExeFolder());
    EnterUserName(user);
    ClickStart(false);
    std::set<int> tickedAtEnd;
    auto prompts = Answer({}, [&] { tickedAtEnd = Ticked(); });
    ASSERT_EQ(1u, prompts.size());
    EXPECT_EQ(Prompt::Box, prompts[0].kind);
    EXPECT_EQ(L"Message", prompts[0].caption);
    EXPECT_EQ(FinishedText(true), prompts[0].text);
    masterReport_ = reports_[0];
    std::set<int> allMaster = {id::ClientCount,    id::MasterDrive,      id::DataCopy,    id::RegisterToP,
                               id::Logos,          id::RegisterAdjusted, id::SettingsToP, id::MasterSyncFolders,
                               id::MasterDatabases};
    EXPECT_EQ(allMaster, tickedAtEnd);
    ExpectExitsCleanly();
  }

  std::wstring dataRoot_;
  std::vector<std::wstring> reports_;  // of the prompts the last Answer saw
  std::wstring masterReport_;          // of the last RunMaster

  // A run's report and the copy tool's log beside it, relative to P:; the
  // report says how the run ended and which steps ran.
  void ExpectReport(const std::wstring& report, std::set<std::string>& onP,
                    const std::vector<std::string>& steps) {
    ASSERT_EQ(0u, report.rfind(L"p:\\Temp\\Shiftra\\", 0)) << U8(report);
    const std::wstring file = DriveP::Folder() + report.substr(2);
    const std::string text = ReadBytes(file);
    EXPECT_NE(text.find("Ergebnis: Verarbeitung OK"), std::string::npos) << text;
    for (const std::string& step : steps) EXPECT_NE(text.find(step + ": ok"), std::string::npos) << step;
    EXPECT_NE(text.find("Files :"), std::string::npos) << "the copy tool's own account";
    onP.insert(U8(report.substr(3)));
    onP.insert(U8(report.substr(3, report.size() - 7)) + " robocopy.txt");
  }
  std::unique_ptr<AppProcess> app_;
  HWND window_ = nullptr;
};

TEST_F(ShiftraWindowTest, MasterThenFollowMoveExactlyWhatTheyShould) {
  InstallationPlan plan = Plan(ExeFolder(), AppData());
  MakeInstallation(plan);
  const std::string localRegister = ReadBytes(Register());
  const std::vector<std::string> settingsFiles = ListTree(SettingsDir());
  const std::vector<std::string> dataFiles = ListTree(dataRoot_);

  RunMaster(L"anna");
  if (HasFatalFailure()) return;

  // Drive P: holds the marker, the published register and settings, the data
  // folder with the logos beside it, and the user's sync folder.
  std::set<std::string> expected = {"Test.txt",     "Temp\\",         "Temp\\Mandanten.ini",
                                    "Temp\\Voro\\", "pTarvosSynch\\", "pTarvosSynch\\anna\\"};
  for (const auto& file : settingsFiles) expected.insert("Temp\\Voro\\" + file);
  std::string dataOnP = OnP(dataRoot_) + "\\";
  AddFolders(expected, dataOnP);
  for (const auto& file : dataFiles) expected.insert(dataOnP + file);
  for (const auto& client : plan.clients)
    for (const auto& entry : kFileEntries)
      expected.insert(dataOnP + U8(ClientFolder(client)) + "\\" + entry.section + entry.key + ".png");
  // Beside the register: what the master put on P:, its claim of the drive,
  // its report, and where this PC stands.
  expected.insert({"Temp\\Shiftra\\", "Temp\\Shiftra\\Manifest.txt", "Temp\\Shiftra\\MASTER PC.txt",
                   "Temp\\Shiftra\\PCs\\", "Temp\\Shiftra\\PCs\\" + ThisPc() + ".txt"});
  ExpectReport(masterReport_, expected, {"CopyDataFolder", "CopyLogos", "PublishFinishedRegister"});
  std::vector<std::string> onP = ListTree(DriveP::Folder());
  EXPECT_EQ(std::vector<std::string>(expected.begin(), expected.end()), onP);

  // The published register points every client at P:.
  std::wstring published = DriveP::Folder() + L"\\Temp\\Mandanten.ini";
  for (const auto& client : plan.clients) {
    SCOPED_TRACE(client);
    std::wstring local = dataRoot_ + L"\\" + ClientFolder(client);
    EXPECT_EQ(L"p" + local.substr(1), ReadIni(published, client, "VoroIniPfad"));
    EXPECT_EQ(L"anna", ReadIni(published, client, "UserAPName"));
    EXPECT_EQ(L"1", ReadIni(published, client, "pCloud"));
    // The local settings name the logos on P:.
    std::wstring settings = SettingsDir() + L"\\VoroAppData_" + fen::ToWide(client) + L".fen";
    for (const auto& entry : kFileEntries)
      EXPECT_EQ(L"p" + local.substr(1) + L"\\" + fen::ToWide(entry.section) + fen::ToWide(entry.key) + L".png",
                ReadIni(settings, entry.section, entry.key));
    // The local sync folder holds the client's databases.
    std::wstring sync = L"c:\\pTarvosSynch\\SQL_DB\\" + ClientFolder(client);
    EXPECT_EQ("Doku " + client, ReadBytes(sync + L"\\Doku.3db"));
    EXPECT_EQ("Projekt " + client, ReadBytes(sync + L"\\Projekt.3db"));
  }
  EXPECT_EQ(localRegister, ReadBytes(Register())) << "the master's own register stays as it was";
  std::vector<std::string> localSync = ListTree(L"c:\\pTarvosSynch");
  std::vector<std::string> expectedSync = {"SQL_DB\\"};
  for (const auto& client : plan.clients)
    for (const char* file : {"", "Doku.3db", "Projekt.3db"})
      expectedSync.push_back("SQL_DB\\" + U8(ClientFolder(client)) + "\\" + file);
  std::sort(expectedSync.begin(), expectedSync.end());
  EXPECT_EQ(expectedSync, localSync);

  // The second machine: its own program folder, its own settings, an empty
  // local sync folder.
  std::wstring pc2 = Root() + L"pc2\\";
  std::wstring appData2 = Root() + L"appdata2";
  MakeFolders(pc2);
  MakeFolders(appData2);
  WriteBytes(pc2 + L"Mandanten.ini", localRegister);
  SetEnvironmentVariableW(L"APPDATA", appData2.c_str());
  RemoveTree(L"c:\\pTarvosSynch");
  const std::vector<std::string> publishedSettings = ListTree(DriveP::Folder() + L"\\Temp\\Voro");

  Launch(pc2);
  EnterUserName(L"bert");
  ClickStart(true);
  std::set<int> tickedAtEnd;
  auto prompts = Answer({{L"Einstellungen nach %AppData% kopieren?", IDYES}}, [&] { tickedAtEnd = Ticked(); });
  ASSERT_EQ(2u, prompts.size());
  EXPECT_EQ(Prompt::Box, prompts[0].kind);
  EXPECT_EQ(FinishedText(false), prompts[1].text);
  const std::wstring followReport = reports_[1];
  std::set<int> followTicks = {id::ClientCount, id::MasterSyncFolders, id::FollowDrive,
                               id::SettingsToC, id::FollowDatabases,   id::FollowSyncFolders};
  EXPECT_EQ(followTicks, tickedAtEnd);
  ExpectExitsCleanly();

  // The published register replaced the local one; the original is kept.
  EXPECT_EQ(ReadBytes(published), ReadBytes(pc2 + L"Mandanten.ini"));
  EXPECT_EQ(localRegister, ReadBytes(pc2 + L"Mandanten.ini.bak"));
  EXPECT_EQ(publishedSettings, ListTree(appData2 + L"\\Voro"));
  for (const auto& file : publishedSettings)
    EXPECT_EQ(ReadBytes(DriveP::Folder() + L"\\Temp\\Voro\\" + FromUtf8(file)),
              ReadBytes(appData2 + L"\\Voro\\" + FromUtf8(file)));
  // Drive P: gained only the second user's folder and the run's report.
  expected.insert("pTarvosSynch\\bert\\");
  ExpectReport(followReport, expected, {"CheckMasterData", "FetchClientRegister", "CopyLocalDatabases"});
  EXPECT_EQ(std::vector<std::string>(expected.begin(), expected.end()), ListTree(DriveP::Folder()));
  // The databases now come from the data folder on P:.
  EXPECT_EQ(expectedSync, ListTree(L"c:\\pTarvosSynch"));
  for (const auto& client : plan.clients)
    EXPECT_EQ("Doku " + client, ReadBytes(L"c:\\pTarvosSynch\\SQL_DB\\" + ClientFolder(client) + L"\\Doku.3db"));
}

// A stopped master run: what the user is told and which rows stay ticked.
struct StopRow {
  const char* name;
  std::function<void()> arrange;
  const wchar_t* user;
  bool follow;
  Prompt::Kind kind;
  std::wstring text;
  std::set<int> ticked;
  const wchar_t* count;
};

class StoppedRunTest : public ShiftraWindowTest, public ::testing::WithParamInterface<StopRow> {};

// Rewrites one client's data folder entry in the register of the program folder.
void SetDataFolder(const char* client, const wchar_t* value) {
  WritePrivateProfileStringW(fen::ToWide(client).c_str(), L"VoroIniPfad", value,
                             (ExeFolder() + L"Mandanten.ini").c_str());
}

TEST_P(StoppedRunTest, ShowsWhatFailedAndKeepsTheRowsReached) {
  const StopRow& row = GetParam();
  MakeInstallation(Plan(ExeFolder(), AppData()));
  row.arrange();
  Launch(ExeFolder());
  EnterUserName(row.user);
  ClickStart(row.follow);
  auto prompts = Answer({});
  ASSERT_EQ(1u, prompts.size());
  EXPECT_EQ(row.kind, prompts[0].kind);
  EXPECT_EQ(row.text, prompts[0].text);
  // A run that has begun names its report last, with nothing after the path.
  EXPECT_EQ(row.user[0] == L'\0', reports_[0].empty());
  if (!reports_[0].empty()) {
    EXPECT_TRUE(Exists(reports_[0])) << U8(reports_[0]);
  }
  EXPECT_EQ(row.kind == Prompt::Box ? L"Message" : L"Tarvos Message", prompts[0].caption);
  EXPECT_EQ(row.ticked, Ticked());
  EXPECT_EQ(row.count, Count());
  DriveP::GiveBack();
  CloseAndWait();
}

const std::wstring kEmptyUserName = L"User-Name ist leer. Einen Namen eintragen, dann erneut START.";
const std::wstring kShort = L"Bei Data-Ordner stimmt L\u00e4nge nicht\r\n\r\n";
// What to do about it, as the check before any copy says.
const std::wstring kShortFix =
    L"\r\n\r\nVoroIniPfad muss den Datenordner des Mandanten mit vollem Pfad nennen, etwa "
    L"C:\\Voro4000Data\\Firma. Die Mandanten.ini (" +
    ExeFolder() + L"Mandanten.ini) im Editor berichtigen, dann erneut START.";

INSTANTIATE_TEST_SUITE_P(
    Rows, StoppedRunTest,
    ::testing::Values(StopRow{"EmptyUserName", [] {}, L"", false, Prompt::Box, kEmptyUserName, {}, L"0"},
                      StopRow{"NoRegister",
                              [] { RemoveTree(ExeFolder() + L"Mandanten.ini"); },
                              L"anna",
                              false,
                              Prompt::Message,
                              InMessageWindow(NoRegisterText(ExeFolder().substr(0, ExeFolder().size() - 1))),
                              {},
                              L"0"},
                      StopRow{"NoDriveP",
                              [] { DriveP::TakeAway(); },
                              L"anna",
                              false,
                              Prompt::Message,
                              InMessageWindow(kDriveInactiveText),
                              {id::ClientCount},
                              L"3"},
                      StopRow{"AlreadyMigrated",
                              [] { WriteBytes(DriveP::Folder() + L"\\Temp\\Mandanten.ini", "[Muster GmbH]\r\n"); },
                              L"anna",
                              false,
                              Prompt::Box,
                              L"Eine zweite Umstellung ist nicht m\u00f6glich!" + kSecondMigrationFixText,
                              {id::ClientCount, id::MasterDrive},
                              L"3"},
                      StopRow{"ShortDataFolder",
                              [] { SetDataFolder("Muster GmbH", L"c:\\Firma"); },
                              L"anna",
                              false,
                              Prompt::Message,
                              kShort + L"Muster GmbH" + kShortFix,
                              {id::ClientCount},
                              L"3"},
                      // What the logo step needs is checked before anything is copied.
                      StopRow{"LogosOfSecondClient",
                              [] { SetDataFolder("Beispiel AG", L""); },
                              L"anna",
                              false,
                              Prompt::Message,
                              kShort + L"Beispiel AG" + kShortFix,
                              {id::ClientCount},
                              L"3"},
                      StopRow{"FollowWithoutDriveP",
                              [] { DriveP::TakeAway(); },
                              L"bert",
                              true,
                              Prompt::Message,
                              InMessageWindow(kDriveInactiveText),
                              {id::ClientCount},
                              L"3"}),
    [](const ::testing::TestParamInfo<StopRow>& row) { return std::string(row.param.name); });

TEST_F(ShiftraWindowTest, AnotherClickAfterAStopRunsEverythingAgain) {
  MakeInstallation(Plan(ExeFolder(), AppData()));
  DriveP::TakeAway();
  Launch(ExeFolder());
  EnterUserName(L"anna");
  ClickStart(false);
  auto first = Answer({});
  ASSERT_EQ(1u, first.size());
  EXPECT_EQ(InMessageWindow(kDriveInactiveText), first[0].text);
  EXPECT_EQ(std::set<int>{id::ClientCount}, Ticked());

  // An empty name in the follow panel changes nothing.
  EnterUserName(L"");
  ClickStart(true);
  auto follow = Answer({});
  ASSERT_EQ(1u, follow.size());
  EXPECT_EQ(kEmptyUserName, follow[0].text);
  EXPECT_EQ(std::set<int>{id::ClientCount}, Ticked());
  EXPECT_EQ(L"3", Count());
  // In the master panel it clears the rows first.
  ClickStart(false);
  auto master = Answer({});
  ASSERT_EQ(1u, master.size());
  EXPECT_EQ(kEmptyUserName, master[0].text);
  EXPECT_TRUE(Ticked().empty());
  EXPECT_EQ(L"0", Count());

  DriveP::GiveBack();
  EnterUserName(L"anna");
  ClickStart(false);
  auto done = Answer({});
  ASSERT_EQ(1u, done.size());
  EXPECT_EQ(FinishedText(true), done[0].text);
  ExpectExitsCleanly();
}

// A write that Windows refuses (another program holds a settings file and
// lets others only read it) ends the run with the standard error box, which
// names the file; the window stays usable, and once the file is free a
// second START finishes.
TEST_F(ShiftraWindowTest, ARefusedWriteEndsTheRunAndTheWindowStaysUsable) {
  InstallationPlan plan = Plan(ExeFolder(), AppData());
  MakeInstallation(plan);
  const std::wstring settings = SettingsDir() + L"\\VoroAppData_" + fen::ToWide(plan.clients[0]) + L".fen";
  Launch(ExeFolder());
  EnterUserName(L"anna");
  {
    HeldOpen held(settings, false, FILE_SHARE_READ);
    ASSERT_TRUE(held.ok());
    ClickStart(false);
    auto prompts = Answer({});
    ASSERT_EQ(1u, prompts.size());
    EXPECT_EQ(Prompt::Box, prompts[0].kind);
    EXPECT_EQ(L"Shiftra", prompts[0].caption) << "the program's own error box";
    EXPECT_NE(std::wstring::npos, prompts[0].text.find(L"kann nicht geschrieben werden")) << U8(prompts[0].text);
    EXPECT_NE(std::wstring::npos, prompts[0].text.find(settings.substr(settings.rfind(L'\\') + 1)));
    EXPECT_FALSE(reports_[0].empty()) << "it says where the report is";
  }
  EXPECT_TRUE(app_->Running());
  EXPECT_TRUE(IsWindowEnabled(FindControl(window_, id::StartMaster)));
  EXPECT_TRUE(IsWindowEnabled(FindControl(window_, id::UserName)));
  EXPECT_FALSE(IsChecked(FindControl(window_, id::MasterDatabases)));
  ClickStart(false);
  auto again = Answer({});
  ASSERT_EQ(1u, again.size());
  EXPECT_EQ(FinishedText(true), again[0].text);
  ExpectExitsCleanly();
}

const std::wstring kStopQuestion = L"Umstellung anhalten?";

// The real program with a copy under way, closed by the user. "Nein": the
// run goes on and ends as always. "Ja": robocopy ends with its job, the
// program ends with 2 (stopped after changes), and the next start finishes.
TEST_F(ShiftraWindowTest, ClosingDuringARunAsksWhetherToStopIt) {
  MakeInstallation(Plan(ExeFolder(), AppData()));
  for (const bool stop : {true, false}) {
    SCOPED_TRACE(stop ? "stop" : "go on");
    // The robocopy stand-in takes its time, as a real copy would, or as one
    // on a stalled drive.
    SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_DELAY_MS", stop ? L"600000" : L"3000");
    Launch(ExeFolder());
    SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_DELAY_MS", nullptr);
    EnterUserName(L"anna");
    ClickStart(false);
    // Wait until the data copy runs.
    HWND driveBox = FindControl(window_, id::MasterDrive);
    for (int i = 0; i < 200 && !IsChecked(driveBox); ++i) Sleep(20);
    HWND edit = FindControl(window_, id::UserName);
    EXPECT_FALSE(IsWindowEnabled(edit));
    EXPECT_FALSE(IsWindowEnabled(FindControl(window_, id::StartFollow)));
    // The end of the session is refused, with the reason Windows shows.
    DWORD_PTR endSession = TRUE;
    EXPECT_TRUE(SendMessageTimeoutW(window_, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 1000,
                                    &endSession));
    EXPECT_EQ(endSession, static_cast<DWORD_PTR>(FALSE));
    for (int i = 0; i < 100 && ChildrenNamed(app_->Pid(), L"robocopy.exe").empty(); ++i) Sleep(50);
    PostMessageW(window_, WM_CLOSE, 0, 0);
    Prompt asked = WaitPrompt(*app_);
    EXPECT_EQ(Prompt::Box, asked.kind);
    EXPECT_EQ(0u, asked.text.find(kStopQuestion)) << U8(asked.text);
    EXPECT_TRUE(fentest::Answer(asked, stop ? IDYES : IDNO));
    EXPECT_TRUE(WaitGone(asked.window));
    if (stop) {
      DWORD code = 0;
      EXPECT_TRUE(app_->WaitExit(20000, &code)) << "ended soon, not after the copy";
      EXPECT_EQ(code, 2u);
      EXPECT_TRUE(WaitChildrenGone(app_->Pid(), L"robocopy.exe", 10000)) << "no robocopy left";
      EXPECT_FALSE(Exists(L"p:\\Temp\\Mandanten.ini"));
      continue;
    }
    // The window outlives the close it did not take: it is still there
    // when the data copy, which was under way, has ended.
    for (int i = 0; i < 400 && IsWindow(window_) && !IsChecked(FindControl(window_, id::DataCopy)); ++i) Sleep(25);
    EXPECT_TRUE(IsWindow(window_));
    EXPECT_TRUE(app_->Running());
    auto prompts = Answer({});
    ASSERT_EQ(1u, prompts.size()) << "one run, one Verarbeitung OK";
    EXPECT_EQ(FinishedText(true), prompts[0].text);
    EXPECT_TRUE(app_->WaitExit(20000));
  }
}

TEST_F(ShiftraWindowTest, AfterAStoppedRunTheSessionMayEndAndTheWindowCloses) {
  MakeInstallation(Plan(ExeFolder(), AppData()));
  DriveP::TakeAway();
  Launch(ExeFolder());
  EnterUserName(L"anna");
  ClickStart(false);
  auto prompts = Answer({});
  ASSERT_EQ(1u, prompts.size());
  DWORD_PTR endSession = FALSE;
  EXPECT_TRUE(
      SendMessageTimeoutW(window_, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 1000, &endSession));
  EXPECT_EQ(endSession, static_cast<DWORD_PTR>(TRUE));
  DriveP::GiveBack();
  CloseAndWait();
}

// Slow copies run on the worker: the window answers within 100 ms all along,
// while robocopy works and while a large database is copied. One late answer
// can be the scheduler of a busy machine; a window that waits for a copy
// misses every answer for as long as the copy takes.
TEST_F(ShiftraWindowTest, TheWindowAnswersThroughoutASlowRun) {
  InstallationPlan plan = Plan(ExeFolder(), AppData());
  MakeInstallation(plan);
  {
    HANDLE big =
        CreateFileW((dataRoot_ + L"\\" + ClientFolder(plan.clients[0]) + L"\\Stammdaten\\Doku.3db").c_str(),
                    GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(big, INVALID_HANDLE_VALUE);
    std::string block(1 << 20, 'd');
    DWORD written = 0;
    for (int mb = 0; mb < 256; ++mb)
      WriteFile(big, block.data(), static_cast<DWORD>(block.size()), &written, nullptr);
    CloseHandle(big);
  }
  SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_DELAY_MS", L"1000");
  Launch(ExeFolder());
  SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_DELAY_MS", nullptr);
  EnterUserName(L"anna");
  ClickStart(false);
  int asked = 0, late = 0, lateInARow = 0, mostInARow = 0;
  while (WaitPrompt(*app_, 0).kind == Prompt::None && app_->Running()) {
    DWORD_PTR result = 0;
    const bool answered = SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 100, &result) != 0;
    lateInARow = answered ? 0 : lateInARow + 1;
    late += answered ? 0 : 1;
    mostInARow = std::max(mostInARow, lateInARow);
    ++asked;
    Sleep(10);
  }
  EXPECT_GT(asked, 20);
  EXPECT_LE(mostInARow, 1) << late << " of " << asked << " answers came later than 100 ms";
  auto prompts = Answer({});
  ASSERT_EQ(1u, prompts.size());
  EXPECT_EQ(FinishedText(true), prompts[0].text);
  ExpectExitsCleanly();
  EXPECT_EQ(256u << 20,
            ReadBytes(L"c:\\pTarvosSynch\\SQL_DB\\" + ClientFolder(plan.clients[0]) + L"\\Doku.3db").size());
}

}  // namespace
}  // namespace fentest
