// Integer values of INI files; no Windows API, so it builds natively too.
#include <cctype>

#include "fenbase/Iniaccessor.h"

bool fen::ParseIniInteger(const std::string& text, long long& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= text.size()) return false;
  unsigned long long v = 0;
  for (; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    int digit;
    if (std::isdigit(c))
      digit = c - '0';
    else if (base == 16 && std::isxdigit(c))
      digit = std::tolower(c) - 'a' + 10;
    else
      return false;
    v = v * base + digit;
    if (v > 0xFFFFFFFFull) return false;
  }
  // Hex takes all 32 bits (0xFFFFFFFF is -1), and a minus negates within
  // them: -0x80000000 stays in range. Decimal must fit a signed int.
  if (base == 16) {
    unsigned bits = static_cast<unsigned>(v);
    value = static_cast<int>(negative ? 0u - bits : bits);
    return true;
  }
  if (negative ? v > 2147483648ull : v > 2147483647ull) return false;
  value = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
  return true;
}
