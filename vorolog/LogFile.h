// Reading the log into the viewer's lines. The writers only ever append, so a
// file that just grew is read from where the last read stopped; the result is
// the same as reading it whole.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "Fenhandles.h"
#include "LogText.h"

namespace vorolog {

class LogFileReader {
 public:
  enum class Outcome { Missing, Whole, Tail };
  // Missing: the file could not be opened; `lines` is left alone.
  Outcome Read(const std::wstring& path, LogLines& lines);
  // The next read takes the whole file (after the view was emptied).
  void Forget() { known_ = false; }
  // Whether the next Read would take the whole file: a first read, or the file
  // was replaced or cut. False for a missing file.
  bool NeedsWhole(const std::wstring& path, const LogLines& lines) const;

 private:
  struct Identity {
    uint64_t bytes = 0;
    uint64_t index = 0;
    DWORD volume = 0;
  };
  static fen::UniqueFile Open(const std::wstring& path, Identity& identity);
  bool Continues(const Identity& identity, const LogLines& lines) const;
  bool ReadTail(HANDLE file, LogLines& lines);
  void ReadWhole(HANDLE file, LogLines& lines);
  void Remember(HANDLE file, const PieceSplitter& splitter);

  bool known_ = false;
  DWORD volume_ = 0;
  uint64_t index_ = 0;
  ResumePoint resume_;
  std::string sample_;  // the bytes just before the resume point
  std::string head_;    // the file's first bytes: a file cut and written anew keeps its index
};

// Windows-1252 or whatever single-byte code page this system uses for ANSI.
const AnsiTable& SystemAnsiTable();

}  // namespace vorolog
