// Cutting and decoding of the log's bytes, without windows: what a line read
// of 125 bytes on a text-mode file gives, and how the viewer shows each byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogText.h"

namespace {
using namespace vorolog;

std::vector<std::string> Split(const std::string& bytes, size_t chunk = 0) {
  LogLines lines;
  PieceSplitter splitter(lines);
  if (chunk == 0) chunk = bytes.size() ? bytes.size() : 1;
  for (size_t i = 0; i < bytes.size(); i += chunk)
    splitter.Feed(bytes.data() + i, std::min(chunk, bytes.size() - i));
  splitter.Finish();
  std::vector<std::string> out;
  for (size_t i = 0; i < lines.Count(); ++i) out.emplace_back(lines.Bytes(i));
  return out;
}

using Lines = std::vector<std::string>;

TEST(PieceSplitter, CutsAsATextModeLineReadOf125Bytes) {
  const std::string a124(124, 'a'), b52(52, 'b');
  struct Case {
    const char* what;
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"empty file", "", {}},
      {"CR LF lines", "eins\r\nzwei\r\n", {"eins", "zwei"}},
      {"LF only and an unfinished last line", "eins\nzwei", {"eins", "zwei"}},
      {"empty lines stay", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"300 characters give 124, 124, 52", a124 + a124 + b52 + "\r\n", {a124, a124, b52}},
      // The 125th byte is the line end: the read stops before it and the
      // next read returns it alone.
      {"exactly 124 then CR LF", a124 + "\r\nx\r\n", {a124, "", "x"}},
      {"123 then CR LF fits", std::string(123, 'a') + "\r\n", {std::string(123, 'a')}},
      {"lone CR is a character", "a\rb\r\n", {"a\rb"}},
      {"CR CR LF keeps one CR", "a\r\r\n", {"a\r"}},
      {"CR at the end of the file stays", "a\r", {"a\r"}},
      {"a zero byte ends what the line shows", std::string("ab\0cd\r\nx", 8), {"ab", "x"}},
      {"bytes after a zero still count to 124",
       std::string("a\0", 2) + std::string(130, 'z') + "\n", {"a", std::string(8, 'z')}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Split(c.bytes), c.lines) << c.what;
    // Where the reads of the file happen to end must not matter.
    for (size_t chunk : {1u, 2u, 3u, 7u, 124u, 125u})
      EXPECT_EQ(Split(c.bytes, chunk), c.lines) << c.what << ", chunks of " << chunk;
  }
}

// Reading again from the resume point what was appended must give the lines
// a read of the whole grown file gives.
TEST(PieceSplitter, ResumingAfterGrowthEqualsAWholeRead) {
  const std::string full = std::string(70, 'x') + "\r\n" + std::string(123, 'y') + "\r\n" +
                           std::string(124, 'z') + "\r\nkurz\r\n" + std::string(300, 'w') + "\r\nende";
  for (size_t cut = 0; cut <= full.size(); ++cut) {
    LogLines lines;
    PieceSplitter first(lines);
    first.Feed(full.data(), cut);
    first.Finish();
    ASSERT_LE(first.ResumeOffset(), cut);
    lines.Truncate(first.ResumeLines());
    PieceSplitter second(lines, first.ResumeOffset());
    second.Feed(full.data() + first.ResumeOffset(), full.size() - first.ResumeOffset());
    second.Finish();
    std::vector<std::string> got;
    for (size_t i = 0; i < lines.Count(); ++i) got.emplace_back(lines.Bytes(i));
    ASSERT_EQ(got, Split(full)) << "file cut after " << cut << " bytes";
  }
}

TEST(DecodeLine, Utf8SequencesDecodedOtherBytesAnsi) {
  const AnsiTable ansi = AnsiTable::Cp1252();
  struct Case {
    const char* what;
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"Ü and ü in UTF-8", "\xC3\x9C" "bung f\xC3\xBC" "r", u"Übung für"},
      {"Ü and ü in ANSI", "\xDC" "bung f\xFC" "r", u"Übung für"},
      {"further UTF-8 letters", "Stra\xC3\x9F" "e \xE2\x82\xAC \xC3\x84\xC3\x96", u"Straße € ÄÖ"},
      {"four bytes give a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"ANSI specials 80-9F", "\x80\x84\x93\x94\x9F", u"€„“”Ÿ"},
      {"truncated sequence stays ANSI", "\xE2\x82", u"â‚"},
      {"overlong form stays ANSI", "\xC0\xAF", u"À¯"},
      {"encoded surrogate stays ANSI", "\xED\xA0\x80", u"í\u00A0€"},
      {"beyond U+10FFFF stays ANSI", "\xF4\x90\x80\x80", u"ô\u0090€€"},
      {"lead byte before ASCII", "\xC3" "A", u"ÃA"},
  };
  for (const Case& c : cases) {
    LogString got = DecodeLine(c.bytes, ansi);
    EXPECT_EQ(std::u16string(got.begin(), got.end()), c.text) << c.what;
  }
}

}  // namespace
