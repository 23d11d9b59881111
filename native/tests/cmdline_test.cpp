/*
 * Tests the quoting that turns an argument list into one command line. Known examples pin the
 * reference splitter first, since the round trips lean on it; exact quoted forms of paths and
 * random argument lists follow. An empty string from CheckCommandLine means the check passed.
 */
#include <gtest/gtest.h>

#include "native/support/CmdlineProperties.h"
#include "native/support/Generate.h"

namespace {
using native::SplitCommandLine;
using V = std::vector<std::wstring>;

// The reference splitter is only worth its round trips if it splits the
// documented examples right.
TEST(CommandLineModel, SplitsTheDocumentedExamples) {
  // Backslashes act as escapes just before a quote: the three in a\\\"b give one backslash and a
  // plain quote, while the four in a\\\\"b c" give two and leave the quote free to open a quoted
  // part.
  struct Case {
    std::wstring line;
    V all;
  } cases[] = {
      {LR"(p "abc" d e)", {L"p", L"abc", L"d", L"e"}},
      {LR"(p a\\\b d"e f"g h)", {L"p", LR"(a\\\b)", L"de fg", L"h"}},
      {LR"(p a\\\"b c d)", {L"p", LR"(a\"b)", L"c", L"d"}},
      {LR"(p a\\\\"b c" d e)", {L"p", LR"(a\\b c)", L"d", L"e"}},
      {LR"(p a"b"" c d)", {L"p", LR"(ab" c d)"}},
      {L"p \t  x\t\ty  ", {L"p", L"x", L"y"}},
      {LR"(p "" "")", {L"p", L"", L""}},
      // The program name knows no escapes.
      {LR"("C:\Program Files\p.exe" x)", {LR"(C:\Program Files\p.exe)", L"x"}},
      {LR"(C:\a\"b c)", {LR"(C:\a\"b)", L"c"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.all) << native::Show(c.line);
}

// What robocopy is actually handed for the folder arguments.
TEST(CommandLineQuoting, ExactQuotingOfPaths) {
  struct Case {
    std::wstring argument, quoted;
  } cases[] = {
      {LR"(C:\src\)", LR"("C:\src\\")"},
      {LR"(C:\src\\)", LR"("C:\src\\\\")"},
      {LR"(C:\Program Files\Voro Daten)", LR"("C:\Program Files\Voro Daten")"},
      {LR"(\\server\share\)", LR"("\\server\share\\")"},
      {LR"(say "hi")", LR"("say \"hi\"")"},
      {LR"(back\"slash)", LR"("back\\\"slash")"},
      {L"", LR"("")"},
      {L"\\", LR"("\\")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shiftra::QuoteArgument(c.argument), c.quoted) << native::Show(c.argument);
    EXPECT_EQ(native::CheckCommandLine(L"robocopy.exe", {c.argument}), "");
  }
}

TEST(CommandLineQuoting, RandomArgumentVectorsRoundTrip) {
  native::Rng rng(20240611);
  const std::wstring argumentChars = L"\\\\\\\"\" \tab:.\u00E4\u20AC\n/";
  // There is no quote in this set, as a program name has no escape that could carry one.
  const std::wstring programChars = L"\\ aZ.:\u00FC";
  for (int round = 0; round < 20000; ++round) {
    std::wstring program = native::RandomRuns(rng, programChars, 8, 4);
    if (!native::UsableProgram(program)) program += L"x.exe";
    V arguments(native::Pick(rng, 7));
    for (std::wstring& argument : arguments) argument = native::RandomRuns(rng, argumentChars, 10, 9);
    ASSERT_EQ(native::CheckCommandLine(program, arguments), "") << "round " << round;
  }
}

}  // namespace
