#pragma once
#include <string>

class FenFiles {
 public:
  // True for an existing file or folder; every failure reads as missing.
  bool Exists(std::wstring path) const;
};
