// Reference models for the text and path helpers.
#pragma once
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "fenbase/Fenstrings.h"
#include "native/support/Check.h"

namespace native {

inline bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Run by run: inside a run of separators each run of k slashes counts
// ceil(k/2) backslashes ("//" first, then "/"), and the total is halved,
// rounding up, once per pass. Everything else is kept.
inline std::string NormaliseModel(const std::string& path) {
  std::string out;
  size_t i = 0;
  while (i < path.size()) {
    if (!IsSeparator(path[i])) {
      out += path[i++];
      continue;
    }
    size_t count = 0;
    while (i < path.size() && IsSeparator(path[i])) {
      size_t slashes = 0;
      for (; i < path.size() && path[i] == '/'; ++i) ++slashes;
      count += (slashes + 1) / 2;
      for (; i < path.size() && path[i] == '\\'; ++i) ++count;
    }
    for (int pass = 0; pass < 5; ++pass) count = (count + 1) / 2;
    out.append(count, '\\');
  }
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') out.insert(0, 1, '\\');
  return out;
}

inline std::string WithoutSeparators(std::string text) {
  text.erase(std::remove_if(text.begin(), text.end(), IsSeparator), text.end());
  return text;
}

inline std::string CheckNormalisePath(const std::string& path) {
  const std::string got = FenStrings().NormalisePath(path);
  if (got.find('/') != std::string::npos) return "slash left in " + Show(got);
  if (WithoutSeparators(got) != WithoutSeparators(path))
    return "text other than separators changed: " + Show(path) + " -> " + Show(got);
  const std::string want = NormaliseModel(path);
  if (got != want) return Show(path) + " -> " + Show(got) + ", expected " + Show(want);
  return "";
}

// (offset, token) pairs of a C-string text split at a whole delimiter: empty
// tokens included, but none after a trailing delimiter.
inline std::vector<std::pair<size_t, std::string>> TokensModel(const std::string& text,
                                                               const std::string& delimiter) {
  std::vector<std::pair<size_t, std::string>> out;
  size_t pos = 0;
  for (;;) {
    size_t hit = text.find(delimiter, pos);
    out.emplace_back(pos, text.substr(pos, hit == std::string::npos ? hit : hit - pos));
    if (hit == std::string::npos) return out;
    pos = hit + delimiter.size();
    if (pos == text.size()) return out;
  }
}

// Splits bytes (a NUL inside ends the C string) with calls alternating
// between two objects: the position belongs to the process, not the object.
// Checks tokens, their places in the buffer, the end of the sequence, and
// that the buffer changes only where a delimiter began.
inline std::string CheckTokens(const std::string& bytes, const std::string& delimiter) {
  std::vector<char> buffer(bytes.begin(), bytes.end());
  buffer.push_back('\0');
  const std::string text(buffer.data());
  const auto want = TokensModel(text, delimiter);
  std::string expectedBuffer(buffer.begin(), buffer.end());
  FenStrings objects[2];
  char* token = objects[0].NextToken(buffer.data(), delimiter.c_str());
  for (size_t i = 0; i < want.size(); ++i) {
    auto where = [&] { return " in " + Show(text) + " at " + Show(delimiter) + ", token " + std::to_string(i); };
    if (token == nullptr) return "sequence ended early" + where();
    if (token != buffer.data() + want[i].first || std::string(token) != want[i].second)
      return "token " + Show(std::string(token)) + " at " + std::to_string(token - buffer.data()) + ", expected " +
             Show(want[i].second) + " at " + std::to_string(want[i].first) + where();
    if (i + 1 < want.size() || want[i].first + want[i].second.size() < text.size())
      expectedBuffer[want[i].first + want[i].second.size()] = '\0';
    token = objects[(i + 1) % 2].NextToken(nullptr, delimiter.c_str());
  }
  if (token != nullptr) return "token after the last in " + Show(text) + " at " + Show(delimiter);
  if (objects[0].NextToken(nullptr, delimiter.c_str()) != nullptr)
    return "finished sequence restarted for " + Show(text);
  if (std::string(buffer.begin(), buffer.end()) != expectedBuffer)
    return "buffer changed beyond the delimiters: " + Show(std::string(buffer.begin(), buffer.end()));
  return "";
}

// Abandoning a sequence after some tokens leaves no trace in the next one.
inline std::string CheckAbandonedSequence(const std::string& first, size_t taken, const std::string& second,
                                          const std::string& delimiter) {
  std::vector<char> buffer(first.begin(), first.end());
  buffer.push_back('\0');
  FenStrings s;
  char* token = s.NextToken(buffer.data(), delimiter.c_str());
  for (size_t i = 0; i < taken && token != nullptr; ++i) token = s.NextToken(nullptr, delimiter.c_str());
  return CheckTokens(second, delimiter);
}

// Each byte value present (NUL too) and one absent, counted over the whole length.
inline std::string CheckCountChar(const std::string& text) {
  size_t histogram[256] = {};
  for (char c : text) ++histogram[static_cast<unsigned char>(c)];
  bool absentChecked = false;
  FenStrings s;
  for (int c = 0; c < 256; ++c) {
    if (histogram[c] == 0 && absentChecked) continue;
    absentChecked = absentChecked || histogram[c] == 0;
    const int got = s.CountChar(text, static_cast<char>(c));
    if (got < 0 || static_cast<size_t>(got) != histogram[c])
      return "CountChar(" + Show(text) + ", " + std::to_string(c) + ") = " + std::to_string(got);
  }
  return "";
}

}  // namespace native
