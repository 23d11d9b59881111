// What holds for every argument list the parser is given: a wrong list says
// why, a run has what it needs, and neither the order of the switches nor
// "-" for "/" changes the outcome.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "native/support/Check.h"
#include "shiftra/command/Invocation.h"

namespace native {

// The error text is left out of the comparison, so two usage errors with different wording still
// count as the same outcome.
inline bool SameInvocation(const shiftra::Invocation& a, const shiftra::Invocation& b) {
  return a.mode == b.mode && a.master == b.master && a.userName == b.userName &&
         a.fetchSettings == b.fetchSettings && a.silent == b.silent && a.reportCopy == b.reportCopy &&
         (a.mode == shiftra::Invocation::Mode::Usage) == (b.mode == shiftra::Invocation::Mode::Usage);
}

inline std::string Describe(const std::vector<std::wstring>& arguments) {
  std::string out;
  for (const std::wstring& argument : arguments) out += Show(argument) + " ";
  return out;
}

// Parses the list as given, reversed and with dashes, and returns the first broken rule, or an
// empty string when all hold.
inline std::string CheckInvocation(const std::vector<std::wstring>& arguments) {
  using Mode = shiftra::Invocation::Mode;
  const shiftra::Invocation parsed = shiftra::ParseInvocation(arguments);
  const std::string where = " for " + Describe(arguments);
  // Fails both ways: a usage error without a text, and a text with any other mode.
  if ((parsed.mode == Mode::Usage) != !parsed.error.empty()) return "an error text without a usage error" + where;
  if (parsed.mode == Mode::Run || parsed.mode == Mode::Check) {
    if (parsed.userName.empty()) return "a run without a user name" + where;
    // Exactly one of the two may hold: master set with no settings answer, or master unset with
    // one.
    if (parsed.master == parsed.fetchSettings.has_value())
      return "the settings answer must come with the follow run alone" + where;
  }
  if (arguments.empty() != (parsed.mode == Mode::Window)) return "the window without an empty list" + where;
  // Reversing would expose a parser that lets the first or last of two conflicting switches win.
  std::vector<std::wstring> reversed(arguments.rbegin(), arguments.rend());
  if (!SameInvocation(parsed, shiftra::ParseInvocation(reversed))) return "the order matters" + where;
  std::vector<std::wstring> dashed = arguments;
  // Only a leading slash is swapped, so slashes further inside an argument stay.
  for (std::wstring& argument : dashed)
    if (!argument.empty() && argument[0] == L'/') argument[0] = L'-';
  if (!SameInvocation(parsed, shiftra::ParseInvocation(dashed))) return "\"-\" differs from \"/\"" + where;
  return {};
}

}  // namespace native
