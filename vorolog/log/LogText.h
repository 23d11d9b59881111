// The log file's bytes as the viewer shows them: cut into pieces the way a
// text-mode line read of 125 bytes cuts them, numbered by the file's lines,
// decoded for display line by line, and searched.
// Free of the Windows API, so it also builds natively for sanitizers and fuzzers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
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

// Whether a file line reads as UTF-8: valid throughout and holding at least
// one multi-byte sequence. Fed the line's shown bytes in order.
class Utf8Check {
 public:
  void Feed(const char* data, size_t n);
  // For the bytes so far, as if the line ended here: a cut sequence is not valid.
  bool Utf8() const { return valid_ && multibyte_ && need_ == 0; }

 private:
  unsigned char low_ = 0x80, high_ = 0xBF;  // range of the next continuation byte
  uint8_t need_ = 0;                        // continuation bytes still to come
  bool valid_ = true;
  bool multibyte_ = false;
};

// The view's lines ("pieces"), stored in blocks that never move: appending
// never copies what is there, and a reader on another thread can keep a
// share of the settled pieces while the owner appends.
class LogLines {
 public:
  LogLines();
  ~LogLines();
  LogLines(LogLines&&) noexcept;
  LogLines& operator=(LogLines&&) noexcept;
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;

  size_t Count() const { return count_; }
  bool Empty() const { return count_ == 0; }
  std::string_view Bytes(size_t piece) const;
  // The file line a piece belongs to, from 0: the pieces of a long line share it.
  size_t FileLine(size_t piece) const;
  // How the piece's file line is decoded.
  bool Utf8(size_t piece) const;
  // File lines begun.
  size_t FileLines() const { return count_ ? FileLine(count_ - 1) + 1 : 0; }
  // Pieces whose file line has ended with its LF: they never change again.
  size_t Settled() const { return settled_; }

  // The settled pieces, sharing this object's storage, for a reader on
  // another thread. The share must not be changed.
  LogLines ShareSettled() const;

  void Clear();
  // Drops the pieces from `count` on; never below Settled().
  void Truncate(size_t count);
  // Opens a new last piece: the first of a new file line, or one more of the last piece's.
  void StartPiece(bool continuesLine, bool utf8);
  // Adds shown bytes to the last piece; a piece takes at most kPieceBytes.
  void AppendToLast(const char* data, size_t n);
  // Decodes the pieces from `from` on as UTF-8 or not.
  void SetUtf8(size_t from, bool utf8);
  void Settle() { settled_ = count_; }

 private:
  struct Block;
  const Block& BlockOf(size_t piece, size_t& index) const;
  void AddBlock();

  std::vector<std::shared_ptr<Block>> blocks_;
  size_t count_ = 0;
  size_t settled_ = 0;
};

// Where a later read of the grown file starts again so that the result
// equals a read of the whole file, and what the splitter knew there.
struct ResumePoint {
  uint64_t offset = 0;         // file position
  size_t pieces = 0;           // pieces that stay
  bool continuesLine = false;  // the next piece is one more of the last kept piece's file line
  size_t lineStart = 0;        // first piece of that file line
  Utf8Check check;             // its shown bytes so far
  bool marked = false;         // how its kept pieces are marked
};

// Cuts a byte stream into pieces as fgets(buffer, 125, file) on a text-mode
// file does: CR LF reads as LF, a piece ends after a LF or at 124 bytes, and
// a piece whose LF falls just past 124 bytes leaves an empty piece behind.
// The LF is not kept; a zero byte ends what the piece shows (C string),
// though the bytes after it still count towards the 124. Each file line is
// marked UTF-8 or not once it ends, and provisionally at the end of the file.
class PieceSplitter {
 public:
  // Reading starts at `from` (the file's start by default) after `out` was
  // truncated to from.pieces.
  explicit PieceSplitter(LogLines& out, const ResumePoint& from = {});
  void Feed(const char* data, size_t n);
  // End of the file: an unfinished piece becomes the last line.
  void Finish();
  // Valid after Finish.
  const ResumePoint& Resume() const { return resume_; }

 private:
  void StartPiece(uint64_t at);
  void Show(const char* data, size_t n);
  void Put(char c, uint64_t rawEnd);
  void EndPiece(uint64_t rawEnd, bool lineEnds);
  void Mark(bool utf8);

  LogLines& out_;
  uint64_t offset_;         // file position of the next byte fed
  size_t pieceLength_ = 0;  // bytes counted, zeros and after included
  bool open_ = false;       // a piece has been started
  bool truncated_ = false;  // a zero byte was seen in the open piece
  bool pendingCr_ = false;  // a CR at the end of the last Feed
  bool continuesLine_;      // the next piece is one more of the current file line
  size_t lineStart_;
  Utf8Check check_;
  bool marked_;
  ResumePoint pieceStart_;  // the state where the open piece began
  ResumePoint resume_;
};

// How the ANSI code page maps each byte. Default: Windows-1252.
struct AnsiTable {
  LogChar map[256];
  static AnsiTable Cp1252();
};

// Bytes taken one by one from the ANSI table, except the UTF-8 forms of Ü
// and ü, which the product writes into otherwise ANSI lines.
LogString DecodeAnsi(std::string_view bytes, const AnsiTable& ansi);
// Bytes as UTF-8; a byte that starts no valid sequence goes through the table.
LogString DecodeUtf8(std::string_view bytes, const AnsiTable& ansi);
// A piece as the view shows it, decoded as its file line is. A character cut
// by a piece's end shows whole at that end, and its rest at the next piece's
// start is skipped.
LogString DecodePiece(const LogLines& lines, size_t piece, const AnsiTable& ansi);

// Tabs to the next multiple of 8 columns, as the view shows them.
void ExpandTabs(LogString& text);

// Case folding for a search that ignores case: Latin, Greek and Cyrillic letters.
LogChar FoldCase(LogChar c);
LogString FoldCase(LogString text);
// Start columns of the non-overlapping matches of `query` in `text`, left to
// right. With `ignoreCase`, `query` must be folded already.
void FindMatches(const LogString& text, const LogString& query, bool ignoreCase, std::vector<size_t>& starts);

}  // namespace vorolog
