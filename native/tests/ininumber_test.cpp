/*
 * Tests ParseIniInteger in three ways: against a table of known texts, by writing 32-bit values
 * and reading them back, and against a reference on random texts made mostly of digits, signs and
 * hex letters. CheckIniInteger returns an empty string when parser and reference agree.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "native/support/Generate.h"
#include "native/support/IninumberCases.h"
#include "native/support/IninumberProperties.h"

namespace {
using native::CheckIniInteger;

TEST(IniInteger, Table) {
  for (const ininumber::Case& c : ininumber::kCases) {
    // The preset shows up if a text is accepted without a value being stored; for refused texts
    // the value is not compared.
    long long value = 12345;
    EXPECT_EQ(fen::ParseIniInteger(c.text, value), c.accepted) << native::Show(std::string(c.text));
    if (c.accepted) {
      EXPECT_EQ(value, c.value) << c.text;
    }
    EXPECT_EQ(CheckIniInteger(c.text), "");
  }
  long long value = 0;
  // The explicit length keeps the zero byte in the string, so this is a digit with something after
  // it, not a plain "1".
  EXPECT_FALSE(fen::ParseIniInteger(std::string("1\0", 2), value));
}

// Every 32-bit value written in decimal, or as its hex pattern, reads back.
TEST(IniInteger, WrittenValuesReadBack) {
  native::Rng rng(99);
  for (int round = 0; round < 20000; ++round) {
    const auto bits = static_cast<uint32_t>(rng());
    const auto n = static_cast<int32_t>(bits);
    char hex[32];
    // Odd rounds write short upper-case hex, even ones eight padded lower-case digits. The pattern
    // must read back as the signed value: 0xFFFFFFFF as -1.
    std::snprintf(hex, sizeof hex, round % 2 ? "0x%X" : "0X%08x", bits);
    for (const std::string& text : {std::to_string(n), std::string(hex)}) {
      long long value = 0;
      ASSERT_TRUE(fen::ParseIniInteger(text, value)) << text;
      ASSERT_EQ(value, n) << text;
    }
  }
}

TEST(IniInteger, RandomTextsAgreeWithTheReference) {
  native::Rng rng(5);
  const std::string chars = "0000123456789aFfxX+- ";
  for (int round = 0; round < 50000; ++round)
    ASSERT_EQ(CheckIniInteger(native::RandomRuns(rng, chars, 14, 3)), "") << "round " << round;
}

}  // namespace
