// A reference model of the viewer's rows, written apart from the unit: the
// rows are laid out one by one in a list (each shown piece, each marker
// before the first shown piece at or after the one it stands before), and
// every question is answered by walking that list; a pixel row of the strip
// looks at each row it stands for.
#pragma once
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "native/support/Check.h"
#include "native/support/Generate.h"
#include "vorolog/log/LogRows.h"

namespace native {

using vorolog::LogRows;

// What the window holds: pieces, the filter's pieces, markers, and each
// piece's highlight (kNoHighlight for none).
struct RowsInput {
  size_t pieces = 0;
  bool filtered = false;
  std::vector<size_t> matches;              // ascending, each below `pieces`
  std::vector<vorolog::LogMarker> markers;  // ascending by the piece they stand before
  std::vector<uint8_t> colours;             // one per piece
};

inline std::vector<LogRows::Row> RowsModel(const RowsInput& in) {
  std::vector<size_t> shown = in.matches;
  if (!in.filtered) {
    shown.clear();
    for (size_t p = 0; p < in.pieces; ++p) shown.push_back(p);
  }
  std::vector<LogRows::Row> rows;
  size_t marker = 0;
  for (size_t piece : shown) {
    while (marker < in.markers.size() && in.markers[marker].before <= piece) rows.push_back({true, marker++});
    rows.push_back({false, piece});
  }
  while (marker < in.markers.size()) rows.push_back({true, marker++});
  return rows;
}

// The view's rule: pixel row r stands for the rows from r * rows / stripRows, rounded up.
inline size_t ViewStripRule(int stripRow, size_t rows, int stripRows) {
  return (static_cast<size_t>(stripRow) * rows + static_cast<size_t>(stripRows) - 1) /
         static_cast<size_t>(stripRows);
}
// Another even split, rounded down, so the unit follows the rule it is given.
inline size_t FloorStripRule(int stripRow, size_t rows, int stripRows) {
  return static_cast<size_t>(stripRow) * rows / static_cast<size_t>(stripRows);
}

inline std::vector<LogRows::StripMark> StripModel(const RowsInput& in, const std::vector<LogRows::Row>& rows,
                                                  int stripRows, LogRows::StripRule rule) {
  std::vector<LogRows::StripMark> marks;
  for (int s = 0; s < stripRows; ++s) {
    const size_t from = rule(s, rows.size(), stripRows), to = rule(s + 1, rows.size(), stripRows);
    uint8_t best = vorolog::kNoHighlight;
    for (size_t r = from; r < to; ++r)
      if (!rows[r].marker) best = std::min(best, in.colours[rows[r].index]);
    if (best != vorolog::kNoHighlight) marks.push_back({from, best});
  }
  std::stable_sort(marks.begin(), marks.end(),
                   [](const LogRows::StripMark& a, const LogRows::StripMark& b) { return a.colour < b.colour; });
  return marks;
}

inline vorolog::HighlightIndex IndexOf(const std::vector<uint8_t>& colours) {
  vorolog::HighlightIndex index;
  for (size_t p = 0; p < colours.size(); ++p)
    if (colours[p] != vorolog::kNoHighlight) index.Add(p, colours[p]);
  return index;
}

inline std::string ShowRow(const LogRows::Row& row) {
  return (row.marker ? "marker " : "piece ") + std::to_string(row.index);
}

// Every question the window asks, against the model.
inline std::string CheckRows(const RowsInput& in, const std::vector<int>& stripRows) {
  const vorolog::HighlightIndex index = IndexOf(in.colours);
  const LogRows unit(in.pieces, in.filtered ? &in.matches : nullptr, in.markers, index);
  const std::vector<LogRows::Row> rows = RowsModel(in);
  if (unit.Count() != rows.size())
    return "count " + std::to_string(unit.Count()) + ", model " + std::to_string(rows.size());
  std::optional<size_t> lastPiece;
  for (size_t r = 0; r < rows.size(); ++r) {
    const LogRows::Row at = unit.At(r);
    if (!(at == rows[r])) return "row " + std::to_string(r) + ": " + ShowRow(at) + ", model " + ShowRow(rows[r]);
    const size_t piece = rows[r].marker ? in.markers[rows[r].index].before : rows[r].index;
    if (unit.PieceAt(r) != piece) return "piece at row " + std::to_string(r);
    if (!rows[r].marker) lastPiece = rows[r].index;
    if (unit.NumberedPiece(r) != lastPiece) return "numbered piece of row " + std::to_string(r);
  }
  for (size_t piece = 0; piece <= in.pieces + 1; ++piece) {
    // The first row showing this piece or a later one, or a marker of a later one.
    size_t first = 0;
    while (first < rows.size() &&
           (rows[first].marker ? in.markers[rows[first].index].before <= piece : rows[first].index < piece))
      ++first;
    if (unit.RowOf(piece) != first)
      return "row of piece " + std::to_string(piece) + ": " + std::to_string(unit.RowOf(piece)) + ", model " +
             std::to_string(first);
  }
  for (int height : stripRows)
    for (LogRows::StripRule rule : {&ViewStripRule, &FloorStripRule})
      if (unit.Strip(height, rule) != StripModel(in, rows, height, rule))
        return "strip of " + std::to_string(height) + " pixel rows";
  return "";
}

// The index's answers against the colours themselves, also after it forgot
// the lines from `cut` on and took them again.
inline std::string CheckIndex(const std::vector<uint8_t>& colours, size_t cut) {
  vorolog::HighlightIndex index = IndexOf(colours);
  index.TruncateFrom(cut);
  for (size_t p = cut; p < colours.size(); ++p)
    if (colours[p] != vorolog::kNoHighlight) index.Add(p, colours[p]);
  const size_t n = colours.size();
  for (size_t p = 0; p <= n; ++p) {
    const uint8_t own = p < n ? colours[p] : vorolog::kNoHighlight;
    if (index.ColourOf(p) != own) return "colour of " + std::to_string(p);
  }
  // Every end from a few starts (every start would be quadratic), so that a
  // block's summary is tried against ranges that end one short of it.
  for (size_t first = 0; first <= n; first += 1 + first / 8) {
    uint8_t best = vorolog::kNoHighlight;
    for (size_t end = first; end <= n + 1; ++end) {
      if (end > first && end - 1 < n) best = std::min(best, colours[end - 1]);
      if (index.StrongestIn(first, end) != best)
        return "strongest of [" + std::to_string(first) + ", " + std::to_string(end) + ")";
    }
  }
  return "";
}

// A window's worth drawn from `rng`: few or many pieces, highlights sparse
// or dense, runs of matches side by side and apart, markers bunched.
inline RowsInput RandomRows(Rng& rng) {
  RowsInput in;
  in.pieces = Pick(rng, 4) == 0 ? Pick(rng, 4) : Pick(rng, Pick(rng, 2) ? 40 : 700);
  const size_t dense = 1 + Pick(rng, 6);
  in.colours.assign(in.pieces, vorolog::kNoHighlight);
  for (uint8_t& c : in.colours)
    if (Pick(rng, dense) == 0) c = static_cast<uint8_t>(Pick(rng, 6));
  in.filtered = Pick(rng, 2) == 0;
  const size_t keep = 1 + Pick(rng, 4);
  for (size_t p = 0; p < in.pieces; ++p)
    if (Pick(rng, keep) == 0) in.matches.push_back(p);
  const size_t markers = Pick(rng, 3) == 0 ? 0 : Pick(rng, 8);
  for (size_t m = 0; m < markers; ++m) in.markers.push_back({Pick(rng, in.pieces + 2), 0});
  std::sort(in.markers.begin(), in.markers.end(),
            [](const vorolog::LogMarker& a, const vorolog::LogMarker& b) { return a.before < b.before; });
  return in;
}

}  // namespace native
