#include <gtest/gtest.h>

#include "native/support/LogrowsProperties.h"

namespace {
using native::RowsInput;

constexpr uint8_t kNone = vorolog::kNoHighlight;

// Windows a user meets: an empty log, markers only, markers before the first
// and after the last piece, a filter with no match, matches side by side and
// apart under a strip taller and shorter than the rows.
TEST(LogRowsModel, KnownWindows) {
  const std::vector<vorolog::LogMarker> ends = {{0, 0}, {0, 0}, {5, 0}};
  const std::vector<uint8_t> mixed = {kNone, 3, kNone, 0, 1, kNone};
  const struct {
    const char* what;
    RowsInput in;
  } cases[] = {
      {"empty", {0, false, {}, {}, {}}},
      {"markers of an empty log", {0, false, {}, {{0, 0}, {0, 0}}, {}}},
      {"no filter", {6, false, {}, {}, mixed}},
      {"markers at both ends", {5, false, {}, ends, {kNone, kNone, 2, kNone, kNone}}},
      {"a marker in the middle", {6, false, {}, {{3, 0}}, mixed}},
      {"filter without matches", {6, true, {}, {{2, 0}}, mixed}},
      {"matches side by side", {6, true, {2, 3, 4}, {{3, 0}}, mixed}},
      {"matches apart", {6, true, {0, 3, 5}, ends, mixed}},
  };
  for (const auto& c : cases) EXPECT_EQ(native::CheckRows(c.in, {1, 2, 3, 5, 40}), "") << c.what;
}

// A red line among many rows wins its pixel row over every other colour,
// also when the strip has far fewer pixel rows than the log has lines.
TEST(LogRowsModel, TheStrongestMarkPerPixelRow) {
  RowsInput in{1000, false, {}, {{500, 0}}, std::vector<uint8_t>(1000, kNone)};
  for (size_t p = 0; p < 1000; p += 7) in.colours[p] = 5;
  in.colours[333] = vorolog::kRed;
  in.colours[334] = vorolog::kAmber;
  const vorolog::HighlightIndex index = native::IndexOf(in.colours);
  const vorolog::LogRows rows(in.pieces, nullptr, in.markers, index);
  const std::vector<vorolog::LogRows::StripMark> marks = rows.Strip(10, &native::ViewStripRule);
  ASSERT_FALSE(marks.empty());
  EXPECT_EQ(marks.front().colour, vorolog::kRed) << "the strongest first";
  EXPECT_EQ(marks.front().row, 301u) << "the pixel row that holds row 333";
  EXPECT_EQ(native::CheckRows(in, {1, 10, 999, 1001, 3000}), "");
}

TEST(LogRowsModel, RandomWindowsAgainstTheModel) {
  native::Rng rng(41);
  for (int round = 0; round < 3000; ++round) {
    const RowsInput in = native::RandomRows(rng);
    const std::vector<int> strips = {1, 1 + static_cast<int>(native::Pick(rng, 50)),
                                     1 + static_cast<int>(native::Pick(rng, 1500))};
    ASSERT_EQ(native::CheckRows(in, strips), "") << "round " << round;
  }
}

// The block summaries answer ranges as the colours do, across block edges
// and after the index forgot its tail (a line that had not ended grew).
TEST(HighlightIndexModel, RangesAcrossBlocksAndAfterATruncation) {
  native::Rng rng(42);
  for (int round = 0; round < 400; ++round) {
    const size_t n =
        native::Pick(rng, 2) ? 64 * (1 + native::Pick(rng, 4)) + native::Pick(rng, 3) : native::Pick(rng, 300);
    std::vector<uint8_t> colours(n, kNone);
    const size_t dense = 1 + native::Pick(rng, 5);
    for (uint8_t& c : colours)
      if (native::Pick(rng, dense) == 0) c = static_cast<uint8_t>(native::Pick(rng, 6));
    ASSERT_EQ(native::CheckIndex(colours, native::Pick(rng, n + 1)), "") << "round " << round;
  }
  // One red line among grey ones, at each place: ranges that end just before
  // it, or start just after it, stay grey however the blocks lie.
  const std::vector<uint8_t> grey(200, 5);
  for (size_t red = 0; red < grey.size(); ++red) {
    std::vector<uint8_t> colours = grey;
    colours[red] = vorolog::kRed;
    ASSERT_EQ(native::CheckIndex(colours, red), "") << "red at " << red;
  }
}

}  // namespace
