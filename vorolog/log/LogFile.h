// Reading the log into the viewer's lines. The writers only ever append, so a
// file that grew is read from where the last read stopped; the result is the
// same as reading it whole. A log that did not change costs one query of its
// attributes.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "fenbase/Fenhandles.h"
#include "vorolog/log/LogText.h"

namespace vorolog {

// Lets another thread stop a whole read, and shows how far it got.
struct ReadControl {
  const std::atomic<bool>* cancel = nullptr;  // the job's token; none: never
  std::atomic<uint64_t> done{0};              // bytes read so far
  // Called after each chunk; tests hold a read under way here.
  std::function<void(const std::atomic<bool>& cancel)> probe;
};

class LogFileReader {
 public:
  enum class Outcome {
    Missing,     // the log cannot be opened; the lines are left alone
    Unchanged,   // size and times as at the last read: not even opened
    Tail,        // what was appended is in the lines
    NeedsWhole,  // replaced, cut, or grown by more than a tick should read: nothing read
    Whole,       // read from its start
    Cancelled,   // a whole read stopped; the lines are incomplete
  };
  // A tick: the tail of a log seen before, else NeedsWhole.
  Outcome Refresh(const std::wstring& path, LogLines& lines);
  // The whole log; `control` may stop it between chunks. The file is closed
  // when this returns.
  Outcome ReadWhole(const std::wstring& path, LogLines& lines, ReadControl* control = nullptr);
  // The next Refresh answers NeedsWhole (after the view was emptied).
  void Forget() { known_ = false; }
  // The log's size at the last read.
  uint64_t Size() const { return readSize_; }
  // Pieces a tail read keeps; the ones after may change.
  size_t KeptPieces() const { return known_ ? resume_.pieces : 0; }

  // Appends larger than this are read whole on a worker, not on a tick.
  static constexpr uint64_t kTailLimit = 16u << 20;

 private:
  struct Stamp {
    uint64_t size = 0;
    FILETIME written{}, created{};
    bool operator==(const Stamp& o) const;
  };
  struct Identity {
    uint64_t bytes = 0;
    uint64_t index = 0;
  };
  static bool StampOf(const std::wstring& path, Stamp& stamp);
  static fen::UniqueFile Open(const std::wstring& path, Identity& identity);
  bool Continues(const Identity& identity, const LogLines& lines) const;
  bool ReadTail(HANDLE file, const Identity& identity, LogLines& lines);
  void Remember(HANDLE file, const Identity& identity, const PieceSplitter& splitter);

  bool known_ = false;
  Stamp stamp_;
  uint64_t readSize_ = 0;
  uint64_t index_ = 0;
  ResumePoint resume_;
  std::string sample_;  // the bytes just before the resume point
  std::string head_;    // the file's first bytes: a file cut and written anew keeps its index
};

// Windows-1252 or whatever single-byte code page this system uses for ANSI.
const AnsiTable& SystemAnsiTable();

// What a copy puts before each file line (from 0), and at the end.
using LineDecoration = std::function<void(size_t fileLine, bool atEnd, std::string& out)>;

// Copies the log as it is now to `target`, sharing it with its writers; a
// failed copy leaves an existing target as it was. 0 or the Windows error.
// With `decorate`, a log that is not there copies as an empty one.
DWORD CopyLogTo(const std::wstring& log, const std::wstring& target, const LineDecoration& decorate = nullptr);

}  // namespace vorolog
