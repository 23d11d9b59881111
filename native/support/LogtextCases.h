// Known log files and what the viewer shows for each: the text of every
// line and its number in the gutter. Shared by the native property tests,
// the Windows unit tests and the window tests, and checked against the
// reference model in each of them.
#pragma once
#include <string>
#include <vector>

#include "native/support/LogtextProperties.h"

namespace native {

struct LogCase {
  const char* what;
  std::string bytes;
  std::vector<ShownLine> shown;
};

inline const std::vector<LogCase>& LogCases() {
  const std::u16string a124(124, u'a'), b124(124, u'b');
  // One row a line: bytes written as the log holds them.
  // clang-format off
  static const std::vector<LogCase> cases = {
      {"empty file", "", {}},
      {"CR LF lines", "eins\r\nzwei\r\n", {{u"eins", 1}, {u"zwei", 2}}},
      {"LF only and an unfinished last line", "eins\nzwei", {{u"eins", 1}, {u"zwei", 2}}},
      {"empty lines stay", "\r\n\r\nx\r\n", {{u"", 1}, {u"", 2}, {u"x", 3}}},
      {"300 characters give 124, 124 and 52, all of line 1",
       std::string(124, 'a') + std::string(124, 'b') + std::string(52, 'c') + "\r\nnach\r\n",
       {{a124, 1}, {b124, 1}, {std::u16string(52, u'c'), 1}, {u"nach", 2}}},
      // The 125th byte is the line end: the read stops before it and the
      // next read returns it alone, as one more piece of the same line.
      {"exactly 124 then CR LF", std::string(124, 'a') + "\r\nx\r\n", {{a124, 1}, {u"", 1}, {u"x", 2}}},
      {"123 then CR LF fits", std::string(123, 'a') + "\r\n", {{std::u16string(123, u'a'), 1}}},
      {"lone CR is a character", "a\rb\r\n", {{u"a\rb", 1}}},
      {"CR CR LF keeps one CR", "a\r\r\n", {{u"a\r", 1}}},
      {"CR at the end of the file stays", "a\r", {{u"a\r", 1}}},
      {"a zero byte ends what the line shows", std::string("ab\0cd\r\nx", 8), {{u"ab", 1}, {u"x", 2}}},
      {"bytes after a zero still count to 124", std::string("a\0", 2) + std::string(130, 'z') + "\n",
       {{u"a", 1}, {std::u16string(8, u'z'), 1}}},
      {"UTF-8 Ü and ü", "\xC3\x9C" "berweisung f\xC3\xBC" "r M\xC3\xBC" "ller\r\n", {{u"Überweisung für Müller", 1}}},
      {"ANSI umlauts", "Gr\xFC\xDF" "e\r\n", {{u"Grüße", 1}}},
      // In Windows-1252 "ß…" happens to be a valid UTF-8 pair; the line as a
      // whole is not UTF-8.
      {"Windows-1252 text with a pair that looks like UTF-8", "\x84Stra\xDF" "e\x93 Ma\xDF\x85\r\n",
       {{u"„Straße“ Maß…", 1}}},
      {"the same text in UTF-8", "\xE2\x80\x9EStra\xC3\x9F" "e\xE2\x80\x9C Ma\xC3\x9F\xE2\x80\xA6\r\n",
       {{u"„Straße“ Maß…", 1}}},
      {"ANSI and UTF-8 in one line read as ANSI", "Gr\xFC\xDF" "e \xE2\x82\xAC 5\r\n", {{u"Grüße â‚¬ 5", 1}}},
      {"an ANSI line still shows the UTF-8 Ü and ü", "\xC3\x9C" "ber \xE4" "rger f\xC3\xBC" "r\r\n",
       {{u"Über ärger für", 1}}},
      {"each line decided on its own", "\xE4\r\n\xC3\xA4\r\n", {{u"ä", 1}, {u"ä", 2}}},
      {"a character cut by the piece's end shows whole at that end",
       std::string(123, 'a') + "\xC3\xA4" "b\r\n",
       {{std::u16string(123, u'a') + u"ä", 1}, {u"b", 1}}},
      {"the rest of a cut character may come after a piece that shows nothing",
       std::string(123, 'a') + "\xC3" + std::string(1, '\0') + std::string(123, 'z') + "\xA4" "b\r\n",
       {{std::u16string(123, u'a') + u"ä", 1}, {u"", 1}, {u"b", 1}}},
      {"further UTF-8 letters", "Stra\xC3\x9F" "e \xE2\x82\xAC \xC3\x84\xC3\x96\r\n", {{u"Straße € ÄÖ", 1}}},
      {"four bytes give a surrogate pair", "\xF0\x9F\x98\x80\r\n", {{u"\U0001F600", 1}}},
      {"ANSI specials 80-9F", "\x80\x84\x93\x94\x9F\r\n", {{u"€„“”Ÿ", 1}}},
      {"a cut sequence keeps the line ANSI", "\xE2\x82\r\n", {{u"â‚", 1}}},
      {"an overlong form keeps the line ANSI", "\xC0\xAF\r\n", {{u"À¯", 1}}},
      {"an encoded surrogate keeps the line ANSI", "\xED\xA0\x80\r\n", {{u"í\u00A0€", 1}}},
      {"a lead byte before ASCII keeps the line ANSI", "\xC3" "A\r\n", {{u"ÃA", 1}}},
      {"beyond U+10FFFF keeps the line ANSI", "\xF4\x90\x80\x80\r\n", {{u"ô\u0090€€", 1}}},
  };
  // clang-format on
  return cases;
}

}  // namespace native
