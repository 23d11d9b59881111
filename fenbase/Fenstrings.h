#pragma once
#include <string>

// Text and path helpers. All text is narrow, in the ANSI code page.
class FenStrings {
 public:
  // Single backslashes only; a leading UNC "\\" survives.
  std::string NormalisePath(std::string path) const;
  // Splits at a whole delimiter string, handing out empty tokens. One saved
  // position for the whole process: pass a buffer to start, nullptr to go on.
  char* NextToken(char* buffer, const char* delimiter);
  int CountChar(std::string text, char ch) const;
};
