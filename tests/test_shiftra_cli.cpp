// The real Shiftra.exe started with a command line, as a logon script or a
// distribution tool starts it: nobody clicks, nobody answers. Each start is
// watched from outside for windows and questions; its exit code and the files
// it leaves are compared with a run a person clicked through.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fenbase/Fenhandles.h"
#include "fenbase/Fentext.h"
#include "shiftra/engine/PcStatus.h"
#include "shiftra/engine/Undo.h"
#include "shiftra/window/Ids.h"
#include "shiftra/window/StatusWindow.h"
#include "shiftra/window/WizardWindow.h"
#include "tests/EndState.h"
#include "tests/FaultMatrix.h"
#include "tests/Finished.h"
#include "tests/ShiftraFixture.h"
#include "tests/support/GuiDriver.h"
#include "tests/support/Installation.h"
#include "tests/support/Processes.h"
#include "tests/support/Sandbox.h"
#include "winui/Window.h"

namespace fentest {
namespace {

namespace id = shiftra_id;

const std::wstring kOk = L"Verarbeitung OK";
const std::wstring kFetchQuestion = L"Einstellungen nach %AppData% kopieren?";
const wchar_t kRobocopy[] = L"robocopy.exe";
const std::wstring kMasterRun = L"/master /benutzer:anna";
const std::wstring kFollowRun = L"/folge /benutzer:bert /einstellungen:ja";
const std::wstring kComputerNameKey = L"System\\CurrentControlSet\\Control\\ComputerName\\ActiveComputerName";

// What one start did, seen from outside while it ran.
struct Seen {
  DWORD code = 0xFFFF;
  bool ended = false;
  bool visibleWindow = false;  // any visible top-level window
  bool wizardWindow = false;   // the wizard's own
  std::vector<std::wstring> prompts;
};

class ShiftraCliTest : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    master_ = {ExeFolder(), Home() + L"appdata"};
    follow_ = {Home() + L"pc2\\", Home() + L"appdata2"};
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_EXIT", nullptr);
    SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_DELAY_MS", nullptr);
    SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_DELAY_SOURCE", nullptr);
    if (!pcName_.empty()) SetPcName(pcName_);
    master_.Use();
    SandboxTest::TearDown();
  }

  // One place for every test: the files a run writes name the folders, and
  // the end states of clicked runs serve all tests.
  static std::wstring Home() { return ExeFolder() + L"sandbox\\Cli\\"; }
  static std::wstring DataRoot() { return Home() + L"Voro4000Data"; }
  static std::wstring ImageRoot() { return Home() + L"Bilder"; }

  // The rows of a table arrange their cases through these.
 public:
  // The master PC with its installation, an empty P:, no follow PC yet.
  void Fresh() {
    ClearPcs({DataRoot(), ImageRoot(), master_.appData, follow_.appData, follow_.programFolder, Temp()});
    MakeFolders(Temp());
    master_.Use();
    InstallationPlan plan;
    plan.programFolder = ExeFolder();
    plan.appData = master_.appData;
    plan.dataRoot = DataRoot();
    plan.imageRoot = ImageRoot();
    plan.clients = DefaultClients();
    plan.extraDataFiles = 3;
    MakeInstallation(plan);
    masterRegister_ = ReadBytes(master_.Register());
  }
  // A second PC beside the master: the register the master had before its
  // run, settings of its own, no sync folder (the master's is the master's).
  void FollowPc() {
    MakeFolders(follow_.programFolder);
    ASSERT_TRUE(CopyFileW((ExeFolder() + L"Shiftra.exe").c_str(), (follow_.programFolder + L"Shiftra.exe").c_str(),
                          FALSE));
    WriteBytes(follow_.Register(), masterRegister_);
    WriteBytes(follow_.Settings() + L"\\AktMandant.fen", "[Mandant]\r\naktiv=" + DefaultClients()[0] + "\r\n");
    WriteBytes(follow_.Settings() + L"\\VoroAppData_" + fen::ToWide(DefaultClients()[0]) + L".fen",
               "[Allgemein]\r\nSchreibeLog=1\r\n");
    RemoveTree(L"c:\\pTarvosSynch");
  }
  // The master's run, done by the engine in this process.
  void MasterDone() {
    master_.Use();
    RecordingView view;
    shiftra::Migration migration(view);
    ASSERT_EQ(migration.RunMaster(L"anna"), shiftra::Migration::Outcome::Completed);
  }
  void FreshFollow() {
    Fresh();
    MasterDone();
    FollowPc();
  }
  // A follow run that replaces a large settings file of the follow PC's own
  // (Verlauf.dat, `bytes` long); `before`: the follow PC's files before it.
  // False when the run did not end 0.
  bool FollowRunReplacingALargeFile(size_t bytes, Snapshot& before);

 protected:
  // Starts Shiftra.exe of the PC with the arguments and watches it until it
  // ends; a question it shows is answered, so that the test can say so.
  Seen Start(const Pc& pc, const std::wstring& arguments,
             const std::function<void(AppProcess&)>& whileRunning = {}) {
    pc.Use();
    Seen seen;
    AppProcess app;
    if (!app.Start(pc.programFolder + L"Shiftra.exe", arguments)) {
      ADD_FAILURE() << "Shiftra.exe did not start";
      return seen;
    }
    const DWORD start = GetTickCount();
    bool called = false;
    while (!app.WaitExit(20, &seen.code)) {
      Look(app, seen);
      if (whileRunning && !called) {
        called = true;
        whileRunning(app);
      }
      if (GetTickCount() - start > 120000) {
        ADD_FAILURE() << "Shiftra " << U8(arguments) << " did not end";
        app.Kill();
        return seen;
      }
    }
    seen.ended = true;
    return seen;
  }
  static void Look(const AppProcess& app, Seen& seen) {
    for (HWND window : TopWindows(app.Pid())) {
      if (!IsWindowVisible(window)) continue;
      seen.visibleWindow = true;
      seen.wizardWindow = seen.wizardWindow || TextOf(window) == L"Shiftra";
    }
    Prompt prompt = ShownPrompt(app);
    if (prompt.kind == Prompt::None) return;
    seen.prompts.push_back(prompt.text);
    Answer(prompt, prompt.text == kFetchQuestion ? IDYES : IDOK);
    WaitGone(prompt.window);
  }

  // A run a person clicks through: the name typed, START, Yes or No to the
  // question, OK to "Verarbeitung OK".
  void Clicked(const Pc& pc, bool master, bool fetch) {
    pc.Use();
    AppProcess app;
    ASSERT_TRUE(app.Start(pc.programFolder + L"Shiftra.exe"));
    HWND window = app.WaitWindow(L"Shiftra");
    ASSERT_NE(window, nullptr);
    HWND edit = FindControl(window, id::UserName);
    ClearEdit(edit);
    TypeText(edit, master ? L"anna" : L"bert");
    Click(FindControl(window, master ? id::StartMaster : id::StartFollow));
    for (Prompt prompt; (prompt = WaitPrompt(app, 60000)).kind != Prompt::None;) {
      TakeReport(prompt);
      const bool question = prompt.text == kFetchQuestion;
      Answer(prompt, question ? (fetch ? IDYES : IDNO) : IDOK);
      WaitGone(prompt.window);
      if (question) continue;
      EXPECT_EQ(U8(prompt.text), U8(FinishedText(master)));
      break;
    }
    EXPECT_TRUE(app.WaitExit(20000));
  }
  // The end state of a clicked run, per sequence and answer.
  const Snapshot& ClickedEndState(bool master, bool fetch) {
    static std::map<std::pair<bool, bool>, Snapshot> clicked;
    const auto key = std::make_pair(master, fetch);
    auto found = clicked.find(key);
    if (found != clicked.end()) return found->second;
    if (master)
      Fresh();
    else
      FreshFollow();
    Clicked(master ? master_ : follow_, master, fetch);
    return clicked[key] = EndState(master ? master_ : follow_);
  }

  // What a check must leave as it was, byte for byte: drive P:, the sync
  // folder, both PCs' settings, the program folders, the local reports and
  // the temporary folder.
  Snapshot Everything() const {
    Snapshot all = TakeSnapshot({{"p", DriveP::Folder()},
                                 {"sync", L"c:\\pTarvosSynch"},
                                 {"appdata", master_.appData},
                                 {"appdata2", follow_.appData},
                                 {"pc2", follow_.programFolder},
                                 {"local", Root() + L"localappdata"},
                                 {"temp", Temp()}});
    AddFlatFiles(all, "prog", master_.programFolder);
    return all;
  }

  // The name Windows gives this PC (GetComputerName reads it from there):
  // the runs of one test can be several PCs.
  void SetPcName(const std::wstring& name) {
    if (pcName_.empty()) pcName_ = fen::ToWide(shiftra::PcName());
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kComputerNameKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    const LONG set = RegSetValueExW(key, L"ComputerName", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                                    static_cast<DWORD>((name.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    ASSERT_EQ(set, ERROR_SUCCESS);
  }

  Pc master_, follow_;
  std::string masterRegister_;
  std::wstring pcName_;  // to restore
};

// ---- runs that nobody attends ------------------------------------------------

struct RunRow {
  const char* name;
  bool master;
  std::wstring arguments;
  bool silent;
  bool fetch;
};

TEST_F(ShiftraCliTest, ACommandLineRunEndsAsAClickedRunWithoutAWordToAnybody) {
  const RunRow rows[] = {
      {"master, silent", true, kMasterRun + L" /still", true, true},
      {"master, in its window", true, L"-MASTER -Benutzer:anna", false, true},
      {"follow, in its window, settings fetched", false, kFollowRun, false, true},
      {"follow, silent, settings kept", false, L"/folge /benutzer:\"bert\" /einstellungen:nein /still", true,
       false},
  };
  for (const RunRow& row : rows) {
    SCOPED_TRACE(row.name);
    const Snapshot& clicked = ClickedEndState(row.master, row.fetch);
    if (row.master)
      Fresh();
    else
      FreshFollow();
    const std::wstring copy = Root() + L"Bericht Kopie.txt";
    DeleteFileW(copy.c_str());
    const Pc& pc = row.master ? master_ : follow_;
    const Seen seen = Start(pc, row.arguments + L" \"/bericht:" + copy + L"\"");
    EXPECT_TRUE(seen.ended);
    EXPECT_EQ(seen.code, 0u);
    EXPECT_EQ(seen.prompts, std::vector<std::wstring>{}) << "nobody is there to answer";
    EXPECT_EQ(seen.visibleWindow, !row.silent);
    EXPECT_EQ(seen.wizardWindow, !row.silent) << "without /still the window shows the run";
    EXPECT_EQ(UnexpectedChanges(clicked, EndState(pc), {}), std::vector<std::string>{});
    // The report went where the distribution tool collects it, with what a
    // window would have shown and asked.
    const std::string report = ReadBytes(copy);
    EXPECT_NE(report.find("Ergebnis: Verarbeitung OK"), std::string::npos) << report;
    if (!row.master) {
      EXPECT_NE(report.find(std::string("Frage: Einstellungen nach %AppData% kopieren? ") +
                            (row.fetch ? "Ja" : "Nein") + " (/einstellungen)"),
                std::string::npos)
          << report;
    }
  }
}

// A run is under way: a second start refuses at once, whatever it asks for,
// and the session may not end. The silent run shows no window meanwhile.
TEST_F(ShiftraCliTest, WhileARunIsUnderWayASecondStartRefusesAndTheSessionMayNotEnd) {
  Fresh();
  // A window a person opened before the run began.
  AppProcess opened;
  ASSERT_TRUE(opened.Start(ExeFolder() + L"Shiftra.exe"));
  HWND wizard = opened.WaitWindow(L"Shiftra");
  ASSERT_NE(wizard, nullptr);
  SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_DELAY_MS", L"60000");
  SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_DELAY_SOURCE", DataRoot().c_str());
  AppProcess first;
  ASSERT_TRUE(first.Start(ExeFolder() + L"Shiftra.exe", kMasterRun + L" /still"));
  SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_DELAY_MS", nullptr);
  SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_DELAY_SOURCE", nullptr);
  for (int i = 0; i < 600 && ChildrenNamed(first.Pid(), kRobocopy).empty(); ++i) Sleep(50);
  ASSERT_FALSE(ChildrenNamed(first.Pid(), kRobocopy).empty()) << "the data copy did not begin";

  const std::wstring second[] = {kMasterRun + L" /still", L"/pruefen " + kMasterRun + L" /still", kFollowRun};
  for (const std::wstring& arguments : second) {
    const Seen seen = Start(master_, arguments);
    EXPECT_EQ(seen.code, 4u) << U8(arguments);
    EXPECT_FALSE(seen.visibleWindow) << U8(arguments);
  }
  // START in the window opened before: it says why and stays usable.
  HWND edit = FindControl(wizard, id::UserName);
  ClearEdit(edit);
  TypeText(edit, L"anna");
  Click(FindControl(wizard, id::StartMaster));
  Prompt refused = WaitPrompt(opened);
  EXPECT_EQ(refused.kind, Prompt::Box);
  EXPECT_NE(refused.text.find(L"Auf diesem PC l\u00E4uft schon eine Umstellung"), std::wstring::npos)
      << U8(refused.text);
  Answer(refused, IDOK);
  EXPECT_TRUE(WaitGone(refused.window));
  EXPECT_TRUE(IsWindowEnabled(FindControl(wizard, id::StartMaster)));
  EXPECT_FALSE(IsChecked(FindControl(wizard, id::ClientCount))) << "nothing ran";
  PostMessageW(wizard, WM_CLOSE, 0, 0);
  EXPECT_TRUE(opened.WaitExit(20000));
  // A window opened now says so at once and ends.
  AppProcess window;
  ASSERT_TRUE(window.Start(ExeFolder() + L"Shiftra.exe"));
  Prompt told = WaitPrompt(window);
  EXPECT_EQ(told.kind, Prompt::Box);
  EXPECT_NE(told.text.find(L"Auf diesem PC l\u00E4uft schon eine Umstellung"), std::wstring::npos)
      << U8(told.text);
  Answer(told, IDOK);
  DWORD code = 0;
  EXPECT_TRUE(window.WaitExit(20000, &code));
  EXPECT_EQ(code, 4u);

  // The silent run: windows, but none to see; one of them refuses the end
  // of the session (Windows asks every top-level window).
  int refusing = 0;
  for (HWND w : TopWindows(first.Pid())) {
    EXPECT_FALSE(IsWindowVisible(w));
    DWORD_PTR endSession = TRUE;
    if (!GetParent(w) &&
        SendMessageTimeoutW(w, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 1000, &endSession) &&
        !endSession)
      ++refusing;
  }
  EXPECT_EQ(refusing, 1);
  const DWORD pid = first.Pid();
  first.Kill();
  EXPECT_TRUE(WaitChildrenGone(pid, kRobocopy, 20000));
  for (DWORD left : ChildrenNamed(pid, kRobocopy)) EndProcess(left);
  // The killed run left its lock abandoned: the same command finishes.
  EXPECT_EQ(Start(master_, kMasterRun + L" /still").code, 0u);
}

// ---- checks only ---------------------------------------------------------------

struct CheckRow {
  const char* name;
  bool follow;  // a follow PC beside a finished master
  std::function<void(ShiftraCliTest&)> arrange;
  std::wstring arguments;
  DWORD code;
};

TEST_F(ShiftraCliTest, ACheckSaysWhetherTheRunWouldGoThroughAndChangesNothing) {
  const std::vector<CheckRow> rows = {
      {"master ready", false, nullptr, L"/pruefen " + kMasterRun + L" /still", 0},
      {"master ready, in its window", false, nullptr, L"/PRUEFEN " + kMasterRun, 0},
      {"follow ready", true, nullptr, L"/pruefen " + kFollowRun + L" /still", 0},
      {"follow before the master finished", true, [](ShiftraCliTest&) { DeleteFileW(L"p:\\Temp\\Mandanten.ini"); },
       L"/pruefen " + kFollowRun + L" /still", 1},
      {"follow before the master's data arrived", true,
       [](ShiftraCliTest&) {
         // The first client's databases on P: are not there yet.
         RemoveTree(L"p" + DataRoot().substr(1) + L"\\" + ClientFolder(DefaultClients()[0]) + L"\\Stammdaten");
       },
       L"/pruefen " + kFollowRun + L" /still", 1},
      {"no drive P:", false, [](ShiftraCliTest&) { DriveP::TakeAway(); }, L"/pruefen " + kMasterRun + L" /still",
       1},
      {"a name that cannot be a folder", false, nullptr, L"/pruefen /master /benutzer:CON /still", 1},
      {"master already done", false, [](ShiftraCliTest& t) { t.MasterDone(); }, L"/pruefen " + kMasterRun, 1},
      // Windows' profile reader would lose the first client; Wine reads it fully.
      {"master with its register saved as UTF-8", false,
       [this](ShiftraCliTest&) { WriteBytes(master_.Register(), "\xEF\xBB\xBF" + ReadBytes(master_.Register())); },
       L"/pruefen " + kMasterRun + L" /still", 1},
      {"follow with its active client saved as UTF-8", true,
       [this](ShiftraCliTest&) {
         const std::wstring active = follow_.Settings() + L"\\AktMandant.fen";
         WriteBytes(active, "\xEF\xBB\xBF" + ReadBytes(active));
       },
       L"/pruefen " + kFollowRun + L" /still", 1},
  };
  for (const CheckRow& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.follow)
      FreshFollow();
    else
      Fresh();
    if (row.arrange) row.arrange(*this);
    const Snapshot before = Everything();
    const std::wstring copy = Root() + L"Pruefung.txt";
    DeleteFileW(copy.c_str());
    const Seen seen = Start(row.follow ? follow_ : master_, row.arguments + L" /bericht:\"" + copy + L"\"");
    EXPECT_EQ(seen.code, row.code);
    EXPECT_EQ(seen.prompts, std::vector<std::wstring>{});
    DriveP::GiveBack();
    EXPECT_EQ(UnexpectedChanges(before, Everything(), {}), std::vector<std::string>{})
        << "a check changes nothing";
    const std::string report = ReadBytes(copy);
    EXPECT_EQ(report.find("Ergebnis: Pr"), row.code == 0 ? report.find("Ergebnis: ") : std::string::npos)
        << report;
    EXPECT_EQ(report.find("Verarbeitung OK"), std::string::npos) << report;
  }
}

// ---- tried again ---------------------------------------------------------------

struct RetryRow {
  const char* name;
  bool follow;
  std::function<void(ShiftraCliTest&)> arrange, removeCause;
  std::wstring arguments;
  DWORD firstCode;
};

TEST_F(ShiftraCliTest, TheSameCommandFinishesOnceTheCauseIsGone) {
  const std::vector<RetryRow> rows = {
      {"follow before the master finished", false, nullptr,
       [](ShiftraCliTest& t) {
         t.MasterDone();
         t.FollowPc();
       },
       kFollowRun + L" /still", 1},
      {"no drive P:", false, [](ShiftraCliTest&) { DriveP::TakeAway(); },
       [](ShiftraCliTest&) { DriveP::GiveBack(); }, kMasterRun + L" /still", 1},
      {"a register saved as UTF-8, then as ANSI", false,
       [this](ShiftraCliTest&) { WriteBytes(master_.Register(), "\xEF\xBB\xBF" + ReadBytes(master_.Register())); },
       [this](ShiftraCliTest&) { WriteBytes(master_.Register(), ReadBytes(master_.Register()).substr(3)); },
       kMasterRun + L" /still", 1},
      {"the data copy fails", false,
       [](ShiftraCliTest&) { SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_EXIT", L"16"); },
       [](ShiftraCliTest&) { SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_EXIT", nullptr); },
       kMasterRun + L" /still", 2},
      {"fetching the settings fails", true,
       [](ShiftraCliTest&) { SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_EXIT", L"16"); },
       [](ShiftraCliTest&) { SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_EXIT", nullptr); }, kFollowRun, 2},
  };
  for (const RetryRow& row : rows) {
    SCOPED_TRACE(row.name);
    // A follow row that begins before the master has its follow PC only.
    const bool follow = row.follow || row.arguments.find(L"/folge") != std::wstring::npos;
    const Snapshot& clicked = ClickedEndState(!follow, true);
    if (row.follow) {
      FreshFollow();
    } else {
      Fresh();
      if (follow) FollowPc();
    }
    if (row.arrange) row.arrange(*this);
    const Pc& pc = follow ? follow_ : master_;
    EXPECT_EQ(Start(pc, row.arguments).code, row.firstCode);
    row.removeCause(*this);
    const Seen again = Start(pc, row.arguments);
    EXPECT_EQ(again.code, 0u);
    EXPECT_EQ(UnexpectedChanges(clicked, EndState(pc), {}), std::vector<std::string>{});
  }
}

// A logon task starts the same follow command at every logon: once the PC
// is set up from this master run, a run changes nothing the user did since
// (a settings file, a database), keeps no backup, and ends 0 saying so.
TEST_F(ShiftraCliTest, TheSameFollowCommandAtEveryLogonChangesNothing) {
  FreshFollow();
  ASSERT_EQ(Start(follow_, kFollowRun + L" /still").code, 0u);
  const std::wstring settings =
      follow_.Settings() + L"\\VoroAppData_" + fen::ToWide(DefaultClients()[0]) + L".fen";
  WriteBytes(settings, ReadBytes(settings) + "[Eigenes]\r\nFarbe=blau\r\n");
  WriteBytes(L"c:\\pTarvosSynch\\SQL_DB\\" + ClientFolder(DefaultClients()[0]) + L"\\Doku.3db", "hier bearbeitet");
  const Snapshot before = Everything();
  const std::wstring copy = Root() + L"Bericht Kopie.txt";
  for (int logon = 0; logon < 2; ++logon) {
    SCOPED_TRACE(logon);
    const Seen again = Start(follow_, kFollowRun + L" /still \"/bericht:" + copy + L"\"");
    EXPECT_EQ(again.code, 0u);
    EXPECT_NE(ReadBytes(copy).find("Ergebnis: Dieser PC ist schon eingerichtet: "), std::string::npos)
        << ReadBytes(copy);
    // Only the run's own report and this PC's line in the list change.
    EXPECT_EQ(UnexpectedChanges(before, Everything(), {"p\\Temp\\Shiftra\\"}), std::vector<std::string>{});
  }
}

TEST_F(ShiftraCliTest, ARunKilledMidWayFinishesWithTheSameCommand) {
  const Snapshot& clicked = ClickedEndState(true, true);
  Fresh();
  SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_DELAY_MS", L"60000");
  SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_DELAY_SOURCE", master_.Settings().c_str());
  DWORD pid = 0;
  const Seen killed = Start(master_, kMasterRun + L" /still", [&](AppProcess& app) {
    pid = app.Pid();
    // The register's backup comes before the settings copy, which waits.
    auto settingsCopy = [&] {
      return Exists(master_.Register() + L".bak") && !ChildrenNamed(pid, kRobocopy).empty();
    };
    for (int i = 0; i < 1200 && !settingsCopy(); ++i) Sleep(50);
    EXPECT_TRUE(settingsCopy()) << "the settings copy did not begin";
    app.Kill();
  });
  SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_DELAY_MS", nullptr);
  SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_DELAY_SOURCE", nullptr);
  EXPECT_TRUE(WaitChildrenGone(pid, kRobocopy, 20000));
  for (DWORD left : ChildrenNamed(pid, kRobocopy)) EndProcess(left);
  EXPECT_FALSE(Exists(L"p:\\Temp\\Mandanten.ini")) << "the kill came before the end";
  const std::vector<shiftra::PcStatus> during = shiftra::ReadStatuses(DriveP::Folder() + L"\\Temp\\Shiftra\\PCs");
  ASSERT_EQ(during.size(), 1u);
  EXPECT_EQ(shiftra::CellText(during[0], shiftra::StatusColumn::Outcome), L"l\u00E4uft oder abgebrochen");

  EXPECT_EQ(Start(master_, kMasterRun + L" /still").code, 0u);
  EXPECT_EQ(UnexpectedChanges(clicked, EndState(master_), {}), std::vector<std::string>{});
}

// ---- wrong command lines -----------------------------------------------------------

TEST_F(ShiftraCliTest, AWrongCommandLineGivesThreeAndDoesNothing) {
  Fresh();
  const std::wstring wrong[] = {
      L"/folge /benutzer:bert",  // nobody there to answer the question
      L"/folge /benutzer:bert /einstellungen:vielleicht",
      L"/master /benutzer:anna /einstellungen:ja",
      L"/master /folge /benutzer:anna /einstellungen:ja",
      L"/benutzer:anna /still",
      L"/master /still",
      L"/master /benutzer:",
      L"/master /benutzer:anna /benutzer:bert",
      L"/master /benutzer:anna /leise",
      L"/master /benutzer:Anna Muster",
      L"master /benutzer:anna",
      L"/stand /still",
      L"/pruefen",
      L"/rueckgaengig /master",
      L"/rueckgaengig /benutzer:anna",
      L"/rueckgaengig /geaenderte:vielleicht",
      L"/geaenderte:zurueck",
  };
  const Snapshot before = Everything();
  for (const std::wstring& arguments : wrong) {
    const Seen seen = Start(master_, arguments);
    EXPECT_EQ(seen.code, 3u) << U8(arguments);
    EXPECT_FALSE(seen.visibleWindow) << U8(arguments);
  }
  EXPECT_EQ(UnexpectedChanges(before, Everything(), {}), std::vector<std::string>{});

  // /? is asked by a person: the usage in a message box, with the exit codes.
  AppProcess help;
  ASSERT_TRUE(help.Start(ExeFolder() + L"Shiftra.exe", L"/?"));
  Prompt usage = WaitPrompt(help);
  EXPECT_EQ(usage.kind, Prompt::Box);
  for (const wchar_t* part : {L"/folge /benutzer:NAME /einstellungen:ja|nein", L"/pruefen", L"/stand",
                              L"/rueckgaengig [/geaenderte:behalten|zurueck]", L"Mit /rueckgaengig:",
                              L"4\tauf diesem PC l\u00E4uft schon eine Umstellung"})
    EXPECT_NE(usage.text.find(part), std::wstring::npos) << U8(part);
  Answer(usage, IDOK);
  DWORD code = 1;
  EXPECT_TRUE(help.WaitExit(20000, &code));
  EXPECT_EQ(code, 0u);
}

// ---- where every PC stands -------------------------------------------------------------

std::wstring ClipboardText() {
  std::wstring text;
  for (int i = 0; i < 50 && !OpenClipboard(nullptr); ++i) Sleep(20);
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) text = chars;
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

TEST_F(ShiftraCliTest, TheListShowsWhereEveryPcStands) {
  const std::wstring statusFolder = DriveP::Folder() + L"\\Temp\\Shiftra\\PCs";
  Fresh();
  FollowPc();
  SetPcName(L"BUERO2");
  EXPECT_EQ(Start(follow_, kFollowRun + L" /still").code, 1u) << "before the master";
  SetPcName(L"CHEF");
  EXPECT_EQ(Start(master_, kMasterRun + L" /still").code, 0u);
  SetPcName(L"BUERO3");
  RemoveTree(L"c:\\pTarvosSynch");
  SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_EXIT", L"16");
  EXPECT_EQ(Start(follow_, kFollowRun + L" /still").code, 2u);
  SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_EXIT", nullptr);
  SetPcName(L"BUERO4");
  EXPECT_EQ(Start(follow_, L"/pruefen " + kFollowRun + L" /still").code, 0u);

  // What the list window shows: the master first, one row per PC that ran.
  const std::vector<shiftra::PcStatus> rows = shiftra::ReadStatuses(statusFolder);
  ASSERT_EQ(rows.size(), 3u) << "a check leaves no trace";
  const std::wstring expected[][3] = {{L"CHEF", L"MASTER PC", L"Verarbeitung OK"},
                                      {L"BUERO2", L"FOLGE PC", L"nicht begonnen: Die Umstellung des MASTER PC"},
                                      {L"BUERO3", L"FOLGE PC", L"angehalten nach \u00C4nderungen: Kopieren"}};
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].pc, expected[i][0]);
    EXPECT_EQ(shiftra::CellText(rows[i], shiftra::StatusColumn::Sequence), expected[i][1]);
    EXPECT_EQ(shiftra::CellText(rows[i], shiftra::StatusColumn::Outcome).rfind(expected[i][2], 0), 0u)
        << U8(shiftra::CellText(rows[i], shiftra::StatusColumn::Outcome));
    EXPECT_EQ(rows[i].userName, i == 0 ? L"anna" : L"bert");
    EXPECT_FALSE(rows[i].end.empty());
    EXPECT_TRUE(Exists(rows[i].report)) << U8(rows[i].report);
  }

  // Shiftra.exe /stand: its list copies as the table; a click on a column's
  // title sorts by it.
  AppProcess list;
  ASSERT_TRUE(list.Start(ExeFolder() + L"Shiftra.exe", L"/stand"));
  HWND window = list.WaitWindow(StatusWindow::kCaption);
  ASSERT_NE(window, nullptr);
  OpenClipboard(nullptr);
  EmptyClipboard();
  CloseClipboard();
  Click(FindControl(window, StatusWindow::IdCopy));
  std::wstring copied;
  for (int i = 0; i < 100 && copied.empty(); ++i, Sleep(20)) copied = ClipboardText();
  EXPECT_EQ(U8(copied), U8(shiftra::TableText(rows)));
  // The PC column's title: ascending by name, BUERO2 first.
  HWND listView = FindControl(window, StatusWindow::IdList);
  HWND header = reinterpret_cast<HWND>(SendMessageW(listView, LVM_GETHEADER, 0, 0));
  ASSERT_NE(header, nullptr);
  const LPARAM first = MAKELPARAM(5, 5);
  PostMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, first);
  PostMessageW(header, WM_LBUTTONUP, 0, first);
  std::vector<shiftra::PcStatus> byPc = rows;
  shiftra::SortStatuses(byPc, shiftra::StatusColumn::Pc, false);
  const std::wstring sorted = shiftra::TableText(byPc);
  for (int i = 0; i < 100 && copied != sorted; ++i, Sleep(20)) {
    Click(FindControl(window, StatusWindow::IdCopy));
    Sleep(20);
    copied = ClipboardText();
  }
  EXPECT_EQ(U8(copied), U8(sorted));
  PostMessageW(window, WM_CLOSE, 0, 0);
  DWORD code = 1;
  EXPECT_TRUE(list.WaitExit(20000, &code));
  EXPECT_EQ(code, 0u);
}

// The wizard's system menu opens the same list.
TEST_F(ShiftraCliTest, TheWizardsSystemMenuOpensTheList) {
  shiftra::PcStatus chef = shiftra::StartedRun(true, L"anna");
  chef.pc = L"CHEF";
  shiftra::EndedRun(chef, 0, kOk, L"p:\\Temp\\Shiftra\\CHEF.txt");
  ASSERT_TRUE(shiftra::WriteStatus(chef));
  WizardWindow form;
  ASSERT_TRUE(form.Create());
  HMENU menu = GetSystemMenu(form.hwnd(), FALSE);
  wchar_t item[64] = L"";
  GetMenuStringW(menu, GetMenuItemCount(menu) - 1, item, 64, MF_BYPOSITION);
  EXPECT_EQ(std::wstring(item), L"Stand der PCs\u2026");
  SendMessageW(form.hwnd(), WM_SYSCOMMAND, GetMenuItemID(menu, GetMenuItemCount(menu) - 1), 0);
  ASSERT_NE(form.StatusList(), nullptr);
  HWND list = form.StatusList()->List();
  EXPECT_TRUE(IsWindowVisible(form.StatusList()->hwnd()));
  ASSERT_EQ(ListView_GetItemCount(list), 1);
  wchar_t cell[128] = L"";
  ListView_GetItemText(list, 0, static_cast<int>(shiftra::StatusColumn::Outcome), cell, 128);
  EXPECT_EQ(std::wstring(cell), kOk);
  ListView_GetItemText(list, 0, static_cast<int>(shiftra::StatusColumn::Pc), cell, 128);
  EXPECT_EQ(std::wstring(cell), L"CHEF");
}

// ---- undo of this PC's last run ----------------------------------------------------

const std::wstring kUndo = L"/rueckgaengig /still";
const std::wstring kUndoLeavesP = L"P: bleibt, wie es ist";

// The local tree of a PC (program folder, settings, c:\pTarvosSynch), the
// backups, reports and the run's record aside.
Snapshot Local(const Pc& pc) {
  Snapshot local;
  for (auto& [path, bytes] : EndState(pc))
    if (path.rfind("p\\", 0) != 0) local.emplace(path, bytes);
  return local;
}

bool ShiftraCliTest::FollowRunReplacingALargeFile(size_t bytes, Snapshot& before) {
  Fresh();
  WriteBytes(master_.Settings() + L"\\Verlauf.dat", std::string(bytes, 'v'));
  MasterDone();
  FollowPc();
  WriteBytes(follow_.Settings() + L"\\Verlauf.dat", std::string(bytes, 'w'));
  before = Local(follow_);
  return Start(follow_, kFollowRun + L" /still").code == 0;
}

// Drive P: without the runs' reports and the PCs' status files.
Snapshot OnP() {
  Snapshot p;
  for (auto& [path, bytes] : TakeSnapshot({{"p", DriveP::Folder()}}))
    if (path.rfind("p\\Temp\\Shiftra\\", 0) != 0) p.emplace(path, bytes);
  return p;
}

// Each file as in one of two states (a path missing from a state is a file
// that was not there then).
std::vector<std::string> NeitherOf(const Snapshot& now, const Snapshot& a, const Snapshot& b) {
  std::vector<std::string> neither;
  std::map<std::string, bool> paths;
  for (const Snapshot* s : {&now, &a, &b})
    for (const auto& entry : *s) paths[entry.first] = true;
  auto in = [](const Snapshot& s, const std::string& path) {
    auto found = s.find(path);
    return found == s.end() ? std::string("<fehlt>") : found->second;
  };
  for (const auto& entry : paths) {
    const std::string& path = entry.first;
    if (path.find(".shiftra-zurueck") != std::string::npos) continue;  // a kill leaves work copies
    const std::string state = in(now, path);
    if (state != in(a, path) && state != in(b, path)) neither.push_back(path);
  }
  return neither;
}

struct UndoRow {
  const char* name;
  bool master;
  std::wstring run;
};

TEST_F(ShiftraCliTest, AnUndoPutsTheLocalTreeBackAsBeforeTheRunAndLeavesP) {
  const UndoRow rows[] = {
      {"follow, settings fetched", false, kFollowRun},
      {"follow, settings kept", false, L"/folge /benutzer:bert /einstellungen:nein"},
      {"master", true, kMasterRun},
  };
  const std::wstring copy = Root() + L"Bericht R\u00FCckg\u00E4ngig.txt";
  for (const UndoRow& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.master)
      Fresh();
    else
      FreshFollow();
    const Pc& pc = row.master ? master_ : follow_;
    const Snapshot before = Local(pc);
    ASSERT_EQ(Start(pc, row.run + L" /still").code, 0u);
    ASSERT_NE(UnexpectedChanges(before, Local(pc), {}), std::vector<std::string>{}) << "the run changed nothing";
    const Snapshot p = OnP();

    DeleteFileW(copy.c_str());
    const Seen seen = Start(pc, kUndo + L" \"/bericht:" + copy + L"\"");
    EXPECT_EQ(seen.code, 0u);
    EXPECT_FALSE(seen.visibleWindow);
    EXPECT_EQ(UnexpectedChanges(before, Local(pc), {}), std::vector<std::string>{});
    EXPECT_EQ(UnexpectedChanges(p, OnP(), {}), std::vector<std::string>{}) << "undo does not touch P:";
    const std::wstring report = fen::Utf8ToWide(ReadBytes(copy));
    EXPECT_NE(report.find(L"Ablauf: R\u00DCCKG\u00C4NGIG"), std::wstring::npos) << U8(report);
    EXPECT_NE(report.find(L"Ergebnis: Umstellung r\u00FCckg\u00E4ngig gemacht"), std::wstring::npos) << U8(report);
    EXPECT_NE(report.find(kUndoLeavesP), std::wstring::npos) << U8(report);
    const std::vector<shiftra::PcStatus> status =
        shiftra::ReadStatuses(DriveP::Folder() + L"\\Temp\\Shiftra\\PCs");
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(shiftra::CellText(status[0], shiftra::StatusColumn::Sequence), L"R\u00DCCKG\u00C4NGIG");
    EXPECT_EQ(status[0].code, 0);

    // Done is done: a second undo finds nothing and changes nothing.
    DeleteFileW(copy.c_str());
    EXPECT_EQ(Start(pc, kUndo + L" \"/bericht:" + copy + L"\"").code, 1u);
    EXPECT_NE(
        fen::Utf8ToWide(ReadBytes(copy)).find(L"Nichts r\u00FCckg\u00E4ngig zu machen: Die letzte Umstellung"),
        std::wstring::npos)
        << ReadBytes(copy);
    EXPECT_EQ(UnexpectedChanges(before, Local(pc), {}), std::vector<std::string>{});
  }
}

TEST_F(ShiftraCliTest, WithoutARecordThereIsNothingToUndo) {
  Fresh();
  const Snapshot before = Everything();
  const std::wstring copy = Root() + L"Bericht nichts.txt";
  DeleteFileW(copy.c_str());
  EXPECT_EQ(Start(master_, kUndo + L" \"/bericht:" + copy + L"\"").code, 1u);
  EXPECT_NE(fen::Utf8ToWide(ReadBytes(copy)).find(L"Nichts r\u00FCckg\u00E4ngig zu machen: Auf diesem PC gibt es"),
            std::wstring::npos)
      << ReadBytes(copy);
  EXPECT_EQ(UnexpectedChanges(before, Everything(), {}), std::vector<std::string>{});
}

// A settings file the user changed after the run stays, unless the admin
// wants the original back; the changed one is then kept beside it.
TEST_F(ShiftraCliTest, AFileChangedSinceTheRunStaysUnlessToldOtherwise) {
  const std::string userBytes = "[Allgemein]\r\nSchreibeLog=0\r\n; nach der Umstellung ge\xE4ndert\r\n";
  for (const bool back : {false, true}) {
    SCOPED_TRACE(back ? "original back" : "kept");
    FreshFollow();
    const Snapshot before = Local(follow_);
    const std::wstring changed =
        follow_.Settings() + L"\\VoroAppData_" + fen::ToWide(DefaultClients()[0]) + L".fen";
    const std::string original = ReadBytes(changed);
    ASSERT_EQ(Start(follow_, kFollowRun + L" /still").code, 0u);
    ASSERT_NE(ReadBytes(changed), original) << "the run replaced it";
    WriteBytes(changed, userBytes);

    EXPECT_EQ(Start(follow_, kUndo + (back ? L" /geaenderte:zurueck" : L"")).code, 0u);
    const std::vector<std::string> differ = UnexpectedChanges(before, Local(follow_), {});
    ASSERT_EQ(differ.size(), 1u) << "everything else is back";
    if (back) {
      EXPECT_EQ(ReadBytes(changed), original);
      EXPECT_NE(differ[0].find("nach der Umstellung).fen"), std::string::npos) << differ[0];
      const std::wstring beside = follow_.Settings() + L"\\VoroAppData_" + fen::ToWide(DefaultClients()[0]) +
                                  L" (ge\u00E4ndert nach der Umstellung).fen";
      EXPECT_EQ(ReadBytes(beside), userBytes);
    } else {
      EXPECT_EQ(ReadBytes(changed), userBytes);
      EXPECT_NE(differ[0].find(".fen"), std::string::npos) << differ[0];
    }
  }
}

// Complete or nothing: undo stopped at each file by a file it cannot replace,
// or cut off there as by a kill, leaves each file as after the run or as
// before it; undo again finishes with the tree before the run.
TEST_F(ShiftraCliTest, AnUndoStoppedOrCutOffAtEachFileFinishesWhenRunAgain) {
  enum class Cut { Locked, Killed };
  size_t files = 0;
  for (size_t at = 0; at == 0 || at < files; ++at) {
    for (const Cut cut : {Cut::Locked, Cut::Killed}) {
      SCOPED_TRACE((cut == Cut::Locked ? "locked at file " : "cut off at file ") + std::to_string(at));
      FreshFollow();
      const Snapshot before = Local(follow_);
      ASSERT_EQ(Start(follow_, kFollowRun + L" /still").code, 0u);
      const Snapshot afterRun = Local(follow_);
      follow_.Use();
      {
        shiftra::Undo undo;
        ASSERT_TRUE(undo.Find()) << U8(undo.Message());
        files = undo.Items().size();
        ASSERT_GT(files, 3u);
        size_t seen = 0;
        fen::UniqueFile lock;
        undo.SetFileHook([&](const std::wstring& file) {
          if (seen++ != at) return;
          if (cut == Cut::Killed) throw std::runtime_error("cut off");
          lock.reset(CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        });
        bool cutOff = false;
        shiftra::Undo::Outcome outcome = shiftra::Undo::Outcome::Completed;
        try {
          outcome = undo.Run(false);
        } catch (const std::runtime_error&) {
          cutOff = true;
        }
        lock.reset();
        EXPECT_EQ(cutOff, cut == Cut::Killed);
        const shiftra::Undo::Item::Action action = undo.Items()[at].action;
        if (cut == Cut::Locked &&
            (action == shiftra::Undo::Item::Restore || action == shiftra::Undo::Item::Remove)) {
          EXPECT_EQ(outcome, shiftra::Undo::Outcome::Stopped) << U8(undo.Message());
        }
        EXPECT_EQ(NeitherOf(Local(follow_), before, afterRun), std::vector<std::string>{});
      }
      // A file the lock did not stop: the undo is complete already.
      shiftra::Undo again;
      if (again.Find()) {
        EXPECT_EQ(again.Run(false), shiftra::Undo::Outcome::Completed) << U8(again.Message());
      }
      EXPECT_EQ(UnexpectedChanges(before, Local(follow_), {}), std::vector<std::string>{});
      EXPECT_FALSE(shiftra::Undo().Find()) << "undone once";
    }
  }
}

// The real program killed from outside (power loss, the task manager) while
// it puts a large original back, then started again: it finishes with the
// tree before the run. Work copies are made before any file is replaced, so
// a kill there leaves every file as after the run.
TEST_F(ShiftraCliTest, AnUndoKilledFromOutsideFinishesWhenStartedAgain) {
  const size_t large = 24u << 20;
  const std::wstring work = follow_.Settings() + L"\\Verlauf.dat.shiftra-zurueck";
  struct KillRow {
    const char* name;
    bool (*reached)(ULONGLONG size, size_t full);
  };
  const KillRow rows[] = {
      {"while the original's work copy arrives", [](ULONGLONG size, size_t full) { return size < full; }},
      {"once the work copy is whole (its proof)", [](ULONGLONG size, size_t full) { return size == full; }},
  };
  for (const KillRow& row : rows) {
    SCOPED_TRACE(row.name);
    bool killed = false;
    // A kill that came after the end interrupted nothing: tried again.
    for (int attempt = 0; attempt < 4 && !killed; ++attempt) {
      Snapshot before;
      ASSERT_TRUE(FollowRunReplacingALargeFile(large, before));
      const Snapshot afterRun = Local(follow_);

      follow_.Use();
      AppProcess app;
      ASSERT_TRUE(app.Start(follow_.programFolder + L"Shiftra.exe", kUndo));
      while (app.Running()) {
        WIN32_FILE_ATTRIBUTE_DATA copy{};
        if (GetFileAttributesExW(work.c_str(), GetFileExInfoStandard, &copy) &&
            row.reached(ULONGLONG(copy.nFileSizeHigh) << 32 | copy.nFileSizeLow, large)) {
          app.Kill();
          killed = true;
          break;
        }
        Sleep(1);
      }
      if (!killed) continue;
      EXPECT_EQ(NeitherOf(Local(follow_), before, afterRun), std::vector<std::string>{});
      EXPECT_EQ(Start(follow_, kUndo).code, 0u) << "started again";
      EXPECT_EQ(UnexpectedChanges(before, Local(follow_), {}), std::vector<std::string>{});
      EXPECT_FALSE(Exists(work)) << "no work copy left";
      EXPECT_EQ(Start(follow_, kUndo).code, 1u) << "undone once";
    }
    EXPECT_TRUE(killed) << "each attempt ended before the kill";
  }
}

// The wizard's system menu: the plan, one question with the choice for a
// changed file, the message that says P: stays.
TEST_F(ShiftraCliTest, TheWizardsSystemMenuUndoesAfterOneQuestion) {
  FreshFollow();
  const Snapshot before = Local(follow_);
  ASSERT_EQ(Start(follow_, kFollowRun + L" /still").code, 0u);
  const std::wstring changed = follow_.Settings() + L"\\VoroAppData_" + fen::ToWide(DefaultClients()[0]) + L".fen";
  WriteBytes(changed, "[Allgemein]\r\nSchreibeLog=0\r\n");
  follow_.Use();
  WizardWindow form;
  ASSERT_TRUE(form.Create());
  std::vector<WizardMessage> shown;
  form.SetMessageSink([&](const WizardMessage& message) {
    shown.push_back(message);
    return (message.style & MB_YESNOCANCEL) == MB_YESNOCANCEL ? IDNO : IDOK;
  });
  HMENU menu = GetSystemMenu(form.hwnd(), FALSE);
  const int item = GetMenuItemCount(menu) - 2;
  wchar_t text[64] = L"";
  GetMenuStringW(menu, item, text, 64, MF_BYPOSITION);
  EXPECT_EQ(std::wstring(text), L"Umstellung r\u00FCckg\u00E4ngig\u2026");
  SendMessageW(form.hwnd(), WM_SYSCOMMAND, GetMenuItemID(menu, item), 0);
  form.WaitForRun();
  ASSERT_EQ(shown.size(), 2u);
  const std::wstring& question = shown[0].text;
  for (const std::wstring& part :
       {L"Zur\u00FCck auf den Stand vor der Umstellung:\n  " + follow_.Register(),
        std::wstring(L"Entfernt (von der Umstellung angelegt):\n"),
        std::wstring(L"\n  c:\\pTarvosSynch\\SQL_DB\\"),
        L"Seit der Umstellung ge\u00E4ndert (bleiben, wenn nicht anders gew\u00E4hlt):\n  " + changed,
        kUndoLeavesP})
    EXPECT_NE(question.find(part), std::wstring::npos) << U8(part) << "\n" << U8(question);
  EXPECT_EQ(shown[1].text.rfind(L"Umstellung r\u00FCckg\u00E4ngig gemacht", 0), 0u) << U8(shown[1].text);
  EXPECT_NE(shown[1].text.find(kUndoLeavesP), std::wstring::npos);
  EXPECT_FALSE(shown[1].report.empty());
  // "Nein": the changed file's original came back, the changed one beside it.
  const std::vector<std::string> differ = UnexpectedChanges(before, Local(follow_), {});
  ASSERT_EQ(differ.size(), 1u);
  EXPECT_NE(differ[0].find("nach der Umstellung).fen"), std::string::npos) << differ[0];

  shown.clear();
  SendMessageW(form.hwnd(), WM_SYSCOMMAND, GetMenuItemID(menu, item), 0);
  form.WaitForRun();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text.rfind(L"Nichts r\u00FCckg\u00E4ngig zu machen", 0), 0u) << U8(shown[0].text);
}

// The wizard's undo runs beside its window: while it compares a large file
// with its original and copies the original back, the window answers within
// 300 ms, repaints and refuses the end of the session, a line says what
// runs, START and the undo command are disabled. The undo is held before its
// first file goes in place, after the original's copy, until the window has
// been checked; then it ends as it always did.
TEST_F(ShiftraCliTest, TheWindowAnswersWhileItsUndoPutsALargeOriginalBack) {
  Snapshot before;
  ASSERT_TRUE(FollowRunReplacingALargeFile(100u << 20, before));
  follow_.Use();

  WizardWindow form;
  ASSERT_TRUE(form.Create());
  const HWND window = form.hwnd();
  std::vector<WizardMessage> shown;
  form.SetMessageSink([&](const WizardMessage& message) {
    shown.push_back(message);
    return IDYES;
  });
  fen::UniqueHandle held(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  fen::UniqueHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  const DWORD windowThread = GetCurrentThreadId();
  std::atomic<bool> onWindowThread{false};
  form.SetUndoFileHook([&](const std::wstring&) {
    if (GetCurrentThreadId() == windowThread) {
      onWindowThread = true;  // holding here would hold the window itself
      SetEvent(held.get());
      return;
    }
    SetEvent(held.get());
    WaitForSingleObject(release.get(), 60000);
  });

  // From another thread, as Windows and the user see the window.
  auto answers = [&](UINT message, DWORD_PTR& result) {
    return SendMessageTimeoutW(window, message, 0, 0, SMTO_NORMAL, 300, &result) != 0;
  };
  std::atomic<bool> watching{true};
  std::atomic<int> unanswered{0}, pings{0};
  std::thread watcher([&] {
    while (watching) {
      DWORD_PTR ignored = 0;
      if (!answers(WM_NULL, ignored)) ++unanswered;
      ++pings;
      Sleep(20);
    }
  });
  HMENU menu = GetSystemMenu(window, FALSE);
  const int item = GetMenuItemCount(menu) - 2;
  SendMessageW(window, WM_SYSCOMMAND, GetMenuItemID(menu, item), 0);
  ASSERT_EQ(winui::WaitPumping(held.get()), WAIT_OBJECT_0);
  ASSERT_FALSE(onWindowThread) << "the undo ran on the window's thread";

  // Held mid-way: asked from outside while this thread serves the queue.
  DWORD_PTR endSession = TRUE;
  bool endAnswered = false, repainted = false;
  fen::UniqueHandle checked(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  std::thread checker([&] {
    endAnswered = answers(WM_QUERYENDSESSION, endSession);
    InvalidateRect(window, nullptr, TRUE);
    for (int i = 0; i < 500 && !repainted; ++i) {
      repainted = !GetUpdateRect(window, nullptr, FALSE);
      if (!repainted) Sleep(10);
    }
    SetEvent(checked.get());
  });
  winui::WaitPumping(checked.get());
  checker.join();
  watching = false;
  watcher.join();
  EXPECT_TRUE(form.Running());
  EXPECT_GT(pings.load(), 0);
  EXPECT_EQ(unanswered.load(), 0) << "of " << pings.load()
                                  << " pings while the plan was made and the original copied";
  EXPECT_TRUE(endAnswered);
  EXPECT_EQ(endSession, static_cast<DWORD_PTR>(FALSE)) << "the end of the session is refused";
  EXPECT_TRUE(repainted);
  EXPECT_TRUE(GetMenuState(menu, item, MF_BYPOSITION) & MF_GRAYED);
  for (int start : {id::StartMaster, id::StartFollow}) EXPECT_FALSE(IsWindowEnabled(FindControl(window, start)));
  ASSERT_TRUE(IsWindowVisible(form.ProgressLine()));
  EXPECT_EQ(TextOf(form.ProgressLine()), L"Umstellung r\u00FCckg\u00E4ngig\u2026");
  ASSERT_EQ(shown.size(), 1u) << "only the question so far";

  SetEvent(release.get());
  form.WaitForRun();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].text.rfind(L"Umstellung r\u00FCckg\u00E4ngig gemacht", 0), 0u) << U8(shown[1].text);
  EXPECT_EQ(UnexpectedChanges(before, Local(follow_), {}), std::vector<std::string>{});
  EXPECT_FALSE(GetMenuState(menu, item, MF_BYPOSITION) & MF_GRAYED);
  for (int start : {id::StartMaster, id::StartFollow}) EXPECT_TRUE(IsWindowEnabled(FindControl(window, start)));
  EXPECT_FALSE(IsWindowVisible(form.ProgressLine()));
  EXPECT_EQ(SendMessageW(window, WM_QUERYENDSESSION, 0, 0), TRUE);
}

}  // namespace
}  // namespace fentest
