// Cutting, numbering and decoding of the log's bytes, without windows, as the
// Windows build compiles them and with this system's ANSI code page: known
// files show as the shared table says, and every read, whole, in chunks or
// grown at any cut, shows what the reference model shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "native/support/LogtextCases.h"
#include "native/support/LogtextProperties.h"
#include "vorolog/log/LogFile.h"
#include "vorolog/log/LogText.h"

namespace {
using namespace vorolog;

TEST(LogText, KnownFilesShowAsTheTableSays) {
  const AnsiTable& ansi = SystemAnsiTable();
  for (const native::LogCase& c : native::LogCases()) {
    LogLines lines;
    PieceSplitter splitter(lines);
    splitter.Feed(c.bytes.data(), c.bytes.size());
    splitter.Finish();
    EXPECT_EQ(native::ShownByUnit(lines, ansi), c.shown) << c.what;
    // Where the reads of the file happen to end must not matter.
    for (size_t chunk : {1u, 2u, 3u, 7u, 124u, 125u})
      EXPECT_EQ(native::CheckSplit(c.bytes, {chunk}, ansi), "") << c.what << ", chunks of " << chunk;
    for (size_t cut = 0; cut <= c.bytes.size(); ++cut)
      EXPECT_EQ(native::CheckGrowth(c.bytes, {cut}, {}, ansi), "") << c.what << ", cut at " << cut;
  }
}

// Reading again from the resume point what was appended must show what a
// read of the whole grown file shows.
TEST(LogText, ResumingAfterGrowthShowsWhatAWholeReadShows) {
  const std::string full = std::string(70, 'x') + "\r\n" + std::string(123, 'y') + "\xC3\xBC\r\n" +
                           std::string(124, 'z') + "\r\nkurz \xE4\r\n" + std::string(300, 'w') + "\r\nende";
  for (size_t cut = 0; cut <= full.size(); ++cut)
    ASSERT_EQ(native::CheckGrowth(full, {cut}, {}, SystemAnsiTable()), "") << "file cut after " << cut << " bytes";
}

// Enough lines to fill several blocks of the line store, read as the viewer
// reads a log that grows between reloads.
TEST(LogText, ManyLinesAcrossBlocks) {
  std::string bytes;
  for (size_t i = 0; i < 6000; ++i) {
    bytes += std::string(i % 7 == 0 ? 0 : i % 290, static_cast<char>('a' + i % 26));
    bytes += i % 11 == 0 ? "\xC3\xA4\r\n" : "\r\n";
  }
  std::vector<size_t> cuts;
  for (size_t k = 1; k < 8; ++k) cuts.push_back(bytes.size() * k / 8 + k);
  EXPECT_EQ(native::CheckGrowth(bytes, cuts, {65536}, SystemAnsiTable()), "");
}

}  // namespace
