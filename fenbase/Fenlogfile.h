#pragma once
#include <string>

// Appends fixed-column lines to %TEMP%\VoroLog.txt while the active client's
// settings say [Allgemein] SchreibeLog is non-zero.
class FenLogfile {
 public:
  void Write(const std::string& first, const std::string& second, const std::string& third);

  // Columns at 0, 35 and 70 in a 512-character buffer; the line ends with the
  // third text. Texts that would pass the buffer are cut. No line end added.
  static std::string FormatLine(const std::string& first, const std::string& second, const std::string& third);
};
