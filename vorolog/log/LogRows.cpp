/*
 * Maps between rows, pieces and markers, and finds the strongest highlight of a stretch of either.
 * Rank turns a piece into its place among the shown ones, and the row of a marker is that place
 * plus the number of markers above it; the other row questions build on this. Strip walks the
 * pixel rows, turns their row ranges into ranks and asks the index for the lowest colour. The
 * binary searches need the filter, the markers and the index to be sorted.
 */
#include "vorolog/log/LogRows.h"

#include <algorithm>
#include <iterator>

namespace vorolog {

void HighlightIndex::Add(size_t line, uint8_t colour) {
  // Tested before the entry is added: entry 64 finds a size of 64 and opens the second block.
  if (lines_.size() % kBlock == 0)
    strongest_.push_back(colour);
  else
    strongest_.back() = std::min(strongest_.back(), colour);
  lines_.push_back(static_cast<uint32_t>(line));
  colours_.push_back(colour);
}

void HighlightIndex::TruncateFrom(size_t line) {
  size_t keep = static_cast<size_t>(std::lower_bound(lines_.begin(), lines_.end(), line) - lines_.begin());
  lines_.resize(keep);
  colours_.resize(keep);
  strongest_.resize((keep + kBlock - 1) / kBlock);
  // A block cut short may owe its summary to a dropped entry, so it is worked out again: keeping
  // 130 entries leaves three blocks, the last one over entries 128 and 129.
  if (keep % kBlock != 0)
    strongest_.back() =
        *std::min_element(colours_.begin() + static_cast<std::ptrdiff_t>(keep - keep % kBlock), colours_.end());
}

uint8_t HighlightIndex::ColourOf(size_t line) const {
  auto at = std::lower_bound(lines_.begin(), lines_.end(), line);
  if (at == lines_.end() || *at != line) return kNoHighlight;
  return colours_[static_cast<size_t>(at - lines_.begin())];
}

uint8_t HighlightIndex::StrongestIn(size_t first, size_t end) const {
  size_t at = static_cast<size_t>(std::lower_bound(lines_.begin(), lines_.end(), first) - lines_.begin());
  const size_t stop = static_cast<size_t>(std::lower_bound(lines_.begin(), lines_.end(), end) - lines_.begin());
  uint8_t best = kNoHighlight;
  // Whole blocks by their summary, the ends one by one; red cannot be beaten.
  while (at < stop && best != kRed) {
    // From entry 60 up to 200, entries 60 to 63 are read singly, two summaries cover 64 to 191,
    // and 192 to 199 are read singly again.
    if (at % kBlock == 0 && at + kBlock <= stop) {
      best = std::min(best, strongest_[at / kBlock]);
      at += kBlock;
    } else {
      best = std::min(best, colours_[at++]);
    }
  }
  return best;
}

size_t LogRows::Rank(size_t piece) const {
  if (!filter_) return std::min(piece, pieces_);
  return static_cast<size_t>(std::lower_bound(filter_->begin(), filter_->end(), piece) - filter_->begin());
}

// Markers are few and in the order of the pieces they stand before.
LogRows::Row LogRows::At(size_t row) const {
  size_t before = 0;
  for (; before < markers_.size(); ++before) {
    // Each marker above pushes this one down a row: without a filter, two markers before piece 2
    // take rows 2 and 3, so row 4 shows piece 2.
    const size_t at = Rank(markers_[before].before) + before;
    if (at == row) return {true, before};
    if (at > row) break;
  }
  const size_t shown = row - before;
  return {false, filter_ && shown < filter_->size() ? (*filter_)[shown] : shown};
}

size_t LogRows::RowOf(size_t piece) const {
  // upper_bound also counts the markers that stand right before `piece`, as they are above its
  // row.
  const size_t markersBefore =
      static_cast<size_t>(std::upper_bound(markers_.begin(), markers_.end(), piece,
                                           [](size_t p, const LogMarker& m) { return p < m.before; }) -
                          markers_.begin());
  return Rank(piece) + markersBefore;
}

size_t LogRows::PieceAt(size_t row) const {
  const Row r = At(row);
  return r.marker ? markers_[r.index].before : r.index;
}

std::optional<size_t> LogRows::NumberedPiece(size_t row) const {
  const Row r = At(row);
  if (!r.marker) return r.index;
  const size_t rank = Rank(markers_[r.index].before);
  if (rank == 0) return std::nullopt;
  return filter_ ? (*filter_)[rank - 1] : rank - 1;
}

size_t LogRows::ShownBefore(size_t row) const {
  // Markers are few: each one before `row` is a row that shows no piece.
  size_t before = 0;
  while (before < markers_.size() && Rank(markers_[before].before) + before < row) ++before;
  return row - before;
}

uint8_t LogRows::StrongestShown(size_t first, size_t end) const {
  if (!filter_) return highlights_.StrongestIn(first, end);
  const std::vector<size_t>& shown = *filter_;
  end = std::min(end, shown.size());
  if (first >= end) return kNoHighlight;
  // Matches side by side are a range of pieces; else each match is looked up.
  if (shown[end - 1] - shown[first] == end - 1 - first)
    return highlights_.StrongestIn(shown[first], shown[end - 1] + 1);
  uint8_t best = kNoHighlight;
  for (size_t i = first; i < end && best != kRed; ++i) best = std::min(best, highlights_.ColourOf(shown[i]));
  return best;
}

std::vector<LogRows::StripMark> LogRows::Strip(int stripRows, StripRule rule) const {
  std::vector<StripMark> marks;
  const size_t count = Count();
  if (count == 0 || highlights_.Lines().empty()) return marks;
  size_t first = 0, shownFirst = 0;
  for (int stripRow = 0; stripRow < stripRows; ++stripRow) {
    const size_t end = rule(stripRow + 1, count, stripRows);
    // With more pixel rows than rows, several can end at the same row; those get no mark and
    // `first` stays, so no row is left out or counted twice.
    if (end <= first) continue;
    const size_t shownEnd = ShownBefore(end);
    const uint8_t colour = StrongestShown(shownFirst, shownEnd);
    if (colour != kNoHighlight) marks.push_back({first, colour});
    first = end;
    shownFirst = shownEnd;
  }
  // The strongest (red) first.
  std::stable_sort(marks.begin(), marks.end(),
                   [](const StripMark& a, const StripMark& b) { return a.colour < b.colour; });
  return marks;
}

}  // namespace vorolog
