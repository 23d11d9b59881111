/*
 * Shows the growing log and ties its parts together on the window's thread. Timers and folder
 * notices lead to Reload; session_ reports what changed, and Show passes that to the search, the
 * highlights and then the view, which fetches its rows through Rows. Loading, searching and
 * highlighting report back by messages that HandleMessage hands out. Rows are places in the view
 * while pieces are places in the log; markers and the filter shift the two apart, so positions are
 * converted through Rows::Model. Create clears the log and switches logging on, and Shutdown
 * undoes the switch once, while the window still exists.
 */
#include "vorolog/window/LogViewerWindow.h"

#include <commdlg.h>

#include <algorithm>
#include <cwchar>
#include <memory>
#include <optional>

#include "fenbase/Fenappdata.h"
#include "fenbase/Fenerrortext.h"
#include "fenbase/Fennames.h"
#include "fenbase/Fenpcloud.h"
#include "fenbase/Fentext.h"
#include "vorolog/log/Texts.h"
#include "vorolog/log/ViewerSettings.h"
#include "vorolog/window/HighlightDialog.h"
#include "vorolog/window/Ids.h"
#include "vorolog/window/resource.h"

namespace {

namespace id = vorolog_id;

// The wake and state timers are used as one-shots and killed when they have done their work; the
// progress timer repeats until the read is over.
constexpr UINT kWakeTimerId = 2;
constexpr UINT kProgressTimerId = 3;
constexpr UINT kStateTimerId = 4;
constexpr UINT kReloadIntervalMs = 5000;
constexpr UINT kMsgFolderChanged = WM_APP + 2;
constexpr UINT kMsgHighlighted = WM_APP + 4;

constexpr int kClientWidth = 1103;
constexpr int kClientHeight = 973;
constexpr int kMinWidth = 1000;
constexpr int kStripHeight = 30;  // the button strip above the view
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
// A writer's lines arrive this soon; bursts of changes wake one reload.
constexpr DWORD kWakeGapMs = 100;
// The status line's figures change at most this often while lines arrive.
constexpr DWORD kStateGapMs = 1000;

// Must fit the order of the folders passed to watch_.Start in Create; OnFolderChanged treats every
// other index as the settings folder.
constexpr WPARAM kLogFolder = 0;  // the first folder watched

// 1234567 as "1.234.567".
std::wstring GroupedNumber(size_t n) {
  std::wstring digits = std::to_wstring(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A dot goes where the digits left are a multiple of three: with 7 digits before i = 1 and i =
    // 4. Testing i first keeps 123456 from starting with a dot.
    if (i && (digits.size() - i) % 3 == 0) out += L'.';
    out += digits[i];
  }
  return out;
}

}  // namespace

// The view's rows as the view asks for them: the row model over what the
// window holds now, decoded when they come into sight, with the search's
// matches, the highlights' tints and marks and the arrival times.
class LogViewerWindow::Rows : public winui::LogView::Source {
 public:
  // Keeps references, so the session, the search and the highlights must outlive this object.
  Rows(const vorolog::LogSession& session, const vorolog::LogSearch& search,
       const vorolog::LogHighlights& highlights)
      : session_(session), search_(search), highlights_(highlights) {}

  // Built anew for each question, so it fits the current lines, markers and filter. The view does
  // not learn of a change from this: whoever alters one of them must also call ContentAppended or
  // ContentReplaced.
  vorolog::LogRows Model() const {
    return vorolog::LogRows(session_.Lines().Count(), filter ? &search_.MatchLines() : nullptr, session_.Markers(),
                            highlights_.Found());
  }

  size_t LineCount() const override { return Model().Count(); }
  std::wstring Line(size_t index) const override {
    const vorolog::LogRows::Row row = Model().At(index);
    // row.index has two meanings: for a marker row it counts in Markers(), otherwise it is a piece
    // in Lines(). Test row.marker before using it.
    if (row.marker) return vorolog::LogSession::MarkerText(session_.Markers()[row.index]);
    vorolog::LogString text = vorolog::DecodePiece(session_.Lines(), row.index, vorolog::SystemAnsiTable());
    vorolog::ExpandTabs(text);
    return text;
  }
  size_t Number(size_t index) const override {
    // FileLine counts from 0 and the display from 1, which leaves 0 free to mean a row without a
    // number.
    const std::optional<size_t> piece = Model().NumberedPiece(index);
    return piece ? session_.Lines().FileLine(*piece) + 1 : 0;
  }
  bool Numbered(size_t index) const override { return !Model().At(index).marker; }
  void Marks(size_t index, const std::wstring& text, std::vector<Mark>& marks) const override {
    if (!search_.Active()) return;
    const vorolog::LogRows::Row row = Model().At(index);
    if (row.marker) return;
    std::vector<size_t> starts;
    search_.MatchesIn(text, starts);
    // Every match is as long as the query. The one F3 went to is known by piece and start column,
    // so `current` must count columns the same way as `text`.
    for (size_t start : starts)
      marks.push_back({start, start + search_.QueryLength(),
                       current && current->line == row.index && current->column == start});
  }
  size_t PrefixColumns() const override { return times ? 12 : 0; }
  std::wstring Prefix(size_t index) const override { return Time(index); }
  COLORREF Tint(size_t index) const override {
    const vorolog::LogRows::Row row = Model().At(index);
    if (row.marker) return RGB(228, 232, 245);
    const uint8_t colour = highlights_.ColourOf(row.index);
    // CLR_INVALID tells the view that the row has no tint of its own.
    return colour == vorolog::kNoHighlight ? CLR_INVALID : vorolog::kHighlightColours[colour].tint;
  }
  void TrackMarks(int rows, std::vector<TrackMark>& marks) const override {
    for (const vorolog::LogRows::StripMark& m : Model().Strip(rows, &winui::LogView::TrackFirstLine))
      marks.push_back({m.row, vorolog::kHighlightColours[m.colour].mark});
  }

  std::wstring Time(size_t index) const {
    const vorolog::LogRows::Row row = Model().At(index);
    uint32_t ms = 0;
    // Markers and lines without a known arrival time get an empty text.
    if (row.marker || !session_.ArrivalOf(row.index, ms)) return {};
    return vorolog::LogSession::TimeText(ms);
  }

  // Held as piece and column, not as a row, so switching the filter or adding a marker does not
  // displace it. Replaced content or a new query makes it meaningless, hence the resets in Clear,
  // Show and FindChanged.
  std::optional<vorolog::LogSearch::Match> current;  // the match F3 went to
  bool filter = false;
  bool times = false;

 private:
  const vorolog::LogSession& session_;
  const vorolog::LogSearch& search_;
  const vorolog::LogHighlights& highlights_;
};

size_t LogViewerWindow::LineNumber(size_t index) const {
  // The check comes first so that a marker row gives 0 whatever Number answers for it.
  return content_->Numbered(index) ? content_->Number(index) : 0;
}
std::wstring LogViewerWindow::LineTime(size_t index) const { return content_->Time(index); }
COLORREF LogViewerWindow::LineTint(size_t index) const { return content_->Tint(index); }
bool LogViewerWindow::Filtering() const { return content_->filter; }
bool LogViewerWindow::TimesShown() const { return content_->times; }

LogViewerWindow::LogViewerWindow()
    : search_(vorolog::SystemAnsiTable()),
      highlights_(vorolog::SystemAnsiTable()),
      content_(std::make_unique<Rows>(session_, search_, highlights_)) {}

// Shutdown stops the watch too; this covers a window that goes without it.
LogViewerWindow::~LogViewerWindow() { watch_.Stop(); }

bool LogViewerWindow::Create() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  auto icon = [&](int size) {
    return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_VOROLOG), IMAGE_ICON, size, size, 0));
  };
  bigIcon_ = winui::UniqueIcon(icon(GetSystemMetrics(SM_CXICON)));
  smallIcon_ = winui::UniqueIcon(icon(GetSystemMetrics(SM_CXSMICON)));
  RECT r = winui::CentredWindowRect(kClientWidth, kClientHeight, kStyle);
  // Where the user left it, unless no monitor shows that place any more.
  const std::optional<vorolog::WindowPlace> place = vorolog::LoadWindowPlace();
  if (place) r = vorolog::OnVisibleMonitor(place->rect);
  if (!CreateWindowOf(kClassName, 0, kStyle, vorolog::text::kCaption, r.left, r.top, r.right - r.left,
                      r.bottom - r.top, nullptr, nullptr, nullptr, bigIcon_.get()))
    return false;
  HWND form = hwnd();
  if (smallIcon_) SendMessageW(form, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));
  if (bigIcon_) SendMessageW(form, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.get()));
  dpi_ = winui::DpiOf(form);
  font_ = winui::MakeFontAt(L"Tahoma", 11, dpi_);
  SendMessageW(form, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);

  // These positions serve for creation; Layout repeats the same figures scaled by Px. A change to
  // a button has to be made in both places.
  winui::Button::Options b;
  b.x = 4;
  b.y = 3;
  b.width = 100;
  b.height = 24;
  b.font = font_.get();
  clearButton_.Create(form, id::Clear, vorolog::text::kClearButton, b);
  b.x = 108;
  b.width = 120;
  saveButton_.Create(form, id::Save, vorolog::text::kSaveButton, b);
  b.x = 232;
  b.width = 90;
  markerButton_.Create(form, id::Mark, vorolog::text::kMarkerButton, b);
  b.x = 326;
  b.width = 120;
  highlightsButton_.Create(form, id::Highlights, vorolog::text::kHighlightsButton, b);
  statusBar_.Create(form, id::Status, font_.get());
  findBar_.Create(form, id::Find, id::MatchCase, id::Filter, font_.get());

  winui::LogView::Options v;
  v.widestLine = static_cast<int>(vorolog::kPieceBytes);
  // A kept size of 0 means none, and the view's own default stays.
  if (place && place->fontPx) v.fontPx = place->fontPx;
  logView_.Create(form, id::View, v);
  logView_.SetSource(content_.get());
  Layout();

  // The targets are set before the first work starts, because a result posted without a window
  // would be lost.
  session_.NotifyTo({form, kMsgLoaded});
  search_.NotifyTo({form, kMsgSearched});
  highlights_.NotifyTo({form, kMsgHighlighted});
  highlights_.SetUserWords(vorolog::LoadHighlightWords(), session_.Lines());
  // Goes through Clear, so opening the viewer also discards the log left from before.
  SwitchLoggingOn();
  SetTimer(form, kReloadTimerId, kReloadIntervalMs, nullptr);
  // New lines wake a reload; without notifications the timer still reloads.
  // The settings folder: someone else may switch logging.
  watch_.Start({fen::ToWide(FenPfade().TempFolder()), fen::ToWide(FenPfade().SettingsFolder(true))}, form,
               kMsgFolderChanged);
  ShowWindow(form, SW_SHOW);
  UpdateWindow(form);
  SetFocus(logView_.hwnd());
  return true;
}

// Runs on every size or DPI change and when the find bar opens or closes. The find bar is placed
// even while hidden.
void LogViewerWindow::Layout() {
  RECT r;
  GetClientRect(hwnd(), &r);
  int strip = Px(kStripHeight);
  MoveWindow(clearButton_.hwnd(), Px(4), Px(3), Px(100), Px(24), TRUE);
  MoveWindow(saveButton_.hwnd(), Px(108), Px(3), Px(120), Px(24), TRUE);
  MoveWindow(markerButton_.hwnd(), Px(232), Px(3), Px(90), Px(24), TRUE);
  MoveWindow(highlightsButton_.hwnd(), Px(326), Px(3), Px(120), Px(24), TRUE);
  // Beside the buttons: the find field while it is open.
  findBar_.Place(Px(454), Px(4), Px(22), Px(200), Px(90), Px(8));
  statusBar_.Resize();
  statusBar_.SetParts({Px(140), Px(90), Px(120), Px(110)});
  int bottom = static_cast<int>(r.bottom) - statusBar_.Height();
  // A very low window leaves no room for the view: 40 pixels with a status bar of 22 and a strip
  // of 30 give 18 - 30 = -12, which becomes 0.
  logView_.Place(0, strip, r.right, std::max(0, bottom - strip));
}

void LogViewerWindow::ApplyDpi(UINT dpi) {
  dpi_ = dpi;
  // The children take the new font before the old one goes.
  winui::UniqueFont font = winui::MakeFontAt(L"Tahoma", 11, dpi_);
  // Each child that draws with font_ must be in this list, or it would keep a handle that is
  // deleted just below. The log view is told the DPI instead.
  for (HWND child :
       {hwnd(), clearButton_.hwnd(), saveButton_.hwnd(), markerButton_.hwnd(), highlightsButton_.hwnd(),
        findBar_.Edit(), findBar_.MatchCaseBox(), findBar_.FilterBox(), findBar_.CountLabel(), statusBar_.hwnd()})
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  font_ = std::move(font);
  logView_.SetDpi(dpi_);
  Layout();
}

// The text stays in message_ and returns with each ShowState until another message replaces it;
// progress of a read covers it for a while.
void LogViewerWindow::ShowMessage(const std::wstring& text) {
  message_ = text;
  ShowState();
}

// Limits how often the figures are redrawn. 300 ms after the last update a timer is set for the
// remaining 700 ms, and further calls until then do nothing as stateDue_ is set. The unsigned
// difference stays right when the tick count wraps round.
void LogViewerWindow::ShowStateSoon() {
  const DWORD since = GetTickCount() - lastState_;
  if (since >= kStateGapMs) {
    ShowState();
  } else if (!stateDue_) {
    stateDue_ = true;
    SetTimer(hwnd(), kStateTimerId, kStateGapMs - since, nullptr);
  }
}

void LogViewerWindow::ShowState() {
  lastState_ = GetTickCount();
  // A full update makes a pending delayed one needless, and killing the timer here is also what
  // makes it a one-shot.
  if (stateDue_) KillTimer(hwnd(), kStateTimerId);
  stateDue_ = false;
  std::vector<std::wstring> texts(kActivityPart);
  texts[kSizePart] = fen::SizeText(session_.Size());
  size_t fileLines = session_.Lines().FileLines();
  texts[kLinesPart] = vorolog::text::FileLines(GroupedNumber(fileLines), fileLines == 1);
  SYSTEMTIME read;
  if (session_.LastRead(read)) {
    wchar_t when[32];
    swprintf(when, 32, vorolog::text::kReadAtFormat, read.wHour, read.wMinute, read.wSecond);
    texts[kReadPart] = when;
  }
  statusBar_.SetTexts(texts);
  std::wstring activity = message_;
  if (session_.Loading()) {
    activity = vorolog::text::kReadingLog;
    // An unknown total of 0 shows the text without a percentage and avoids dividing by zero. 512
    // of 2048 bytes give 25, and the cap holds the figure at 100 should more be read than was
    // announced.
    if (uint64_t total = session_.LoadingTotal())
      activity += L" " + std::to_wstring(std::min<uint64_t>(100, session_.LoadingDone() * 100 / total)) + L" %";
  }
  statusBar_.SetText(kActivityPart, activity);
}

void LogViewerWindow::ShowLogging() {
  // Read back: a switch that could not be written leaves logging off.
  bool on = FenAppData().ReadBool("Allgemein", "SchreibeLog", false);
  statusBar_.SetText(kLoggingPart, on ? vorolog::text::kLoggingOn : vorolog::text::kLoggingOff);
}

void LogViewerWindow::Clear() {
  // The error is kept until the end: whether or not the file could be deleted, the search, the
  // highlights and the view must first be brought in line with what the session now holds.
  DWORD error = session_.Clear();
  search_.Restart(session_.Lines());
  highlights_.Start(session_.Lines());
  content_->current.reset();
  logView_.ContentReplaced();
  ShowFindCount();
  // Another program holds the log without delete sharing: say so, else the
  // old lines would come back at the next reload without a word.
  // An unreachable folder is the cause of any delete failure that follows.
  if (!setupProblem_.empty())
    ShowMessage(setupProblem_);
  else
    ShowMessage(error ? vorolog::text::LogNotDeleted(fen::SystemMessage(error)) : L"");
}

// The setup problem is determined before Clear, since Clear is what displays it. Clear in turn
// comes before the switch is written, so lines that programs write in answer to the switch are not
// deleted with the old ones.
void LogViewerWindow::SwitchLoggingOn() {
  FenAppData settings;
  // As with no register at all, the viewer goes on without a settings file;
  // the status line says why.
  const std::vector<fen::UnreachableFolder> unreachable = fen::UnreachableFolders();
  if (!unreachable.empty())
    setupProblem_ = fen::UnreachableFoldersMessage(unreachable);
  else if (!FenAppData::RefusedClient().ok())
    setupProblem_ = fen::ToWide(fen::ClientNameMessage(FenAppData::RefusedClient()));
  Clear();
  settings.WriteInteger("Allgemein", "SchreibeLog", true, 1);
  ShowLogging();
}

// The log is cleared here too, so lines not saved by then are gone after closing.
void LogViewerWindow::SwitchLoggingOff() {
  FenAppData settings;
  Clear();
  settings.WriteInteger("Allgemein", "SchreibeLog", true, 0);
}

// May be reached from WM_CLOSE and from WM_ENDSESSION, so the flag lets it run once. Reload tests
// the same flag, which keeps messages still in the queue from starting a new read. The window must
// still exist, as its place and font size are read here.
void LogViewerWindow::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  KillTimer(hwnd(), kReloadTimerId);
  KillTimer(hwnd(), kWakeTimerId);
  KillTimer(hwnd(), kProgressTimerId);
  watch_.Stop();
  SaveWindowPlace();
  SwitchLoggingOff();
}

void LogViewerWindow::SaveWindowPlace() {
  vorolog::WindowPlace place;
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  // Minimised or maximised, the place to come back to is the normal one.
  if ((IsIconic(hwnd()) || IsZoomed(hwnd())) && GetWindowPlacement(hwnd(), &placement))
    place.rect = placement.rcNormalPosition;
  else
    GetWindowRect(hwnd(), &place.rect);
  place.fontPx = logView_.FontPx();
  // Not kept is no harm: the window opens centred next time.
  vorolog::SaveWindowPlace(place);
}

void LogViewerWindow::Reload() {
  lastTick_ = GetTickCount();
  if (shutDown_) return;
  // Remembered before Tick, because the progress timer is to start when a read begins and not at
  // every reload during one. OnLoaded stops it.
  const bool loading = session_.Loading();
  Show(session_.Tick());
  if (session_.Loading() && !loading) {
    // A whole read began: say so while it lasts.
    ShowState();
    SetTimer(hwnd(), kProgressTimerId, 250, nullptr);
  }
}

// The first change after a quiet time reloads at once, later ones wait for the rest of the gap. At
// 30 ms the timer is set to 70, at 60 ms the same timer is set to 40: setting it again replaces
// it, so a burst ends in one reload at the same moment.
void LogViewerWindow::Wake() {
  DWORD since = GetTickCount() - lastTick_;
  if (since >= kWakeGapMs)
    Reload();
  else
    SetTimer(hwnd(), kWakeTimerId, kWakeGapMs - since, nullptr);
}

void LogViewerWindow::RowsAppended(size_t firstChanged) {
  logView_.ContentAppended(content_->Model().RowOf(firstChanged));
}

// The search and the highlights are brought up to date before the view hears of the change,
// because the rows it then asks for are built from both. Appended lines update the status line at
// a limited rate, a replaced log at once.
void LogViewerWindow::Show(const vorolog::LogSession::Update& update) {
  if (update.kind == vorolog::LogSession::Update::Appended) {
    search_.Appended(session_.Lines(), update.firstChanged);
    highlights_.Appended(session_.Lines(), update.firstChanged);
    RowsAppended(update.firstChanged);
  }
  if (update.kind == vorolog::LogSession::Update::Replaced) {
    content_->current.reset();
    search_.Restart(session_.Lines());
    highlights_.Start(session_.Lines());
    logView_.ContentReplaced();
  }
  if (update.kind != vorolog::LogSession::Update::None) ShowFindCount();
  if (update.kind == vorolog::LogSession::Update::Appended) ShowStateSoon();
  if (update.kind == vorolog::LogSession::Update::Replaced) ShowState();
}

// Takes keys from the log view and from the find field alike, and reads the modifiers itself as
// the message carries the key alone. Shift makes F3 and Enter step backwards.
void LogViewerWindow::OnKey(WPARAM key) {
  const bool control = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
  if (control && key == 'F') OpenFind();
  if (key == VK_F3 || key == VK_RETURN) FindNext(!shift);
  if (key == VK_ESCAPE) CloseFind();
  if (control && key == 'S') SaveAs();
  if (control && key == 'L') ToggleFilter();
  if (control && key == 'T') ToggleTimes();
  if (control && key == 'M') AddMarker();
  if (control && (key == '0' || key == VK_NUMPAD0)) logView_.SetFontPx(kDefaultFontPx);
}

// The box is flipped first, so it stays ticked while the user types a text. If OpenFind has to
// show the bar and a query is left in it, FindChanged applies the filter from there.
void LogViewerWindow::ToggleFilter() {
  findBar_.SetFilterOnly(!findBar_.FilterOnly());
  // Without a text to find there is nothing to filter by: the field asks for one.
  if (!findBar_.Visible() || findBar_.Query().empty())
    OpenFind();
  else
    FilterChanged();
}

// The filter needs an open bar, a ticked box and an active search. Closing the bar or emptying the
// field thus ends it, although the box keeps its tick for the next search.
void LogViewerWindow::FilterChanged() {
  const bool on = findBar_.Visible() && findBar_.FilterOnly() && search_.Active();
  if (on == content_->filter) return;
  // The reader's line: the selected one, else the one on top.
  const bool selected = logView_.HasSelection();
  const size_t row = selected ? logView_.Caret().line : logView_.TopLine();
  const bool any = row < content_->LineCount();
  // Remembered as a piece and before the filter flips, since row numbers mean something else
  // afterwards. With pieces 4, 9 and 15 shown and no markers, row 1 is piece 9, which is row 9 in
  // the full view.
  const size_t piece = any ? content_->Model().PieceAt(row) : 0;
  content_->filter = on;
  logView_.ContentReplaced();
  if (on || !any) return;
  const size_t back = content_->Model().RowOf(piece);
  if (selected)
    logView_.SelectAndShow({back, 0}, {back, logView_.LineText(back).size()});
  else
    logView_.ShowAtTop(back);
}

// The rows stay the same and just their prefix comes or goes, so the content need not be announced
// as replaced.
void LogViewerWindow::ToggleTimes() {
  content_->times = !content_->times;
  logView_.StyleChanged();
}

void LogViewerWindow::AddMarker() {
  session_.AddMarker();
  // Counted after the marker was added: it stands behind all present lines, so the last row is the
  // new one.
  logView_.ContentAppended(content_->LineCount() - 1);
}

// Edits a copy, so cancelling changes nothing. The new words take effect before they are saved; if
// saving fails they still hold for this run, and the user is told.
void LogViewerWindow::EditHighlights() {
  std::vector<vorolog::HighlightWord> words = highlights_.UserWords();
  if (!vorolog::HighlightDialog::Edit(hwnd(), words)) return;
  highlights_.SetUserWords(words, session_.Lines());
  logView_.Refresh();
  if (!vorolog::SaveHighlightWords(words)) Tell(vorolog::text::kHighlightsNotSaved);
}

std::wstring LogViewerWindow::ProposedName(const SYSTEMTIME& now) {
  wchar_t name[64];
  // Zero-padded from the year down, so the names sort by time. The time has no separators, as a
  // colon is not allowed in a file name: 07:05:03 becomes 070503.
  swprintf(name, 64, L"VoroLog-%04u-%02u-%02u-%02u%02u%02u.txt", now.wYear, now.wMonth, now.wDay, now.wHour,
           now.wMinute, now.wSecond);
  return name;
}

void LogViewerWindow::Tell(const std::wstring& text) {
  const std::wstring& title = winui::ApplicationTitle();
  MessageBoxW(hwnd(), text.c_str(), title.empty() ? vorolog::text::kBoxTitle : title.c_str(),
              MB_OK | MB_ICONERROR);
}

void LogViewerWindow::SaveAs() {
  const std::wstring log = vorolog::LogSession::LogPath();
  // Markers alone are worth saving: a log cleared since has none of its own lines.
  if (GetFileAttributesW(log.c_str()) == INVALID_FILE_ATTRIBUTES && session_.Markers().empty()) {
    Tell(vorolog::text::kNothingToSave);
    return;
  }
  bool withTimes = false;
  // The question about times comes up when at least one line has an arrival time; Cancel ends the
  // whole save, not just the question.
  if (session_.AnyArrival()) {
    const std::wstring& title = winui::ApplicationTitle();
    int answer = MessageBoxW(hwnd(), kSaveTimesQuestion, title.empty() ? vorolog::text::kBoxTitle : title.c_str(),
                             MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return;
    withTimes = answer == IDYES;
  }
  SYSTEMTIME now;
  GetLocalTime(&now);
  std::wstring file = ProposedName(now);
  // The dialog writes the chosen path into this buffer, which starts with the proposed name and is
  // sized for long paths.
  file.resize(32768, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = hwnd();
  dialog.lpstrFilter = vorolog::text::kSaveFilter;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrDefExt = L"txt";
  dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  if (!GetSaveFileNameW(&dialog)) {
    // The dialog returns false for a cancel as well as for a failure; an error code of 0 means the
    // user cancelled, and nothing is said.
    if (DWORD error = CommDlgExtendedError()) Tell(vorolog::text::SaveDialogFailed(std::to_wstring(error)));
    return;
  }
  // Cuts the buffer back to the path; otherwise the name would carry thousands of trailing zeros.
  file.resize(wcslen(file.c_str()));
  if (DWORD error = session_.SaveTo(file, withTimes))
    Tell(vorolog::text::NotSaved(file, fen::SystemMessage(error)));
}

void LogViewerWindow::OpenFind() {
  if (!findBar_.Visible()) {
    findBar_.Show(true);
    Layout();
    // CloseFind stopped the search but left the text in the field, so a reopened bar has to search
    // again.
    if (!findBar_.Query().empty()) FindChanged();
  }
  SetFocus(findBar_.Edit());
  SendMessageW(findBar_.Edit(), EM_SETSEL, 0, -1);
}

void LogViewerWindow::CloseFind() {
  if (!findBar_.Visible()) return;
  // Hiding must come before FilterChanged, which switches the filter off because the bar is no
  // longer visible.
  findBar_.Show(false);
  Layout();
  search_.Stop();
  content_->current.reset();
  FilterChanged();
  logView_.Refresh();
  SetFocus(logView_.hwnd());
}

// Runs at each change of the text and at each click on the case box. The old match is dropped
// first, as its position belongs to the former query. FilterChanged then switches the filter off
// if the field is now empty, or on if the box was already ticked.
void LogViewerWindow::FindChanged() {
  content_->current.reset();
  search_.Start(findBar_.Query(), findBar_.MatchCase(), session_.Lines());
  // Filtered, the rows are the new search's: they come as it finds them.
  if (content_->filter) logView_.ContentReplaced();
  FilterChanged();
  ShowFindCount();
  logView_.Refresh();
}

void LogViewerWindow::FindNext(bool forward) {
  // While the search runs the list of matches is incomplete, so stepping waits for the result.
  if (search_.Searching() || !search_.Step(forward)) return;
  ShowMatch();
}

// Setting content_->current is what makes Rows::Marks draw this match differently; the line of a
// match is a piece and needs RowOf to become a row.
void LogViewerWindow::ShowMatch() {
  vorolog::LogSearch::Match match;
  if (search_.Current(session_.Lines(), match)) {
    content_->current = match;
    // Selected, so the view stays at the match while the log grows.
    const size_t row = content_->Model().RowOf(match.line);
    logView_.SelectAndShow({row, match.column}, {row, match.column + search_.QueryLength()});
  }
  ShowFindCount();
  logView_.Refresh();
}

void LogViewerWindow::ShowFindCount() {
  std::wstring text;
  // Asked first because the total is still growing during a search. Without a query the label is
  // emptied.
  if (search_.Searching())
    text = vorolog::text::kSearching;
  else if (search_.Active())
    text = search_.Total() == 0
               ? vorolog::text::kNoMatch
               : vorolog::text::MatchOf(GroupedNumber(search_.CurrentOrdinal()), GroupedNumber(search_.Total()));
  findBar_.SetCount(text);
}

void LogViewerWindow::SearchResults(WPARAM detail) {
  const std::vector<size_t>& found = search_.MatchLines();
  // The pieces after the last one with matches known so far are new rows.
  const size_t after = found.empty() ? 0 : found.back() + 1;
  if (detail == vorolog::LogSearch::kPartial) {
    if (search_.TakePartial() && content_->filter) logView_.ContentAppended(content_->Model().RowOf(after));
    return;
  }
  if (!search_.Finished(session_.Lines())) return;
  if (content_->filter) logView_.ContentAppended(content_->Model().RowOf(after));
  // Filtered, the view follows the results; the count still says where F3 starts.
  const bool select = search_.SelectFrom(content_->Model().PieceAt(logView_.TopLine()));
  if (select && !content_->filter)
    ShowMatch();
  else
    ShowFindCount();
}

bool LogViewerWindow::OnTimer(WPARAM id) {
  if (id == kProgressTimerId || id == kStateTimerId) {
    ShowState();
    return true;
  }
  // A Windows timer repeats until killed; without this the wake timer would go on reloading.
  if (id == kWakeTimerId) KillTimer(hwnd(), kWakeTimerId);
  if (id != kReloadTimerId && id != kWakeTimerId) return false;
  Reload();
  return true;
}

void LogViewerWindow::OnLoaded() {
  KillTimer(hwnd(), kProgressTimerId);
  Show(session_.Loaded());
  // Called whatever Show did: after an update of kind None the status line would otherwise keep
  // the reading text.
  ShowState();
}

void LogViewerWindow::OnFolderChanged(WPARAM folder) {
  watch_.Taken(folder);
  if (folder == kLogFolder)
    Wake();
  else
    ShowLogging();
}

void LogViewerWindow::OnHighlighted() {
  if (highlights_.Finished(session_.Lines())) logView_.Refresh();
}

bool LogViewerWindow::OnCommand(WPARAM wParam) {
  // What a click on each button and check box of the strip does.
  static constexpr struct {
    int id;
    void (LogViewerWindow::*click)();
  } kClicks[] = {
      {id::Clear, &LogViewerWindow::Clear},          {id::Save, &LogViewerWindow::SaveAs},
      {id::Mark, &LogViewerWindow::AddMarker},       {id::Highlights, &LogViewerWindow::EditHighlights},
      {id::Filter, &LogViewerWindow::FilterChanged}, {id::MatchCase, &LogViewerWindow::FindChanged},
  };
  // The check boxes toggle themselves before they report the click, so FilterChanged and
  // FindChanged already read the new state.
  if (HIWORD(wParam) == BN_CLICKED) {
    for (const auto& c : kClicks) {
      if (LOWORD(wParam) != c.id) continue;
      (this->*c.click)();
      return true;
    }
  }
  if (LOWORD(wParam) == id::Find && HIWORD(wParam) == EN_CHANGE) {
    FindChanged();
    return true;
  }
  return false;
}

void LogViewerWindow::OnDpiChanged(UINT dpi, const RECT& suggested) {
  // The children are scaled first. Setting the suggested size afterwards brings a WM_SIZE when the
  // size changes, and Layout then runs with the final client area.
  ApplyDpi(dpi ? dpi : 96);
  SetWindowPos(hwnd(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The order matters: Shutdown reads the place from the window that is destroyed next.
void LogViewerWindow::OnClose() {
  Shutdown();
  DestroyWindow(hwnd());
}

void LogViewerWindow::OnEndSession(bool ending) {
  // The process may end without WM_CLOSE once this returns.
  if (ending) Shutdown();
}

void LogViewerWindow::OnDestroy() {
  // Repeated here because the window can be destroyed without Shutdown; killing a timer that is
  // not set does no harm.
  KillTimer(hwnd(), kReloadTimerId);
  KillTimer(hwnd(), kWakeTimerId);
  KillTimer(hwnd(), kProgressTimerId);
  KillTimer(hwnd(), kStateTimerId);
  PostQuitMessage(0);
}

// Timers and commands that no handler claims fall through to the base class, as do all other
// messages.
LRESULT LogViewerWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (OnTimer(wParam)) return 0;
      break;
    case kMsgLoaded:
      OnLoaded();
      return 0;
    case kMsgFolderChanged:
      OnFolderChanged(wParam);
      return 0;
    case kMsgSearched:
      SearchResults(wParam);
      return 0;
    case kMsgHighlighted:
      OnHighlighted();
      return 0;
    case winui::LogView::kMsgKey:
      OnKey(wParam);
      return 0;
    case WM_COMMAND:
      if (OnCommand(wParam)) return 0;
      break;
    case WM_SIZE:
      Layout();
      return 0;
    case WM_GETMINMAXINFO:
      // Sets the width alone; the least height stays what the system proposes.
      reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize.x = Px(kMinWidth);
      return 0;
    case WM_DPICHANGED:
      OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_SETFOCUS:
      // Passes the focus on to the view, so that its keys work when the window is activated.
      SetFocus(logView_.hwnd());
      return 0;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_QUERYENDSESSION:
      // Agreeing changes nothing yet, as another program may still refuse; WM_ENDSESSION says
      // whether the session really ends.
      return TRUE;
    case WM_ENDSESSION:
      OnEndSession(wParam != 0);
      return 0;
    case WM_DESTROY:
      OnDestroy();
      return 0;
  }
  return Window::HandleMessage(message, wParam, lParam);
}
