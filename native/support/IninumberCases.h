// How the INI reader takes integer texts: one table for the Windows build's
// tests and the native ones.
#pragma once
#include <climits>

namespace ininumber {

struct Case {
  const char* text;
  bool accepted;
  long long value;  // when accepted
};

inline constexpr Case kCases[] = {
    // Decimal must fit a signed 32-bit integer.
    {"2147483647", true, INT_MAX},
    {"2147483648", false, 0},
    {"-2147483648", true, INT_MIN},
    {"-2147483649", false, 0},
    {"+2147483647", true, INT_MAX},
    {"4294967295", false, 0},
    {"4294967296", false, 0},
    {"99999999999999999999999", false, 0},
    {"18446744073709551617", false, 0},
    {"00000000002147483647", true, INT_MAX},
    {"-0", true, 0},
    {"0", true, 0},
    // Hex is any 32-bit pattern; a minus negates it within 32 bits.
    {"0xFFFFFFFF", true, -1},
    {"0x80000000", true, INT_MIN},
    {"0x7fffffff", true, INT_MAX},
    {"0x100000000", false, 0},
    {"0x00000000FFFFFFFF", true, -1},
    {"0xFFFFFFFFFFFFFFFFF", false, 0},
    {"0X0", true, 0},
    {"-0x1", true, -1},
    {"-0xFFFFFFFF", true, 1},
    {"-0XFFFFFFFF", true, 1},
    {"-0x80000000", true, INT_MIN},
    // Not a whole number.
    {"", false, 0},
    {"-", false, 0},
    {"+", false, 0},
    {"0x", false, 0},
    {"-0x", false, 0},
    {"+-1", false, 0},
    {"--1", false, 0},
    {"0x-1", false, 0},
    {" 1", false, 0},
    {"1 ", false, 0},
    {"1e3", false, 0},
    {"0b1", false, 0},
    {"0x1g", false, 0},
    {"12a", false, 0},
    {"0xx1", false, 0},
    {"x1", false, 0},
    {"1\n", false, 0},
    {"\xD9\xA1", false, 0},  // a digit of another script
};

}  // namespace ininumber
