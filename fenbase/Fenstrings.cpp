#include "fenbase/Fenstrings.h"

#include <cstring>

namespace {

// Process-wide on purpose: callers continue a sequence through fresh objects.
char* savedPosition = nullptr;

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  for (;;) {
    size_t hit = text.find(from, pos);
    if (hit == std::string::npos) break;
    out.append(text, pos, hit - pos);
    out += to;
    pos = hit + from.size();
  }
  out.append(text, pos, std::string::npos);
  text.swap(out);
}

}  // namespace

std::string FenStrings::NormalisePath(std::string path) const {
  const bool unc = path.compare(0, 2, "\\\\") == 0;
  // Five passes: runs of up to 32 backslashes collapse to one, and stored
  // paths rely on exactly that result.
  for (int pass = 0; pass < 5; ++pass) {
    ReplaceAll(path, "//", "\\");
    ReplaceAll(path, "/", "\\");
    ReplaceAll(path, "\\\\", "\\");
  }
  if (unc) path.insert(0, 1, '\\');
  return path;
}

char* FenStrings::NextToken(char* buffer, const char* delimiter) {
  if (buffer != nullptr) savedPosition = buffer;
  if (savedPosition == nullptr || delimiter == nullptr || *delimiter == '\0') return nullptr;
  char* token = savedPosition;
  char* hit = std::strstr(token, delimiter);
  char* next = nullptr;
  if (hit != nullptr) {
    next = hit + std::strlen(delimiter);
    *hit = '\0';
    if (*next == '\0') next = nullptr;
  }
  savedPosition = next;
  return token;
}

int FenStrings::CountChar(std::string text, char ch) const {
  int n = 0;
  for (char c : text)
    if (c == ch) ++n;
  return n;
}
