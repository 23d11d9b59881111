// The viewer's rows: the log's pieces (all, or through the filter only those
// with matches) with the viewer's markers between them; and, for the strip
// beside the scroll bar, the strongest highlight of the rows each of its
// pixel rows stands for. The window only draws what this works out.
// Free of the Windows API, so it also builds natively for sanitizers and fuzzers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vorolog {

// Highlight colours by strength: the lowest is the strongest.
constexpr uint8_t kRed = 0, kAmber = 1;
constexpr uint8_t kNoHighlight = 0xFF;

// The highlighted pieces in piece order, and their colours. 5 bytes a
// highlighted piece: a log of 4 billion pieces would not fit in memory anyway.
class HighlightIndex {
 public:
  // `line` comes after every line added before.
  void Add(size_t line, uint8_t colour);
  // Forgets the lines from `line` on.
  void TruncateFrom(size_t line);
  // The colour of a line, or kNoHighlight.
  uint8_t ColourOf(size_t line) const;
  // The strongest colour of the lines in [first, end), or kNoHighlight.
  uint8_t StrongestIn(size_t first, size_t end) const;
  const std::vector<uint32_t>& Lines() const { return lines_; }
  const std::vector<uint8_t>& Colours() const { return colours_; }
  size_t Bytes() const {
    return lines_.capacity() * sizeof(uint32_t) + colours_.capacity() + strongest_.capacity();
  }

 private:
  std::vector<uint32_t> lines_;
  std::vector<uint8_t> colours_;
  // The strongest colour of each block of kBlock entries, so that a range
  // of many highlighted lines is answered without walking each.
  static constexpr size_t kBlock = 64;
  std::vector<uint8_t> strongest_;
};

// A line of the viewer's own between the log's: it stands before a piece.
struct LogMarker {
  size_t before = 0;  // the piece it stands before; markers come in this order
  uint32_t msOfDay = 0;
};

// The rows over what the window holds now; made afresh for each question.
class LogRows {
 public:
  // A row holds a piece of the log or a marker (its index in either).
  struct Row {
    bool marker;
    size_t index;
    bool operator==(const Row& o) const { return marker == o.marker && index == o.index; }
  };
  // A mark of the strip: its first row and its colour.
  struct StripMark {
    size_t row;
    uint8_t colour;
    bool operator==(const StripMark& o) const { return row == o.row && colour == o.colour; }
  };
  // The first row a pixel row of the strip stands for, of `rows` in all on
  // `stripRows` pixel rows (the view's own rule).
  using StripRule = size_t (*)(int stripRow, size_t rows, int stripRows);

  // `filter`: the pieces with matches in order, the only ones shown; null:
  // every piece. Everything is borrowed for the life of this object.
  LogRows(size_t pieces, const std::vector<size_t>* filter, const std::vector<LogMarker>& markers,
          const HighlightIndex& highlights)
      : pieces_(pieces), filter_(filter), markers_(markers), highlights_(highlights) {}

  size_t Count() const { return Shown() + markers_.size(); }
  Row At(size_t row) const;
  // The row of the first piece shown at or after `piece`.
  size_t RowOf(size_t piece) const;
  // The piece a row shows, or the one a marker stands before.
  size_t PieceAt(size_t row) const;
  // The piece whose file line numbers the row: its own; for a marker the
  // shown piece before it (a marker adds no line); none before every piece.
  std::optional<size_t> NumberedPiece(size_t row) const;
  // The strip's marks on `stripRows` pixel rows: per pixel row the strongest
  // highlight of the pieces it stands for, the strongest colours first.
  std::vector<StripMark> Strip(int stripRows, StripRule rule) const;

 private:
  size_t Shown() const { return filter_ ? filter_->size() : pieces_; }
  // Pieces shown before `piece`.
  size_t Rank(size_t piece) const;
  // Pieces shown in the rows before `row`.
  size_t ShownBefore(size_t row) const;
  // The strongest highlight of the shown pieces [first, end) (their ranks).
  uint8_t StrongestShown(size_t first, size_t end) const;

  size_t pieces_;
  const std::vector<size_t>* filter_;
  const std::vector<LogMarker>& markers_;
  const HighlightIndex& highlights_;
};

}  // namespace vorolog
