/*
 * Draws the lines of a Source on a fixed grid of cells, with a number gutter, scroll bars, a
 * selection and a strip of marks at the right edge. The view asks the Source for text whenever it
 * needs it and keeps known_, the line count it last took in, to tell growth from what was there.
 * HandleMessage passes input to handlers that change caret_, anchor_, top_ or left_ and
 * invalidate; Paint later draws from that state. After SetSource, ContentReplaced brings the lines
 * into view; growth is reported through ContentAppended.
 */
#include "winui/LogView.h"

#include <windowsx.h>

#include <algorithm>
#include <cwctype>

#include "winui/Clipboard.h"

namespace winui {

namespace {

constexpr int kTabWidth = 8;
constexpr UINT_PTR kDragTimer = 1;
const COLORREF kSelectionText = RGB(255, 255, 255);
const COLORREF kSelectionBack = RGB(0, 0, 128);
const COLORREF kLink = RGB(0, 0, 255);
const COLORREF kMark = RGB(255, 232, 110);
const COLORREF kCurrentMark = RGB(255, 150, 40);
const COLORREF kPrefixText = RGB(0, 0, 96);
constexpr int kTrackWidth = 6;  // 96-DPI pixels

size_t Digits(size_t n) {
  size_t d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}

// Web addresses: from "http://", "https://" or "www." up to the next blank.
std::vector<std::pair<size_t, size_t>> FindLinks(const std::wstring& text) {
  std::vector<std::pair<size_t, size_t>> links;
  size_t i = 0;
  while (i < text.size()) {
    size_t best = std::wstring::npos;
    for (const wchar_t* start : {L"http://", L"https://", L"www."}) {
      size_t at = text.find(start, i);
      if (at < best) best = at;
    }
    if (best == std::wstring::npos) break;
    size_t end = best;
    while (end < text.size() && !iswspace(text[end]) && text[end] != L'"' && text[end] != L'<' &&
           text[end] != L'>')
      ++end;
    links.emplace_back(best, end);
    i = end;
  }
  return links;
}

}  // namespace

// The size of 100 x 100 is provisional until Place is called. DPI and fonts come after the window
// because both are taken from it.
bool LogView::Create(HWND parent, int id, const Options& options) {
  options_ = options;
  widest_ = static_cast<size_t>(std::max(0, options.widestLine));
  if (!CreateWindowOf(L"FenLogView", 0, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP,
                      L"", 0, 0, 100, 100, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                      static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))))
    return false;
  dpi_ = DpiOf(hwnd());
  MakeFonts();
  UpdateScrollBars();
  return true;
}

// Makes the plain and the underlined font and measures the cell used for all rows and columns. The
// width of "M" stands for every character, and PaintLine forces that advance. Both measures are at
// least 1 because they serve as divisors.
void LogView::MakeFonts() {
  font_ = MakeFontAt(options_.face, options_.fontPx, dpi_);
  LOGFONTW lf{};
  GetObjectW(font_.get(), sizeof lf, &lf);
  lf.lfUnderline = TRUE;
  linkFont_ = UniqueFont(CreateFontIndirectW(&lf));
  WindowDc window(hwnd());
  HDC dc = window.get();
  SelectedObject select(dc, font_.get());
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  lineHeight_ = std::max<int>(1, tm.tmHeight);
  SIZE size{};
  GetTextExtentPoint32W(dc, L"M", 1, &size);
  charWidth_ = std::max<int>(1, size.cx);
}

void LogView::SetDpi(UINT dpi) {
  // Read before the fonts change: a new line height changes how many lines fit, and with that the
  // answer.
  const bool follow = Following();
  dpi_ = dpi;
  MakeFonts();
  if (follow) KeepEnd();
  UpdateScrollBars();
  if (focused_) {
    // A caret keeps the size it was created with, so a new line height needs a new caret.
    DestroyCaret();
    CreateCaret(hwnd(), nullptr, std::max(1, Px(1)), lineHeight_);
    ShowCaret(hwnd());
  }
  PlaceCaret();
  InvalidateRect(hwnd(), nullptr, FALSE);
  NoteSeen();
  // Emptied so that MarkerChanged sees a difference and computes the rectangle anew even when the
  // wording stays the same.
  markerText_.clear();
  MarkerChanged();
}

void LogView::SetFontPx(int px) {
  px = std::clamp(px, kMinFontPx, kMaxFontPx);
  if (px == options_.fontPx) return;
  options_.fontPx = px;
  // The DPI is the same, but SetDpi rebuilds the fonts and everything measured from them.
  SetDpi(dpi_);
}

void LogView::StyleChanged() {
  UpdateScrollBars();
  PlaceCaret();
  InvalidateRect(hwnd(), nullptr, FALSE);
}

void LogView::Place(int x, int y, int width, int height) { MoveWindow(hwnd(), x, y, width, height, TRUE); }

// Stores the pointer and forgets the counts, without scrolling or repainting. The source must stay
// alive for as long as it is set.
void LogView::SetSource(const Source* source) {
  source_ = source;
  known_ = seenNumber_ = 0;
  UpdateGutter();
}

size_t LogView::LineCount() const { return source_ ? source_->LineCount() : 0; }

// Tabs become blanks up to the next multiple of 8, so a column is an index into this text, not
// into the source's raw line. "ab", a tab and "c" give 8 - 2 % 8 = 6 blanks, which puts "c" at
// column 8. An index past the end gives an empty text.
std::wstring LogView::LineText(size_t index) const {
  if (!source_ || index >= source_->LineCount()) return {};
  std::wstring raw = source_->Line(index);
  if (raw.find(L'\t') == std::wstring::npos) return raw;
  std::wstring out;
  for (wchar_t c : raw) {
    if (c == L'\t')
      out.append(kTabWidth - out.size() % kTabWidth, L' ');
    else
      out.push_back(c);
  }
  return out;
}

// The number's digits and a blank cell, then the prefix with its own blank when there is one. With
// 3 digits and 8 prefix columns that is 3 + 1 + 9 = 13 cells plus Px(6).
int LogView::TextLeft() const {
  const size_t prefix = source_ ? source_->PrefixColumns() : 0;
  return static_cast<int>(digits_ + 1 + (prefix ? prefix + 1 : 0)) * charWidth_ + Px(6);
}

RECT LogView::TrackRect() const {
  RECT c;
  GetClientRect(hwnd(), &c);
  return {std::max<LONG>(0, c.right - Px(kTrackWidth)), 0, c.right, c.bottom};
}

int LogView::TrackY(size_t line) const { return TrackRowOf(line, LineCount(), TrackRect().bottom); }

int LogView::TrackRowOf(size_t line, size_t count, int rows) {
  count = std::max<size_t>(1, count);
  return static_cast<int>(static_cast<unsigned long long>(std::min(line, count - 1)) *
                          static_cast<unsigned long long>(std::max(1, rows)) / count);
}

size_t LogView::TrackFirstLine(int row, size_t count, int rows) {
  // The smallest line whose TrackRowOf is `row`: row * count / rows rounded up.
  const unsigned long long height = static_cast<unsigned long long>(std::max(1, rows));
  return static_cast<size_t>((static_cast<unsigned long long>(std::max(0, row)) * count + height - 1) / height);
}

// Sizes the gutter for the last line's number, with 3 digits at least. True means that TextLeft
// has moved, as when 999 becomes 1000, and that the whole view needs repainting.
bool LogView::UpdateGutter() {
  size_t count = LineCount();
  size_t digits = std::max<size_t>(3, Digits(count ? source_->Number(count - 1) : 0));
  bool changed = digits != digits_;
  digits_ = digits;
  return changed;
}

// Counts whole lines only, not one cut off at the bottom, and gives at least 1 even in a tiny
// window.
int LogView::VisibleLines() const {
  RECT r;
  GetClientRect(hwnd(), &r);
  return std::max(1, static_cast<int>(r.bottom / lineHeight_));
}

int LogView::VisibleColumns() const {
  RECT r;
  GetClientRect(hwnd(), &r);
  return std::max(1, (static_cast<int>(r.right) - Px(kTrackWidth) - TextLeft()) / charWidth_);
}

// The casts to int come before the subtraction, because a position above top_ or left of left_
// must come out negative instead of wrapping around.
POINT LogView::PointOf(const Position& p) const {
  return {TextLeft() + (static_cast<int>(p.column) - static_cast<int>(left_)) * charWidth_,
          (static_cast<int>(p.line) - static_cast<int>(top_)) * lineHeight_};
}

// The seen number is dropped first, as the new content's numbers may start over.
void LogView::ContentReplaced() {
  seenNumber_ = 0;
  FollowEnd();
}

// Takes in the source's count first, since the caret and KeepEnd work from known_. The caret lands
// behind the last character with no selection, so Following holds again and later lines keep
// scrolling the view.
void LogView::FollowEnd() {
  known_ = LineCount();
  UpdateGutter();
  size_t last = known_ ? known_ - 1 : 0;
  caret_ = anchor_ = Position{last, known_ ? LineLength(last) : 0};
  KeepEnd();
  left_ = 0;
  UpdateScrollBars();
  PlaceCaret();
  InvalidateRect(hwnd(), nullptr, FALSE);
  NoteSeen();
  MarkerChanged();
}

// Measured against known_, not the source's present count: the source may already have grown when
// this is asked.
bool LogView::LastLineInView() const { return top_ + static_cast<size_t>(VisibleLines()) >= known_; }

// Puts the last line on the bottom row: 100 lines and a page of 30 give top_ 70.
void LogView::KeepEnd() {
  size_t page = static_cast<size_t>(VisibleLines());
  top_ = known_ > page ? known_ - page : 0;
}

// A selection or a drag stops the following, so new lines do not move what the user is marking.
bool LogView::Following() const { return LastLineInView() && !HasSelection() && !dragging_; }

// To be called after the source has grown. Whether to follow is decided with the old known_,
// because against the new count a view at the end would seem to have fallen behind. Everything is
// repainted only when the gutter changed width or the view scrolled.
void LogView::ContentAppended(size_t firstChanged) {
  const bool follow = Following();
  known_ = LineCount();
  bool all = UpdateGutter();
  if (follow) {
    size_t top = top_;
    KeepEnd();
    all = all || top != top_;
  }
  UpdateScrollBars();
  if (all) {
    InvalidateRect(hwnd(), nullptr, FALSE);
  } else if (TrackColours() != track_) {
    // The strip's marks moved as the source grew; a strip that stays as it
    // is keeps an append to the rows it changed.
    RECT track = TrackRect();
    InvalidateRect(hwnd(), &track, FALSE);
  }
  // The extra 1 takes in a row cut off at the bottom edge; a change below that touches no visible
  // row.
  if (!all && firstChanged < top_ + static_cast<size_t>(VisibleLines()) + 1) {
    // Only the rows from the first changed line down.
    RECT rows;
    GetClientRect(hwnd(), &rows);
    rows.top =
        firstChanged > top_ ? static_cast<LONG>((firstChanged - top_) * static_cast<size_t>(lineHeight_)) : 0;
    InvalidateRect(hwnd(), &rows, FALSE);
  }
  PlaceCaret();
  NoteSeen();
  MarkerChanged();
}

// While the user is scrolled up, the seen number stays where it was and MarkerText counts from it.
void LogView::NoteSeen() {
  if (known_ && LastLineInView()) seenNumber_ = source_->Number(known_ - 1);
}

// The count is a difference of source numbers, not of rows: 125 at the end and 120 seen give 5.
// The min keeps the unsigned subtraction at 0 when the last number is below the seen one.
std::wstring LogView::MarkerText() const {
  size_t waiting = known_ ? source_->Number(known_ - 1) - std::min(seenNumber_, source_->Number(known_ - 1)) : 0;
  if (waiting == 0) return {};
  return L"\u25BC " + std::to_wstring(waiting) + (waiting == 1 ? L" neue Zeile" : L" neue Zeilen");
}

// The margin of 8 is wider than the strip's 6, so the box stays clear of the strip. With nothing
// waiting the rectangle is empty, and the hit test in OnButtonDown fails.
RECT LogView::MarkerRect() const {
  std::wstring text = MarkerText();
  if (text.empty()) return {};
  RECT c;
  GetClientRect(hwnd(), &c);
  int width = static_cast<int>(text.size() + 2) * charWidth_, height = lineHeight_ + Px(4);
  int margin = Px(8);
  return {c.right - width - margin, c.bottom - height - margin, c.right - margin, c.bottom - margin};
}

// Repaints only when the text changed. The old place is invalidated along with the new one, since
// a shorter text would leave pixels of the wider box behind.
void LogView::MarkerChanged() {
  std::wstring text = MarkerText();
  if (text == markerText_) return;
  markerText_ = text;
  RECT now = MarkerRect();
  if (!IsRectEmpty(&markerShown_)) InvalidateRect(hwnd(), &markerShown_, FALSE);
  if (!IsRectEmpty(&now)) InvalidateRect(hwnd(), &now, FALSE);
  markerShown_ = now;
}

void LogView::PaintMarker(HDC dc) {
  if (markerText_.empty()) return;
  RECT r = MarkerRect();
  SetBkColor(dc, kSelectionBack);
  SetTextColor(dc, kSelectionText);
  ExtTextOutW(dc, r.left + charWidth_, r.top + (r.bottom - r.top - lineHeight_) / 2, ETO_OPAQUE | ETO_CLIPPED, &r,
              markerText_.c_str(), static_cast<UINT>(markerText_.size()), nullptr);
}

// Gives one entry per pixel row of the strip, CLR_INVALID where nothing is marked. ContentAppended
// compares the list with track_ to decide whether the strip needs painting.
std::vector<COLORREF> LogView::TrackColours() const {
  RECT strip = TrackRect();
  std::vector<COLORREF> rows(static_cast<size_t>(std::max<LONG>(0, strip.bottom)), CLR_INVALID);
  if (!source_ || rows.empty()) return rows;
  const int stripRows = static_cast<int>(rows.size());
  const size_t count = LineCount();
  std::vector<Source::TrackMark> marks;
  source_->TrackMarks(stripRows, marks);
  // Each mark at least this high, so one line in 100,000 is seen.
  const int height = std::min(stripRows, std::max(2, Px(3)));
  for (const Source::TrackMark& m : marks) {
    // Moved up so that marks at the very end keep their full height: on 400 rows with height 3,
    // row 399 becomes 397.
    const int y = std::min(TrackRowOf(m.line, count, stripRows), stripRows - height);
    // The first mark of a pixel row keeps it: the strongest come first.
    for (int row = std::max(0, y); row < y + height; ++row)
      if (rows[static_cast<size_t>(row)] == CLR_INVALID) rows[static_cast<size_t>(row)] = m.colour;
  }
  return rows;
}

void LogView::PaintTrack(HDC dc) {
  RECT strip = TrackRect();
  FillRect(dc, &strip, GetSysColorBrush(COLOR_BTNFACE));
  track_ = TrackColours();
  for (size_t row = 0; row < track_.size(); ++row) {
    if (track_[row] == CLR_INVALID) continue;
    size_t end = row + 1;
    while (end < track_.size() && track_[end] == track_[row]) ++end;
    RECT r{strip.left + 1, static_cast<LONG>(row), strip.right - 1, static_cast<LONG>(end)};
    SetBkColor(dc, track_[row]);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    // A run of one colour is drawn as one rectangle; the loop's ++row then steps on to end.
    row = end - 1;
  }
}

// Clamps top_ and left_ to the present content and size before they reach the bars, so callers may
// set them too large. rows_ remembers the page size for OnSize.
void LogView::UpdateScrollBars() {
  size_t count = LineCount();
  size_t page = static_cast<size_t>(VisibleLines());
  rows_ = page;
  size_t maxTop = count > page ? count - page : 0;
  top_ = std::min(top_, maxTop);
  SetBar(SB_VERT, count ? static_cast<int>(std::min<size_t>(count - 1, INT_MAX - 1)) : 0, page, top_);
  size_t columns = static_cast<size_t>(VisibleColumns());
  size_t maxLeft = widest_ > columns ? widest_ - columns : 0;
  left_ = std::min(left_, maxLeft);
  // The range 0..widest_ has one position more than there are characters, for the caret behind the
  // last one. The page is columns + 1 to match, so the furthest position is widest_ - columns.
  SetBar(SB_HORZ, static_cast<int>(widest_), columns + 1, left_);
}

// Where the thumb of a bar with these values lies, in pixels along the bar;
// {-1, -1} when it has none.
std::pair<int, int> LogView::ThumbOf(int bar, const Bar& b) const {
  RECT c;
  GetClientRect(hwnd(), &c);
  const bool vertical = bar == SB_VERT;
  const int arrow = GetSystemMetrics(vertical ? SM_CYVSCROLL : SM_CXHSCROLL);
  const int track = (vertical ? c.bottom : c.right) - 2 * arrow;
  const long long range = static_cast<long long>(b.max) + 1;
  if (track <= 0 || static_cast<long long>(b.page) >= range) return {-1, -1};
  const int size = std::max(GetSystemMetrics(vertical ? SM_CYVTHUMB : SM_CXHTHUMB),
                            static_cast<int>(track * static_cast<long long>(b.page) / range));
  const long long span = range - static_cast<long long>(b.page);
  // With a track of 400, a range of 1000 and a page of 50, the thumb is 20 long unless the
  // system's minimum is larger. At position 475 of span 950 it lies 380 * 475 / 950 = 190 past the
  // arrow.
  return {arrow + static_cast<int>((track - size) * std::min<long long>(b.pos, span) / span), size};
}

void LogView::SetBar(int bar, int max, size_t page, size_t pos) {
  Bar& known = bar == SB_VERT ? vertical_ : horizontal_;
  const Bar now{max, static_cast<UINT>(page), static_cast<int>(pos), true};
  if (known.set && known.max == now.max && known.page == now.page && known.pos == now.pos) return;
  // Drawing a scroll bar costs more than the rest of an append (several ms
  // under Wine): it is redrawn only when its thumb moves on screen, which
  // lines added to a long log rarely make it do.
  const bool redraw = !known.set || ThumbOf(bar, known) != ThumbOf(bar, now);
  // Stored before SetScrollInfo, because showing or hiding a bar can resize the client area and
  // lead back here through WM_SIZE.
  known = now;
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, now.max, now.page, now.pos, 0};
  // Greys the vertical bar instead of hiding it while all lines fit, so the client width stays the
  // same as the log grows.
  if (bar == SB_VERT) si.fMask |= SIF_DISABLENOSCROLL;
  SetScrollInfo(hwnd(), bar, &si, redraw);
}

// NoteSeen and MarkerChanged come last because they judge the position after UpdateScrollBars has
// clamped it.
void LogView::ScrollTo(size_t top, size_t left) {
  if (top == top_ && left == left_) return;
  top_ = top;
  left_ = left;
  UpdateScrollBars();
  PlaceCaret();
  InvalidateRect(hwnd(), nullptr, FALSE);
  NoteSeen();
  MarkerChanged();
}

void LogView::ScrollCaretIntoView() {
  size_t top = top_, left = left_;
  size_t page = static_cast<size_t>(VisibleLines());
  if (caret_.line < top) top = caret_.line;
  if (caret_.line >= top + page) top = caret_.line - page + 1;
  size_t columns = static_cast<size_t>(VisibleColumns());
  if (caret_.column < left) left = caret_.column;
  if (caret_.column > left + columns) left = caret_.column - columns;
  ScrollTo(top, left);
}

// The caret exists for this view only between OnSetFocus and OnKillFocus.
void LogView::PlaceCaret() {
  if (!focused_) return;
  POINT p = PointOf(caret_);
  SetCaretPos(p.x, p.y);
}

// Clamps both ends to existing lines and columns, so outdated positions may be passed; without
// lines both become 0, 0. It does not scroll.
void LogView::Select(const Position& anchor, const Position& caret) {
  size_t count = LineCount();
  auto clamp = [&](Position p) {
    if (count == 0) return Position{};
    p.line = std::min(p.line, count - 1);
    p.column = std::min(p.column, LineLength(p.line));
    return p;
  };
  anchor_ = clamp(anchor);
  caret_ = clamp(caret);
  PlaceCaret();
  InvalidateRect(hwnd(), nullptr, FALSE);
}

void LogView::SelectAndShow(const Position& anchor, const Position& caret) {
  Select(anchor, caret);
  ScrollCaretIntoView();
  // The whole selection in sight when it fits.
  if (anchor_.column < left_) ScrollTo(top_, anchor_.column);
}

void LogView::ShowAtTop(size_t line) {
  const size_t count = LineCount(), page = static_cast<size_t>(VisibleLines());
  Select({line, 0}, {line, 0});
  ScrollTo(std::min(line, count > page ? count - page : 0), 0);
}

void LogView::SelectAll() {
  size_t count = LineCount();
  if (count == 0) return;
  Select({0, 0}, {count - 1, LineLength(count - 1)});
}

// Works for a selection made in either direction, and holds both ends to the line's present
// length.
std::wstring LogView::SelectedText() const {
  if (!HasSelection()) return {};
  Position from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
  std::wstring out;
  for (size_t line = from.line; line <= to.line; ++line) {
    std::wstring text = LineText(line);
    size_t begin = line == from.line ? std::min(from.column, text.size()) : 0;
    size_t end = line == to.line ? std::min(to.column, text.size()) : text.size();
    out.append(text, begin, end - begin);
    if (line != to.line) out += L"\r\n";
  }
  return out;
}

std::wstring LogView::AllText() const {
  std::wstring out;
  size_t count = LineCount();
  for (size_t line = 0; line < count; ++line) {
    if (line) out += L"\r\n";
    out += LineText(line);
  }
  return out;
}

bool LogView::Copy() const {
  std::wstring text = SelectedText();
  if (text.empty()) return false;
  return PutTextOnClipboard(hwnd(), text);
}

std::vector<LogView::MenuEntry> LogView::ContextMenuEntries() const {
  // The view takes no typing: what would change the text stays greyed.
  return {{kUndo, L"Undo", false},          {kRedo, L"Redo", false}, {0, L"", false},
          {kCopy, L"Copy", HasSelection()}, {kCut, L"Cut", false},   {kPaste, L"Paste", false},
          {kDelete, L"Delete", false},      {0, L"", false},         {kSelectAll, L"Select All", LineCount() > 0}};
}

void LogView::RunCommand(int command) {
  if (command == kCopy) Copy();
  if (command == kSelectAll) SelectAll();
}

// Gives the nearest position, also for points outside the window. Above the top the division
// rounds down: with line height 16, y = -1 gives -16 / 16 = -1, the line before top_, which lets a
// drag scroll up. Columns round to the nearer cell edge, and left of the text the result is the
// column before left_, so a drag scrolls left too.
LogView::Position LogView::HitTest(int x, int y) const {
  size_t count = LineCount();
  if (count == 0) return {};
  long long line = static_cast<long long>(top_) + (y < 0 ? (y - lineHeight_ + 1) / lineHeight_ : y / lineHeight_);
  line = std::clamp<long long>(line, 0, static_cast<long long>(count - 1));
  long long column = static_cast<long long>(left_) + (x - TextLeft() + charWidth_ / 2) / charWidth_;
  if (x - TextLeft() + charWidth_ / 2 < 0) column = static_cast<long long>(left_) - 1;
  size_t length = LineLength(static_cast<size_t>(line));
  column = std::clamp<long long>(column, 0, static_cast<long long>(length));
  return {static_cast<size_t>(line), static_cast<size_t>(column)};
}

// The position must already be in range. The repaint is asked for here as well, because ScrollTo
// returns early when the view need not move, although the selection has changed.
void LogView::MoveCaret(const Position& to, bool extend) {
  caret_ = to;
  if (!extend) anchor_ = to;
  ScrollCaretIntoView();
  PlaceCaret();
  InvalidateRect(hwnd(), nullptr, FALSE);
}

void LogView::OnKey(WPARAM key) {
  bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0;
  size_t count = LineCount();
  const bool moves = key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN || key == VK_PRIOR ||
                     key == VK_NEXT || key == VK_HOME || key == VK_END;
  // Keys the view has no use for go to the parent, which otherwise would not see them while the
  // view has the focus.
  if (!moves && !(control && (key == 'A' || key == 'C' || key == VK_INSERT))) {
    SendMessageW(GetParent(hwnd()), kMsgKey, key, 0);
    return;
  }
  if (control && (key == 'A')) return SelectAll();
  if (control && (key == 'C' || key == VK_INSERT)) {
    Copy();
    return;
  }
  if (count == 0) return;
  Position p = caret_;
  size_t page = static_cast<size_t>(VisibleLines());
  switch (key) {
    case VK_LEFT:
      if (p.column > 0)
        --p.column;
      else if (p.line > 0)
        p = {p.line - 1, LineLength(p.line - 1)};
      break;
    case VK_RIGHT:
      if (p.column < LineLength(p.line))
        ++p.column;
      else if (p.line + 1 < count)
        p = {p.line + 1, 0};
      break;
    case VK_UP:
      if (p.line > 0) --p.line;
      break;
    case VK_DOWN:
      if (p.line + 1 < count) ++p.line;
      break;
    case VK_PRIOR:
      p.line = p.line > page ? p.line - page : 0;
      break;
    case VK_NEXT:
      p.line = std::min(count - 1, p.line + page);
      break;
    case VK_HOME:
      p = control ? Position{0, 0} : Position{p.line, 0};
      break;
    case VK_END:
      // End goes back to the log's end and follows it; Shift+End selects.
      if (!shift) return FollowEnd();
      p.line = control ? count - 1 : p.line;
      p.column = LineLength(p.line);
      break;
    default:
      return;
  }
  // Up, down and the page keys keep the column, which can lie past the end of a shorter line.
  p.column = std::min(p.column, LineLength(p.line));
  MoveCaret(p, shift);
}

void LogView::OnScroll(int bar, WORD request) {
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(hwnd(), bar, &si);
  // A vertical page step keeps one line of overlap. Horizontally nPage is columns + 1, so the step
  // is exactly the visible columns.
  long long pos = si.nPos, page = std::max<long long>(1, static_cast<long long>(si.nPage) - 1);
  switch (request) {
    case SB_LINEUP:
      pos -= 1;
      break;
    case SB_LINEDOWN:
      pos += 1;
      break;
    case SB_PAGEUP:
      pos -= page;
      break;
    case SB_PAGEDOWN:
      pos += page;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      pos = si.nTrackPos;
      break;
    case SB_TOP:
      pos = 0;
      break;
    case SB_BOTTOM:
      // Lies past the furthest position, and the clamp below brings it back: 1000 lines and a page
      // of 50 give 999 - 50 + 1 = 950.
      pos = si.nMax;
      break;
    default:
      return;
  }
  long long maxPos =
      std::max<long long>(0, static_cast<long long>(si.nMax) - static_cast<long long>(si.nPage) + 1);
  size_t value = static_cast<size_t>(std::clamp<long long>(pos, 0, maxPos));
  if (bar == SB_VERT)
    ScrollTo(value, left_);
  else
    ScrollTo(top_, value);
}

// Draws one row in layers that cover each other: tint, marks, selection, then the text, for which
// Paint has set a transparent background. Returns the number of marks in the line.
size_t LogView::PaintLine(HDC dc, size_t line, int y, int width) {
  std::wstring text = LineText(line);
  if (text.size() > widest_) {
    widest_ = text.size();
    // Posted, not done here, because changing the scroll bars can resize the client area in the
    // middle of a paint.
    PostMessageW(hwnd(), kMsgWidened, 0, 0);
  }
  Position from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
  size_t selBegin = 0, selEnd = 0;
  if (HasSelection() && line >= from.line && line <= to.line) {
    selBegin = line == from.line ? from.column : 0;
    // A selected line end shows as one selected cell.
    selEnd = line == to.line ? to.column : text.size() + 1;
  }
  int left = TextLeft();
  auto xOf = [&](size_t column) {
    return left + (static_cast<int>(column) - static_cast<int>(left_)) * charWidth_;
  };
  auto fill = [&](size_t begin, size_t end, COLORREF colour) {
    RECT r{std::max(left, xOf(begin)), y, std::min(width, xOf(end)), y + lineHeight_};
    if (r.right <= r.left) return;
    SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  };
  const COLORREF tint = source_->Tint(line);
  if (tint != CLR_INVALID) {
    RECT r{left, y, width, y + lineHeight_};
    SetBkColor(dc, tint);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  }
  std::vector<Source::Mark> marks;
  source_->Marks(line, text, marks);
  for (const Source::Mark& m : marks) fill(m.begin, m.end, m.current ? kCurrentMark : kMark);
  if (selEnd > selBegin) fill(selBegin, selEnd, kSelectionBack);
  // The line ends left of the view, so only backgrounds show. The return also keeps the unsigned
  // lastColumn - firstColumn below from wrapping.
  if (text.size() <= left_) return marks.size();
  auto links = FindLinks(text);
  size_t firstColumn = left_;
  size_t lastColumn = std::min(text.size(), left_ + static_cast<size_t>(VisibleColumns()) + 2);
  // A fixed advance per character puts the glyphs where xOf and HitTest expect them.
  std::vector<INT> dx(lastColumn - firstColumn + 1, charWidth_);
  size_t column = firstColumn;
  // Each run has one font and colour and ends at the next edge of a link or the selection. With 20
  // columns, a link at 5..15 and a selection at 10..12, the runs are 0-5, 5-10, 10-12, 12-15 and
  // 15-20.
  while (column < lastColumn) {
    bool selected = column >= selBegin && column < selEnd;
    bool link = false;
    size_t runEnd = lastColumn;
    for (const auto& l : links) {
      if (column >= l.first && column < l.second) {
        link = true;
        runEnd = std::min(runEnd, l.second);
      } else if (l.first > column) {
        runEnd = std::min(runEnd, l.first);
      }
    }
    if (selected)
      runEnd = std::min(runEnd, selEnd);
    else if (selBegin > column && selEnd > selBegin)
      runEnd = std::min(runEnd, selBegin);
    SelectObject(dc, link && !selected ? linkFont_.get() : font_.get());
    SetTextColor(dc, selected ? kSelectionText : link ? kLink : RGB(0, 0, 0));
    ExtTextOutW(dc, xOf(column), y, 0, nullptr, text.c_str() + column, static_cast<UINT>(runEnd - column),
                dx.data());
    column = runEnd;
  }
  return marks.size();
}

void LogView::Paint() {
  ++paints_;
  painted_.clear();
  PaintDc paint(hwnd());
  RECT client, area;
  GetClientRect(hwnd(), &client);
  if (!IntersectRect(&area, &paint.area(), &client)) return;
  // Drawn off-screen first, only the area asked for: no flicker, and a line
  // that arrives repaints its rows alone.
  MemoryDc memoryDc(CreateCompatibleDC(paint.dc()));
  HDC memory = memoryDc.get();
  // Kept between paints: the view repaints often while the log grows.
  if (bufferSize_.cx < client.right || bufferSize_.cy < client.bottom) {
    backBuffer_ = UniqueBitmap(CreateCompatibleBitmap(paint.dc(), client.right, client.bottom));
    bufferSize_ = {client.right, client.bottom};
  }
  {
    // Both selections end with this block, before the memory DC goes, so the bitmap is free to be
    // selected into the next paint's DC.
    SelectedObject keepBitmap(memory, backBuffer_.get());
    SelectedObject keepFont(memory, font_.get());
    SetBkMode(memory, TRANSPARENT);
    FillRect(memory, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    int left = TextLeft();
    RECT gutter{0, area.top, left - Px(3), area.bottom};
    FillRect(memory, &gutter, GetSysColorBrush(COLOR_BTNFACE));

    int margin = left + (options_.marginColumn - static_cast<int>(left_)) * charWidth_;
    if (margin >= left) {
      RECT line{margin, area.top, margin + 1, area.bottom};
      SetBkColor(memory, options_.marginColour);
      ExtTextOutW(memory, 0, 0, ETO_OPAQUE, &line, nullptr, 0, nullptr);
    }
    size_t count = LineCount();
    // Only rows touching the area, with the end rounded up: line height 16 and an area of 40..70
    // give rows 2 to 4.
    size_t firstRow = static_cast<size_t>(area.top / lineHeight_);
    size_t endRow = std::min(static_cast<size_t>((area.bottom + lineHeight_ - 1) / lineHeight_),
                             count > top_ ? count - top_ : 0);
    std::wstring numbers;
    const size_t prefixColumns = source_ ? source_->PrefixColumns() : 0;
    const int prefixLeft = static_cast<int>(digits_ + 1) * charWidth_ + Px(4);
    // The clip keeps text scrolled sideways out of the gutter. RestoreDC takes back the clip and
    // also the font, which PaintLine may leave as the link font.
    SaveDC(memory);
    IntersectClipRect(memory, left, area.top, area.right, area.bottom);
    for (size_t row = firstRow; row < endRow; ++row) {
      size_t marks = PaintLine(memory, top_ + row, static_cast<int>(row) * lineHeight_, client.right);
      size_t number = source_->Number(top_ + row);
      // A row without a number adds an empty line, so the numbers below stay beside their rows.
      numbers += (source_->Numbered(top_ + row) ? std::to_wstring(number) : std::wstring()) + L"\n";
      painted_.push_back({top_ + row, number, marks});
    }
    RestoreDC(memory, -1);
    if (prefixColumns) {
      SetTextColor(memory, kPrefixText);
      for (size_t row = firstRow; row < endRow; ++row) {
        std::wstring prefix = source_->Prefix(top_ + row);
        ExtTextOutW(memory, prefixLeft, static_cast<int>(row) * lineHeight_, 0, nullptr, prefix.c_str(),
                    static_cast<UINT>(std::min(prefix.size(), prefixColumns)), nullptr);
      }
    }
    // The gutter's numbers in one call, a line each.
    // Right-aligned before the time column, when there is one.
    RECT column{0, static_cast<LONG>(firstRow) * lineHeight_, prefixLeft - Px(5), area.bottom};
    SetTextColor(memory, GetSysColor(COLOR_GRAYTEXT));
    // DrawTextW steps by the font's tmHeight, the value lineHeight_ was taken from, so its lines
    // match the rows.
    DrawTextW(memory, numbers.c_str(), static_cast<int>(numbers.size()), &column,
              DT_RIGHT | DT_NOPREFIX | DT_NOCLIP);
    // Drawn last, over any text that runs under the strip or the marker.
    PaintTrack(memory);
    PaintMarker(memory);
    BitBlt(paint.dc(), area.left, area.top, area.right - area.left, area.bottom - area.top, memory, area.left,
           area.top, SRCCOPY);
  }
}

// The page from before the resize, rows_, decides whether the view followed. With 100 lines, top
// 70 and a page shrinking from 30 to 20, the new page would say no; with rows_ it is yes, and
// KeepEnd gives top 80.
void LogView::OnSize() {
  // A view that followed the log keeps its last line in sight.
  const bool follow = top_ + rows_ >= known_ && !HasSelection() && !dragging_;
  if (follow) KeepEnd();
  UpdateScrollBars();
  PlaceCaret();
  InvalidateRect(hwnd(), nullptr, FALSE);
  NoteSeen();
  MarkerChanged();
}

// The capacity includes the terminating zero, so a longer text is cut to capacity - 1 characters;
// the returned length leaves the zero out.
LRESULT LogView::OnGetText(size_t capacity, wchar_t* out) const {
  if (capacity == 0 || !out) return 0;
  std::wstring text = AllText();
  size_t n = std::min(text.size(), capacity - 1);
  text.copy(out, n);
  out[n] = L'\0';
  return static_cast<LRESULT>(n);
}

// With Ctrl, each whole notch changes the font by one pixel, and the parent is told after the
// change. Otherwise small turns add up in wheelRest_ until they make a line: at 3 lines a notch,
// 30 gives 30 * 3 / 120 = 0 and is kept, and a second 30 gives 60 * 3 / 120 = 1.
void LogView::OnMouseWheel(WPARAM wParam) {
  if (GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL) {
    wheelRest_ = 0;
    const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
    if (notches == 0) return;
    SetFontPx(options_.fontPx + notches);
    SendMessageW(GetParent(hwnd()), kMsgZoomed, 0, 0);
    return;
  }
  UINT perNotch = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &perNotch, 0);
  wheelRest_ += GET_WHEEL_DELTA_WPARAM(wParam);
  long long lines = static_cast<long long>(wheelRest_) * static_cast<long long>(perNotch) / WHEEL_DELTA;
  if (lines == 0) return;
  wheelRest_ = 0;
  size_t count = LineCount(), page = static_cast<size_t>(VisibleLines());
  long long maxTop = count > page ? static_cast<long long>(count - page) : 0;
  ScrollTo(static_cast<size_t>(std::clamp<long long>(static_cast<long long>(top_) - lines, 0, maxTop)), left_);
}

void LogView::OnSetFocus() {
  focused_ = true;
  CreateCaret(hwnd(), nullptr, std::max(1, Px(1)), lineHeight_);
  PlaceCaret();
  ShowCaret(hwnd());
}

void LogView::OnKillFocus() {
  focused_ = false;
  DestroyCaret();
}

// A click on the marker jumps to the end and starts no drag. Otherwise the capture keeps mouse
// moves coming from outside the window, and the timer covers a mouse held still there.
void LogView::OnButtonDown(WPARAM keys, POINT at) {
  SetFocus(hwnd());
  RECT marker = MarkerRect();
  if (PtInRect(&marker, at)) {
    FollowEnd();
    return;
  }
  SetCapture(hwnd());
  dragging_ = true;
  MoveCaret(HitTest(at.x, at.y), (keys & MK_SHIFT) != 0);
  SetTimer(hwnd(), kDragTimer, 50, nullptr);
}

void LogView::OnMouseMove(POINT at) {
  if (dragging_) MoveCaret(HitTest(at.x, at.y), true);
}

void LogView::OnDragTimer() {
  if (!dragging_) return;
  // Dragging past the edge keeps the selection growing.
  POINT pt;
  GetCursorPos(&pt);
  ScreenToClient(hwnd(), &pt);
  RECT r;
  GetClientRect(hwnd(), &r);
  // Inside the text area OnMouseMove does this work. Outside it, each tick puts the caret beyond
  // the edge, which scrolls the view.
  if (pt.y < 0 || pt.y >= r.bottom || pt.x < TextLeft() || pt.x >= r.right) MoveCaret(HitTest(pt.x, pt.y), true);
}

// dragging_ is cleared first because ReleaseCapture sends WM_CAPTURECHANGED, which leads back here
// and must find nothing to do. When the capture was lost without a button going up, it is no
// longer the view's to release.
void LogView::EndDrag(bool buttonUp) {
  if (!dragging_) return;
  dragging_ = false;
  KillTimer(hwnd(), kDragTimer);
  if (buttonUp) ReleaseCapture();
}

// A word is a run without blanks, so a double-click between two blanks selects nothing.
void LogView::SelectWordAt(POINT at) {
  Position p = HitTest(at.x, at.y);
  std::wstring text = LineText(p.line);
  size_t b = p.column, e = p.column;
  while (b > 0 && !iswspace(text[b - 1])) --b;
  while (e < text.size() && !iswspace(text[e])) ++e;
  Select({p.line, b}, {p.line, e});
}

void LogView::ShowContextMenu(POINT at) {
  UniqueMenu owned(CreatePopupMenu());
  HMENU menu = owned.get();
  for (const MenuEntry& e : ContextMenuEntries()) {
    if (e.command == 0)
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    else
      AppendMenuW(menu, MF_STRING | (e.enabled ? MF_ENABLED : MF_GRAYED), static_cast<UINT_PTR>(e.command),
                  e.caption.c_str());
  }
  // From the keyboard (Shift+F10, the menu key): at the caret.
  if (at.x == -1 && at.y == -1) {
    at = PointOf(caret_);
    ClientToScreen(hwnd(), &at);
  }
  int command =
      static_cast<int>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, hwnd(), nullptr));
  owned.reset();
  RunCommand(command);
}

LRESULT LogView::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Read as signed values, since a captured mouse reports negative positions left of or above the
  // window. These are client pixels for mouse buttons and moves but screen pixels for
  // WM_CONTEXTMENU.
  const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the area it draws, so erasing first would only flicker.
      return 1;
    case WM_SIZE:
      OnSize();
      return 0;
    case kMsgWidened:
      UpdateScrollBars();
      return 0;
    case kMsgLineCount:
      return static_cast<LRESULT>(LineCount());
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(AllText().size());
    case WM_GETTEXT:
      return OnGetText(static_cast<size_t>(wParam), reinterpret_cast<wchar_t*>(lParam));
    case WM_VSCROLL:
      OnScroll(SB_VERT, LOWORD(wParam));
      return 0;
    case WM_HSCROLL:
      OnScroll(SB_HORZ, LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      OnMouseWheel(wParam);
      return 0;
    case WM_GETDLGCODE:
      // Keeps a dialog's keyboard navigation from taking the arrow keys.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      OnSetFocus();
      return 0;
    case WM_KILLFOCUS:
      OnKillFocus();
      return 0;
    case WM_KEYDOWN:
      OnKey(wParam);
      return 0;
    case WM_LBUTTONDOWN:
      OnButtonDown(wParam, at);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(at);
      return 0;
    case WM_TIMER:
      if (wParam == kDragTimer) OnDragTimer();
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      EndDrag(message == WM_LBUTTONUP);
      return 0;
    case WM_LBUTTONDBLCLK:
      SelectWordAt(at);
      return 0;
    case WM_CONTEXTMENU:
      ShowContextMenu(at);
      return 0;
  }
  return Window::HandleMessage(message, wParam, lParam);
}

}  // namespace winui
