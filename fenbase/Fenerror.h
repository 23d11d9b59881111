#pragma once
#include <stdexcept>
#include <string>

// The one error type that leaves the library: its text is ANSI and ready to show.
class FenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class IniWriteError : public FenError {
 public:
  explicit IniWriteError(const std::string& file)
      : FenError("In " + file + " kann nicht geschrieben werden"), file_(file) {}
  const std::string& File() const { return file_; }

 private:
  std::string file_;
};
