#include <gtest/gtest.h>

#include "native/support/Generate.h"
#include "native/support/LogtextCases.h"
#include "native/support/LogtextProperties.h"

namespace {
using native::Lines;

// The model is only worth comparing with if it shows known files right; the
// unit must show them the same, however the file is read.
TEST(LogCases, ModelAndUnitShowEachKnownFile) {
  const vorolog::AnsiTable cp1252 = vorolog::AnsiTable::Cp1252();
  for (const native::LogCase& c : native::LogCases()) {
    EXPECT_EQ(native::ShownModel(c.bytes, cp1252), c.shown) << c.what;
    for (size_t chunk : {0u, 1u, 2u, 3u, 7u, 124u, 125u})
      EXPECT_EQ(native::CheckSplit(c.bytes, {chunk}, cp1252), "") << c.what << ", chunks of " << chunk;
    for (size_t cut = 0; cut <= c.bytes.size(); ++cut)
      EXPECT_EQ(native::CheckGrowth(c.bytes, {cut}, {}, cp1252), "") << c.what << ", cut at " << cut;
  }
}

// Files of line ends, zeros and runs reaching past 124 bytes, read in
// random chunks: whatever the chunks, the lines of a text-mode line read.
TEST(PieceSplitterModel, RandomFilesInRandomChunks) {
  native::Rng rng(31);
  // Line ends, zeros, and bytes that make and break UTF-8 sequences.
  const std::string chars = std::string("\r\r\n\nab\0\xC3\xA4\xBC\x9C\xE2\x82\xF0", 15);
  for (int round = 0; round < 20000; ++round) {
    const std::string bytes = native::RandomRuns(rng, chars, 40, native::Pick(rng, 2) ? 8 : 200);
    std::vector<size_t> chunks(1 + native::Pick(rng, 5));
    for (size_t& c : chunks) c = 1 + native::Pick(rng, native::Pick(rng, 2) ? 4 : 300);
    const vorolog::AnsiTable table = native::ShuffledTable(rng());
    ASSERT_EQ(native::CheckSplit(bytes, {}, table), "") << "round " << round;
    ASSERT_EQ(native::CheckSplit(bytes, chunks, table), "") << "round " << round;
  }
}

// Every cut of files built around the 124-byte boundary and CR LF pairs:
// reading on from the resume point equals a read of the grown file.
TEST(PieceSplitterModel, ResumeAfterGrowthAtEveryCut) {
  const std::string tails[] = {
      "\r\n", "\r", "\n", "\r\r\n", std::string("\0\r\n", 3), "\xC3\xA4\r\n", "\xF0\x9F\x98\x80\n", "\xE4\r\n"};
  for (size_t before : {0u, 1u, 122u, 123u, 124u, 125u, 247u, 248u})
    for (const std::string& tail : tails) {
      const std::string bytes = std::string(before, 'x') + tail + "y\r\n" + tail;
      for (size_t cut = 0; cut <= bytes.size(); ++cut)
        for (size_t chunk : {1u, 124u, 1000u})
          ASSERT_EQ(native::CheckGrowth(bytes, {cut}, {chunk}), "") << before << " then cut " << cut;
    }
}

TEST(PieceSplitterModel, ResumeAfterRepeatedGrowth) {
  native::Rng rng(32);
  const std::string chars = std::string("\r\n\nab\0\xC3\xA4\xE2\x82\xAC", 11);
  for (int round = 0; round < 5000; ++round) {
    const std::string bytes = native::RandomRuns(rng, chars, 30, native::Pick(rng, 2) ? 6 : 260);
    std::vector<size_t> cuts(native::Pick(rng, 5));
    for (size_t& c : cuts) c = native::Pick(rng, bytes.size() + 1);
    std::sort(cuts.begin(), cuts.end());
    const std::vector<size_t> chunks{1 + native::Pick(rng, 130), 1 + native::Pick(rng, 3)};
    ASSERT_EQ(native::CheckGrowth(bytes, cuts, chunks, native::ShuffledTable(round)), "") << "round " << round;
  }
}

// Readers on another thread keep a share of the settled pieces: it must keep
// showing them, across blocks, while the owner drops, appends and clears.
TEST(LogLinesShare, KeepsItsPiecesWhileTheOwnerGoesOn) {
  std::string bytes;
  for (size_t i = 0; i < 5000; ++i) bytes += std::string(i % 200, 'a' + i % 26) + (i % 3 ? "\r\n" : "\xC3\xA4\n");
  const size_t half = bytes.size() / 2 + 1;
  vorolog::LogLines lines;
  vorolog::PieceSplitter first(lines);
  first.Feed(bytes.data(), half);
  first.Finish();
  const vorolog::LogLines share = lines.ShareSettled();
  const std::string settled = bytes.substr(0, bytes.rfind('\n', half - 1) + 1);
  const vorolog::AnsiTable cp1252 = vorolog::AnsiTable::Cp1252();
  ASSERT_EQ(native::CheckShown(share, settled, cp1252), "");
  lines.Truncate(first.Resume().pieces);
  vorolog::PieceSplitter rest(lines, first.Resume());
  rest.Feed(bytes.data() + first.Resume().offset, bytes.size() - first.Resume().offset);
  rest.Finish();
  ASSERT_EQ(native::CheckShown(lines, bytes, cp1252), "");
  EXPECT_EQ(native::CheckShown(share, settled, cp1252), "");
  lines.Clear();
  EXPECT_EQ(native::CheckShown(share, settled, cp1252), "");
}

TEST(DecodeUtf8Model, KnownBytesAgainstTheModel) {
  const vorolog::AnsiTable cp1252 = vorolog::AnsiTable::Cp1252();
  struct Case {
    std::string bytes;
    native::Text16 text;
  } cases[] = {
      {"\xC3\x9C\xC3\xBC", u"Üü"},
      {"\xDC\xFC\x80", u"Üü€"},
      {"\xE0\x9F\xBF", u"à\u0178¿"},       // overlong three-byte form
      {"\xF0\x8F\xBF\xBF", u"ð\u008F¿¿"},  // overlong four-byte form
      {"\xEF\xBF\xBF\xF4\x8F\xBF\xBF", u"\uFFFF\U0010FFFF"},
      {"\xC1\xBF\xF5\x80", u"Á¿õ€"},
      {"\xF0\x9F\x98", u"\u00F0\u0178\u02DC"},  // cut short
  };
  for (const Case& c : cases) {
    EXPECT_EQ(native::DecodeModel(c.bytes, cp1252), c.text) << native::Show(c.bytes);
    EXPECT_EQ(native::CheckDecode(c.bytes, cp1252), "");
  }
}

// Bytes around every boundary of the UTF-8 forms, through a table that
// gives each byte a character of its own.
TEST(DecodeUtf8Model, RandomBytesThroughAShuffledTable) {
  native::Rng rng(33);
  const std::string chars =
      "\x80\xBF\xC0\xC1\xC2\xDF\xE0\xED\xEF\xF0\xF4\xF5\xFF\x9F\xA0\x8F\x90"
      "a";
  for (int round = 0; round < 20000; ++round) {
    const vorolog::AnsiTable table = native::ShuffledTable(rng());
    ASSERT_EQ(native::CheckDecode(native::RandomRuns(rng, chars, 12, 3), table), "") << "round " << round;
  }
}

TEST(DecodeUtf8Model, ValidUtf8DecodesToItsCodePoints) {
  native::Rng rng(34);
  const vorolog::AnsiTable table = native::ShuffledTable(5);
  std::vector<uint32_t> edges{0, 0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFF, 0x10000, 0x10FFFF};
  ASSERT_EQ(native::CheckUtf8RoundTrip(edges, table), "");
  for (int round = 0; round < 20000; ++round) {
    std::vector<uint32_t> codes(native::Pick(rng, 10));
    for (uint32_t& c : codes) c = native::ScalarValue(static_cast<uint32_t>(rng()));
    ASSERT_EQ(native::CheckUtf8RoundTrip(codes, table), "") << "round " << round;
  }
}

}  // namespace
