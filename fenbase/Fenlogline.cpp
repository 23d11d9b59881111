// Line assembly of the log writer; no Windows API, so it builds natively too.
#include <cstring>

#include "fenbase/Fenlogfile.h"

namespace {
constexpr size_t kBuffer = 512;
constexpr size_t kSecond = 35;
constexpr size_t kThird = 70;

void Place(char* buffer, size_t at, const std::string& text, size_t room) {
  // The texts are C strings to the writer: a NUL ends them.
  size_t n = strnlen(text.c_str(), text.size());
  std::memcpy(buffer + at, text.data(), n < room ? n : room);
}
}  // namespace

std::string FenLogfile::FormatLine(const std::string& first, const std::string& second, const std::string& third) {
  char buffer[kBuffer];
  std::memset(buffer, ' ', sizeof buffer);
  Place(buffer, 0, first, kBuffer);
  Place(buffer, kSecond, second, kBuffer - kSecond);
  // The terminator needs the last position.
  size_t thirdLength = strnlen(third.c_str(), third.size());
  if (thirdLength > kBuffer - kThird - 1) thirdLength = kBuffer - kThird - 1;
  std::memcpy(buffer + kThird, third.data(), thirdLength);
  return std::string(buffer, kThird + thirdLength);
}
