// What the property checks share: a failure is a readable text, empty means
// the property holds.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

namespace native {

// Printable form of any narrow or wide text: ASCII as is, the rest escaped;
// long texts by their ends and length (libFuzzer keeps the whole input).
template <typename Text>
std::string Show(const Text& text) {
  constexpr size_t kHead = 60, kTail = 20;
  if (text.size() > kHead + kTail + 20)
    return Show(Text(text, 0, kHead)) + "..." + Show(Text(text, text.size() - kTail)) + " (" +
           std::to_string(text.size()) + " characters)";
  std::string out = "\"";
  for (auto c : text) {
    unsigned long u = static_cast<unsigned long>(static_cast<std::make_unsigned_t<decltype(c)>>(c));
    if (u >= 0x20 && u < 0x7F && u != '"' && u != '\\') {
      out += static_cast<char>(u);
    } else {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\x{%lX}", u);
      out += buf;
    }
  }
  return out + "\"";
}

// In fuzz targets: a broken property ends the run; libFuzzer keeps the input.
inline void Require(const std::string& failure) {
  if (failure.empty()) return;
  std::fprintf(stderr, "property violated: %s\n", failure.c_str());
  std::abort();
}

}  // namespace native
