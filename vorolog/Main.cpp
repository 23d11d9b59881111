#include "Main.h"

#include <commdlg.h>

#include <cwchar>

#include "Fenappdata.h"
#include "Fenerrortext.h"
#include "Fenpcloud.h"
#include "Fentext.h"
#include "resource.h"

TpMainfrm* pMainfrm = nullptr;

namespace {

constexpr int kClientWidth = 1103;
constexpr int kClientHeight = 973;
constexpr int kMinWidth = 1000;
constexpr int kStripHeight = 30;  // the button strip above the view
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
// A writer's lines arrive this soon; bursts of changes wake one reload.
constexpr DWORD kWakeGapMs = 100;

// 1234567 as "1.234.567".
std::wstring GroupedNumber(size_t n) {
  std::wstring digits = std::to_wstring(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i && (digits.size() - i) % 3 == 0) out += L'.';
    out += digits[i];
  }
  return out;
}

}  // namespace

std::wstring TpMainfrm::Lines::Line(size_t index) const {
  vorolog::LogString text = vorolog::DecodePiece(lines_, index, vorolog::SystemAnsiTable());
  vorolog::ExpandTabs(text);
  return text;
}

void TpMainfrm::Lines::Marks(size_t index, const std::wstring& text, std::vector<Mark>& marks) const {
  if (!search_.Active()) return;
  std::vector<size_t> starts;
  search_.MatchesIn(text, starts);
  for (size_t start : starts)
    marks.push_back({start, start + search_.QueryLength(), current && current->line == index && current->column == start});
}

TpMainfrm::TpMainfrm() : search_(vorolog::SystemAnsiTable()), content_(session_.Lines(), search_) {}

TpMainfrm::~TpMainfrm() {
  watch_.Stop();
  if (pMainfrm == this) pMainfrm = nullptr;
}

bool TpMainfrm::Create() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  auto icon = [&](int size) {
    return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_VOROLOG), IMAGE_ICON, size, size, 0));
  };
  bigIcon_ = winui::UniqueIcon(icon(GetSystemMetrics(SM_CXICON)));
  smallIcon_ = winui::UniqueIcon(icon(GetSystemMetrics(SM_CXSMICON)));
  RECT r = winui::CentredWindowRect(kClientWidth, kClientHeight, kStyle);
  if (!CreateWindowOf(kClassName, 0, kStyle, L"Log Messages", r.left, r.top, r.right - r.left,
                      r.bottom - r.top, nullptr, nullptr, nullptr, bigIcon_.get()))
    return false;
  HWND form = hwnd();
  if (smallIcon_) SendMessageW(form, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));
  if (bigIcon_) SendMessageW(form, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.get()));
  font_ = winui::MakeFont(L"Tahoma", 11, false, form);
  SendMessageW(form, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);

  winui::Button::Options b;
  b.x = 4;
  b.y = 3;
  b.width = 100;
  b.height = 24;
  b.font = font_.get();
  pClear.Create(form, kClearId, L"Clear", b);
  b.x = 108;
  b.width = 120;
  pSave.Create(form, kSaveId, L"Speichern unter\u2026", b);
  winui::Label::Options l;
  l.x = 116;
  l.y = 9;
  l.font = font_.get();
  pStatus.Create(form, L"", l);
  pFind.Create(form, kFindId, kMatchCaseId, font_.get());

  winui::LogView::Options v;
  v.widestLine = static_cast<int>(vorolog::kPieceBytes);
  pAdvMemo1.Create(form, kViewId, v);
  pAdvMemo1.SetSource(&content_);
  Layout();

  pMainfrm = this;
  session_.NotifyTo({form, kMsgLoaded});
  search_.NotifyTo({form, kMsgSearched});
  FormCreate();
  SetTimer(form, kTimerId, kIntervalMs, nullptr);
  // New lines wake a reload; without notifications the timer still reloads.
  watch_.Start({fen::ToWide(FenPfade().TempFolder())}, form, kMsgFolderChanged);
  ShowWindow(form, SW_SHOW);
  UpdateWindow(form);
  SetFocus(pAdvMemo1.hwnd());
  return true;
}

void TpMainfrm::Layout() {
  RECT r;
  GetClientRect(hwnd(), &r);
  auto px = [&](int pixels96) { return winui::Scale(hwnd(), pixels96); };
  int strip = px(kStripHeight);
  // Beside "Clear": the find field while it is open, then the status.
  pFind.Place(px(236), px(4), px(22), px(220), px(96), px(8));
  int statusLeft = pFind.Visible() ? px(684) : px(240);
  SetWindowPos(pStatus.hwnd(), nullptr, statusLeft, px(9), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  pAdvMemo1.Place(0, strip, r.right, std::max(0, static_cast<int>(r.bottom) - strip));
}

void TpMainfrm::ShowStatus(const std::wstring& text) { pStatus.SetCaption(text); }

void TpMainfrm::ClearLog() {
  DWORD error = session_.Clear();
  pAdvMemo1.ContentReplaced();
  // Another program holds the log without delete sharing: say so, else the
  // old lines would come back at the next reload without a word.
  ShowStatus(error ? L"VoroLog.txt kann nicht gelöscht werden: " + fen::SystemMessage(error) : L"");
}

void TpMainfrm::FormCreate() {
  FenAppData settings;
  ClearLog();
  settings.WriteInteger("Allgemein", "SchreibeLog", true, 1);
}

void TpMainfrm::FormCloseQuery() {
  FenAppData settings;
  ClearLog();
  settings.WriteInteger("Allgemein", "SchreibeLog", true, 0);
}

void TpMainfrm::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  KillTimer(hwnd(), kTimerId);
  KillTimer(hwnd(), kWakeTimerId);
  watch_.Stop();
  FormCloseQuery();
}

void TpMainfrm::pLMDCaptionButtons1Buttons0Click() { ClearLog(); }

void TpMainfrm::pTimer1Timer() {
  lastTick_ = GetTickCount();
  if (shutDown_) return;
  Show(session_.Tick());
}

void TpMainfrm::Wake() {
  DWORD since = GetTickCount() - lastTick_;
  if (since >= kWakeGapMs)
    pTimer1Timer();
  else
    SetTimer(hwnd(), kWakeTimerId, kWakeGapMs - since, nullptr);
}

void TpMainfrm::Show(const vorolog::LogSession::Update& update) {
  if (update.kind == vorolog::LogSession::Update::Appended) {
    pAdvMemo1.ContentAppended(update.firstChanged);
    search_.Appended(session_.Lines(), update.firstChanged);
  }
  if (update.kind == vorolog::LogSession::Update::Replaced) {
    pAdvMemo1.ContentReplaced();
    content_.current.reset();
    search_.Restart(session_.Lines());
  }
  if (update.kind != vorolog::LogSession::Update::None) ShowFindCount();
}

void TpMainfrm::OnKey(WPARAM key) {
  const bool control = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
  if (control && key == 'F') OpenFind();
  if (key == VK_F3 || key == VK_RETURN) FindNext(!shift);
  if (key == VK_ESCAPE) CloseFind();
  if (control && key == 'S') SaveAs();
}

std::wstring TpMainfrm::ProposedName(const SYSTEMTIME& now) {
  wchar_t name[64];
  swprintf(name, 64, L"VoroLog-%04u-%02u-%02u-%02u%02u%02u.txt", now.wYear, now.wMonth, now.wDay, now.wHour,
           now.wMinute, now.wSecond);
  return name;
}

void TpMainfrm::Tell(const std::wstring& text) {
  const std::wstring& title = winui::ApplicationTitle();
  MessageBoxW(hwnd(), text.c_str(), title.empty() ? L"Tarvos Log" : title.c_str(), MB_OK | MB_ICONERROR);
}

void TpMainfrm::SaveAs() {
  const std::wstring log = vorolog::LogSession::LogPath();
  if (GetFileAttributesW(log.c_str()) == INVALID_FILE_ATTRIBUTES) {
    Tell(L"Es gibt kein Protokoll zum Speichern: VoroLog.txt ist nicht vorhanden.");
    return;
  }
  SYSTEMTIME now;
  GetLocalTime(&now);
  std::wstring file = ProposedName(now);
  file.resize(32768, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = hwnd();
  dialog.lpstrFilter = L"Textdateien (*.txt)\0*.txt\0Alle Dateien (*.*)\0*.*\0";
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrDefExt = L"txt";
  dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  if (!GetSaveFileNameW(&dialog)) {
    if (DWORD error = CommDlgExtendedError())
      Tell(L"Der Dialog zum Speichern kann nicht geöffnet werden (Fehler " + std::to_wstring(error) + L").");
    return;
  }
  file.resize(wcslen(file.c_str()));
  if (DWORD error = vorolog::CopyLogTo(log, file))
    Tell(L"Das Protokoll konnte nicht als \u201E" + file + L"\u201C gespeichert werden: " +
         fen::SystemMessage(error) + L".");
}

void TpMainfrm::OpenFind() {
  if (!pFind.Visible()) {
    pFind.Show(true);
    Layout();
    if (!pFind.Query().empty()) FindChanged();
  }
  SetFocus(pFind.Edit());
  SendMessageW(pFind.Edit(), EM_SETSEL, 0, -1);
}

void TpMainfrm::CloseFind() {
  if (!pFind.Visible()) return;
  pFind.Show(false);
  Layout();
  search_.Stop();
  content_.current.reset();
  pAdvMemo1.Refresh();
  SetFocus(pAdvMemo1.hwnd());
}

void TpMainfrm::FindChanged() {
  content_.current.reset();
  search_.Start(pFind.Query(), pFind.MatchCase(), session_.Lines());
  ShowFindCount();
  pAdvMemo1.Refresh();
}

void TpMainfrm::FindNext(bool forward) {
  if (search_.Searching() || !search_.Step(forward)) return;
  ShowMatch();
}

void TpMainfrm::ShowMatch() {
  vorolog::LogSearch::Match match;
  if (search_.Current(session_.Lines(), match)) {
    content_.current = match;
    // Selected, so the view stays at the match while the log grows.
    pAdvMemo1.SelectAndShow({match.line, match.column}, {match.line, match.column + search_.QueryLength()});
  }
  ShowFindCount();
  pAdvMemo1.Refresh();
}

void TpMainfrm::ShowFindCount() {
  std::wstring text;
  if (search_.Searching())
    text = L"Suche\u2026";
  else if (search_.Active())
    text = search_.Total() == 0 ? L"kein Treffer"
                                : GroupedNumber(search_.CurrentOrdinal()) + L" von " + GroupedNumber(search_.Total());
  pFind.SetCount(text);
}

LRESULT TpMainfrm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == kWakeTimerId) KillTimer(hwnd(), kWakeTimerId);
      if (wParam == kTimerId || wParam == kWakeTimerId) {
        pTimer1Timer();
        return 0;
      }
      break;
    case kMsgLoaded:
      Show(session_.Loaded());
      return 0;
    case kMsgFolderChanged:
      watch_.Taken(wParam);
      Wake();
      return 0;
    case kMsgSearched:
      if (search_.Finished(session_.Lines())) {
        if (search_.SelectFrom(pAdvMemo1.TopLine()))
          ShowMatch();
        else
          ShowFindCount();
      }
      return 0;
    case winui::LogView::kMsgKey:
      OnKey(wParam);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kClearId && HIWORD(wParam) == BN_CLICKED) {
        pLMDCaptionButtons1Buttons0Click();
        return 0;
      }
      if (LOWORD(wParam) == kSaveId && HIWORD(wParam) == BN_CLICKED) {
        SaveAs();
        return 0;
      }
      if ((LOWORD(wParam) == kFindId && HIWORD(wParam) == EN_CHANGE) ||
          (LOWORD(wParam) == kMatchCaseId && HIWORD(wParam) == BN_CLICKED)) {
        FindChanged();
        return 0;
      }
      break;
    case WM_SIZE:
      Layout();
      return 0;
    case WM_GETMINMAXINFO:
      reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize.x = winui::Scale(hwnd(), kMinWidth);
      return 0;
    case WM_DPICHANGED: {
      const RECT* r = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(hwnd(), nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SETFOCUS:
      SetFocus(pAdvMemo1.hwnd());
      return 0;
    case WM_CLOSE:
      Shutdown();
      DestroyWindow(hwnd());
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      // The process may end without WM_CLOSE once this returns.
      if (wParam) Shutdown();
      return 0;
    case WM_DESTROY:
      KillTimer(hwnd(), kTimerId);
      KillTimer(hwnd(), kWakeTimerId);
      PostQuitMessage(0);
      return 0;
  }
  return Window::HandleMessage(message, wParam, lParam);
}
