// The wizard window as a view of the engine: its rows, the ticks and messages
// that arrive from the worker, and what the window refuses while a run is
// under way. In-process, with the user's answers given by the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>

#include "fenbase/Iniaccessor.h"
#include "shiftra/engine/PcStatus.h"
#include "shiftra/engine/Proof.h"
#include "shiftra/window/Ids.h"
#include "shiftra/window/WizardWindow.h"
#include "tests/ShiftraFixture.h"
#include "tests/StopTexts.h"
#include "winui/CheckBox.h"

namespace {
using namespace fentest;
namespace id = shiftra_id;

class WizardWindowTest : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    form_ = std::make_unique<WizardWindow>();
    ASSERT_TRUE(form_->Create());
    form_->SetMessageSink([this](const WizardMessage& m) {
      seen_.push_back(m);
      onUiThread_ = onUiThread_ && GetCurrentThreadId() == uiThread_;
      if (whileAsked_) whileAsked_();
      if (m.text.rfind(L"Umstellung anhalten?", 0) == 0) return stopAnswer_;
      if (m.style & MB_YESNO) return IDYES;
      return IDOK;
    });
  }
  void TearDown() override {
    form_->WaitForRun();
    form_.reset();
    for (const wchar_t* name : {L"FENTEST_ROBOCOPY_DELAY_MS", L"FENTEST_ROBOCOPY_FILE_DELAY_MS",
                                L"FENTEST_ROBOCOPY_DELAY_SOURCE", L"FENTEST_ROBOCOPY_TRUNCATE"})
      SetEnvironmentVariableW(name, nullptr);
    Pump();
    SandboxTest::TearDown();
  }

  InstallationPlan Plan() const {
    InstallationPlan plan;
    plan.programFolder = ExeFolder();
    plan.appData = AppData();
    plan.dataRoot = Root() + L"Voro4000Data";
    plan.imageRoot = Root() + L"Bilder";
    plan.clients = DefaultClients();
    return plan;
  }
  HWND Control(int controlId) const {
    // Depth first: the boxes sit in panels.
    struct Find {
      int id;
      HWND found = nullptr;
    } find{controlId};
    EnumChildWindows(
        form_->hwnd(),
        [](HWND child, LPARAM p) -> BOOL {
          auto* f = reinterpret_cast<Find*>(p);
          if (GetDlgCtrlID(child) != f->id) return TRUE;
          f->found = child;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.found;
  }
  bool Checked(int boxId) const { return SendMessageW(Control(boxId), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  // A completed run closes the window: its WM_CLOSE is waiting.
  bool CloseWaiting() const {
    MSG msg;
    return PeekMessageW(&msg, form_->hwnd(), WM_CLOSE, WM_CLOSE, PM_REMOVE) != 0;
  }

  std::unique_ptr<WizardWindow> form_;
  std::vector<WizardMessage> seen_;
  DWORD uiThread_ = GetCurrentThreadId();
  bool onUiThread_ = true;
  std::function<void()> whileAsked_;
  int stopAnswer_ = IDNO;  // to "Umstellung anhalten?"
};

// Written out here, not taken from the window's own table: a swapped caption
// or a box on the wrong row must show.
TEST_F(WizardWindowTest, EachRowShowsItsCaptionBesideItsBox) {
  struct Row {
    const wchar_t* caption;
    int box;
  } rows[] = {
      {L"Anzahl Mandanten", id::ClientCount},
      {L"pCloud aktiv", id::MasterDrive},
      {L"Data kopieren", id::DataCopy},
      {L"Mandanten.ini -> p:", id::RegisterToP},
      {L"Logos kopieren", id::Logos},
      {L"Mandanten.ini anpassen", id::RegisterAdjusted},
      {L"Appdata -> p:\\Temp\\Voro  f\u00FCr Folge AP", id::SettingsToP},
      {L"Mandanten.ini -> c:", id::RegisterToC},
      {L"c:\\pTarvosSynch", id::MasterSyncFolders},
      {L"3DB -> pTarvosSynch", id::MasterDatabases},
      {L"pCloud aktiv", id::FollowDrive},
      {L"Mandanten.ini -> c:", id::FollowRegisterToC},
      {L"Appdata P: -> C:", id::SettingsToC},
      {L"3DB -> pTarvosSynch", id::FollowDatabases},
      {L"c:\\pTarvosSynch", id::FollowSyncFolders},
  };
  // Every visible label, with its place on the screen.
  struct Label {
    std::wstring text;
    RECT r;
  };
  std::vector<Label> labels;
  EnumChildWindows(
      form_->hwnd(),
      [](HWND child, LPARAM p) -> BOOL {
        wchar_t cls[16] = L"";
        GetClassNameW(child, cls, 16);
        if (lstrcmpiW(cls, L"Static") == 0 && IsWindowVisible(child)) {
          Label l{winui::TextOf(child), {}};
          GetWindowRect(child, &l.r);
          reinterpret_cast<std::vector<Label>*>(p)->push_back(l);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&labels));
  for (const Row& row : rows) {
    SCOPED_TRACE(U8(row.caption));
    HWND box = Control(row.box);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(IsWindowVisible(box));
    RECT b;
    GetWindowRect(box, &b);
    const Label* beside = nullptr;  // the nearest label on the box's line, to its left
    for (const Label& l : labels) {
      LONG middle = (l.r.top + l.r.bottom) / 2;
      if (middle < b.top - 4 || middle > b.bottom + 4 || l.r.right > b.left || l.r.left < b.left - 260) continue;
      if (!beside || l.r.right > beside->r.right) beside = &l;
    }
    ASSERT_NE(beside, nullptr) << "no label beside the box";
    // The count label sits between "Anzahl Mandanten" and its box.
    if (row.box == id::ClientCount) {
      EXPECT_EQ(beside->text, L"0");
      continue;
    }
    EXPECT_EQ(beside->text, row.caption);
  }
}

TEST_F(WizardWindowTest, TicksAndMessagesArriveFromTheWorker) {
  MakeInstallation(Plan());
  form_->UserNameEdit().SetText(L"Anna");
  form_->StartMaster();
  EXPECT_TRUE(form_->Running());
  form_->WaitForRun();
  EXPECT_FALSE(form_->Running());
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].text, FinishedText(true));
  EXPECT_TRUE(onUiThread_) << "messages are shown on the window's thread";
  for (int box : {id::ClientCount, id::MasterDrive, id::DataCopy, id::RegisterToP, id::Logos, id::RegisterAdjusted,
                  id::SettingsToP, id::MasterSyncFolders, id::MasterDatabases})
    EXPECT_TRUE(Checked(box)) << box;
  for (int box : {id::RegisterToC, id::FollowDrive, id::SettingsToC, id::FollowDatabases, id::FollowSyncFolders})
    EXPECT_FALSE(Checked(box)) << box;
  EXPECT_EQ(form_->ClientCountText(), std::to_wstring(DefaultClients().size()));
  EXPECT_TRUE(CloseWaiting());
}

TEST_F(WizardWindowTest, TheFollowRunWaitsForTheAnswerToItsQuestion) {
  MakeInstallation(Plan());
  form_->UserNameEdit().SetText(L"Anna");
  form_->StartMaster();
  form_->WaitForRun();
  ASSERT_TRUE(CloseWaiting());
  seen_.clear();
  // While the question is open, the run has not gone past it.
  bool syncFolderDuringQuestion = true;
  whileAsked_ = [&] {
    if (seen_.back().style & MB_YESNO) syncFolderDuringQuestion = Checked(id::FollowSyncFolders);
  };
  form_->StartFollow();
  form_->WaitForRun();
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(seen_[0].text, L"Einstellungen nach %AppData% kopieren?");
  EXPECT_EQ(seen_[0].style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_FALSE(syncFolderDuringQuestion);
  EXPECT_TRUE(Checked(id::SettingsToC));
  EXPECT_TRUE(Checked(id::FollowSyncFolders));
  EXPECT_TRUE(onUiThread_);
}

// The report names each step as the window's row does (the steps without a
// row by their own words), in the order they ran, under the report's head.
TEST_F(WizardWindowTest, TheReportsNameEachStepAsTheRowsDo) {
  MakeInstallation(Plan());
  struct Sequence {
    bool master;
    std::vector<const char*> lines;  // each after the previous one
  } sequences[] = {
      {true,
       {"\xEF\xBB\xBFShiftra – Bericht der Umstellung\r\nAblauf: MASTER PC\r\n",
        "\r\nUser-Name: Anna\r\nBeginn: ",
        "\r\n\r\nSchritte:\r\n",
        "  Anzahl Mandanten (CountClients)\r\n",
        "  Mandanten.ini in Gebrauch (CheckRegisterInUse)\r\n",
        "  Codierung der Mandanten.ini und Einstellungen (CheckTextEncoding)\r\n",
        "  Namen der Mandanten (CheckClientNames)\r\n",
        "  Datenordner der Mandanten (CheckDataFolders)\r\n",
        "  pCloud aktiv (CheckCloudDrive)\r\n",
        "  Schon umgestellt? (IsAlreadyMigrated)\r\n",
        "  Platz und Schreibprobe (CheckSpace)\r\n",
        "  P: belegen (ClaimCloudDrive)\r\n",
        "  Data kopieren (CopyDataFolder)\r\n",
        "  Mandanten.ini -> p: (PublishClientRegister)\r\n",
        "  Sicherung (KeepLocalFiles)\r\n",
        "  Logos kopieren (CopyLogos)\r\n",
        "  Mandanten.ini anpassen (AdjustClientRegister)\r\n",
        "  Appdata -> p:\\Temp\\Voro (CopySettingsToCloud)\r\n",
        "  c:\\pTarvosSynch (CreateSyncFolders)\r\n",
        "  3DB -> pTarvosSynch (CopyLocalDatabases)\r\n",
        "  Umstellung abschließen (PublishFinishedRegister)\r\n",
        "PublishFinishedRegister: ok, ",
        "\r\n\r\nEnde: ",
        "\r\nPrüfungen: ",
        " s\r\nErgebnis: Verarbeitung OK"}},
      {false,
       {"\xEF\xBB\xBFShiftra – Bericht der Umstellung\r\nAblauf: FOLGE PC\r\n",
        "  Anzahl Mandanten (CountClients)\r\n", "  Mandanten.ini in Gebrauch (CheckRegisterInUse)\r\n",
        "  Codierung der Mandanten.ini und Einstellungen (CheckTextEncoding)\r\n",
        "  Namen der Mandanten (CheckClientNames)\r\n", "  pCloud aktiv (CheckCloudDrive)\r\n",
        "  MASTER PC fertig? (CheckMasterFinished)\r\n", "  Daten des MASTER PC auf P: (CheckMasterData)\r\n",
        "  Platz und Schreibprobe (CheckSpace)\r\n", "  Sicherung (KeepLocalFiles)\r\n",
        "  Mandanten.ini -> c: (FetchClientRegister)\r\n", "  Appdata P: -> C: (FetchSettings)\r\n",
        "  c:\\pTarvosSynch (CreateSyncFolders)\r\n", "  3DB -> pTarvosSynch (CopyLocalDatabases)\r\n",
        "CopyLocalDatabases: ok, ", "\r\nErgebnis: Verarbeitung OK"}},
  };
  for (const Sequence& sequence : sequences) {
    seen_.clear();
    form_->UserNameEdit().SetText(L"Anna");
    if (sequence.master)
      form_->StartMaster();
    else
      form_->StartFollow();
    form_->WaitForRun();
    ASSERT_TRUE(CloseWaiting());
    ASSERT_FALSE(seen_.empty());
    ASSERT_FALSE(seen_.back().report.empty());
    const std::string report = ReadBytes(seen_.back().report);
    size_t at = 0;
    for (const char* line : sequence.lines) {
      const size_t found = report.find(line, at);
      EXPECT_NE(found, std::string::npos) << "after byte " << at << ": " << line << "\n" << report;
      if (found == std::string::npos) break;
      at = found + std::string(line).size();
    }
  }
}

TEST_F(WizardWindowTest, WhileARunIsUnderWay) {
  MakeInstallation(Plan());
  // The data copy takes its time, as on a slow cloud drive.
  SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_DELAY_MS", L"1500");
  form_->UserNameEdit().SetText(L"Anna");
  form_->StartMaster();
  HWND edit = form_->UserNameEdit().hwnd();
  EXPECT_FALSE(IsWindowEnabled(edit));
  EXPECT_FALSE(IsWindowEnabled(Control(id::StartMaster)));
  EXPECT_FALSE(IsWindowEnabled(Control(id::StartFollow)));

  // A name typed now changes nothing: the run keeps the one of the click.
  SetWindowTextW(edit, L"/x");
  // Closing asks whether to stop the run; "Nein" lets it go on. The end of
  // the session is refused.
  SendMessageW(form_->hwnd(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(form_->hwnd()));
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].text.find(L"Umstellung anhalten?"), 0u) << U8(seen_[0].text);
  EXPECT_EQ(seen_[0].style & MB_YESNO, static_cast<UINT>(MB_YESNO));
  EXPECT_EQ(SendMessageW(form_->hwnd(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), FALSE);
  // A second START is no second run.
  SendMessageW(form_->hwnd(), WM_COMMAND, MAKEWPARAM(id::StartFollow, STN_CLICKED),
               reinterpret_cast<LPARAM>(Control(id::StartFollow)));

  form_->WaitForRun();
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(seen_[1].text, FinishedText(true));
  EXPECT_FALSE(Checked(id::FollowDrive)) << "the follow run never started";
  IniAccessor published("p:\\Temp\\Mandanten.ini");
  for (const std::string& client : DefaultClients())
    EXPECT_EQ(published.ReadString(client, "UserAPName", ""), "Anna") << client;
  EXPECT_TRUE(IsFolder(L"p:\\pTarvosSynch\\Anna"));
  EXPECT_EQ(ListTree(L"p:\\pTarvosSynch"), std::vector<std::string>{"Anna\\"});

  // Afterwards the controls answer again and the session may end.
  EXPECT_TRUE(IsWindowEnabled(edit));
  EXPECT_TRUE(IsWindowEnabled(Control(id::StartMaster)));
  EXPECT_EQ(SendMessageW(form_->hwnd(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
  EXPECT_TRUE(CloseWaiting());
}

// A copy that does not end (a stalled cloud drive): closing the window and
// answering "Ja" stops the run — robocopy ends with its job — and the window
// closes; the program's exit code says it stopped after changes, and so do
// the report and this PC's line in the list. The same START later finishes it.
TEST_F(WizardWindowTest, ClosingStopsARunWhenTheUserSaysSo) {
  MakeInstallation(Plan());
  SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_DELAY_MS", L"600000");
  form_->UserNameEdit().SetText(L"Anna");
  form_->StartMaster();
  // Once the data copy is under way.
  for (int i = 0; i < 400 && !Checked(id::MasterDrive); ++i) {
    Pump();
    Sleep(25);
  }
  Sleep(500);
  stopAnswer_ = IDYES;
  const DWORD asked = GetTickCount();
  SendMessageW(form_->hwnd(), WM_CLOSE, 0, 0);
  form_->WaitForRun();
  EXPECT_LT(GetTickCount() - asked, 10000u) << "the copy was ended, not waited for";
  ASSERT_EQ(seen_.size(), 1u) << "only the question; the stop needs no message";
  EXPECT_TRUE(CloseWaiting());
  EXPECT_EQ(form_->ExitCode(), 2);
  EXPECT_FALSE(Exists(L"p:\\Temp\\Mandanten.ini"));
  const std::string report = form_->Engine().ReportText();
  EXPECT_NE(report.find("Umstellung auf Wunsch angehalten."), std::string::npos) << report;
  // Where this PC stands says so too.
  const std::vector<shiftra::PcStatus> statuses = shiftra::ReadStatuses();
  ASSERT_EQ(statuses.size(), 1u);
  EXPECT_EQ(statuses[0].code, 2);

  SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_DELAY_MS", nullptr);
  seen_.clear();
  form_->StartMaster();
  form_->WaitForRun();
  ASSERT_FALSE(seen_.empty());
  EXPECT_EQ(seen_.back().text, FinishedText(true));
}

TEST_F(WizardWindowTest, AStoppedRunLeavesTheWindowOpenAndClosable) {
  // No register: the run stops at its first step.
  form_->UserNameEdit().SetText(L"Anna");
  form_->StartMaster();
  form_->WaitForRun();
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].kind, WizardMessage::StepError);
  EXPECT_EQ(seen_[0].text, NoRegisterText(ExeFolder().substr(0, ExeFolder().size() - 1)));
  EXPECT_FALSE(CloseWaiting());
  EXPECT_TRUE(IsWindowEnabled(Control(id::StartMaster)));
  SendMessageW(form_->hwnd(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(form_->hwnd()));
  EXPECT_EQ(seen_.size(), 1u) << "closed without a word";
  // The window's end posts the program's end; it belongs to no later test.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

// A long copy, as onto a slow cloud drive: the data folder's robocopy takes
// its time file by file; everything else is quick.
class LongCopyTest : public WizardWindowTest {
 protected:
  static constexpr int kDataFiles = 16;
  void SetUp() override {
    WizardWindowTest::SetUp();
    InstallationPlan plan = Plan();
    plan.extraDataFiles = kDataFiles;
    MakeInstallation(plan);
    data_ = shiftra::FilesBelow(fen::ToAnsi(plan.dataRoot));
    SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_FILE_DELAY_MS", L"120");
    SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_DELAY_SOURCE", plan.dataRoot.c_str());
    // The line beside each call: every figure shown, however briefly.
    form_->SetTaskbarCalls([this](HWND window, ULONGLONG done, ULONGLONG total) {
      RECT line{};
      GetWindowRect(form_->ProgressLine(), &line);
      taskbar_.push_back({window, done, total, winui::TextOf(form_->ProgressLine()), UnderDataCopy(line)});
    });
    form_->UserNameEdit().SetText(L"Anna");
  }

  // What the window showed, looked at while the run went on.
  struct Seen {
    std::wstring text;  // the progress line; empty when hidden
    RECT line;          // where it was
    bool dataTicked;
  };
  std::vector<Seen> RunWatching() {
    std::vector<Seen> seen;
    form_->StartMaster();
    while (form_->Running()) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 30, QS_ALLINPUT);
      MSG msg;
      while (form_->Running() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      HWND line = form_->ProgressLine();
      Seen now{IsWindowVisible(line) ? winui::TextOf(line) : L"", {}, Checked(id::DataCopy)};
      GetWindowRect(line, &now.line);
      seen.push_back(now);
    }
    return seen;
  }
  RECT RectOf(int controlId) const {
    RECT r{};
    GetWindowRect(Control(controlId), &r);
    return r;
  }
  // The line stands under the data copy's row: below its box's top, above
  // the next row's box.
  bool UnderDataCopy(const RECT& line) const {
    return line.top > RectOf(id::DataCopy).top && line.top < RectOf(id::RegisterToP).top + 4;
  }

  struct TaskbarCall {
    HWND window;
    ULONGLONG done, total;
    std::wstring text;  // the progress line then
    bool dataCopy;      // the line stood under the data copy's row
  };
  // The data copy's "a von b Dateien" figures, in the order shown.
  std::vector<std::pair<int, int>> DataFigures() const {
    std::vector<std::pair<int, int>> figures;
    for (const TaskbarCall& call : taskbar_) {
      const size_t of = call.text.find(L" von ");
      if (!call.dataCopy || of == std::wstring::npos || call.text.find(L" Dateien, ") == std::wstring::npos)
        continue;
      figures.emplace_back(std::stoi(call.text), std::stoi(call.text.substr(of + 5)));
    }
    return figures;
  }
  std::wstring DataPath(const wchar_t* name) const {
    for (const auto& [path, size] : data_)
      if (path.size() > wcslen(name) && path.compare(path.size() - wcslen(name), std::wstring::npos, name) == 0)
        return path;
    return {};
  }
  std::vector<TaskbarCall> taskbar_;
  shiftra::FileSizes data_;  // what the data copy has to do
};

TEST_F(LongCopyTest, FilesAndBytesRiseUnderTheRowUntilItIsTicked) {
  const std::vector<Seen> seen = RunWatching();
  ASSERT_FALSE(seen_.empty());
  EXPECT_EQ(seen_.back().text, FinishedText(true));

  // "3 von 40 Dateien, 1,5 KB von 8,9 KB, …": the files counted up, the
  // bytes with them, each figure seen under the data copy's row.
  std::vector<int> files;
  std::set<std::wstring> bytes;
  const std::wstring ofAll = L" von " + std::to_wstring(data_.size()) + L" Dateien, ";
  const std::wstring ofAllBytes = L" von " + shiftra::Amount(shiftra::TotalSize(data_));
  for (const Seen& s : seen) {
    const size_t at = s.text.find(ofAll);
    if (at == std::wstring::npos) continue;
    EXPECT_TRUE(UnderDataCopy(s.line)) << U8(s.text);
    EXPECT_FALSE(s.dataTicked) << "figures beside a ticked box: " << U8(s.text);
    EXPECT_NE(s.text.find(ofAllBytes), std::wstring::npos) << U8(s.text);
    if (files.empty() || files.back() != std::stoi(s.text.substr(0, at))) files.push_back(std::stoi(s.text));
    bytes.insert(s.text.substr(at + ofAll.size(), s.text.find(L" von ", at + ofAll.size()) - at - ofAll.size()));
  }
  ASSERT_GE(files.size(), 3u) << "the figures did not move while the copy ran";
  EXPECT_TRUE(std::is_sorted(files.begin(), files.end()));
  EXPECT_GE(bytes.size(), 3u);
  // With some copied, the rate and the time left.
  const auto midway = std::find_if(seen.begin(), seen.end(), [&](const Seen& s) {
    return s.text.find(ofAll) != std::wstring::npos && s.text.find(L"/s, noch ") != std::wstring::npos;
  });
  EXPECT_NE(midway, seen.end());

  // The task-bar button showed the bytes of the same copy.
  std::vector<ULONGLONG> done;
  for (const TaskbarCall& call : taskbar_) {
    EXPECT_EQ(call.window, form_->hwnd());
    if (call.total == shiftra::TotalSize(data_)) done.push_back(call.done);
  }
  ASSERT_GE(done.size(), 3u);
  EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
  EXPECT_GT(done.back(), done.front());

  // Once the box is ticked, the figures are gone, from the row and the button.
  EXPECT_TRUE(std::none_of(seen.begin(), seen.end(), [&](const Seen& s) {
    return s.dataTicked && !s.text.empty() && UnderDataCopy(s.line);
  }));
  EXPECT_FALSE(IsWindowVisible(form_->ProgressLine()));
  EXPECT_EQ(winui::TextOf(form_->ProgressLine()), L"");
  ASSERT_FALSE(taskbar_.empty());
  EXPECT_EQ(taskbar_.back().total, 0u);
}

TEST_F(LongCopyTest, ARunThatStopsLeavesNoFiguresBehind) {
  // A file arrives cut short: the proof stops the run in the data copy's step.
  SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_TRUNCATE", L"beleg5.dat");
  const std::vector<Seen> seen = RunWatching();
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].kind, WizardMessage::StepError);
  EXPECT_NE(seen_[0].text.find(L"beleg5.dat"), std::wstring::npos) << U8(seen_[0].text);
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const Seen& s) { return !s.text.empty(); }))
      << "the copy showed its figures while it ran";
  EXPECT_TRUE(std::any_of(taskbar_.begin(), taskbar_.end(), [](const TaskbarCall& c) { return c.total > 0; }));
  EXPECT_FALSE(Checked(id::DataCopy));
  EXPECT_FALSE(IsWindowVisible(form_->ProgressLine()));
  EXPECT_EQ(winui::TextOf(form_->ProgressLine()), L"");
  ASSERT_FALSE(taskbar_.empty());
  EXPECT_EQ(taskbar_.back().total, 0u) << "the task-bar button still shows the stopped copy";
}

// A repeat run over a P: that an earlier run filled and the office has used
// since: most files are there as they are here (robocopy skips them without
// a line), a few changed here, and the office's own files are there only
// (robocopy lists them as extras). The figures count what robocopy copies,
// never the extras, and reach their total: no "16 von 4 Dateien".
TEST_F(LongCopyTest, ARepeatRunCountsWhatItCopiesAndReachesItsTotal) {
  const std::wstring source = Plan().dataRoot, onP = L"p" + source.substr(1);
  for (const auto& [path, size] : data_) {
    MakeFolders((onP + L"\\" + path).substr(0, (onP + L"\\" + path).rfind(L'\\')));
    ASSERT_TRUE(CopyFileW((source + L"\\" + path).c_str(), (onP + L"\\" + path).c_str(), FALSE)) << U8(path);
  }
  // Four files the master PC added since: robocopy copies them, and only them.
  std::uint64_t changedBytes = 0;
  const wchar_t* changed[] = {L"beleg1.dat", L"beleg2.dat", L"beleg3.dat", L"beleg4.dat"};
  for (const wchar_t* name : changed) {
    const std::wstring path = DataPath(name);
    ASSERT_FALSE(path.empty()) << U8(name);
    ASSERT_TRUE(DeleteFileW((onP + L"\\" + path).c_str()));
    changedBytes += ReadBytes(source + L"\\" + path).size();
  }
  const std::wstring client = onP + L"\\" + DataPath(L"beleg1.dat").substr(0, DataPath(L"beleg1.dat").find(L'\\'));
  for (int i = 0; i < 12; ++i) WriteBytes(client + L"\\Buero\\brief" + std::to_wstring(i) + L".docx", "Brief");

  RunWatching();
  ASSERT_FALSE(seen_.empty());
  EXPECT_EQ(seen_.back().text, FinishedText(true));
  const std::vector<std::pair<int, int>> figures = DataFigures();
  ASSERT_FALSE(figures.empty());
  for (const auto& [done, total] : figures) {
    EXPECT_EQ(total, 4) << "the total is what robocopy copies";
    EXPECT_LE(done, total) << "a file counted that robocopy did not copy";
  }
  EXPECT_EQ(figures.back().first, 4) << "the figures stopped short of their total";
  std::vector<ULONGLONG> done;
  for (const TaskbarCall& call : taskbar_)
    if (call.dataCopy && call.total > 0) {
      EXPECT_EQ(call.total, changedBytes);
      done.push_back(call.done);
    }
  ASSERT_FALSE(done.empty());
  EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
  EXPECT_EQ(done.back(), changedBytes);
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(ReadBytes(client + L"\\Buero\\brief" + std::to_wstring(i) + L".docx"), "Brief");
}

// A file robocopy cannot read (Voro holds it open) fails after its tries:
// the line shows it as failed, never as copied, and the step stops with
// robocopy's code.
TEST_F(LongCopyTest, AFileThatFailsShowsAsFailedNotCopied) {
  SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_WAIT_MS", L"10");
  const std::wstring held = DataPath(L"beleg5.dat");
  ASSERT_FALSE(held.empty());
  HeldOpen open(Plan().dataRoot + L"\\" + held, false);
  ASSERT_TRUE(open.ok());
  RunWatching();
  SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_WAIT_MS", nullptr);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].kind, WizardMessage::StepError);
  EXPECT_NE(seen_[0].text.find(L"Kopieren fehlgeschlagen (robocopy-Code 9)"), std::wstring::npos)
      << U8(seen_[0].text);
  const int all = static_cast<int>(data_.size());
  const std::vector<std::pair<int, int>> figures = DataFigures();
  ASSERT_FALSE(figures.empty());
  for (const auto& [done, total] : figures) {
    EXPECT_EQ(total, all);
    EXPECT_LT(done, all) << "the failed file counted as copied";
  }
  EXPECT_EQ(figures.back().first, all - 1);
  std::wstring last;
  for (const TaskbarCall& call : taskbar_)
    if (call.dataCopy && !call.text.empty()) last = call.text;
  EXPECT_NE(last.find(L", 1 fehlgeschlagen"), std::wstring::npos) << U8(last);
  EXPECT_FALSE(Checked(id::DataCopy));
}

// On German Windows robocopy writes its table in German: the report has its
// rows, with their umlauts, and the figures of the copy; each copy of the
// run its own table, read from its part of the one log.
TEST_F(WizardWindowTest, TheReportHasRobocopysTableInTheLanguageOfWindows) {
  InstallationPlan plan = Plan();
  plan.extraDataFiles = 5;
  MakeInstallation(plan);
  const size_t files = shiftra::FilesBelow(fen::ToAnsi(plan.dataRoot)).size();
  SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_LANG", L"de");
  form_->UserNameEdit().SetText(L"Anna");
  form_->StartMaster();
  form_->WaitForRun();
  SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_LANG", nullptr);
  ASSERT_FALSE(seen_.empty());
  ASSERT_EQ(seen_.back().text, FinishedText(true));
  const std::string report = ReadBytes(seen_.back().report);
  size_t copies = 0, tables = 0;
  for (size_t at = report.find("robocopy "); at != std::string::npos; at = report.find("robocopy ", at + 1))
    ++copies;
  for (size_t at = report.find("  Dateien:"); at != std::string::npos; at = report.find("  Dateien:", at + 1))
    ++tables;
  EXPECT_EQ(copies, 2u) << report;
  EXPECT_EQ(tables, copies) << report;
  const size_t copy = report.find("robocopy " + U8(plan.dataRoot) + " -> ");
  ASSERT_NE(copy, std::string::npos) << report;
  const size_t heading = report.find(
      "Insgesamt   Kopiert\xC3\x9C"
      "bersprungen",
      copy);
  ASSERT_NE(heading, std::string::npos) << report;
  size_t at = report.find("\r\n", heading) + 2;
  for (const char* label : {"Verzeich.:", "  Dateien:", "    Bytes:", "   Zeiten:"}) {
    const size_t end = report.find("\r\n", at);
    const std::string line = report.substr(at, end - at);
    EXPECT_EQ(line.find(std::string("            ") + label), 0u) << line;
    if (std::string(label) == "  Dateien:") {
      std::istringstream figures(line.substr(line.find(':') + 1));
      size_t total = 0, copied = 0, skipped = 1;
      figures >> total >> copied >> skipped;
      EXPECT_EQ(total, files) << line;
      EXPECT_EQ(copied, files) << line;
      EXPECT_EQ(skipped, 0u) << line;
    }
    at = end + 2;
  }
}

}  // namespace
