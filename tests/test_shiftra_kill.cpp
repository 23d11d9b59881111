// The real Shiftra.exe killed from outside while a sequence runs (power loss,
// the task manager), at points a user could see: a box ticking, a question
// open, robocopy or a large copy under way. After each kill no robocopy may
// be left, a master run must not have left the mark, and a follow PC must
// take nothing from the half-done master. START again must then finish with
// the files of a run that never stopped.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fenbase/Fentext.h"
#include "shiftra/window/Ids.h"
#include "tests/EndState.h"
#include "tests/FaultMatrix.h"
#include "tests/ShiftraFixture.h"
#include "tests/support/GuiDriver.h"
#include "tests/support/Installation.h"
#include "tests/support/Processes.h"
#include "tests/support/Sandbox.h"

namespace fentest {
namespace {

namespace id = shiftra_id;

const std::wstring kFetchQuestion = L"Einstellungen nach %AppData% kopieren?";
const std::wstring kNotFinished = L"Die Umstellung des MASTER PC ist nicht abgeschlossen";
const std::wstring kMark = L"p:\\Temp\\Mandanten.ini";
const wchar_t kRobocopy[] = L"robocopy.exe";
// A slow copy takes long enough that a robocopy the wizard left behind is
// still there when looked for; the kill comes as soon as it runs.
const DWORD kSlowRobocopyMs = 60000;
enum class SlowCopy { None, DataFolder, Settings, PublishedSettings };
// Steps that leave no trace of their own, as one landing.
const char kMasterChecks[] = "CountClients/CheckRegisterInUse/CheckTextEncoding/CheckClientNames/CheckDataFolders";
const char kDriveChecks[] = "CheckCloudDrive/IsAlreadyMigrated/CheckSpace";
const char kFollowChecks[] =
    "CountClients/CheckRegisterInUse/CheckTextEncoding/CheckClientNames/CheckCloudDrive/CheckMasterFinished";
const wchar_t kClaim[] = L"p:\\Temp\\Shiftra\\MASTER PC.txt";
// A killed process's children end when Wine has closed its handles.
const DWORD kChildrenGoneMs = 20000;

// Counted over the whole executable, printed when it ends.
struct KillTally {
  int tried = 0, finished = 0, different = 0;
};
KillTally& Tally() {
  static KillTally tally;
  return tally;
}
class KillTallyPrinter : public ::testing::Environment {
 public:
  void TearDown() override {
    std::printf("kill matrix: %d rows tried, %d finished on the second start, %d with a different end state\n",
                Tally().tried, Tally().finished, Tally().different);
    std::fflush(stdout);
  }
};
const bool registered = (::testing::AddGlobalTestEnvironment(new KillTallyPrinter), true);

// The installations the rows run on. Large files give the kill room inside
// a copy; large INI files (the register, a settings file) make every write
// of them take a while: Windows writes such a file anew each time.
enum class Install { LargeFiles, LargeIni };

const size_t kMegabyte = 1 << 20;

class KillMatrix;
using KillPoint = std::function<bool(KillMatrix&)>;

struct Row {
  bool master;
  const char* killPoint;  // what the test waits for before it kills
  Install setup;
  KillPoint reached;
  // The step the kill point lies in; a busy machine may land later. A tick
  // ends its step: the kill then lands in the next one, or between the two.
  const char* aim;
  SlowCopy slow = SlowCopy::None;
};

// A kill that came after the run had finished interrupted nothing: the row
// is tried again. On a busy machine the last copy can finish between the
// look that sees it under way and the kill, several times in a row.
const int kAttempts = 6;

class KillMatrix : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    master_ = {ExeFolder(), Home() + L"appdata"};
    follow_ = {Home() + L"pc2\\", Home() + L"appdata2"};
    robocopyLog_ = Home() + L"robocopy.log";
    SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_LOG", robocopyLog_.c_str());
  }
  void TearDown() override {
    if (app_) app_->Kill();
    SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_LOG", nullptr);
    master_.Use();
    SandboxTest::TearDown();
  }

 public:
  // The installation lies in one place for all tests here, so that the end
  // states of runs that never stopped serve them all.
  static std::wstring Home() { return ExeFolder() + L"sandbox\\KillMatrix\\"; }
  static std::wstring DataRoot() { return Home() + L"Voro4000Data"; }
  static std::wstring ImageRoot() { return Home() + L"Bilder"; }
  static std::wstring OnP(const std::wstring& path) { return L"p" + path.substr(1); }
  std::wstring DataFolder(size_t client) const { return DataRoot() + L"\\" + ClientFolder(clients_[client]); }
  std::wstring SyncFolder(size_t client) const {
    return L"c:\\pTarvosSynch\\SQL_DB\\" + ClientFolder(clients_[client]);
  }
  std::wstring Staged() const { return Temp() + L"\\Shiftra\\Mandanten.ini"; }

  // A clean pair of PCs and an empty drive P:; the master PC holds the
  // installation.
  void Fresh(Install setup) {
    ClearPcs({DataRoot(), ImageRoot(), master_.appData, follow_.appData, follow_.programFolder,
              Home() + L"master-sync", Temp()});
    DeleteFileW(robocopyLog_.c_str());
    MakeFolders(Temp());
    master_.Use();

    InstallationPlan plan;
    plan.programFolder = ExeFolder();
    plan.appData = master_.appData;
    plan.dataRoot = DataRoot();
    plan.imageRoot = ImageRoot();
    plan.clients = clients_;
    plan.extraDataFiles = 7;
    MakeInstallation(plan);
    if (setup == Install::LargeFiles) {
      // The second client's second database and first logo, and a file of
      // the settings folder.
      WriteBytes(DataFolder(1) + L"\\Stammdaten\\Projekt.3db", std::string(24 * kMegabyte, 'p'));
      WriteBytes(ImageRoot() + L"\\" + ClientFolder(clients_[1]) + L"\\Logo1Pfad.png",
                 TinyPng() + std::string(12 * kMegabyte, 'l'));
      WriteBytes(master_.Settings() + L"\\Verlauf.dat", std::string(8 * kMegabyte, 'v'));
    } else {
      // Other keys of the last client and of the second client's settings,
      // as the product may keep them.
      std::string more;
      for (int k = 0; k < 50000; ++k) more += "Notiz" + std::to_string(k) + "=Wert " + std::to_string(k) + "\r\n";
      WriteBytes(master_.Register(), ReadBytes(master_.Register()) + more);
      WriteBytes(SettingsFile(1), "[Notizen]\r\n" + more + ReadBytes(SettingsFile(1)));
    }
  }

  // The second PC: the same register as the master had before its run, a
  // settings folder of its own, no sync folder yet (the master's, if any, is
  // put aside and comes back with MasterPcBack).
  bool FollowPc(const std::string& masterRegister) {
    RemoveTree(Home() + L"master-sync");
    if (IsFolder(L"c:\\pTarvosSynch") && !MoveFileW(L"c:\\pTarvosSynch", (Home() + L"master-sync").c_str())) {
      ADD_FAILURE() << "the master's c:\\pTarvosSynch cannot be put aside";
      return false;
    }
    MakeFolders(follow_.programFolder);
    const std::wstring wizard = follow_.programFolder + L"Shiftra.exe";
    if (!Exists(wizard) && !CopyFileW((ExeFolder() + L"Shiftra.exe").c_str(), wizard.c_str(), FALSE)) {
      ADD_FAILURE() << "no Shiftra.exe for the follow PC";
      return false;
    }
    WriteBytes(follow_.Register(), masterRegister);
    if (!IsFolder(follow_.Settings())) {
      WriteBytes(follow_.Settings() + L"\\AktMandant.fen", "[Mandant]\r\naktiv=" + clients_[0] + "\r\n");
      WriteBytes(follow_.Settings() + L"\\VoroAppData_" + fen::ToWide(clients_[0]) + L".fen",
                 "[Allgemein]\r\nSchreibeLog=1\r\n");
      // Room for the kill while the settings are kept.
      WriteBytes(follow_.Settings() + L"\\Verlauf.dat", std::string(8 * kMegabyte, 'w'));
    }
    return true;
  }
  void MasterPcBack() {
    RemoveTree(L"c:\\pTarvosSynch");
    if (IsFolder(Home() + L"master-sync")) MoveFileW((Home() + L"master-sync").c_str(), L"c:\\pTarvosSynch");
    master_.Use();
  }

  // ---- the wizard, from outside ----------------------------------------------

  bool Open(const Pc& pc, SlowCopy slow = SlowCopy::None) {
    pc.Use();
    if (slow != SlowCopy::None) {
      const std::wstring source = slow == SlowCopy::DataFolder ? DataRoot()
                                  : slow == SlowCopy::Settings ? master_.Settings()
                                                               : L"p:\\Temp\\Voro";
      SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_DELAY_MS", std::to_wstring(kSlowRobocopyMs).c_str());
      SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_DELAY_SOURCE", source.c_str());
    }
    app_ = std::make_unique<AppProcess>();
    const bool started = app_->Start(pc.programFolder + L"Shiftra.exe");
    SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_DELAY_MS", nullptr);
    SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_DELAY_SOURCE", nullptr);
    window_ = started ? app_->WaitWindow(L"Shiftra") : nullptr;
    boxes_.clear();
    EXPECT_NE(nullptr, window_) << "the wizard window did not open";
    return window_ != nullptr;
  }
  void ClickStart(bool master) {
    HWND edit = FindControl(window_, id::UserName);
    ClearEdit(edit);
    TypeText(edit, master ? L"anna" : L"bert");
    Click(FindControl(window_, master ? id::StartMaster : id::StartFollow));
  }
  bool Ticked(int box) {
    HWND& control = boxes_[box];
    if (!control) control = FindControl(window_, box);
    return IsChecked(control);
  }
  bool Running() const { return !IsWindowEnabled(FindControl(window_, id::StartMaster)); }
  // The box has been ticked for this long.
  bool TickedFor(int box, DWORD ms) {
    if (!tickSeenAt_) {
      if (!Ticked(box)) return false;
      tickSeenAt_ = GetTickCount() | 1;
    }
    return GetTickCount() - tickSeenAt_ >= ms;
  }
  // The second client's large database is arriving in its sync folder. The
  // database step comes last: a tick seen a little late can come after the
  // end; a copy under way cannot.
  bool LargeDatabaseArriving() const {
    WIN32_FILE_ATTRIBUTE_DATA copy{};
    return GetFileAttributesExW((SyncFolder(1) + L"\\Projekt.3db").c_str(), GetFileExInfoStandard, &copy) &&
           copy.nFileSizeHigh == 0 && copy.nFileSizeLow < 24 * kMegabyte;
  }
  // The robocopy the wizard runs now, if any; `copies` counts those started.
  bool RobocopyRunning(int copies) const {
    return !ChildrenNamed(app_->Pid(), kRobocopy).empty() && RobocopyLines() == copies;
  }
  int RobocopyLines() const {
    std::string log = ReadBytes(robocopyLog_);
    return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
  }

  // Answers Yes to the settings question and OK to the rest until the wizard
  // ends; the texts it showed.
  std::vector<std::wstring> RunToEnd(bool master) {
    std::vector<std::wstring> shown;
    for (Prompt prompt; (prompt = WaitPrompt(*app_, 60000)).kind != Prompt::None;) {
      TakeReport(prompt);
      shown.push_back(prompt.text);
      const bool question = prompt.text == kFetchQuestion;
      EXPECT_TRUE(Answer(prompt, question ? IDYES : IDOK));
      EXPECT_TRUE(WaitGone(prompt.window));
      if (question) continue;
      if (prompt.text != FinishedText(master)) PostMessageW(window_, WM_CLOSE, 0, 0);
      break;
    }
    EXPECT_TRUE(app_->WaitExit(20000)) << "the wizard did not end";
    app_.reset();
    return shown;
  }
  // A run that never stopped, from START to its end.
  std::vector<std::wstring> WholeRun(const Pc& pc, bool master) {
    if (!Open(pc)) return {};
    ClickStart(master);
    return RunToEnd(master);
  }

  // The master finished by the engine in this process (a follow row's start).
  bool MasterDoneInProcess() {
    RecordingView view;
    shiftra::Migration migration(view);
    master_.Use();
    const bool done = migration.RunMaster(L"anna") == shiftra::Migration::Outcome::Completed;
    EXPECT_TRUE(done) << "the master run in this process";
    return done;
  }

  // A follow PC meets a half-done master: it must stop before it changes
  // anything of its own, and say why.
  void FollowPcRefuses(const std::string& what, const std::string& masterRegister) {
    if (!FollowPc(masterRegister)) return;
    const Pc inProcess{ExeFolder(), follow_.appData};  // the engine's program folder is this test's
    inProcess.Use();
    auto local = [&] {
      Snapshot s = TakeSnapshot({{"appdata", inProcess.appData}, {"sync", L"c:\\pTarvosSynch"}});
      AddFlatFiles(s, "prog", inProcess.programFolder);
      return s;
    };
    const Snapshot before = local();
    RecordingView view;
    shiftra::Migration migration(view);
    const bool ok = migration.RunFollow(L"bert") == shiftra::Migration::Outcome::Completed;
    const std::vector<std::string> changed = UnexpectedChanges(before, local(), {});
    EXPECT_FALSE(ok) << what;
    const std::wstring told = view.messages.empty() ? L"" : view.messages.back().text;
    EXPECT_NE(std::wstring::npos, told.find(kNotFinished)) << U8(told);
    EXPECT_EQ(changed, std::vector<std::string>{}) << what;
    TallyCase(ok, !changed.empty());
    MasterPcBack();
  }

  // ---- where a kill landed -----------------------------------------------------

  // The furthest step of the sequence that has left a trace; the checks leave
  // none and share a line with their neighbours.
  struct Trace {
    const char* step;
    std::function<bool(const KillMatrix&)> left;
  };
  static const std::vector<Trace>& Traces(bool master) {
    static const std::vector<Trace> kMaster = {
        {kMasterChecks, [](const KillMatrix&) { return true; }},
        {kDriveChecks, [](const KillMatrix&) { return Exists(L"p:\\Test.txt"); }},
        {"ClaimCloudDrive", [](const KillMatrix&) { return Exists(kClaim); }},
        {"CopyDataFolder", [](const KillMatrix& t) { return t.robocopyAtKill_ || t.RobocopyLines() >= 1; }},
        {"PublishClientRegister", [](const KillMatrix& t) { return Exists(t.Staged()); }},
        {"KeepLocalFiles", [](const KillMatrix& t) { return Exists(t.master_.Register() + L".bak"); }},
        {"CopyLogos", [](const KillMatrix& t) { return Exists(OnP(t.DataFolder(0)) + L"\\Logo1Pfad.png"); }},
        {"AdjustClientRegister", [](const KillMatrix& t) { return t.LogosRewritten(t.clients_.size() - 1); }},
        {"CopySettingsToCloud", [](const KillMatrix&) { return Exists(L"p:\\Temp\\Voro"); }},
        {"CreateSyncFolders", [](const KillMatrix&) { return Exists(L"c:\\pTarvosSynch"); }},
        {"CopyLocalDatabases", [](const KillMatrix& t) { return Exists(t.SyncFolder(0) + L"\\Doku.3db"); }},
        {"PublishFinishedRegister", [](const KillMatrix&) { return Exists(kMark + L".tmp") || Exists(kMark); }},
    };
    static const std::vector<Trace> kFollow = {
        {kFollowChecks, [](const KillMatrix&) { return true; }},
        {"KeepLocalFiles", [](const KillMatrix& t) { return Exists(t.follow_.Register() + L".bak"); }},
        {"FetchClientRegister",
         [](const KillMatrix& t) { return ReadBytes(t.follow_.Register()) == ReadBytes(kMark); }},
        {"FetchSettings",
         [](const KillMatrix& t) { return t.askedToFetch_ || t.robocopyAtKill_ || t.RobocopyLines() >= 1; }},
        {"CreateSyncFolders", [](const KillMatrix&) { return Exists(L"c:\\pTarvosSynch"); }},
        {"CopyLocalDatabases", [](const KillMatrix& t) { return Exists(t.SyncFolder(0) + L"\\Doku.3db"); }},
    };
    return master ? kMaster : kFollow;
  }
  // Where in the sequence the kill landed, and where `step` lies.
  size_t Landing(bool master) const {
    const std::vector<Trace>& traces = Traces(master);
    size_t at = traces.size() - 1;
    while (at > 0 && !traces[at].left(*this)) --at;
    return at;
  }
  static size_t PlaceOf(bool master, const std::string& step) {
    const std::vector<Trace>& traces = Traces(master);
    for (size_t at = 0; at < traces.size(); ++at)
      if (step == traces[at].step) return at;
    ADD_FAILURE() << "no step " << step;
    return 0;
  }
  // The client's settings file is no longer as the installation left it.
  bool SettingsChanged(size_t client) const {
    WIN32_FILE_ATTRIBUTE_DATA now{};
    return GetFileAttributesExW(SettingsFile(client).c_str(), GetFileExInfoStandard, &now) &&
           now.nFileSizeLow != settingsSizes_.at(client);
  }
  std::wstring SettingsFile(size_t client) const {
    return master_.Settings() + L"\\VoroAppData_" + fen::ToWide(clients_[client]) + L".fen";
  }
  // The client's settings name its last file on P:: its logos are done.
  bool LogosRewritten(size_t client) const {
    const std::string settings = ReadBytes(SettingsFile(client));
    return settings.find(fen::ToAnsi(OnP(DataFolder(client)) + L"\\LogoAus1Pfad.png")) != std::string::npos;
  }
  // Copies of the large files that the kill cut short, for the row's line.
  std::string CutShort() const {
    const std::pair<std::wstring, std::wstring> copies[] = {
        {DataFolder(1) + L"\\Stammdaten\\Projekt.3db", OnP(DataFolder(1)) + L"\\Stammdaten\\Projekt.3db"},
        {DataFolder(1) + L"\\Stammdaten\\Projekt.3db", SyncFolder(1) + L"\\Projekt.3db"},
        {ImageRoot() + L"\\" + ClientFolder(clients_[1]) + L"\\Logo1Pfad.png",
         OnP(DataFolder(1)) + L"\\Logo1Pfad.png"},
    };
    std::string out;
    for (const auto& [from, to] : copies) {
      WIN32_FILE_ATTRIBUTE_DATA a{}, b{};
      if (GetFileAttributesExW(from.c_str(), GetFileExInfoStandard, &a) &&
          GetFileAttributesExW(to.c_str(), GetFileExInfoStandard, &b) && b.nFileSizeLow < a.nFileSizeLow)
        out += ", " + U8(to) + " cut at " + std::to_string(b.nFileSizeLow >> 20) + " of " +
               std::to_string(a.nFileSizeLow >> 20) + " MB";
    }
    return out;
  }

  // ---- one row -------------------------------------------------------------------

  // The end state of a run that never stopped, per sequence and installation.
  const Snapshot& Uninterrupted(bool master, Install setup) {
    static std::map<std::pair<bool, Install>, Snapshot> uninterrupted;
    auto key = std::make_pair(master, setup);
    auto found = uninterrupted.find(key);
    if (found != uninterrupted.end()) return found->second;
    Fresh(setup);
    const std::string masterRegister = ReadBytes(master_.Register());
    if (!master) {
      EXPECT_TRUE(MasterDoneInProcess() && FollowPc(masterRegister));
    }
    const Pc& pc = master ? master_ : follow_;
    std::vector<std::wstring> shown = WholeRun(pc, master);
    EXPECT_EQ(shown.empty() ? L"" : shown.back(), FinishedText(master)) << "the uninterrupted run";
    return uninterrupted[key] = EndState(pc);
  }

  enum class Attempt { Done, TooLate };
  Attempt RunRow(const Row& row) {
    const std::string what = std::string(row.master ? "master" : "follow") + ", killed " + row.killPoint;
    SCOPED_TRACE(what);
    const Snapshot& expected = Uninterrupted(row.master, row.setup);
    Fresh(row.setup);
    settingsSizes_.clear();
    for (size_t c = 0; c < clients_.size(); ++c) settingsSizes_[c] = ReadBytes(SettingsFile(c)).size();
    const std::string masterRegister = ReadBytes(master_.Register());
    if (!row.master && !(MasterDoneInProcess() && FollowPc(masterRegister))) return Attempt::Done;
    DeleteFileW(robocopyLog_.c_str());
    const Pc& pc = row.master ? master_ : follow_;

    // Up to the kill point.
    if (!Open(pc, row.slow)) return Attempt::Done;
    askedToFetch_ = false;
    tickSeenAt_ = 0;
    openPrompt_.clear();
    ClickStart(row.master);
    // Boxes are read often, prompts now and then: each look costs the wizard
    // time in which it moves on.
    const DWORD start = GetTickCount();
    DWORD lastLook = 0;
    while (!row.reached(*this)) {
      if (GetTickCount() - lastLook >= 25) {
        lastLook = GetTickCount();
        Prompt open = ShownPrompt(*app_);
        TakeReport(open);
        openPrompt_ = open.text;
        if (open.kind != Prompt::None) {
          if (open.text == FinishedText(row.master)) return Attempt::TooLate;
          EXPECT_EQ(open.text, kFetchQuestion) << "the run stopped before the kill point";
          if (open.text != kFetchQuestion) return Attempt::Done;
          askedToFetch_ = true;
          if (row.reached(*this)) break;
          Answer(open, IDYES);
          WaitGone(open.window);
          openPrompt_.clear();
        }
        if (!app_->Running() || GetTickCount() - start > 60000) {
          ADD_FAILURE() << (app_->Running() ? "the kill point did not come"
                                            : "the wizard ended before the kill point");
          return Attempt::Done;
        }
      }
      Sleep(1);
    }
    const DWORD pid = app_->Pid();
    const std::vector<DWORD> robocopies = ChildrenNamed(pid, kRobocopy);
    robocopyAtKill_ = !robocopies.empty();
    app_->Kill();
    app_.reset();

    // What the kill left.
    const size_t landing = Landing(row.master), aim = PlaceOf(row.master, row.aim);
    const char* landedIn = Traces(row.master)[landing].step;
    std::printf("  %s (aimed at %s): landed in %s%s%s\n", what.c_str(), row.aim, landedIn,
                robocopies.empty() ? "" : " (robocopy running)", CutShort().c_str());
    EXPECT_GE(landing, aim) << "the kill came before the step it aims at: " << landedIn;
    EXPECT_TRUE(WaitChildrenGone(pid, kRobocopy, kChildrenGoneMs))
        << "robocopy runs on after the wizard was killed";
    for (DWORD left : ChildrenNamed(pid, kRobocopy)) EndProcess(left);
    if (landing + 1 == Traces(row.master).size() && UnexpectedChanges(expected, EndState(pc), {}).empty())
      return Attempt::TooLate;
    ++Tally().tried;
    if (row.master) {
      EXPECT_FALSE(Exists(kMark)) << "the mark before the end";
      FollowPcRefuses(what + ", then a follow PC", masterRegister);
    }

    // START again.
    std::vector<std::wstring> shown = WholeRun(pc, row.master);
    const bool finished = !shown.empty() && shown.back() == FinishedText(row.master);
    EXPECT_TRUE(finished) << U8(shown.empty() ? L"(nothing shown)" : shown.back());
    if (!finished) return Attempt::Done;
    ++Tally().finished;
    const std::vector<std::string> differs = UnexpectedChanges(expected, EndState(pc), {});
    EXPECT_EQ(differs, std::vector<std::string>{});
    if (!differs.empty()) ++Tally().different;
    return Attempt::Done;
  }

  void RunRows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
      Attempt attempt = Attempt::TooLate;
      for (int tries = 0; tries < kAttempts && attempt == Attempt::TooLate; ++tries) {
        attempt = RunRow(row);
        if (app_) app_->Kill();
        app_.reset();
        MasterPcBack();
        if (attempt == Attempt::TooLate) std::printf("  (the run had finished before the kill; again)\n");
      }
      EXPECT_EQ(attempt, Attempt::Done) << row.killPoint << ": the kill came after the end each time";
    }
  }

  // Kill points.
  static KillPoint WhenTicked(int box) {
    return [box](KillMatrix& t) { return t.Ticked(box); };
  }
  static KillPoint WhileRobocopy(int copy) {
    return [copy](KillMatrix& t) { return t.RobocopyRunning(copy); };
  }

  Pc master_, follow_;
  std::vector<std::string> clients_ = DefaultClients();
  std::wstring robocopyLog_;
  std::unique_ptr<AppProcess> app_;
  HWND window_ = nullptr;
  std::map<int, HWND> boxes_;
  std::wstring openPrompt_;
  bool askedToFetch_ = false;
  bool robocopyAtKill_ = false;
  DWORD tickSeenAt_ = 0;
  std::map<size_t, size_t> settingsSizes_;  // of each client's settings file before the run
};

TEST_F(KillMatrix, MasterKilledAlongItsStepsFinishesOnTheSecondStart) {
  RunRows({
      {true, "as soon as the run is under way", Install::LargeIni, [](KillMatrix& t) { return t.Running(); },
       kMasterChecks},
      {true, "when 'Anzahl Mandanten' ticks", Install::LargeFiles, WhenTicked(id::ClientCount), kMasterChecks},
      {true, "when P: is claimed", Install::LargeFiles, [](KillMatrix&) { return Exists(kClaim); },
       "ClaimCloudDrive"},
      {true, "when 'Data kopieren' ticks", Install::LargeFiles, WhenTicked(id::DataCopy), "CopyDataFolder"},
      {true, "when the register's backup appears", Install::LargeFiles,
       [](KillMatrix& t) { return Exists(t.master_.Register() + L".bak"); }, "KeepLocalFiles"},
      {true, "when 'Logos kopieren' ticks for the first client", Install::LargeFiles, WhenTicked(id::Logos),
       "CopyLogos"},
      {true, "when the register on its way to P: is partly adjusted", Install::LargeIni,
       [](KillMatrix& t) { return ReadBytes(t.Staged()).find("pCloud=1") != std::string::npos; },
       "AdjustClientRegister"},
      {true, "when 'Appdata -> p:\\Temp\\Voro' ticks", Install::LargeFiles, WhenTicked(id::SettingsToP),
       "CopySettingsToCloud"},
      {true, "when 'c:\\pTarvosSynch' ticks", Install::LargeFiles, WhenTicked(id::MasterSyncFolders),
       "CreateSyncFolders"},
      {true, "while the second client's large database arrives", Install::LargeFiles,
       [](KillMatrix& t) { return t.LargeDatabaseArriving(); }, "CopyLocalDatabases"},
  });
}

// Windows writes a settings file anew for each entry the logo copy changes:
// a kill while it does must not cost the user settings, and the second start
// must not take a file cut short for them.
TEST_F(KillMatrix, MasterKilledWhileASettingsFileIsWrittenKeepsTheSettings) {
  RunRows({
      {true, "as soon as the second client's settings file changes", Install::LargeIni,
       [](KillMatrix& t) { return t.SettingsChanged(1); }, "CopyLogos"},
  });
}

TEST_F(KillMatrix, FollowKilledAlongItsStepsFinishesOnTheSecondStart) {
  RunRows({
      {false, "when 'pCloud aktiv' ticks", Install::LargeFiles, WhenTicked(id::FollowDrive), kFollowChecks},
      {false, "when the register's backup appears", Install::LargeFiles,
       [](KillMatrix& t) { return Exists(t.follow_.Register() + L".bak"); }, "KeepLocalFiles"},
      {false, "while it asks to fetch the settings", Install::LargeFiles,
       [](KillMatrix& t) { return t.openPrompt_ == kFetchQuestion; }, "FetchSettings"},
      {false, "when 'Appdata P: -> C:' ticks", Install::LargeFiles, WhenTicked(id::SettingsToC), "FetchSettings"},
      {false, "when 'c:\\pTarvosSynch' ticks", Install::LargeFiles, WhenTicked(id::FollowSyncFolders),
       "CreateSyncFolders"},
      {false, "while the second client's large database arrives", Install::LargeFiles,
       [](KillMatrix& t) { return t.LargeDatabaseArriving(); }, "CopyLocalDatabases"},
  });
}

// The job object ends robocopy with the wizard: a copy that went on alone
// would write into the folders the next start works on.
TEST_F(KillMatrix, KillingTheWizardDuringRobocopyLeavesNoRobocopy) {
  RunRows({
      // Under Wine starting a process takes a while; this kill comes while
      // robocopy is being started for the data copy.
      {true, "15 ms after 'pCloud aktiv' ticks", Install::LargeFiles,
       [](KillMatrix& t) { return t.TickedFor(id::MasterDrive, 15); }, kDriveChecks},
      {true, "while robocopy copies the data folder", Install::LargeFiles, WhileRobocopy(1), "CopyDataFolder",
       SlowCopy::DataFolder},
      {true, "while robocopy copies the settings folder", Install::LargeFiles, WhileRobocopy(2),
       "CopySettingsToCloud", SlowCopy::Settings},
      {false, "while robocopy fetches the settings folder", Install::LargeFiles, WhileRobocopy(1), "FetchSettings",
       SlowCopy::PublishedSettings},
  });
}

}  // namespace
}  // namespace fentest
