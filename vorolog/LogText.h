// The log file's bytes as the viewer shows them: cut into lines the way a
// text-mode line read of 125 bytes cuts them, and decoded for display.
// Free of the Windows API, so it also builds natively for sanitizers and fuzzers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vorolog {

// UTF-16 code units: wchar_t on Windows, char16_t where wchar_t is wider.
using LogChar = std::conditional_t<sizeof(wchar_t) == 2, wchar_t, char16_t>;
using LogString = std::basic_string<LogChar>;

// A line read takes at most this many bytes (a 125-byte buffer with its zero).
constexpr size_t kPieceBytes = 124;

// All lines in one byte buffer plus end offsets: a 100 MB log with 1.4 million
// lines costs little more than its own size.
class LogLines {
 public:
  size_t Count() const { return ends_.size(); }
  bool Empty() const { return ends_.empty(); }
  std::string_view Bytes(size_t line) const;
  size_t ByteSize() const { return bytes_.size(); }

  void Clear();
  // Drops the lines from `count` on.
  void Truncate(size_t count);
  // Room for a whole new content; a much smaller one gives memory back.
  void Reserve(size_t bytes, size_t lines);
  // Room for this much more, growing by a quarter at least: appending a tail
  // must neither copy the buffer every time nor double a large one.
  void Grow(size_t moreBytes, size_t moreLines);
  // Opens a new last line; AppendToLast adds to it.
  void StartLine();
  void AppendToLast(const char* data, size_t n);

 private:
  std::vector<char> bytes_;
  std::vector<uint32_t> ends_;  // line i is [ends_[i-1], ends_[i])
};

// Cuts a byte stream into lines as fgets(buffer, 125, file) on a text-mode
// file does: CR LF reads as LF, a piece ends after a LF or at 124 bytes, and
// a piece whose LF falls just past 124 bytes leaves an empty piece behind.
// The LF is not kept; a zero byte ends what the line shows (C string), though
// the bytes after it still count towards the 124.
class PieceSplitter {
 public:
  // `offset` is the file position of the first byte fed.
  explicit PieceSplitter(LogLines& out, uint64_t offset = 0);
  void Feed(const char* data, size_t n);
  // End of the file: an unfinished piece becomes the last line.
  void Finish();

  // Where a later read of the grown file must start again so that the result
  // equals a read of the whole file: the start of the last line unless that
  // line ended with its LF. Valid after Finish.
  uint64_t ResumeOffset() const { return resumeOffset_; }
  // The number of lines that stay when reading resumes there.
  size_t ResumeLines() const { return resumeLines_; }

 private:
  void Put(char c, uint64_t rawEnd);
  void EndPiece(uint64_t rawEnd);

  LogLines& out_;
  uint64_t offset_;             // file position of the next byte fed
  uint64_t pieceStart_;         // file position of the open piece's first byte
  size_t pieceLength_ = 0;      // bytes counted, zeros and after included
  bool open_ = false;           // a piece has been started
  bool truncated_ = false;      // a zero byte was seen in the open piece
  bool pendingCr_ = false;      // a CR at the end of the last Feed
  uint64_t resumeOffset_ = 0;
  size_t resumeLines_ = 0;
};

// How the ANSI code page maps each byte. Default: Windows-1252.
struct AnsiTable {
  LogChar map[256];
  static AnsiTable Cp1252();
};

// A line's bytes for display: every valid UTF-8 sequence decoded, every other
// byte taken from the ANSI table.
LogString DecodeLine(std::string_view bytes, const AnsiTable& ansi);

}  // namespace vorolog
