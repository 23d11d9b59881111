/*
 * Compares FormatLine, which sets three texts in columns within a bounded buffer, with the
 * expected layout for edge lengths, embedded NULs and random bytes; an empty result from
 * CheckFormatLine means that they agree.
 */
#include <gtest/gtest.h>

#include "native/support/FenloglineProperties.h"
#include "native/support/Generate.h"

namespace {
using native::CheckFormatLine;

// Lengths at and around where each column's text reaches the buffer's end.
TEST(FormatLineLayout, TextsAroundTheBufferEnd) {
  // The edge lengths of the columns meet at 512: 35 + 477 and 70 + 442 both give it, and their
  // neighbours fall one short or one past.
  const size_t firsts[] = {0, 34, 35, 36, 70, 71, 511, 512, 513, 10000};
  const size_t seconds[] = {0, 1, 35, 36, 476, 477, 478, 10000};
  const size_t thirds[] = {0, 1, 440, 441, 442, 10000};
  for (size_t f : firsts)
    for (size_t s : seconds)
      for (size_t t : thirds)
        ASSERT_EQ(CheckFormatLine(std::string(f, 'f'), std::string(s, 's'), std::string(t, 't')), "");
}

TEST(FormatLineLayout, NulEndsEachText) {
  using namespace std::string_literals;
  EXPECT_EQ(CheckFormatLine("ab\0cd"s, "\0x"s, "dr\0itte"s), "");
  // Two characters and 68 spaces put the third text at offset 70, although the second is empty.
  EXPECT_EQ(FenLogfile::FormatLine("ab\0cd"s, "", "dr\0itte"s), "ab" + std::string(68, ' ') + "dr");
}

TEST(FormatLineLayout, RandomTextsUpToTenThousandCharacters) {
  native::Rng rng(7);
  const std::string chars = std::string("a Z\t\xFC\r\n", 7) + '\0';
  for (int round = 0; round < 3000; ++round) {
    std::string texts[3];
    for (std::string& text : texts) text = native::RandomRuns(rng, chars, native::Pick(rng, 3) ? 30 : 400, 60);
    ASSERT_EQ(CheckFormatLine(texts[0], texts[1], texts[2]), "") << "round " << round;
  }
}

}  // namespace
