// The log line layout, position by position.
#pragma once
#include <algorithm>
#include <string>

#include "fenbase/Fenlogfile.h"
#include "native/support/Check.h"

namespace native {

constexpr size_t kLineBuffer = 512;
constexpr size_t kSecondColumn = 35;
constexpr size_t kThirdColumn = 70;

// The writer sees C strings: a NUL ends a text.
inline std::string CText(const std::string& text) { return std::string(text.c_str()); }

// Line = first text from 0, second from 35 over it, third from 70 to the
// line's end, spaces elsewhere; at most 511 characters (the buffer's last
// place holds the terminator), so long texts are cut, never the layout.
inline std::string CheckFormatLine(const std::string& first, const std::string& second, const std::string& third) {
  const std::string line = FenLogfile::FormatLine(first, second, third);
  const std::string f = CText(first), s = CText(second), t = CText(third);
  auto fail = [&](const std::string& what) {
    return what + " for " + Show(first) + ", " + Show(second) + ", " + Show(third);
  };
  const size_t thirdShown = std::min(t.size(), kLineBuffer - 1 - kThirdColumn);
  if (line.size() != kThirdColumn + thirdShown) return fail("length " + std::to_string(line.size()));
  if (line.find('\0') != std::string::npos) return fail("NUL in line");
  for (size_t i = 0; i < line.size(); ++i) {
    char want;
    if (i >= kThirdColumn)
      want = t[i - kThirdColumn];
    else if (i >= kSecondColumn && i - kSecondColumn < s.size())
      want = s[i - kSecondColumn];
    else
      want = i < f.size() ? f[i] : ' ';
    if (line[i] != want) return fail("position " + std::to_string(i) + " is " + Show(line.substr(i, 1)));
  }
  return "";
}

}  // namespace native
