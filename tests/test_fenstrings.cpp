/*
 * Checks the small text helpers: path normalising, splitting at a delimiter, counting a character
 * and formatting sizes. Most of it runs as tables whose rows sit at the edges of a rule. The
 * splitter is the one helper with state: its position is shared by the whole process, so a
 * sequence has to be finished before another begins.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fenbase/Fenstrings.h"
#include "fenbase/Fentext.h"

namespace {

struct NormaliseCase {
  std::string in, out;
};

TEST(FenStringsNormalisePath, Table) {
  // Runs of separators shrink in blocks of up to 32: 32 become one, 33 and 64 become two, 65
  // become three. At the start of the text, two or three backslashes leave two, which keeps a
  // server path intact, whereas "//server" loses one and no longer names a server.
  const std::string run32(32, '\\'), run33(33, '\\'), run64(64, '\\'), run65(65, '\\');
  const std::vector<NormaliseCase> cases = {
      {"c:/Voro4000Data", "c:\\Voro4000Data"},
      {"C:\\Prog\\\\Mandanten.ini", "C:\\Prog\\Mandanten.ini"},
      {"p:/Temp//Voro\\\\x", "p:\\Temp\\Voro\\x"},
      {"\\\\server\\share\\x", "\\\\server\\share\\x"},
      {"\\\\\\server", "\\\\server"},
      {"//server/share", "\\server\\share"},
      {"", ""},
      {"p:/Temp/", "p:\\Temp\\"},
      {"a" + run32 + "b", "a\\b"},
      {"a" + run33 + "b", "a\\\\b"},
      {"a" + run64 + "b", "a\\\\b"},
      {"a" + run65 + "b", "a\\\\\\b"},
      {"C:\\Daten\\M\xFCller Co. ..\\x.y", "C:\\Daten\\M\xFCller Co. ..\\x.y"},
      {"///", "\\"},
      {"a\\/b", "a\\b"},
  };
  for (const auto& c : cases) EXPECT_EQ(FenStrings().NormalisePath(c.in), c.out) << "in: " << c.in;
}

// NextToken wants a writable, NUL-terminated buffer, hence the copy. The first call passes it and
// later ones pass nullptr; each token is copied into a string before the buffer goes out of scope.
std::vector<std::string> Tokens(std::string text, const char* delimiter) {
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  std::vector<std::string> out;
  FenStrings s;
  for (char* t = s.NextToken(buffer.data(), delimiter); t; t = s.NextToken(nullptr, delimiter)) out.push_back(t);
  return out;
}

TEST(FenStringsNextToken, Table) {
  using V = std::vector<std::string>;
  // Unlike strtok, neighbouring delimiters give an empty token, and so does one at the start; one
  // at the very end adds none. The delimiter counts as a whole: with "<>", the single "<" in
  // "a<b<>c" does not split.
  EXPECT_EQ(Tokens("p:\\Daten\\Firma", "\\"), (V{"p:", "Daten", "Firma"}));
  EXPECT_EQ(Tokens("p:\\\\Daten", "\\"), (V{"p:", "", "Daten"}));
  EXPECT_EQ(Tokens("\\Daten\\", "\\"), (V{"", "Daten"}));
  EXPECT_EQ(Tokens("ohne", "\\"), (V{"ohne"}));
  EXPECT_EQ(Tokens("", "\\"), (V{""}));
  EXPECT_EQ(Tokens("a<>b<>c", "<>"), (V{"a", "b", "c"}));
  EXPECT_EQ(Tokens("a<b<>c", "<>"), (V{"a<b", "c"}));
}

TEST(FenStringsNextToken, OnePositionForTheWholeProcess) {
  // Both arrays have to outlive the calls that walk them, because nullptr continues inside the
  // buffer passed last.
  char first[] = "a\\b\\c";
  char second[] = "x\\y";
  FenStrings one, two;
  EXPECT_STREQ(one.NextToken(first, "\\"), "a");
  // Another object continues the same sequence.
  EXPECT_STREQ(two.NextToken(nullptr, "\\"), "b");
  // A new buffer abandons the old sequence.
  EXPECT_STREQ(two.NextToken(second, "\\"), "x");
  // "c" from the first buffer is never delivered; object "one" now goes on in the second buffer.
  EXPECT_STREQ(one.NextToken(nullptr, "\\"), "y");
  EXPECT_EQ(one.NextToken(nullptr, "\\"), nullptr);
  EXPECT_EQ(two.NextToken(nullptr, "\\"), nullptr);
}

TEST(FenStringsCountChar, Table) {
  FenStrings s;
  EXPECT_EQ(s.CountChar("p:\\Daten\\Firma", '\\'), 2);
  EXPECT_EQ(s.CountChar("", '\\'), 0);
  EXPECT_EQ(s.CountChar("p:", '\\'), 0);
  // The explicit length is needed, since the literal alone would end at its first NUL.
  EXPECT_EQ(s.CountChar(std::string("a\0a\0", 4), '\0'), 2);  // NUL does not end the walk
  EXPECT_EQ(s.CountChar(std::string("\\\0\\", 3), '\\'), 2);
}

// The one size formatter in both forms: the viewer's status line always
// with a tenth, the wizard's texts without one from 100 on.
TEST(FenTextSizeText, BothFormsAtTheirEdges) {
  // The unit is chosen before rounding, so one byte short of 1 MB reads 1024 KB and not 1,0 MB.
  // Whether the tenth is dropped also depends on the unrounded value: 102349 bytes are 99,95 KB
  // and keep it. TB is the largest unit, so 2048 TB stays as it is.
  struct Row {
    std::uint64_t bytes;
    const wchar_t* always;
    const wchar_t* below100;
  } rows[] = {
      {0, L"0 Bytes", L"0 Bytes"},
      {1, L"1 Byte", L"1 Bytes"},
      {1023, L"1023 Bytes", L"1023 Bytes"},
      {1024, L"1,0 KB", L"1,0 KB"},
      {1536, L"1,5 KB", L"1,5 KB"},
      {99 * 1024 + 973, L"100,0 KB", L"100,0 KB"},  // 99,95 KB: below 100, rounded up
      {100 * 1024, L"100,0 KB", L"100 KB"},
      {1024 * 1024 - 1, L"1024,0 KB", L"1024 KB"},
      {1024 * 1024, L"1,0 MB", L"1,0 MB"},
      {std::uint64_t{5} << 40, L"5,0 TB", L"5,0 TB"},
      {std::uint64_t{2048} << 40, L"2048,0 TB", L"2048 TB"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bytes);
    EXPECT_EQ(fen::SizeText(row.bytes), row.always);
    EXPECT_EQ(fen::SizeText(row.bytes, fen::Tenths::Below100), row.below100);
  }
}

}  // namespace
