/*
 * Compares path normalising, token splitting and character counting with simple models, first on
 * chosen edge texts and then on random ones. The Check functions return an empty string when unit
 * and model agree. NextToken keeps its position between calls, so abandoned sequences and the very
 * first call of a process get tests of their own. Fixed seeds make a failing round repeatable.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "native/support/FenstringsProperties.h"
#include "native/support/Generate.h"

namespace {

// Every run length of each separator kind, and mixed runs, between letters
// and at the start (where two backslashes mean UNC).
TEST(NormalisePathModel, SeparatorRunsOfEveryLength) {
  for (size_t n = 1; n <= 140; ++n) {
    for (const std::string& run : {std::string(n, '\\'), std::string(n, '/')}) {
      ASSERT_EQ(native::CheckNormalisePath("a" + run + "b"), "");
      ASSERT_EQ(native::CheckNormalisePath(run + "srv"), "");
      ASSERT_EQ(native::CheckNormalisePath("p:" + run), "");
    }
    std::string mixed;
    for (size_t i = 0; i < n; ++i) mixed += i % 3 ? '/' : '\\';
    ASSERT_EQ(native::CheckNormalisePath("a" + mixed + "b"), "");
  }
  // The model itself against known results.
  EXPECT_EQ(native::NormaliseModel("a" + std::string(33, '\\') + "b"), "a\\\\b");
  // Three leading backslashes shrink to the two that mark a UNC path, whereas the two leading
  // slashes in the next case leave a single backslash.
  EXPECT_EQ(native::NormaliseModel("\\\\\\server"), "\\\\server");
  EXPECT_EQ(native::NormaliseModel("//server/share"), "\\server\\share");
}

TEST(NormalisePathModel, RandomPaths) {
  native::Rng rng(1);
  const std::string chars = std::string("//\\\\\\a:. \xFC", 10) + '\0';
  for (int round = 0; round < 20000; ++round)
    ASSERT_EQ(native::CheckNormalisePath(native::RandomRuns(rng, chars, 20, 40)), "") << "round " << round;
}

TEST(NextTokenModel, RandomTextsAndDelimiters) {
  native::Rng rng(2);
  const std::string chars = std::string("a\\<>b", 5) + '\0';
  const char* delimiters[] = {"\\", "<>", "\\\\", "aa", "a<", "<><"};
  for (int round = 0; round < 20000; ++round) {
    const std::string text = native::RandomRuns(rng, chars, 12, 4);
    const std::string delimiter = delimiters[native::Pick(rng, std::size(delimiters))];
    ASSERT_EQ(native::CheckTokens(text, delimiter), "") << "round " << round;
    const std::string next = native::RandomRuns(rng, chars, 8, 3);
    ASSERT_EQ(native::CheckAbandonedSequence(text, native::Pick(rng, 4), next, delimiter), "");
  }
}

TEST(NextTokenModel, EdgeTexts) {
  for (const char* text : {"", "\\", "\\\\", "a\\", "\\a", "aaa", "aaaa", "a\\\\\\b"})
    for (const char* delimiter : {"\\", "aa", "a", "\\\\"})
      EXPECT_EQ(native::CheckTokens(text, delimiter), "") << text << " / " << delimiter;
}

// The position starts as none in a fresh process: run the check in one.
TEST(NextTokenModel, NothingToContinueAtProcessStart) {
  // The threadsafe style starts the test program anew for the child. A plain fork would copy the
  // position that earlier tests left behind, and the check would no longer see a fresh start.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child reports through its exit code: 0 if there was no token, 1 if one came back.
  EXPECT_EXIT(std::exit(FenStrings().NextToken(nullptr, "\\") == nullptr ? 0 : 1), testing::ExitedWithCode(0), "");
}

TEST(CountCharModel, EveryByteValueOverTheWholeLength) {
  native::Rng rng(3);
  std::string all;
  // Counting down puts the zero byte last, so the other 255 values stand before the point where a
  // C string ends. The counter is an int because an unsigned char would never drop below 0.
  for (int c = 255; c >= 0; --c) all += static_cast<char>(c);
  EXPECT_EQ(native::CheckCountChar(all), "");
  EXPECT_EQ(native::CheckCountChar(""), "");
  EXPECT_EQ(native::CheckCountChar(std::string(5000, '\0')), "");
  // The letter is added separately because the hex escape would otherwise take it as a further
  // digit.
  const std::string chars = std::string("\\\0\xFF", 3) + 'a';
  for (int round = 0; round < 500; ++round)
    ASSERT_EQ(native::CheckCountChar(native::RandomRuns(rng, chars, 30, 20)), "");
}

}  // namespace
