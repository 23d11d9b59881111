#include "shiftra/window/WizardWindow.h"

#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "fenbase/Fentext.h"
#include "fenmessage/Fenmessage.h"
#include "shiftra/command/Unattended.h"
#include "shiftra/engine/Texts.h"
#include "shiftra/window/Ids.h"
#include "shiftra/window/StatusWindow.h"
#include "shiftra/window/resource.h"
#include "winui/CheckBox.h"
#include "winui/Panel.h"
#include "winui/Picture.h"

using shiftra::Box;

namespace {
constexpr int kClientWidth = 620;
constexpr int kClientHeight = 473;
constexpr COLORREF kFollowColor = RGB(245, 226, 158);
constexpr int kProgressWidth = 268;  // from the row's label to the panel's edge
constexpr int kProgressHeight = 12;
constexpr int kProgressBelow = 16;  // below the top of the row's label
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

// Where a row's controls live. The right side is a panel with the follow
// panel over its upper part; its own rows lie beneath and are never seen.
// They stay because the window keeps the form it replaces control for
// control: the register fetch still ticks its box there (RegisterFetched).
enum class Place { Master, Follow, Beneath };

// How a row looks, besides its place.
enum RowFlags : unsigned {
  kPlain = 0,
  kDisabled = 1,         // label and box greyed
  kBold = 2,             // a panel's title
  kOverMasterPanel = 4,  // the box is a child of the window lying over the master panel
};

// One row of the window: a label and, for a step, its read-only box.
struct Row {
  Place place;
  const wchar_t* caption;
  int labelX, labelY;
  int boxId;  // 0: a label alone
  int boxX, boxY;
  std::optional<Box> box;  // what the engine calls it; none for boxes nobody ticks
  unsigned flags = kPlain;
  bool Has(RowFlags flag) const { return (flags & flag) != 0; }
};

namespace id = shiftra_id;
namespace text = shiftra::text;
const Row kRows[] = {
    {Place::Master, text::kMasterPc, 30, 31, 0, 0, 0, {}, kBold},
    {Place::Master, text::kUserNameRow, 30, 96, 0, 0, 0, {}},
    {Place::Master, text::kClientCountRow, 30, 131, id::ClientCount, 250, 131, Box::ClientCount},
    {Place::Master, text::kDriveRow, 30, 160, id::MasterDrive, 250, 156, Box::MasterDrive},
    {Place::Master, text::kDataCopyRow, 30, 181, id::DataCopy, 250, 181, Box::DataCopy},
    {Place::Master, text::kRegisterToPRow, 30, 205, id::RegisterToP, 250, 205, Box::RegisterToP},
    {Place::Master, text::kLogosRow, 30, 230, id::Logos, 250, 230, Box::Logos},
    {Place::Master, text::kRegisterAdjustedRow, 30, 259, id::RegisterAdjusted, 250, 259, Box::RegisterAdjusted},
    {Place::Master, text::kSettingsToPRow, 30, 286, id::SettingsToP, 250, 286, Box::SettingsToP},
    {Place::Master, text::kRegisterToCRow, 30, 313, id::RegisterToC, 250, 315, Box::RegisterToC, kDisabled},
    {Place::Master, text::kSyncFoldersRow, 30, 344, id::MasterSyncFolders, 250, 344, Box::MasterSyncFolders,
     kOverMasterPanel},
    {Place::Master, text::kDatabasesRow, 30, 376, id::MasterDatabases, 250, 384, Box::MasterDatabases,
     kOverMasterPanel},

    {Place::Follow, text::kFollowPc, 30, 35, 0, 0, 0, {}, kBold},
    {Place::Follow, text::kDriveRow, 30, 80, id::FollowDrive, 250, 78, Box::FollowDrive},
    {Place::Follow, text::kRegisterToCRow, 30, 105, id::FollowRegisterToC, 250, 103, Box::FollowRegisterToC,
     kDisabled},
    {Place::Follow, text::kSettingsToCRow, 30, 129, id::SettingsToC, 250, 127, Box::SettingsToC},
    {Place::Follow, text::kDatabasesRow, 30, 157, id::FollowDatabases, 250, 159, Box::FollowDatabases},
    {Place::Follow, text::kSyncFoldersRow, 30, 191, id::FollowSyncFolders, 249, 189, Box::FollowSyncFolders},

    {Place::Beneath, text::kFollowPc, 28, 35, 0, 0, 0, {}, kBold},
    {Place::Beneath, text::kRegisterToCRow, 27, 126, id::RegisterFetched, 250, 124, Box::RegisterFetched},
    {Place::Beneath, text::kSettingsToCRow, 28, 158, id::BeneathSettingsToC, 250, 156, {}},
    {Place::Beneath, text::kSyncFoldersRow, 30, 185, id::BeneathSyncFolders, 250, 185, {}},
    {Place::Beneath, text::kDatabasesRow, 30, 213, id::BeneathDatabases, 250, 210, {}},
};
constexpr size_t kRowCount = sizeof kRows / sizeof kRows[0];

// The report names the step as the row does, but the row also says whom the
// settings are for.
std::wstring RowCaption(const Row& row) {
  std::wstring caption = row.caption;
  if (row.box == Box::SettingsToP) caption += text::kSettingsToPRowFor;
  return caption;
}

// The system menu's own item; ids there lie below 0xF000, in steps of 16.
constexpr UINT kPcStatusCommand = 0x0010;
constexpr UINT kUndoCommand = 0x0020;

// How long a run asked to stop may take to reach a point where it can.
constexpr UINT_PTR kStopTimer = 1;
constexpr UINT kStopGraceMs = 15000;

// What left work on the worker with an exception: the error box's text
// (empty for an unknown error).
template <typename Work>
std::optional<std::wstring> Caught(Work work) {
  try {
    work();
  } catch (const std::exception& e) {
    return fen::ToWide(e.what());
  } catch (...) {
    return std::wstring();
  }
  return std::nullopt;
}

// The run or undo on the worker has ended. Posted after the worker's last
// task, so it comes after every tick.
constexpr UINT kWorkEnded = WM_APP + 1;

}  // namespace

struct WizardWindow::Controls {
  winui::UniqueFont font;
  winui::Panel master, right, follow;  // follow lies over the upper part of right
  winui::Label labels[kRowCount];
  winui::CheckBox boxes[kRowCount];
  winui::Picture startMaster, startFollow;
  // One line under the row of the step under way, in a smaller font so that
  // it fits between the rows; one per panel, as rows lie in either.
  winui::UniqueFont smallFont;
  HWND progress[2] = {};  // master panel, follow panel
};

WizardWindow::WizardWindow() : migration_(*this), controls_(std::make_unique<Controls>()) {}

WizardWindow::~WizardWindow() {
  // The worker may be waiting for an answer from this thread.
  winui::WaitOffWindowThread(job_);
}

bool WizardWindow::Create() {
  HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_SHIFTRA), IMAGE_ICON,
                                             0, 0, LR_DEFAULTSIZE | LR_SHARED));
  RECT r = winui::CentredWindowRect(kClientWidth, kClientHeight, kStyle);
  if (!CreateWindowOf(L"WizardWindow", 0, kStyle, L"Shiftra", r.left, r.top, r.right - r.left, r.bottom - r.top,
                      nullptr, nullptr, nullptr, icon))
    return false;
  HWND window = hwnd();
  Controls& c = *controls_;
  c.font = winui::MakeFont(L"Arial", 12, false, window);
  c.master.Create(window, {0, 0, 305, 460, GetSysColor(COLOR_GRADIENTINACTIVECAPTION)});
  c.right.Create(window, {311, 8, 300, 452, kFollowColor});
  c.startFollow.Create(c.right.hwnd(), id::StartFollow,
                       {180, 399, 100, 33, IDR_START_PNG, text::kStartFollowPicture});
  c.follow.Create(c.right.hwnd(), {0, -5, 303, 270, kFollowColor});
  c.startMaster.Create(c.master.hwnd(), id::StartMaster,
                       {172, 407, 100, 33, IDR_START_PNG, text::kStartMasterPicture});

  for (size_t i = 0; i < kRowCount; ++i) {
    const Row& row = kRows[i];
    HWND panel = row.place == Place::Master   ? c.master.hwnd()
                 : row.place == Place::Follow ? c.follow.hwnd()
                                              : c.right.hwnd();
    const bool visible = row.place != Place::Beneath;
    winui::Label::Options label;
    label.x = row.labelX;
    label.y = row.labelY;
    label.font = c.font.get();
    label.enabled = !row.Has(kDisabled);
    label.bold = row.Has(kBold);
    c.labels[i].Create(panel, RowCaption(row), label);
    if (!visible) ShowWindow(c.labels[i].hwnd(), SW_HIDE);
    if (!row.boxId) continue;
    winui::CheckBox::Options box;
    box.x = row.boxX;
    box.y = row.boxY;
    box.enabled = !row.Has(kDisabled);
    c.boxes[i].Create(row.Has(kOverMasterPanel) ? window : panel, row.boxId, box);
    if (!visible) ShowWindow(c.boxes[i].hwnd(), SW_HIDE);
  }
  {
    winui::Label::Options o;
    o.x = 159;
    o.y = 131;
    o.font = c.font.get();
    clientCount_.Create(c.master.hwnd(), L"0", o);
    SetWindowLongPtrW(clientCount_.hwnd(), GWLP_ID, id::ClientCountLabel);
  }
  {
    winui::Edit::Options o;
    o.x = 117;
    o.y = 91;
    o.width = 121;
    o.height = 23;
    o.font = c.font.get();
    userName_.Create(window, id::UserName, o);
  }
  c.smallFont = winui::MakeFont(L"Arial", 10, false, window);
  for (int p = 0; p < 2; ++p)
    c.progress[p] = winui::CreateChild(p == 0 ? c.master.hwnd() : c.follow.hwnd(),
                                       {L"STATIC", L"", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, 0, 30, 0,
                                        kProgressWidth, kProgressHeight, id::ProgressLine, c.smallFont.get()});
  // The window's own children lie over the master panel.
  for (size_t i = 0; i < kRowCount; ++i)
    if (kRows[i].Has(kOverMasterPanel))
      SetWindowPos(c.boxes[i].hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetWindowPos(userName_.hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

  HMENU system = GetSystemMenu(window, FALSE);
  AppendMenuW(system, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(system, MF_STRING, kUndoCommand, text::kUndoMenuItem);
  AppendMenuW(system, MF_STRING, kPcStatusCommand, text::kStatusMenuItem);

  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  SetFocus(userName_.hwnd());
  return true;
}

winui::CheckBox& WizardWindow::BoxOf(Box box) {
  for (size_t i = 0; i < kRowCount; ++i)
    if (kRows[i].box == box) return controls_->boxes[i];
  std::terminate();  // every box the engine names has its row
}

HWND WizardWindow::ProgressLine() const {
  for (HWND line : controls_->progress)
    if (IsWindowVisible(line)) return line;
  return controls_->progress[0];
}

LRESULT WizardWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == winui::TaskbarProgress::ButtonCreatedMessage()) {
    taskbar_.ButtonCreated(hwnd());
    return 0;
  }
  switch (message) {
    case WM_COMMAND:
      if (OnClick(wParam)) return 0;
      break;
    case WM_SYSCOMMAND:
      if (OnSystemCommand(wParam)) return 0;
      break;
    case WM_CLOSE:
      OnClose();
      return 0;
    case kWorkEnded:
      winui::FinishOffWindowThread(job_);
      return 0;
    case WM_TIMER:
      if (wParam != kStopTimer) break;
      // Still not ended: nothing more can be done from here.
      if (running_) ExitProcess(shiftra::kExitStopped);
      KillTimer(hwnd(), kStopTimer);
      return 0;
    case WM_QUERYENDSESSION:
      // Windows shows the reason given with ShutdownBlockReasonCreate.
      return running_ ? FALSE : TRUE;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_CTLCOLORSTATIC:
      if (const std::optional<LRESULT> brush = OnStaticColour(wParam, lParam)) return *brush;
      break;
  }
  return Window::HandleMessage(message, wParam, lParam);
}

bool WizardWindow::OnClick(WPARAM wParam) {
  if (HIWORD(wParam) != STN_CLICKED && HIWORD(wParam) != BN_CLICKED) return false;
  if (LOWORD(wParam) == id::StartMaster)
    StartMaster();
  else if (LOWORD(wParam) == id::StartFollow)
    StartFollow();
  return true;
}

bool WizardWindow::OnSystemCommand(WPARAM wParam) {
  if ((wParam & 0xFFF0) == kPcStatusCommand) {
    ShowStatusList();
    return true;
  }
  if ((wParam & 0xFFF0) == kUndoCommand) {
    UndoLastRun();
    return true;
  }
  return false;
}

void WizardWindow::OnClose() {
  if (!running_) {
    DestroyWindow(hwnd());
    return;
  }
  // Undo is not stopped from here: the window closes when it has ended.
  if (undoing_) {
    closeAfterUndo_ = true;
    return;
  }
  // A drive that stalls must not hold the window for good: the user may stop
  // the run; the same START later finishes it. A second close while the
  // question is open adds nothing.
  if (explainingClose_ || stopping_) return;
  explainingClose_ = true;
  const int answer =
      ShowMessage({WizardMessage::Box, text::kStopQuestion, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, L""});
  explainingClose_ = false;
  if (answer != IDYES || !running_) return;
  stopping_ = true;
  migration_.RequestStop();
  // A step caught in a call that the drive does not answer cannot see the
  // request: after a while the program ends as a killed one would, and the
  // next start goes on from its record.
  SetTimer(hwnd(), kStopTimer, kStopGraceMs, nullptr);
}

std::optional<LRESULT> WizardWindow::OnStaticColour(WPARAM wParam, LPARAM lParam) {
  // The window's boxes that lie over the master panel paint on its colour,
  // so that they show as part of it.
  HWND control = reinterpret_cast<HWND>(lParam);
  for (size_t i = 0; i < kRowCount; ++i)
    if (kRows[i].Has(kOverMasterPanel) && controls_->boxes[i].hwnd() == control)
      return SendMessageW(controls_->master.hwnd(), WM_CTLCOLORSTATIC, wParam, lParam);
  return std::nullopt;
}

void WizardWindow::StartUnattended(const shiftra::Invocation& invocation) {
  unattended_ = invocation;
  shiftra::PrepareUnattended(migration_, invocation);
  userName_.SetText(invocation.userName);
  Start(invocation.master);
}

void WizardWindow::ShowStatusList() {
  if (!statusList_ || !IsWindow(statusList_->hwnd())) {
    statusList_ = std::make_unique<StatusWindow>();
    statusList_->Create(hwnd(), false);
  } else {
    statusList_->Refresh();
    SetForegroundWindow(statusList_->hwnd());
  }
}

void WizardWindow::UndoLastRun() {
  if (running_) return;
  if (!runLock_.Take()) {
    ShowMessage({WizardMessage::Box, text::kAnotherRunAtStart, MB_OK | MB_ICONINFORMATION, L""});
    return;
  }
  ShowUndoing(true);
  // The plan compares each file with its original: that too beside the window.
  auto undo = std::make_shared<shiftra::Undo>();
  undo->SetFileHook(undoHook_);
  winui::RunOffWindowThread(job_, {hwnd(), kWorkEnded}, [this, undo]() -> winui::WindowThreadEnd {
    bool found = false;
    const std::optional<std::wstring> error = Caught([&] { found = undo->Find(); });
    return [this, undo, found, error] { UndoPlanned(undo, found, error); };
  });
}

void WizardWindow::UndoPlanned(const std::shared_ptr<shiftra::Undo>& undo, bool found,
                               const std::optional<std::wstring>& error) {
  // Closed while the plan was made: nothing is asked, nothing done.
  if (error || !found || closeAfterUndo_) {
    ShowUndoing(false);
    if (error)
      ShowMessage({WizardMessage::Error, *error, 0, L""});
    else if (!found && !closeAfterUndo_)
      ShowMessage({WizardMessage::Box, undo->Message(), MB_OK | MB_ICONINFORMATION, L""});
    CloseIfAsked();
    return;
  }
  // One question; with files changed since the run it also asks what
  // becomes of them.
  const bool changes = undo->AnyChanged();
  const std::wstring question = undo->PlanText() + (changes ? text::kUndoChoices : text::kUndoNow);
  HideProgress();
  const int answer =
      ShowMessage({WizardMessage::Box, question,
                   static_cast<UINT>((changes ? MB_YESNOCANCEL : MB_YESNO) | MB_ICONQUESTION), L""});
  if (answer != IDYES && !(changes && answer == IDNO)) {
    ShowUndoing(false);
    return;
  }
  ShowUndoing(true);
  const bool changedBack = changes && answer == IDNO;
  winui::RunOffWindowThread(job_, {hwnd(), kWorkEnded}, [this, undo, changedBack]() -> winui::WindowThreadEnd {
    shiftra::Undo::Outcome outcome = shiftra::Undo::Outcome::Stopped;
    const std::optional<std::wstring> failure = Caught([&] { outcome = undo->Run(changedBack); });
    return [this, undo, outcome, failure] { UndoEnded(*undo, outcome, failure); };
  });
}

void WizardWindow::UndoEnded(const shiftra::Undo& undo, shiftra::Undo::Outcome outcome,
                             const std::optional<std::wstring>& error) {
  ShowUndoing(false);
  const bool done = outcome == shiftra::Undo::Outcome::Completed;
  if (error)
    ShowMessage({WizardMessage::Error, *error, 0, L""});
  else
    ShowMessage({done ? WizardMessage::Box : WizardMessage::StepError, undo.Message(),
                 static_cast<UINT>(done ? MB_OK | MB_ICONINFORMATION : 0), undo.ReportPath()});
  // Closed meanwhile: the window goes once its message has been seen.
  CloseIfAsked();
}

void WizardWindow::ShowUndoing(bool undoing) {
  if (undoing) {
    running_ = undoing_ = true;
    ShowRunning(true);
    // Under the panel's title, where no step's figures stand.
    PlaceProgressLine(0);
    ShowProgressLine(0, text::kUndoMenuItem);
    return;
  }
  running_ = undoing_ = false;
  HideProgress();
  ShowRunning(false);
  runLock_.Release();
}

void WizardWindow::CloseIfAsked() {
  if (std::exchange(closeAfterUndo_, false)) PostMessageW(hwnd(), WM_CLOSE, 0, 0);
}

void WizardWindow::Start(bool master) {
  if (running_) return;
  if (!runLock_.Take()) {
    ShowMessage({WizardMessage::Box, text::kAnotherRunAtStart, MB_OK | MB_ICONINFORMATION, L""});
    return;
  }
  running_ = true;
  ShowRunning(true);
  const std::wstring name = userName_.Text();  // taken once: later typing changes nothing
  winui::RunOffWindowThread(job_, {hwnd(), kWorkEnded}, [this, master, name]() -> winui::WindowThreadEnd {
    shiftra::Migration::Outcome outcome = shiftra::Migration::Outcome::Stopped;
    try {
      outcome = master ? migration_.RunMaster(name) : migration_.RunFollow(name);
    } catch (...) {
      Tell(shiftra::Note::Error, L"", L"");
    }
    return [this, outcome] { RunEnded(outcome); };
  });
}

void WizardWindow::RunEnded(shiftra::Migration::Outcome outcome) {
  running_ = false;
  KillTimer(hwnd(), kStopTimer);
  runLock_.Release();
  // A run that stopped half-way leaves no figure behind.
  HideProgress();
  ShowRunning(false);
  if (unattended_) exitCode_ = shiftra::FinishUnattended(migration_, outcome, *unattended_);
  // Stopped as asked: the window closes, as the user wanted.
  if (stopping_) exitCode_ = shiftra::ExitCodeOf(outcome);
  if (unattended_ || stopping_ || outcome == shiftra::Migration::Outcome::Completed)
    PostMessageW(hwnd(), WM_CLOSE, 0, 0);
  stopping_ = false;
}

void WizardWindow::WaitForRun() {
  MSG msg;
  while (running_ && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void WizardWindow::ShowRunning(bool running) {
  for (HWND control : {userName_.hwnd(), controls_->startMaster.hwnd(), controls_->startFollow.hwnd()})
    EnableWindow(control, !running);
  EnableMenuItem(GetSystemMenu(hwnd(), FALSE), kUndoCommand, MF_BYCOMMAND | (running ? MF_GRAYED : MF_ENABLED));
  if (running)
    ShutdownBlockReasonCreate(hwnd(), text::kShutdownBlocked);
  else
    ShutdownBlockReasonDestroy(hwnd());
}

void WizardWindow::Tick(Box box, bool ticked) {
  tasks_.Post([this, box, ticked] {
    // A ticked step is done: its figures have said what they had to.
    if (ticked && progressBox_ == box) HideProgress();
    BoxOf(box).SetChecked(ticked);
  });
}

void WizardWindow::ShowProgress(Box box, const shiftra::StepProgress& progress) {
  tasks_.Post([this, box, progress] {
    if (progress.text.empty()) {
      if (progressBox_ == box) HideProgress();
      return;
    }
    size_t row = 0;
    while (row < kRowCount && kRows[row].box != box) ++row;
    if (row == kRowCount || kRows[row].place == Place::Beneath) return;
    if (progressBox_ != box) {
      HideProgress();
      PlaceProgressLine(row);
      progressBox_ = box;
    }
    ShowProgressLine(row, progress.text);
    taskbar_.Show(hwnd(), progress.done, progress.total);
  });
}

HWND WizardWindow::ProgressLineOf(size_t row) const {
  return controls_->progress[kRows[row].place == Place::Master ? 0 : 1];
}

void WizardWindow::PlaceProgressLine(size_t row) {
  HWND line = ProgressLineOf(row);
  const int y = kRows[row].labelY + kProgressBelow;
  SetWindowPos(line, HWND_TOP, winui::Scale(line, kRows[row].labelX), winui::Scale(line, y), 0, 0,
               SWP_NOSIZE | SWP_NOACTIVATE);
}

void WizardWindow::ShowProgressLine(size_t row, const std::wstring& text) {
  HWND line = ProgressLineOf(row);
  SetWindowTextW(line, text.c_str());
  ShowWindow(line, SW_SHOWNA);
}

void WizardWindow::HideProgress() {
  for (HWND line : controls_->progress) {
    ShowWindow(line, SW_HIDE);
    SetWindowTextW(line, L"");
  }
  if (progressBox_) taskbar_.Clear(hwnd());
  progressBox_.reset();
}

void WizardWindow::ShowClientCount(int count) {
  tasks_.Post([this, count] { clientCount_.SetCaption(std::to_wstring(count)); });
}

void WizardWindow::Tell(shiftra::Note kind, const std::wstring& text, const std::wstring& report) {
  // The engine's report has it; a user who stopped the run knows.
  if (unattended_ || stopping_) return;
  WizardMessage message{WizardMessage::Box, text, MB_OK | MB_ICONINFORMATION, report};
  if (kind == shiftra::Note::StepFailed) message = {WizardMessage::StepError, text, 0, report};
  if (kind == shiftra::Note::Error) message = {WizardMessage::Error, text, 0, report};
  tasks_.Call([&] { ShowMessage(message); });
}

bool WizardWindow::Ask(const std::wstring& question) {
  int answer = IDNO;
  tasks_.Call([&] { answer = ShowMessage({WizardMessage::Box, question, MB_YESNO | MB_ICONQUESTION, L""}); });
  return answer == IDYES;
}

int WizardWindow::ShowMessage(const WizardMessage& message) {
  if (sink_) return sink_(message);
  // The message that ends a run says where its report is, last.
  const std::wstring reportLine = message.report.empty() ? L"" : text::ReportLine(message.report);
  const std::wstring shown = reportLine.empty() ? message.text : message.text + L"\n\n" + reportLine;
  switch (message.kind) {
    case WizardMessage::StepError: {
      RECT r;
      GetWindowRect(hwnd(), &r);
      // The message keeps its own full stop; nothing follows the path.
      return FenMessage().Show(FenMessage::kOk, FenMessage::kError, fen::ToAnsi(message.text), r.left, r.top,
                               r.right - r.left, r.bottom - r.top, fen::ToAnsi(reportLine));
    }
    case WizardMessage::Error:
      winui::ShowException(hwnd(), shown);
      return IDOK;
    case WizardMessage::Box:
      break;
  }
  return MessageBoxW(hwnd(), shown.c_str(), text::kMessageCaption, message.style);
}
