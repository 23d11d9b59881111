// The wizard window as a view of the engine: its rows, the ticks and messages
// that arrive from the worker, and what the window refuses while a run is
// under way. In-process, with the user's answers given by the test.
#include <gtest/gtest.h>

#include <memory>

#include "CheckBox.h"
#include "Ids.h"
#include "Iniaccessor.h"
#include "ShiftraFixture.h"

namespace {
using namespace fentest;
namespace id = shiftra_id;

class WizardWindowTest : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    form_ = std::make_unique<TpMainfrm>();
    ASSERT_TRUE(form_->Create());
    form_->SetMessageSink([this](const WizardMessage& m) {
      seen_.push_back(m);
      onUiThread_ = onUiThread_ && GetCurrentThreadId() == uiThread_;
      if (whileAsked_) whileAsked_();
      if (m.style & MB_YESNO) return IDYES;
      return IDOK;
    });
  }
  void TearDown() override {
    form_->WaitForRun();
    form_.reset();
    SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_DELAY_MS", nullptr);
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

  std::unique_ptr<TpMainfrm> form_;
  std::vector<WizardMessage> seen_;
  DWORD uiThread_ = GetCurrentThreadId();
  bool onUiThread_ = true;
  std::function<void()> whileAsked_;
};

// Written out here, not taken from the window's own table: a swapped caption
// or a box on the wrong row must show.
TEST_F(WizardWindowTest, EachRowShowsItsCaptionBesideItsBox) {
  struct Row {
    const wchar_t* caption;
    int box;
  } rows[] = {
      {L"Anzahl Mandanten", id::CountMand},
      {L"pCloud aktiv", id::pCloud},
      {L"Data kopieren", id::DataCopy},
      {L"Mandanten.ini -> p:", id::MandIniToP},
      {L"Logos kopieren", id::KopiereLogos},
      {L"Mandanten.ini anpassen", id::MandIni},
      {L"Appdata -> p:\\Temp\\Voro  f\u00FCr Folge AP", id::Appdata},
      {L"Mandanten.ini -> c:", id::MandIniToC},
      {L"c:\\pTarvosSynch", id::TarvosSynch},
      {L"3DB -> pTarvosSynch", id::Db3},
      {L"pCloud aktiv", id::pCloudFL},
      {L"Mandanten.ini -> c:", id::ElCheckBoxFL},
      {L"Appdata P: -> C:", id::AppDatap2CFL},
      {L"3DB -> pTarvosSynch", id::TarvosSynchFL},
      {L"c:\\pTarvosSynch", id::pSynchCFL},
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
    if (row.box == id::CountMand) {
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
  for (int box : {id::CountMand, id::pCloud, id::DataCopy, id::MandIniToP, id::KopiereLogos, id::MandIni,
                  id::Appdata, id::TarvosSynch, id::Db3})
    EXPECT_TRUE(Checked(box)) << box;
  for (int box : {id::MandIniToC, id::pCloudFL, id::AppDatap2CFL, id::TarvosSynchFL, id::pSynchCFL})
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
    if (seen_.back().style & MB_YESNO) syncFolderDuringQuestion = Checked(id::pSynchCFL);
  };
  form_->StartFollow();
  form_->WaitForRun();
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(seen_[0].text, L"Einstellungen nach %AppData% kopieren?");
  EXPECT_EQ(seen_[0].style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_FALSE(syncFolderDuringQuestion);
  EXPECT_TRUE(Checked(id::AppDatap2CFL));
  EXPECT_TRUE(Checked(id::pSynchCFL));
  EXPECT_TRUE(onUiThread_);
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
  // Closing is refused with a word of explanation, and so is the end of the session.
  SendMessageW(form_->hwnd(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(form_->hwnd()));
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].text.find(L"Die Umstellung l\u00E4uft noch"), 0u) << U8(seen_[0].text);
  EXPECT_EQ(SendMessageW(form_->hwnd(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), FALSE);
  // A second START is no second run.
  SendMessageW(form_->hwnd(), WM_COMMAND, MAKEWPARAM(id::StartFollow, STN_CLICKED),
               reinterpret_cast<LPARAM>(Control(id::StartFollow)));

  form_->WaitForRun();
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(seen_[1].text, FinishedText(true));
  EXPECT_FALSE(Checked(id::pCloudFL)) << "the follow run never started";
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

TEST_F(WizardWindowTest, AStoppedRunLeavesTheWindowOpenAndClosable) {
  // No register: the run stops at its first step.
  form_->UserNameEdit().SetText(L"Anna");
  form_->StartMaster();
  form_->WaitForRun();
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].kind, WizardMessage::StepError);
  EXPECT_EQ(seen_[0].text, L"Keine Mandanten.ini vorhanden");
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

}  // namespace
