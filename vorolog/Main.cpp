/*
 * Runs the log window: it builds the controls and keeps the session, the search, the highlights
 * and the view in step. A folder notification or the timer leads to pTimer1Timer, whose session
 * tick yields an update; Show hands that to the search and the highlights first and to the view
 * last. Whole reads, searches and highlighting report back as window messages. The view's rows
 * come from content_, which mixes markers with the pieces the filter lets through, so piece
 * numbers must pass through RowOf and rows through PieceAt.
 */
#include "Main.h"

#include <commdlg.h>

#include <algorithm>
#include <cwchar>

#include "Fenappdata.h"
#include "Fenerrortext.h"
#include "Fennames.h"
#include "Fenpcloud.h"
#include "Fentext.h"
#include "HighlightDialog.h"
#include "ViewerSettings.h"
#include "resource.h"

// Set in Create once the controls exist; null before that and after the window object is gone.
TpMainfrm* pMainfrm = nullptr;

namespace {

constexpr int kClientWidth = 1103;
constexpr int kClientHeight = 973;
constexpr int kMinWidth = 1000;
constexpr int kStripHeight = 30;  // the button strip above the view
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
// A writer's lines arrive this soon; bursts of changes wake one reload.
constexpr DWORD kWakeGapMs = 100;
// The status line's figures change at most this often while lines arrive.
constexpr DWORD kStateGapMs = 1000;

// Must match the order of the list given to watch_.Start, as kMsgFolderChanged carries the index.
constexpr WPARAM kLogFolder = 0;  // the first folder watched

// 1234567 as "1.234.567".
std::wstring GroupedNumber(size_t n) {
  std::wstring digits = std::to_wstring(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A dot goes in wherever a multiple of three digits is left: for 1234567 before i = 1 (six
    // left) and i = 4 (three left). Testing i keeps 123456 from starting with a dot.
    if (i && (digits.size() - i) % 3 == 0) out += L'.';
    out += digits[i];
  }
  return out;
}

// "512 Bytes", "1,5 KB", "12,3 MB", "1,0 GB".
std::wstring SizeText(uint64_t bytes) {
  if (bytes < 1024) return std::to_wstring(bytes) + (bytes == 1 ? L" Byte" : L" Bytes");
  const wchar_t* units[] = {L"KB", L"MB", L"GB", L"TB"};
  // 12900000 bytes give 12597.7 and, divided once more, 12.3, hence "12,3 MB". The loop stops at
  // TB, the last unit, however large the value is.
  double value = static_cast<double>(bytes) / 1024;
  size_t unit = 0;
  while (value >= 1024 && unit + 1 < 4) value /= 1024, ++unit;
  wchar_t text[32];
  swprintf(text, 32, L"%.1f %ls", value, units[unit]);
  std::wstring out = text;
  std::replace(out.begin(), out.end(), L'.', L',');
  return out;
}

}  // namespace

size_t TpMainfrm::Lines::Shown() const { return filter ? search_.MatchLines().size() : session_.Lines().Count(); }

size_t TpMainfrm::Lines::Rank(size_t piece) const {
  // The number of shown pieces ahead of `piece`. With matches {4, 9, 12} the rank of 9 is 1 and
  // that of 10 is 2; the binary search needs the matches in ascending order. Unfiltered it is the
  // piece itself, capped so that a marker behind the last line lands at the end.
  if (!filter) return std::min(piece, session_.Lines().Count());
  const std::vector<size_t>& shown = search_.MatchLines();
  return static_cast<size_t>(std::lower_bound(shown.begin(), shown.end(), piece) - shown.begin());
}

// Markers are few and in the order of the pieces they stand before.
TpMainfrm::Lines::Row TpMainfrm::Lines::At(size_t row) const {
  const auto& markers = session_.Markers();
  size_t before = 0;
  for (; before < markers.size(); ++before) {
    // A marker's row is the shown pieces before it plus the markers before it. Two markers that
    // both stand before piece 2 take rows 2 and 3; row 4 then has two markers ahead of it and is
    // piece 2 again.
    const size_t at = Rank(markers[before].before) + before;
    if (at == row) return {true, before};
    if (at > row) break;
  }
  const size_t shown = row - before;
  // Filtered, the position is looked up among the matches; one past their end is returned as it
  // is, so nothing is read beyond the list.
  return {false, filter && shown < search_.MatchLines().size() ? search_.MatchLines()[shown] : shown};
}

size_t TpMainfrm::Lines::RowOf(size_t piece) const {
  const auto& markers = session_.Markers();
  // upper_bound also counts the markers standing directly before `piece`, as they are drawn above
  // it. With two markers before piece 2, its row is 2 + 2 = 4, which is what At turns back into
  // piece 2.
  const size_t markersBefore = static_cast<size_t>(
      std::upper_bound(markers.begin(), markers.end(), piece,
                       [](size_t p, const vorolog::LogSession::Marker& m) { return p < m.before; }) -
      markers.begin());
  return Rank(piece) + markersBefore;
}

size_t TpMainfrm::Lines::PieceAt(size_t row) const {
  const Row r = At(row);
  // A marker answers with the piece it stands before, so a place in the log can be kept even if
  // the reader is on a marker.
  return r.marker ? session_.Markers()[r.index].before : r.index;
}

std::wstring TpMainfrm::Lines::Line(size_t index) const {
  const Row row = At(index);
  if (row.marker) return vorolog::LogSession::MarkerText(session_.Markers()[row.index]);
  vorolog::LogString text = vorolog::DecodePiece(session_.Lines(), row.index, vorolog::SystemAnsiTable());
  vorolog::ExpandTabs(text);
  return text;
}

size_t TpMainfrm::Lines::Number(size_t index) const {
  const Row row = At(index);
  if (!row.marker) return session_.Lines().FileLine(row.index) + 1;
  // A marker counts as the line before it, so that it adds no new line.
  const size_t rank = Rank(session_.Markers()[row.index].before);
  if (rank == 0) return 0;
  // With matches {4, 9} and a marker before 9, the rank is 1 and the marker takes the number of
  // piece 4. Rank 0, a marker above everything shown, has no line before it and gives 0.
  const size_t piece = filter ? search_.MatchLines()[rank - 1] : rank - 1;
  return session_.Lines().FileLine(piece) + 1;
}

std::wstring TpMainfrm::Lines::Time(size_t index) const {
  const Row row = At(index);
  uint32_t ms = 0;
  // Empty for markers and for pieces without a known arrival.
  if (row.marker || !session_.ArrivalOf(row.index, ms)) return {};
  return vorolog::LogSession::TimeText(ms);
}

COLORREF TpMainfrm::Lines::Tint(size_t index) const {
  const Row row = At(index);
  if (row.marker) return RGB(228, 232, 245);
  const uint8_t colour = highlights_.ColourOf(row.index);
  // kNoHighlight is no index into the colour table, so it has to be tested first; CLR_INVALID
  // stands for no tint.
  return colour == vorolog::kNoHighlight ? CLR_INVALID : vorolog::kHighlightColours[colour].tint;
}

void TpMainfrm::Lines::TrackMarks(std::vector<TrackMark>& marks) const {
  const std::vector<uint32_t>& lines = highlights_.Lines();
  const std::vector<uint8_t>& colours = highlights_.Colours();
  const std::vector<size_t>& shown = search_.MatchLines();
  // By colour, the strongest (red) first.
  for (uint8_t colour = 0; colour < vorolog::kColourCount; ++colour) {
    // lines and colours run in parallel: colours[i] belongs to piece lines[i]. Each colour takes
    // its own pass, so entries with the colours {1, 0, 1} are added in the order 1, 0, 2.
    for (size_t i = 0; i < lines.size(); ++i) {
      if (colours[i] != colour) continue;
      // RowOf would give a hidden piece the place of whatever is shown after it, so its mark is
      // left out.
      if (filter && !std::binary_search(shown.begin(), shown.end(), lines[i])) continue;
      marks.push_back({RowOf(lines[i]), vorolog::kHighlightColours[colour].mark});
    }
  }
}

void TpMainfrm::Lines::Marks(size_t index, const std::wstring& text, std::vector<Mark>& marks) const {
  if (!search_.Active()) return;
  const Row row = At(index);
  if (row.marker) return;
  std::vector<size_t> starts;
  search_.MatchesIn(text, starts);
  // The current match is told apart by piece and column, not by row: rows shift with the filter
  // and with markers, pieces do not.
  for (size_t start : starts)
    marks.push_back(
        {start, start + search_.QueryLength(), current && current->line == row.index && current->column == start});
}

TpMainfrm::TpMainfrm()
    : search_(vorolog::SystemAnsiTable()),
      highlights_(vorolog::SystemAnsiTable()),
      content_(session_, search_, highlights_) {}

TpMainfrm::~TpMainfrm() {
  watch_.Stop();
  // Another window object may have taken the pointer since; only its own entry is cleared.
  if (pMainfrm == this) pMainfrm = nullptr;
}

bool TpMainfrm::Create() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  auto icon = [&](int size) {
    // Loaded without LR_SHARED, so the icons belong to this window and have to be destroyed, which
    // the UniqueIcon members see to.
    return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_VOROLOG), IMAGE_ICON, size, size, 0));
  };
  bigIcon_ = winui::UniqueIcon(icon(GetSystemMetrics(SM_CXICON)));
  smallIcon_ = winui::UniqueIcon(icon(GetSystemMetrics(SM_CXSMICON)));
  RECT r = winui::CentredWindowRect(kClientWidth, kClientHeight, kStyle);
  // Where the user left it, unless no monitor shows that place any more.
  const std::optional<vorolog::WindowPlace> place = vorolog::LoadWindowPlace();
  if (place) r = vorolog::OnVisibleMonitor(place->rect);
  if (!CreateWindowOf(kClassName, 0, kStyle, L"Log Messages", r.left, r.top, r.right - r.left, r.bottom - r.top,
                      nullptr, nullptr, nullptr, bigIcon_.get()))
    return false;
  HWND form = hwnd();
  if (smallIcon_) SendMessageW(form, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));
  if (bigIcon_) SendMessageW(form, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.get()));
  dpi_ = winui::DpiOf(form);
  font_ = winui::MakeFontAt(L"Tahoma", 11, dpi_);
  SendMessageW(form, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);

  // Unscaled positions. Layout repeats the same numbers through Px, so a button that is moved or
  // widened here must be changed there too.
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
  b.x = 232;
  b.width = 90;
  pMark.Create(form, kMarkId, L"Markierung", b);
  b.x = 326;
  b.width = 120;
  pHighlights.Create(form, kHighlightsId, L"Hervorhebungen\u2026", b);
  pStatusBar.Create(form, kStatusId, font_.get());
  pFind.Create(form, kFindId, kMatchCaseId, kFilterId, font_.get());

  winui::LogView::Options v;
  v.widestLine = static_cast<int>(vorolog::kPieceBytes);
  // A stored size of 0 means none is known and leaves the view's default.
  if (place && place->fontPx) v.fontPx = place->fontPx;
  pAdvMemo1.Create(form, kViewId, v);
  pAdvMemo1.SetSource(&content_);
  Layout();

  pMainfrm = this;
  // The receivers are set before anything below can start a read or a search, so no result is
  // reported to nowhere.
  session_.NotifyTo({form, kMsgLoaded});
  search_.NotifyTo({form, kMsgSearched});
  highlights_.NotifyTo({form, kMsgHighlighted});
  highlights_.SetUserWords(vorolog::LoadHighlightWords(), session_.Lines());
  // Empties the old log before the timer and the folder watch start, so the first tick does not
  // bring the previous run's lines back if the file could be deleted.
  FormCreate();
  SetTimer(form, kTimerId, kIntervalMs, nullptr);
  // New lines wake a reload; without notifications the timer still reloads.
  // The settings folder: someone else may switch logging.
  watch_.Start({fen::ToWide(FenPfade().TempFolder()), fen::ToWide(FenPfade().SettingsFolder(true))}, form,
               kMsgFolderChanged);
  ShowWindow(form, SW_SHOW);
  UpdateWindow(form);
  SetFocus(pAdvMemo1.hwnd());
  return true;
}

void TpMainfrm::Layout() {
  RECT r;
  GetClientRect(hwnd(), &r);
  int strip = Px(kStripHeight);
  MoveWindow(pClear.hwnd(), Px(4), Px(3), Px(100), Px(24), TRUE);
  MoveWindow(pSave.hwnd(), Px(108), Px(3), Px(120), Px(24), TRUE);
  MoveWindow(pMark.hwnd(), Px(232), Px(3), Px(90), Px(24), TRUE);
  MoveWindow(pHighlights.hwnd(), Px(326), Px(3), Px(120), Px(24), TRUE);
  // Beside the buttons: the find field while it is open.
  pFind.Place(Px(454), Px(4), Px(22), Px(200), Px(90), Px(8));
  pStatusBar.Resize();
  pStatusBar.SetParts({Px(140), Px(90), Px(120), Px(110)});
  // The status bar has been resized by now, so its height is the current one and the view gets
  // what is left. A window lower than strip and bar together, or a minimised one, would make that
  // negative, hence the max below.
  int bottom = static_cast<int>(r.bottom) - pStatusBar.Height();
  pAdvMemo1.Place(0, strip, r.right, std::max(0, bottom - strip));
}

void TpMainfrm::ApplyDpi(UINT dpi) {
  dpi_ = dpi;
  // The children take the new font before the old one goes.
  winui::UniqueFont font = winui::MakeFontAt(L"Tahoma", 11, dpi_);
  for (HWND child : {hwnd(), pClear.hwnd(), pSave.hwnd(), pMark.hwnd(), pHighlights.hwnd(), pFind.Edit(),
                     pFind.MatchCaseBox(), pFind.FilterBox(), pFind.CountLabel(), pStatusBar.hwnd()})
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  font_ = std::move(font);
  pAdvMemo1.SetDpi(dpi_);
  Layout();
}

void TpMainfrm::ShowMessage(const std::wstring& text) {
  // Kept, not just shown: while a log is loading the progress text covers it, and the next
  // ShowState after that brings it back. An empty text removes it.
  message_ = text;
  ShowState();
}

void TpMainfrm::ShowStateSoon() {
  // Unsigned, so the difference stays right when the tick count wraps to 0. 300 ms after the last
  // display the timer is set to the remaining 700 ms; stateDue_ keeps further calls from pushing
  // it back.
  const DWORD since = GetTickCount() - lastState_;
  if (since >= kStateGapMs) {
    ShowState();
  } else if (!stateDue_) {
    stateDue_ = true;
    SetTimer(hwnd(), kStateTimerId, kStateGapMs - since, nullptr);
  }
}

void TpMainfrm::ShowState() {
  lastState_ = GetTickCount();
  // SetTimer repeats until killed, and the figures shown now make a pending display needless.
  if (stateDue_) KillTimer(hwnd(), kStateTimerId);
  stateDue_ = false;
  // Holds the parts before kActivityPart, so the size, lines and read indices must stay below it.
  // Before the first read the read part stays empty.
  std::vector<std::wstring> texts(kActivityPart);
  texts[kSizePart] = SizeText(session_.Size());
  size_t fileLines = session_.Lines().FileLines();
  texts[kLinesPart] = GroupedNumber(fileLines) + (fileLines == 1 ? L" Zeile" : L" Zeilen");
  SYSTEMTIME read;
  if (session_.LastRead(read)) {
    wchar_t when[32];
    swprintf(when, 32, L"Stand %02u:%02u:%02u", read.wHour, read.wMinute, read.wSecond);
    texts[kReadPart] = when;
  }
  pStatusBar.SetTexts(texts);
  std::wstring activity = message_;
  if (session_.Loading()) {
    activity = L"Lese Protokoll\u2026";
    // The total is the file's size when the read began: 0 if it could not be found out, which must
    // not be divided by, and too small if the log has grown since, hence the cap at 100. 50 MB of
    // 200 MB show as 25 %.
    if (uint64_t total = session_.LoadingTotal())
      activity += L" " + std::to_wstring(std::min<uint64_t>(100, session_.LoadingDone() * 100 / total)) + L" %";
  }
  pStatusBar.SetText(kActivityPart, activity);
}

void TpMainfrm::ShowLogging() {
  // Read back: a switch that could not be written leaves logging off.
  bool on = FenAppData().ReadBool("Allgemein", "SchreibeLog", false);
  pStatusBar.SetText(kLoggingPart, on ? L"Protokollierung ein" : L"Protokollierung aus");
}

void TpMainfrm::ClearLog() {
  // The session goes first, so that the search and the highlights start over on the emptied lines.
  // The view comes after them because its rows are worked out from the session and the search.
  DWORD error = session_.Clear();
  search_.Restart(session_.Lines());
  highlights_.Start(session_.Lines());
  content_.current.reset();
  pAdvMemo1.ContentReplaced();
  ShowFindCount();
  // Another program holds the log without delete sharing: say so, else the
  // old lines would come back at the next reload without a word.
  // An unreachable folder is the cause of any delete failure that follows.
  if (!setupProblem_.empty())
    ShowMessage(setupProblem_);
  else
    ShowMessage(error ? L"VoroLog.txt kann nicht gelöscht werden: " + fen::SystemMessage(error) : L"");
}

void TpMainfrm::FormCreate() {
  FenAppData settings;
  // As with no register at all, the viewer goes on without a settings file;
  // the status line says why.
  const std::vector<fen::UnreachableFolder> unreachable = fen::UnreachableFolders();
  if (!unreachable.empty())
    setupProblem_ = fen::UnreachableFoldersMessage(unreachable);
  else if (!FenAppData::RefusedClient().ok())
    setupProblem_ = fen::ToWide(fen::ClientNameMessage(FenAppData::RefusedClient()));
  // After the checks above, since ClearLog shows setupProblem_ in place of its own result. Logging
  // is switched on only once the old log has been dealt with.
  ClearLog();
  settings.WriteInteger("Allgemein", "SchreibeLog", true, 1);
  ShowLogging();
}

void TpMainfrm::FormCloseQuery() {
  FenAppData settings;
  ClearLog();
  settings.WriteInteger("Allgemein", "SchreibeLog", true, 0);
}

void TpMainfrm::Shutdown() {
  // WM_CLOSE and WM_ENDSESSION both lead here, and the second call must not clear and save again.
  // The flag also stops pTimer1Timer: KillTimer does not remove a WM_TIMER that is already in the
  // queue.
  if (shutDown_) return;
  shutDown_ = true;
  KillTimer(hwnd(), kTimerId);
  KillTimer(hwnd(), kWakeTimerId);
  KillTimer(hwnd(), kProgressTimerId);
  watch_.Stop();
  SaveWindowPlace();
  FormCloseQuery();
}

void TpMainfrm::SaveWindowPlace() {
  vorolog::WindowPlace place;
  WINDOWPLACEMENT placement{};
  // GetWindowPlacement fails unless the length is set; the code below then falls back to the
  // present rectangle.
  placement.length = sizeof placement;
  // Minimised or maximised, the place to come back to is the normal one.
  if ((IsIconic(hwnd()) || IsZoomed(hwnd())) && GetWindowPlacement(hwnd(), &placement))
    place.rect = placement.rcNormalPosition;
  else
    GetWindowRect(hwnd(), &place.rect);
  place.fontPx = pAdvMemo1.FontPx();
  // Not kept is no harm: the window opens centred next time.
  vorolog::SaveWindowPlace(place);
}

void TpMainfrm::pLMDCaptionButtons1Buttons0Click() { ClearLog(); }

void TpMainfrm::pTimer1Timer() {
  lastTick_ = GetTickCount();
  if (shutDown_) return;
  // Ticks go on during a whole read. Comparing before and after picks out the tick that began it,
  // so the progress timer is set once per read.
  const bool loading = session_.Loading();
  Show(session_.Tick());
  if (session_.Loading() && !loading) {
    // A whole read began: say so while it lasts.
    ShowState();
    SetTimer(hwnd(), kProgressTimerId, 250, nullptr);
  }
}

void TpMainfrm::Wake() {
  // A change 40 ms after the last tick sets the timer to 60 ms. Another one at 70 ms replaces it
  // with 30 ms, so the reload still comes at 100 ms and a steady stream of changes cannot put it
  // off.
  DWORD since = GetTickCount() - lastTick_;
  if (since >= kWakeGapMs)
    pTimer1Timer();
  else
    SetTimer(hwnd(), kWakeTimerId, kWakeGapMs - since, nullptr);
}

// firstChanged may be a line already on view: an unfinished last line is read again when the log
// grows, so the view has to renew from its row.
void TpMainfrm::RowsAppended(size_t firstChanged) { pAdvMemo1.ContentAppended(content_.RowOf(firstChanged)); }

void TpMainfrm::Show(const vorolog::LogSession::Update& update) {
  if (update.kind == vorolog::LogSession::Update::Appended) {
    // Before the view is told: with the filter on, rows are counted from the search's matches.
    search_.Appended(session_.Lines(), update.firstChanged);
    highlights_.Appended(session_.Lines(), update.firstChanged);
    RowsAppended(update.firstChanged);
  }
  if (update.kind == vorolog::LogSession::Update::Replaced) {
    // The match names a piece and a column of the old lines, which are gone.
    content_.current.reset();
    search_.Restart(session_.Lines());
    highlights_.Start(session_.Lines());
    pAdvMemo1.ContentReplaced();
  }
  if (update.kind != vorolog::LogSession::Update::None) ShowFindCount();
  if (update.kind == vorolog::LogSession::Update::Appended) ShowStateSoon();
  if (update.kind == vorolog::LogSession::Update::Replaced) ShowState();
}

void TpMainfrm::OnKey(WPARAM key) {
  const bool control = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
  // Virtual key codes of letters and digits equal their upper-case ASCII codes, so 'F' matches
  // with or without Shift.
  if (control && key == 'F') OpenFind();
  if (key == VK_F3 || key == VK_RETURN) FindNext(!shift);
  if (key == VK_ESCAPE) CloseFind();
  if (control && key == 'S') SaveAs();
  if (control && key == 'L') ToggleFilter();
  if (control && key == 'T') ToggleTimes();
  if (control && key == 'M') AddMarker();
  if (control && (key == '0' || key == VK_NUMPAD0)) pAdvMemo1.SetFontPx(kDefaultFontPx);
}

void TpMainfrm::ToggleFilter() {
  // If the field is closed but still holds a text, OpenFind starts that search again, and
  // FindChanged then applies the new filter state.
  pFind.SetFilterOnly(!pFind.FilterOnly());
  // Without a text to find there is nothing to filter by: the field asks for one.
  if (!pFind.Visible() || pFind.Query().empty())
    OpenFind();
  else
    FilterChanged();
}

void TpMainfrm::FilterChanged() {
  // The filter holds only while the field is open, its box is ticked and a search is active. Any
  // of these may have changed, so callers simply call this and an unchanged result ends it.
  const bool on = pFind.Visible() && pFind.FilterOnly() && search_.Active();
  if (on == content_.filter) return;
  // The reader's line: the selected one, else the one on top.
  const bool selected = pAdvMemo1.HasSelection();
  const size_t row = selected ? pAdvMemo1.Caret().line : pAdvMemo1.TopLine();
  const bool any = row < content_.LineCount();
  // Read before the filter is switched, as the same row means another piece afterwards.
  const size_t piece = any ? content_.PieceAt(row) : 0;
  content_.filter = on;
  pAdvMemo1.ContentReplaced();
  if (on || !any) return;
  // With matches {40, 90} and no markers, filtered row 1 is piece 90, and the reader is taken to
  // row 90 of the full log.
  const size_t back = content_.RowOf(piece);
  if (selected)
    pAdvMemo1.SelectAndShow({back, 0}, {back, pAdvMemo1.LineText(back).size()});
  else
    pAdvMemo1.ShowAtTop(back);
}

void TpMainfrm::ToggleTimes() {
  content_.times = !content_.times;
  pAdvMemo1.StyleChanged();
}

void TpMainfrm::AddMarker() {
  session_.AddMarker();
  // The row count already includes the new marker, so the session has to add it first; the last
  // row is the marker's.
  pAdvMemo1.ContentAppended(content_.LineCount() - 1);
}

void TpMainfrm::EditHighlights() {
  std::vector<vorolog::HighlightWord> words = highlights_.UserWords();
  // The dialog works on a copy, so leaving it without accepting changes nothing.
  if (!vorolog::HighlightDialog::Edit(hwnd(), words)) return;
  highlights_.SetUserWords(words, session_.Lines());
  pAdvMemo1.Refresh();
  if (!vorolog::SaveHighlightWords(words))
    Tell(
        L"Die Hervorhebungen gelten jetzt, können aber nicht für den nächsten Start gespeichert werden "
        L"(HKEY_CURRENT_USER\\Software\\Tarvos\\VoroLog ist nicht beschreibbar).");
}

std::wstring TpMainfrm::ProposedName(const SYSTEMTIME& now) {
  wchar_t name[64];
  // Zero-padded from the year down to the second, so that the names sort by time. Windows allows
  // no colons in file names, hence the bare digits of the time.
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
  // Markers alone are worth saving: a log cleared since has none of its own lines.
  if (GetFileAttributesW(log.c_str()) == INVALID_FILE_ATTRIBUTES && session_.Markers().empty()) {
    Tell(L"Es gibt kein Protokoll zum Speichern: VoroLog.txt ist nicht vorhanden.");
    return;
  }
  bool withTimes = false;
  if (session_.AnyArrival()) {
    const std::wstring& title = winui::ApplicationTitle();
    int answer = MessageBoxW(hwnd(), kSaveTimesQuestion, title.empty() ? L"Tarvos Log" : title.c_str(),
                             MB_YESNOCANCEL | MB_ICONQUESTION);
    // Cancel gives up saving altogether; No saves without the times.
    if (answer == IDCANCEL) return;
    withTimes = answer == IDYES;
  }
  SYSTEMTIME now;
  GetLocalTime(&now);
  std::wstring file = ProposedName(now);
  // The dialog reads the proposed name from this buffer and writes the chosen path back into it,
  // so it has room for the longest path Windows takes. The zeros added end the name.
  file.resize(32768, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = hwnd();
  // Pairs of label and pattern; the list ends with two zeros, the second being the literal's own.
  dialog.lpstrFilter = L"Textdateien (*.txt)\0*.txt\0Alle Dateien (*.*)\0*.*\0";
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrDefExt = L"txt";
  dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  if (!GetSaveFileNameW(&dialog)) {
    // The call returns FALSE for a cancelled dialog as well as for a failed one; only a failure
    // leaves an error code.
    if (DWORD error = CommDlgExtendedError())
      Tell(L"Der Dialog zum Speichern kann nicht geöffnet werden (Fehler " + std::to_wstring(error) + L").");
    return;
  }
  // Cuts off the unused zeros, which would otherwise be part of the string and end the message
  // below too early.
  file.resize(wcslen(file.c_str()));
  // Timers keep running while the question and the dialog are open, so the log may have grown or
  // been replaced since the click.
  if (DWORD error = session_.SaveTo(file, withTimes))
    Tell(L"Das Protokoll konnte nicht als \u201E" + file + L"\u201C gespeichert werden: " +
         fen::SystemMessage(error) + L".");
}

void TpMainfrm::OpenFind() {
  if (!pFind.Visible()) {
    pFind.Show(true);
    Layout();
    // Closing the field stopped the search, so a text left in it has to be searched again.
    if (!pFind.Query().empty()) FindChanged();
  }
  SetFocus(pFind.Edit());
  // Selects the whole text, so that typing replaces it.
  SendMessageW(pFind.Edit(), EM_SETSEL, 0, -1);
}

void TpMainfrm::CloseFind() {
  if (!pFind.Visible()) return;
  pFind.Show(false);
  Layout();
  search_.Stop();
  content_.current.reset();
  // Comes after the field is hidden: FilterChanged asks for its visibility, and that is what takes
  // the filter off.
  FilterChanged();
  pAdvMemo1.Refresh();
  SetFocus(pAdvMemo1.hwnd());
}

void TpMainfrm::FindChanged() {
  content_.current.reset();
  search_.Start(pFind.Query(), pFind.MatchCase(), session_.Lines());
  // Filtered, the rows are the new search's: they come as it finds them.
  if (content_.filter) pAdvMemo1.ContentReplaced();
  // After Start, because FilterChanged asks whether the new search is active.
  FilterChanged();
  ShowFindCount();
  pAdvMemo1.Refresh();
}

void TpMainfrm::FindNext(bool forward) {
  // While a search runs its matches are incomplete, so stepping waits for the end.
  if (search_.Searching() || !search_.Step(forward)) return;
  ShowMatch();
}

void TpMainfrm::ShowMatch() {
  vorolog::LogSearch::Match match;
  if (search_.Current(session_.Lines(), match)) {
    content_.current = match;
    // Selected, so the view stays at the match while the log grows.
    const size_t row = content_.RowOf(match.line);
    // A match in piece 20 at column 8, with a query of 4 and one marker above, selects row 21 from
    // column 8 to 12.
    pAdvMemo1.SelectAndShow({row, match.column}, {row, match.column + search_.QueryLength()});
  }
  ShowFindCount();
  pAdvMemo1.Refresh();
}

void TpMainfrm::ShowFindCount() {
  std::wstring text;
  if (search_.Searching())
    text = L"Suche\u2026";
  else if (search_.Active())
    text = search_.Total() == 0
               ? L"kein Treffer"
               : GroupedNumber(search_.CurrentOrdinal()) + L" von " + GroupedNumber(search_.Total());
  pFind.SetCount(text);
}

void TpMainfrm::SearchResults(WPARAM detail) {
  const std::vector<size_t>& found = search_.MatchLines();
  // The pieces after the last one with matches known so far are new rows.
  const size_t after = found.empty() ? 0 : found.back() + 1;
  if (detail == vorolog::LogSearch::kPartial) {
    if (search_.TakePartial() && content_.filter) pAdvMemo1.ContentAppended(content_.RowOf(after));
    return;
  }
  if (!search_.Finished(session_.Lines())) return;
  if (content_.filter) pAdvMemo1.ContentAppended(content_.RowOf(after));
  // Filtered, the view follows the results; the count still says where F3 starts.
  const bool select = search_.SelectFrom(content_.PieceAt(pAdvMemo1.TopLine()));
  if (select && !content_.filter)
    ShowMatch();
  else
    ShowFindCount();
}

LRESULT TpMainfrm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == kProgressTimerId || wParam == kStateTimerId) {
        ShowState();
        return 0;
      }
      // Used as a one-shot, though SetTimer repeats: without this it would go on reloading every
      // few milliseconds.
      if (wParam == kWakeTimerId) KillTimer(hwnd(), kWakeTimerId);
      if (wParam == kTimerId || wParam == kWakeTimerId) {
        pTimer1Timer();
        return 0;
      }
      break;
    case kMsgLoaded:
      KillTimer(hwnd(), kProgressTimerId);
      // A read that failed or was cancelled by a clear posts this message too. Loaded then returns
      // an empty update and the view stays; ShowState below puts the normal status text back.
      Show(session_.Loaded());
      ShowState();
      return 0;
    case kMsgFolderChanged:
      watch_.Taken(wParam);
      if (wParam == kLogFolder)
        Wake();
      else
        ShowLogging();
      return 0;
    case kMsgSearched:
      SearchResults(wParam);
      return 0;
    case kMsgHighlighted:
      if (highlights_.Finished(session_.Lines())) pAdvMemo1.Refresh();
      return 0;
    case winui::LogView::kMsgKey:
      OnKey(wParam);
      return 0;
    case WM_COMMAND: {
      // What a click on each button and check box of the strip does.
      static constexpr struct {
        int id;
        void (TpMainfrm::*click)();
      } kClicks[] = {
          {kClearId, &TpMainfrm::pLMDCaptionButtons1Buttons0Click},
          {kSaveId, &TpMainfrm::SaveAs},
          {kMarkId, &TpMainfrm::AddMarker},
          {kHighlightsId, &TpMainfrm::EditHighlights},
          {kFilterId, &TpMainfrm::FilterChanged},
          {kMatchCaseId, &TpMainfrm::FindChanged},
      };
      if (HIWORD(wParam) == BN_CLICKED) {
        for (const auto& c : kClicks) {
          if (LOWORD(wParam) != c.id) continue;
          (this->*c.click)();
          return 0;
        }
      }
      if (LOWORD(wParam) == kFindId && HIWORD(wParam) == EN_CHANGE) {
        FindChanged();
        return 0;
      }
      break;
    }
    case WM_SIZE:
      Layout();
      return 0;
    case WM_GETMINMAXINFO:
      // Only the width is limited; the height keeps the value Windows filled in.
      reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize.x = Px(kMinWidth);
      return 0;
    case WM_DPICHANGED: {
      // Fonts and dpi_ change before the window takes the size Windows suggests, so the WM_SIZE
      // that follows lays out with the new values.
      ApplyDpi(HIWORD(wParam) ? HIWORD(wParam) : 96);
      const RECT* r = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(hwnd(), nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SETFOCUS:
      // Keyboard input belongs to the view, which passes its keys on as kMsgKey.
      SetFocus(pAdvMemo1.hwnd());
      return 0;
    case WM_CLOSE:
      // Before the window is destroyed, as the place and font size to be saved are read from live
      // windows.
      Shutdown();
      DestroyWindow(hwnd());
      return 0;
    case WM_QUERYENDSESSION:
      // Agrees without clearing anything: another program may still stop the session from ending,
      // and WM_ENDSESSION then comes with wParam 0.
      return TRUE;
    case WM_ENDSESSION:
      // The process may end without WM_CLOSE once this returns.
      if (wParam) Shutdown();
      return 0;
    case WM_DESTROY:
      KillTimer(hwnd(), kTimerId);
      KillTimer(hwnd(), kWakeTimerId);
      KillTimer(hwnd(), kProgressTimerId);
      KillTimer(hwnd(), kStateTimerId);
      PostQuitMessage(0);
      return 0;
  }
  return Window::HandleMessage(message, wParam, lParam);
}
