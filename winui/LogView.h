// A read-only text view for very long logs: the lines stay with their owner
// (a Source) and only the ones in sight are fetched and painted. Selection by
// mouse and shift+keys, copy as Unicode text, a context menu. It follows a
// growing source while its last line is in view and nothing is selected;
// otherwise it stays where the reader is and a marker counts the new lines.
#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "winui/Handles.h"
#include "winui/Window.h"

namespace winui {

class LogView : public Window {
 public:
  class Source {
   public:
    virtual ~Source() = default;
    virtual size_t LineCount() const = 0;
    virtual std::wstring Line(size_t index) const = 0;
    // What the gutter shows beside a line; lines may share a number.
    virtual size_t Number(size_t index) const { return index + 1; }
    // Columns of `text` (the line as shown) to highlight, e.g. the matches of a search.
    struct Mark {
      size_t begin, end;
      bool current;
    };
    virtual void Marks(size_t index, const std::wstring& text, std::vector<Mark>& marks) const {
      (void)index, (void)text, (void)marks;
    }
    // A column between the numbers and the text (e.g. a time per line), this many characters wide.
    virtual size_t PrefixColumns() const { return 0; }
    virtual std::wstring Prefix(size_t index) const {
      (void)index;
      return {};
    }
    // A line's background; CLR_INVALID for none.
    virtual COLORREF Tint(size_t index) const {
      (void)index;
      return CLR_INVALID;
    }
    // Whether the gutter numbers this line (a line the owner put in between is not).
    virtual bool Numbered(size_t index) const {
      (void)index;
      return true;
    }
    // Marks for the strip beside the scroll bar, `rows` pixels high: at most
    // one per pixel row, the first line of its row (TrackFirstLine) with the
    // strongest colour among the row's lines, the strongest colours first
    // (where marks meet in one pixel row, the first is drawn). The strip then
    // costs its height, not the number of marked lines.
    struct TrackMark {
      size_t line;
      COLORREF colour;
    };
    virtual void TrackMarks(int rows, std::vector<TrackMark>& marks) const { (void)rows, (void)marks; }
  };

  struct Options {
    const wchar_t* face = L"Courier New";
    int fontPx = 13;         // 96-DPI pixels
    int marginColumn = 130;  // the right-margin line is drawn after this column
    COLORREF marginColour = RGB(226, 226, 226);
    int widestLine = 0;  // columns the owner knows no line exceeds (before tabs)
  };

  struct Position {
    size_t line = 0;
    size_t column = 0;  // in characters of the displayed line (tabs expanded)
    bool operator==(const Position& o) const { return line == o.line && column == o.column; }
    bool operator<(const Position& o) const { return line < o.line || (line == o.line && column < o.column); }
  };

  struct MenuEntry {
    int command;  // 0 = separator
    std::wstring caption;
    bool enabled;
  };

  // Another process may ask for the number of lines: SendMessage returns it.
  static constexpr UINT kMsgLineCount = WM_USER + 1;
  // Posted to itself when a painted line was wider than the scroll range.
  static constexpr UINT kMsgWidened = WM_USER + 2;
  // Sent to the parent with a key the view does not use (F3, Ctrl+F, Escape…).
  static constexpr UINT kMsgKey = WM_USER + 3;
  // Sent to the parent after Ctrl+wheel changed the font size.
  static constexpr UINT kMsgZoomed = WM_USER + 4;
  enum Command { kUndo = 101, kRedo, kCopy, kCut, kPaste, kDelete, kSelectAll };

  bool Create(HWND parent, int id, const Options& options);
  void SetSource(const Source* source);
  // The source changed as a whole: selection dropped, the last line in
  // sight, one repaint.
  void ContentReplaced();
  // The source grew, and its lines from `firstChanged` on may have changed.
  // Following: the new lines scroll in. Else nothing moves and the marker
  // counts them. Selection and caret stay; only changed rows are painted.
  void ContentAppended(size_t firstChanged);
  // Whether new lines would scroll in: the last line is in view, nothing is
  // selected and no drag is under way.
  bool Following() const;
  // Back to the end, nothing selected, following (End, or a click on the marker).
  void FollowEnd();
  // The marker's text and place; empty while no new line waits below.
  std::wstring MarkerText() const;
  RECT MarkerRect() const;
  // Position and size in device pixels inside the parent.
  void Place(int x, int y, int width, int height);
  // The monitor's DPI changed: fonts and metrics are made anew.
  void SetDpi(UINT dpi);
  // The text's font height in 96-DPI pixels (Ctrl+wheel changes it too).
  void SetFontPx(int px);
  int FontPx() const { return options_.fontPx; }
  static constexpr int kMinFontPx = 6, kMaxFontPx = 48;
  // The prefix column or the tints changed: the layout and every line anew.
  void StyleChanged();
  // The strip beside the scroll bar that marks lines of the whole source.
  RECT TrackRect() const;
  // The strip's row of pixels where `line` is marked.
  int TrackY(size_t line) const;
  // Of `count` lines in a strip `rows` pixels high: the pixel row of `line`,
  // and the first line of pixel row `row` (`count` for row `rows`).
  static int TrackRowOf(size_t line, size_t count, int rows);
  static size_t TrackFirstLine(int row, size_t count, int rows);
  // The colours the last paint drew in the strip, by pixel row (CLR_INVALID: none).
  const std::vector<COLORREF>& LastTrack() const { return track_; }

  size_t LineCount() const;
  // A line as shown: tabs expanded to the next multiple of 8 columns.
  std::wstring LineText(size_t index) const;
  size_t TopLine() const { return top_; }
  size_t LeftColumn() const { return left_; }
  int VisibleLines() const;  // lines that fit whole
  unsigned PaintCount() const { return paints_; }
  // The lines the last paint drew and the numbers beside them.
  struct PaintedRow {
    size_t line;
    size_t number;
    size_t marks = 0;  // highlights drawn in it
    bool operator==(const PaintedRow& o) const { return line == o.line && number == o.number && marks == o.marks; }
  };
  const std::vector<PaintedRow>& LastPainted() const { return painted_; }
  int LineHeight() const { return lineHeight_; }
  int CharWidth() const { return charWidth_; }
  // Client coordinates of a position's top-left corner.
  POINT PointOf(const Position& p) const;

  void Select(const Position& anchor, const Position& caret);
  // Selects and scrolls the selection into view.
  void SelectAndShow(const Position& anchor, const Position& caret);
  // Puts `line` at the top of the view (as far as the end allows), nothing selected.
  void ShowAtTop(size_t line);
  // Repaints every line, e.g. when the marks changed.
  void Refresh() { InvalidateRect(hwnd(), nullptr, FALSE); }
  void SelectAll();
  bool HasSelection() const { return !(anchor_ == caret_); }
  Position Anchor() const { return anchor_; }
  Position Caret() const { return caret_; }
  // Lines joined with CR LF.
  std::wstring SelectedText() const;
  bool Copy() const;
  std::vector<MenuEntry> ContextMenuEntries() const;
  void RunCommand(int command);

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint();
  // Paints one line; returns the number of marks drawn.
  size_t PaintLine(HDC dc, size_t line, int y, int width);
  void PaintMarker(HDC dc);
  void PaintTrack(HDC dc);
  // The strip's colour for each row of pixels, from the source's marks.
  std::vector<COLORREF> TrackColours() const;
  bool LastLineInView() const;
  // The last line at the bottom of the view.
  void KeepEnd();
  // The gutter's width follows the largest number; true when it changed.
  bool UpdateGutter();
  void MarkerChanged();
  // Notes the last line as seen when it is in view.
  void NoteSeen();
  void UpdateScrollBars();
  struct Bar {
    int max = 0;
    UINT page = 0;
    int pos = 0;
    bool set = false;
  };
  void SetBar(int bar, int max, size_t page, size_t pos);
  std::pair<int, int> ThumbOf(int bar, const Bar& b) const;
  void ScrollTo(size_t top, size_t left);
  void ScrollCaretIntoView();
  void MoveCaret(const Position& to, bool extend);
  // One handler per message.
  void OnSize();
  LRESULT OnGetText(size_t capacity, wchar_t* out) const;
  // Ctrl+wheel: the font size; else the lines scroll.
  void OnMouseWheel(WPARAM wParam);
  void OnSetFocus();
  void OnKillFocus();
  // A click on the marker follows the end; elsewhere it places the caret and starts a drag.
  void OnButtonDown(WPARAM keys, POINT at);
  void OnMouseMove(POINT at);
  void OnDragTimer();
  void EndDrag(bool buttonUp);
  void SelectWordAt(POINT at);
  // `at` in screen coordinates, {-1, -1} from the keyboard.
  void ShowContextMenu(POINT at);
  void OnKey(WPARAM key);
  void OnScroll(int bar, WORD request);
  Position HitTest(int x, int y) const;
  size_t LineLength(size_t line) const { return LineText(line).size(); }
  int TextLeft() const;
  int VisibleColumns() const;
  void PlaceCaret();
  void MakeFonts();
  // Pixels at 96 DPI to pixels at the view's DPI.
  int Px(int pixels96) const { return MulDiv(pixels96, static_cast<int>(dpi_), 96); }
  std::wstring AllText() const;

  Options options_;
  const Source* source_ = nullptr;
  UniqueFont font_, linkFont_;
  int lineHeight_ = 16, charWidth_ = 8;
  UINT dpi_ = 96;
  size_t top_ = 0, left_ = 0;
  size_t widest_ = 0;
  Position anchor_, caret_;
  bool dragging_ = false;
  bool focused_ = false;
  unsigned paints_ = 0;
  UniqueBitmap backBuffer_;
  SIZE bufferSize_{};
  std::vector<PaintedRow> painted_;
  int wheelRest_ = 0;
  Bar vertical_, horizontal_;  // as last set
  size_t known_ = 0;           // lines the view has been told of
  size_t rows_ = 0;            // lines that fitted at the last layout
  size_t digits_ = 3;          // of the gutter's largest number
  size_t seenNumber_ = 0;      // the number of the last line the reader had in view
  std::wstring markerText_;
  RECT markerShown_{};
  std::vector<COLORREF> track_;
};

}  // namespace winui
