// A reference splitter following the Windows command-line rules, and the
// round-trip property the quoting must satisfy against it.
#pragma once
#include <string>
#include <vector>

#include "native/support/Check.h"
#include "shiftra/engine/Cmdline.h"

namespace native {

inline bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The arguments after the program name, starting at pos:
//  2n backslashes + quote: n backslashes, the quote opens or closes quoting;
//  2n+1 backslashes + quote: n backslashes and a literal quote;
//  backslashes before anything else are literal;
//  inside quotes, "" is a literal quote and quoting goes on.
inline std::vector<std::wstring> SplitArguments(const std::wstring& line, size_t pos) {
  std::vector<std::wstring> out;
  const size_t n = line.size();
  for (;;) {
    while (pos < n && IsBlank(line[pos])) ++pos;
    if (pos >= n) return out;
    std::wstring argument;
    bool quoted = false;
    while (pos < n && (quoted || !IsBlank(line[pos]))) {
      if (line[pos] == L'\\') {
        size_t run = 0;
        for (; pos < n && line[pos] == L'\\'; ++pos) ++run;
        const bool beforeQuote = pos < n && line[pos] == L'"';
        argument.append(beforeQuote ? run / 2 : run, L'\\');
        if (beforeQuote && run % 2 == 1) {
          argument += L'"';
          ++pos;
        }
      } else if (line[pos] == L'"') {
        if (quoted && pos + 1 < n && line[pos + 1] == L'"') {
          argument += L'"';
          pos += 2;
        } else {
          quoted = !quoted;
          ++pos;
        }
      } else {
        argument += line[pos++];
      }
    }
    out.push_back(argument);
  }
}

// The whole line: the program name has rules of its own (no escapes; quoted
// up to the next quote, else up to the first blank).
inline std::vector<std::wstring> SplitCommandLine(const std::wstring& line) {
  size_t end;
  std::wstring program;
  if (!line.empty() && line[0] == L'"') {
    size_t close = line.find(L'"', 1);
    program = line.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1);
    end = close == std::wstring::npos ? line.size() : close + 1;
  } else {
    for (end = 0; end < line.size() && !IsBlank(line[end]); ++end) {
    }
    program = line.substr(0, end);
  }
  std::vector<std::wstring> all = SplitArguments(line, end);
  all.insert(all.begin(), program);
  return all;
}

// A program is a file path: no quote, no trailing backslash, no NUL.
inline bool UsableProgram(const std::wstring& program) {
  return program.find_first_of(std::wstring(L"\"\0", 2)) == std::wstring::npos &&
         (program.empty() || program.back() != L'\\');
}

// Arguments are anything without NUL (a command line is a C string).
inline std::string CheckCommandLine(const std::wstring& program, const std::vector<std::wstring>& arguments) {
  for (const std::wstring& argument : arguments) {
    const std::wstring quoted = shiftra::QuoteArgument(argument);
    bool framed = quoted.size() >= 2 && quoted.front() == L'"' && quoted.back() == L'"';
    size_t backslashes = 0;
    while (framed && backslashes + 2 < quoted.size() && quoted[quoted.size() - 2 - backslashes] == L'\\')
      ++backslashes;
    if (!framed || backslashes % 2 != 0)
      return "closing quote escaped or missing: " + Show(argument) + " -> " + Show(quoted);
    if (SplitArguments(quoted, 0) != std::vector<std::wstring>{argument})
      return "argument does not come back alone: " + Show(argument) + " -> " + Show(quoted);
  }
  const std::wstring line = shiftra::BuildCommandLine(program, arguments);
  std::vector<std::wstring> expected = arguments;
  expected.insert(expected.begin(), program);
  const std::vector<std::wstring> back = SplitCommandLine(line);
  if (back == expected) return "";
  std::string failure = "line " + Show(line) + " splits into";
  for (const std::wstring& piece : back) failure += " " + Show(piece);
  return failure;
}

}  // namespace native
