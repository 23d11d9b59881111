#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

#include "Generate.h"
#include "IninumberProperties.h"

namespace {
using native::CheckIniInteger;

struct Case {
  const char* text;
  bool accepted;
  long long value;
};

TEST(IniInteger, EdgesOfThe32BitRange) {
  const Case cases[] = {
      {"2147483647", true, INT_MAX},        {"2147483648", false, 0},
      {"-2147483648", true, INT_MIN},       {"-2147483649", false, 0},
      {"+2147483647", true, INT_MAX},       {"4294967295", false, 0},
      {"4294967296", false, 0},             {"99999999999999999999999", false, 0},
      {"18446744073709551617", false, 0},   {"00000000002147483647", true, INT_MAX},
      {"0xFFFFFFFF", true, -1},             {"0x80000000", true, INT_MIN},
      {"0x7fffffff", true, INT_MAX},        {"0x100000000", false, 0},
      {"0x00000000FFFFFFFF", true, -1},     {"0xFFFFFFFFFFFFFFFFF", false, 0},
      {"-0x1", true, -1},                   {"-0xFFFFFFFF", true, 1},
      {"-0x80000000", true, INT_MIN},       {"-0", true, 0},
      {"0", true, 0},                       {"0X0", true, 0},
  };
  for (const Case& c : cases) {
    long long value = 12345;
    EXPECT_EQ(fen::ParseIniInteger(c.text, value), c.accepted) << c.text;
    if (c.accepted) EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(CheckIniInteger(c.text), "");
  }
}

TEST(IniInteger, NotAWholeNumber) {
  for (const char* text : {"", "-", "+", "0x", "-0x", "+-1", "--1", "0x-1", " 1", "1 ", "1e3",
                           "0b1", "0x1g", "12a", "0xx1", "x1", "1\n", "\xD9\xA1"}) {
    long long value = 0;
    EXPECT_FALSE(fen::ParseIniInteger(text, value)) << native::Show(std::string(text));
  }
  long long value = 0;
  EXPECT_FALSE(fen::ParseIniInteger(std::string("1\0", 2), value));
}

// Every 32-bit value written in decimal, or as its hex pattern, reads back.
TEST(IniInteger, WrittenValuesReadBack) {
  native::Rng rng(99);
  for (int round = 0; round < 20000; ++round) {
    const auto bits = static_cast<uint32_t>(rng());
    const auto n = static_cast<int32_t>(bits);
    char hex[32];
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
