// A reference reading of INI integers, written apart from the parser.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "fenbase/Iniaccessor.h"
#include "native/support/Check.h"

namespace native {

// Whole text: optional sign, then 0x/0X and hex digits, or decimal digits.
// Decimal must fit a signed 32-bit integer; hex is any 32-bit pattern, and a
// minus negates it within 32 bits.
inline std::optional<long long> IniIntegerModel(const std::string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const bool hex = text.size() - i >= 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X');
  std::string digits = text.substr(hex ? i + 2 : i);
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    bool decimal = c >= '0' && c <= '9';
    bool letter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!decimal && !(hex && letter)) return std::nullopt;
  }
  digits.erase(0, digits.find_first_not_of('0'));
  if (digits.size() > (hex ? 8u : 10u)) return std::nullopt;
  const unsigned long long magnitude = digits.empty() ? 0 : std::stoull(digits, nullptr, hex ? 16 : 10);
  if (hex) {
    uint32_t bits = static_cast<uint32_t>(magnitude);
    return static_cast<int32_t>(negative ? 0u - bits : bits);
  }
  const long long value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return value;
}

inline std::string CheckIniInteger(const std::string& text) {
  long long value = 0;
  const bool accepted = fen::ParseIniInteger(text, value);
  const std::optional<long long> want = IniIntegerModel(text);
  if (accepted != want.has_value())
    return Show(text) + (accepted ? " accepted as " + std::to_string(value) : " rejected") + ", expected " +
           (want ? std::to_string(*want) : "rejection");
  if (accepted && value != *want)
    return Show(text) + " read as " + std::to_string(value) + ", expected " + std::to_string(*want);
  return "";
}

}  // namespace native
