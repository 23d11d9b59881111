/*
 * Turns a log's raw bytes into display text in two stages, storage first and decoding on demand.
 * PieceSplitter runs over the byte stream, opens and fills pieces in a LogLines, and feeds the
 * same shown bytes to a Utf8Check, whose verdict becomes the mark of the whole file line. The
 * decoding functions later read a piece with its mark and, for a character cut by a piece's end,
 * its neighbours on the same line. Feed may be called with chunks of any size and must be followed
 * by Finish before Resume is used. Tab expansion, case folding and matching then work on the
 * decoded text alone.
 */
#include "vorolog/log/LogText.h"

#include <algorithm>
#include <cstring>

namespace vorolog {

namespace {

bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Bytes of the sequence a byte starts: 1 for ASCII, 0 for a byte that starts none.
size_t SequenceLength(unsigned char b) {
  // C0 and C1 could only start overlong forms and F5 to FF only code points past U+10FFFF, so they
  // fall through to 0 together with the continuation bytes 80 to BF.
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

}  // namespace

// The state outlives the call, so a sequence may be cut between two calls, as at a piece's end.
// Once a byte fails, the verdict stays false until the object is replaced.
void Utf8Check::Feed(const char* data, size_t n) {
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n && valid_; ++i) {
    // Logs are mostly ASCII: eight bytes at a time while no byte has its high bit.
    if (!need_) {
      // memcpy lets the word be read from any address without an alignment or aliasing problem.
      uint64_t word;
      while (i + 8 <= n && (std::memcpy(&word, p + i, 8), (word & 0x8080808080808080ull) == 0)) i += 8;
      // The skip can end exactly at n, where p[i] would lie past the data.
      if (i == n) break;
    }
    unsigned char b = p[i];
    if (need_) {
      if (b < low_ || b > high_) {
        valid_ = false;
        break;
      }
      // Only the second byte of a sequence can have a narrowed range. ED A0 fails because ED sets
      // the upper limit to 9F, while in E2 82 AC both later bytes are held to 80 to BF.
      low_ = 0x80;
      high_ = 0xBF;
      --need_;
      continue;
    }
    if (b < 0x80) continue;
    multibyte_ = true;
    need_ = static_cast<uint8_t>(SequenceLength(b));
    if (need_ == 0) {
      valid_ = false;
      break;
    }
    // The lead byte itself counts in SequenceLength, so what remains is the number of continuation
    // bytes.
    --need_;
    // The second byte rules out overlong forms, surrogates and code points past U+10FFFF.
    if (b == 0xE0) low_ = 0xA0;
    if (b == 0xED) high_ = 0x9F;
    if (b == 0xF0) low_ = 0x90;
    if (b == 0xF4) high_ = 0x8F;
  }
}

// A block holds whole pieces; its arrays are allocated once, so nothing in
// it moves while pieces are added after the ones a reader shares.
struct LogLines::Block {
  Block(size_t firstPiece, size_t bytes, size_t pieces)
      : first(firstPiece),
        byteCapacity(bytes),
        pieceCapacity(pieces),
        data(new char[byteCapacity]),
        ends(new uint32_t[pieceCapacity]),
        meta(new uint32_t[pieceCapacity]) {}
  // A block counts as full while it still has some bytes left, so that a piece once opened can
  // grow to kPieceBytes without moving to another block.
  bool Full() const { return count == pieceCapacity || byteCapacity - used < kPieceBytes; }

  static constexpr uint32_t kUtf8 = 0x80000000u;  // in meta, beside the file line

  const size_t first;  // index of its first piece
  const size_t byteCapacity, pieceCapacity;
  std::unique_ptr<char[]> data;
  std::unique_ptr<uint32_t[]> ends;  // end of each piece in data
  std::unique_ptr<uint32_t[]> meta;  // file line | kUtf8
  // Only the owner reads these; a share knows its own count.
  size_t count = 0;
  size_t used = 0;
};

LogLines::LogLines() = default;
LogLines::~LogLines() = default;
// The blocks go to the new object but the two counts are merely copied, so the source needs Clear
// or a new value before it is used again.
LogLines::LogLines(LogLines&&) noexcept = default;
LogLines& LogLines::operator=(LogLines&&) noexcept = default;

// Needs piece < Count(). The search finds the first block that starts after the piece, and the one
// before it holds the piece: with blocks starting at 0 and 1024, piece 1030 gives the second block
// and index 6.
const LogLines::Block& LogLines::BlockOf(size_t piece, size_t& index) const {
  auto it = std::upper_bound(blocks_.begin(), blocks_.end(), piece,
                             [](size_t p, const std::shared_ptr<Block>& b) { return p < b->first; });
  const Block& block = **(it - 1);
  index = piece - block.first;
  return block;
}

std::string_view LogLines::Bytes(size_t piece) const {
  size_t i = 0;
  const Block& b = BlockOf(piece, i);
  uint32_t begin = i ? b.ends[i - 1] : 0;
  return std::string_view(b.data.get() + begin, b.ends[i] - begin);
}

size_t LogLines::FileLine(size_t piece) const {
  size_t i = 0;
  return BlockOf(piece, i).meta[i] & ~Block::kUtf8;
}

bool LogLines::Utf8(size_t piece) const {
  size_t i = 0;
  return (BlockOf(piece, i).meta[i] & Block::kUtf8) != 0;
}

// Copies block pointers, not text. The last shared block may also hold unsettled pieces that the
// owner goes on writing; the share's own count keeps its reader away from them. The shared
// pointers keep the blocks alive even after the owner clears its lines.
LogLines LogLines::ShareSettled() const {
  LogLines share;
  for (const auto& block : blocks_)
    if (block->first < settled_) share.blocks_.push_back(block);
  share.count_ = share.settled_ = settled_;
  return share;
}

void LogLines::Clear() {
  blocks_.clear();
  count_ = settled_ = 0;
}

void LogLines::Truncate(size_t count) {
  if (count >= count_) return;
  while (!blocks_.empty() && blocks_.back()->first >= count) blocks_.pop_back();
  count_ = count;
  settled_ = std::min(settled_, count);
  if (blocks_.empty()) return;
  Block& last = *blocks_.back();
  // Blocks starting at or after `count` are gone, so this one keeps at least one piece. Moving
  // `used` back lets the next piece overwrite the dropped bytes.
  last.count = count - last.first;
  last.used = last.count ? last.ends[last.count - 1] : 0;
}

void LogLines::AddBlock() {
  // Small logs stay small; large ones get blocks of 1 MiB and 16384 pieces,
  // about what lines of 64 bytes fill alike. Pieces that show little (the
  // zeros of a damaged log) get blocks of fewer bytes.
  constexpr size_t kMinBytes = 64u << 10, kMaxBytes = 1u << 20, kMaxPieces = 16384;
  size_t bytes = kMinBytes, pieces = 1024;
  if (!blocks_.empty()) {
    const Block& last = *blocks_.back();
    pieces = std::min(kMaxPieces, last.pieceCapacity * 2);
    // Sized by the bytes really used: 1024 pieces of 50 bytes use 51200, so the next block gets
    // 102400 bytes and room for 2048 pieces.
    bytes = std::clamp<size_t>(last.used * 2, kMinBytes, kMaxBytes);
  }
  blocks_.push_back(std::make_shared<Block>(count_, bytes, pieces));
}

void LogLines::StartPiece(bool continuesLine, bool utf8) {
  uint32_t line = 0;
  if (count_) line = static_cast<uint32_t>(FileLine(count_ - 1) + (continuesLine ? 0 : 1));
  if (blocks_.empty() || blocks_.back()->Full()) AddBlock();
  Block& b = *blocks_.back();
  b.ends[b.count] = static_cast<uint32_t>(b.used);
  b.meta[b.count] = line | (utf8 ? Block::kUtf8 : 0);
  ++b.count;
  ++count_;
}

// Needs an open piece, since it writes to the last block unchecked. Bytes beyond the piece's limit
// are dropped, which together with Full() keeps the copy inside the block.
void LogLines::AppendToLast(const char* data, size_t n) {
  Block& b = *blocks_.back();
  size_t begin = b.count > 1 ? b.ends[b.count - 2] : 0;
  n = std::min(n, kPieceBytes - (b.used - begin));
  std::copy(data, data + n, b.data.get() + b.used);
  b.used += n;
  b.ends[b.count - 1] = static_cast<uint32_t>(b.used);
}

// Walks back from the last block and stops at the one holding `from`, so the cost depends on the
// length of the line being marked, not on the log.
void LogLines::SetUtf8(size_t from, bool utf8) {
  for (auto it = blocks_.rbegin(); it != blocks_.rend(); ++it) {
    Block& b = **it;
    for (size_t i = from > b.first ? from - b.first : 0; i < b.count; ++i)
      b.meta[i] = (b.meta[i] & ~Block::kUtf8) | (utf8 ? Block::kUtf8 : 0);
    if (b.first <= from) break;
  }
}

PieceSplitter::PieceSplitter(LogLines& out, const ResumePoint& from)
    : out_(out),
      offset_(from.offset),
      continuesLine_(from.continuesLine),
      lineStart_(from.lineStart),
      check_(from.check),
      marked_(from.marked),
      pieceStart_(from),
      resume_(from) {}

void PieceSplitter::StartPiece(uint64_t at) {
  if (!continuesLine_) {
    lineStart_ = out_.Count();
    check_ = Utf8Check();
    marked_ = false;
  }
  // Taken before the piece is added, so `pieces` leaves it out: truncating to that count and
  // reading from `at` builds the piece anew.
  pieceStart_ = ResumePoint{at, out_.Count(), continuesLine_, lineStart_, check_, marked_};
  out_.StartPiece(continuesLine_, marked_);
  continuesLine_ = true;
  open_ = true;
  truncated_ = false;
  pieceLength_ = 0;
}

void PieceSplitter::Show(const char* data, size_t n) {
  out_.AppendToLast(data, n);
  check_.Feed(data, n);
}

// `marked_` must match what the line's stored pieces carry, or the early return would leave them
// with the wrong mark.
void PieceSplitter::Mark(bool utf8) {
  if (utf8 == marked_) return;
  out_.SetUtf8(lineStart_, utf8);
  marked_ = utf8;
}

void PieceSplitter::EndPiece(uint64_t rawEnd, bool lineEnds) {
  open_ = false;
  if (lineEnds) {
    // Marking comes before Settle, because a share may read settled pieces from another thread and
    // they must not change. A piece that ends at 124 bytes settles nothing, as the rest of its
    // line can still change the mark.
    Mark(check_.Utf8());
    out_.Settle();
    continuesLine_ = false;
  }
  // Every finished piece leaves a clean state behind: reading may resume here.
  resume_ = ResumePoint{rawEnd, out_.Count(), continuesLine_, lineStart_, check_, marked_};
}

// One ordinary byte (not a line end) whose raw bytes end at `rawEnd`.
void PieceSplitter::Put(char c, uint64_t rawEnd) {
  // Bytes after a zero are counted but neither stored nor checked: "ab", a zero and "cd" show "ab"
  // and use 5 of the 124.
  if (c == '\0') truncated_ = true;
  if (!truncated_) Show(&c, 1);
  if (++pieceLength_ == kPieceBytes) EndPiece(rawEnd, false);
}

void PieceSplitter::Feed(const char* data, size_t n) {
  size_t i = 0;
  // The CR was the last byte of the previous call, so its raw end is `offset_` and a LF now at
  // data[0] ends at `offset_` + 1. The piece it belongs to is still open.
  if (pendingCr_ && n > 0) {
    pendingCr_ = false;
    if (data[0] == '\n') {
      EndPiece(offset_ + 1, true);
      i = 1;
    } else {
      Put('\r', offset_);
    }
  }
  while (i < n) {
    if (!open_) StartPiece(offset_ + i);
    // The run stops at the piece's limit as well as at the data's end: with 100 bytes counted and
    // 50 more fed, 24 finish this piece and 26 go to the next.
    size_t limit = std::min(n, i + (kPieceBytes - pieceLength_));
    size_t j = i;
    while (j < limit) {
      char c = data[j];
      if (c == '\n' || c == '\r' || c == '\0') break;
      ++j;
    }
    if (j > i) {
      if (!truncated_) Show(data + i, j - i);
      pieceLength_ += j - i;
      i = j;
      if (pieceLength_ == kPieceBytes) {
        EndPiece(offset_ + i, false);
        // Back to the top, so that a new piece is open before the next byte is looked at, even
        // when that byte is the LF.
        continue;
      }
    }
    if (i == n) break;
    char c = data[i];
    if (c == '\n') {
      EndPiece(offset_ + i + 1, true);
      ++i;
    } else if (c == '\r') {
      if (i + 1 == n) {
        // Whether it pairs with a LF is known only with the next bytes.
        pendingCr_ = true;
        ++i;
      } else if (data[i + 1] == '\n') {
        EndPiece(offset_ + i + 2, true);
        i += 2;
      } else {
        Put('\r', offset_ + i + 1);
        ++i;
      }
    } else {
      Put(c, offset_ + i + 1);
      ++i;
    }
  }
  offset_ += n;
}

void PieceSplitter::Finish() {
  if (pendingCr_) {
    pendingCr_ = false;
    // A LF may still follow this CR: a later read starts again before it.
    Put('\r', offset_);
    // Set after Put, which may itself have ended the piece and moved the resume point past the CR.
    // With 123 bytes and a CR at the file's end, a LF added later would then make a further empty
    // piece, unlike a read of the whole file.
    resume_ = pieceStart_;
  }
  open_ = false;
  // A file line without its LF yet is marked for what it holds so far.
  if (continuesLine_) {
    Mark(check_.Utf8());
    // Mark has just changed the kept pieces of this line too, so the resume point must carry the
    // new mark. When the next piece starts a new line, no kept piece is affected.
    if (resume_.continuesLine) resume_.marked = marked_;
  }
}

AnsiTable AnsiTable::Cp1252() {
  static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  AnsiTable t{};
  // Bytes outside 80 to 9F map to the code point of the same value; 80 becomes U+20AC.
  for (int b = 0; b < 256; ++b) t.map[b] = static_cast<LogChar>(b >= 0x80 && b < 0xA0 ? high[b - 0x80] : b);
  return t;
}

LogString DecodeAnsi(std::string_view bytes, const AnsiTable& ansi) {
  LogString out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  for (size_t i = 0; i < n; ++i) {
    unsigned char b = p[i];
    if (b == 0xC3 && i + 1 < n && (p[i + 1] == 0x9C || p[i + 1] == 0xBC)) {
      b = p[++i] == 0x9C ? 0xDC : 0xFC;
    }
    out.push_back(b < 0x80 ? static_cast<LogChar>(b) : ansi.map[b]);
  }
  return out;
}

namespace {

// Length of the valid UTF-8 sequence of two or more bytes at p, or 0.
size_t Utf8Length(const unsigned char* p, size_t left, uint32_t& code) {
  size_t length = SequenceLength(p[0]);
  if (length < 2 || left < length) return 0;
  Utf8Check check;
  check.Feed(reinterpret_cast<const char*>(p), length);
  if (!check.Utf8()) return 0;
  // The mask keeps the lead byte's payload: 5, 4 or 3 bits for lengths 2, 3 and 4. E2 82 AC gives
  // 2, then 130, then 8364, which is U+20AC.
  code = p[0] & (0x7Fu >> length);
  for (size_t k = 1; k < length; ++k) code = (code << 6) | (p[k] & 0x3Fu);
  return length;
}

}  // namespace

LogString DecodeUtf8(std::string_view bytes, const AnsiTable& ansi) {
  LogString out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    unsigned char b = p[i];
    uint32_t code = 0;
    size_t length = b < 0x80 ? 0 : Utf8Length(p + i, n - i, code);
    if (length == 0) {
      out.push_back(b < 0x80 ? static_cast<LogChar>(b) : ansi.map[b]);
      // Only one byte is consumed, so a valid sequence starting right after a bad byte is still
      // found.
      ++i;
      continue;
    }
    if (code < 0x10000) {
      out.push_back(static_cast<LogChar>(code));
    } else {
      // U+1F600 leaves F600 here and becomes the surrogate pair D83D DE00.
      code -= 0x10000;
      out.push_back(static_cast<LogChar>(0xD800 + (code >> 10)));
      out.push_back(static_cast<LogChar>(0xDC00 + (code & 0x3FF)));
    }
    i += length;
  }
  return out;
}

LogString DecodePiece(const LogLines& lines, size_t piece, const AnsiTable& ansi) {
  std::string_view bytes = lines.Bytes(piece);
  if (!lines.Utf8(piece)) return DecodeAnsi(bytes, ansi);
  const size_t line = lines.FileLine(piece);
  // The line is valid UTF-8 as a whole: continuation bytes at a piece's
  // start finish a character that an earlier piece shows.
  size_t skip = 0;
  if (piece > 0 && lines.FileLine(piece - 1) == line)
    while (skip < bytes.size() && skip < 3 && Continuation(static_cast<unsigned char>(bytes[skip]))) ++skip;
  std::string text(bytes.substr(skip));
  // `lead` becomes the start of the last character, looked for in the last four bytes, the longest
  // a sequence can be. Left at the text's size it means none was found, and nothing is completed.
  size_t lead = text.size();
  for (size_t back = 1; back <= std::min<size_t>(4, text.size()); ++back) {
    if (!Continuation(static_cast<unsigned char>(text[text.size() - back]))) {
      lead = text.size() - back;
      break;
    }
  }
  if (lead < text.size()) {
    const size_t length = SequenceLength(static_cast<unsigned char>(text[lead]));
    size_t have = text.size() - lead;
    // More than one following piece may be needed, as a zero byte can leave a piece with few or no
    // shown bytes. If this piece ends in E2 and the next starts with 82 AC, both are borrowed here
    // and the next piece skips them.
    for (size_t next = piece + 1; have < length && next < lines.Count() && lines.FileLine(next) == line; ++next) {
      std::string_view more = lines.Bytes(next);
      size_t k = 0;
      while (have < length && k < more.size() && Continuation(static_cast<unsigned char>(more[k]))) {
        text += more[k++];
        ++have;
      }
      if (k < more.size()) break;
    }
  }
  return DecodeUtf8(text, ansi);
}

// Columns are counted in the output built so far, so earlier tabs shift later ones: in "ab", tab,
// "c" the tab becomes 6 spaces and "c" stands in column 8.
void ExpandTabs(LogString& text) {
  if (text.find(LogChar('\t')) == LogString::npos) return;
  LogString out;
  for (LogChar c : text) {
    if (c == LogChar('\t'))
      out.append(8 - out.size() % 8, LogChar(' '));
    else
      out.push_back(c);
  }
  text.swap(out);
}

// Gives one unit for one unit, so folded text keeps its length and columns; FindMatches relies on
// this. Anything outside the listed ranges, surrogates included, comes back unchanged.
LogChar FoldCase(LogChar c) {
  const uint32_t u = static_cast<uint32_t>(c);
  uint32_t folded = u;
  if (u >= 'A' && u <= 'Z') {
    folded = u + 32;
  } else if (u >= 0xC0 && u <= 0xDE && u != 0xD7) {
    // D7 is the multiplication sign, which has no small form though it lies among the capitals.
    folded = u + 32;
  } else if (u >= 0x100 && u <= 0x17F) {
    // Latin Extended-A pairs capital and small letter, mostly capital first.
    if (u == 0x130)
      folded = 'i';
    else if (u == 0x178)
      folded = 0xFF;
    else if ((u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E))
      folded = (u & 1) ? u + 1 : u;
    else if (u != 0x131 && u != 0x138 && u != 0x149 && u != 0x17F)
      folded = (u & 1) ? u : u + 1;
  } else if (u >= 0x391 && u <= 0x3AB && u != 0x3A2) {
    folded = u + 32;
  } else if (u >= 0x410 && u <= 0x42F) {
    folded = u + 32;
  } else if (u >= 0x400 && u <= 0x40F) {
    // These capitals lie 80 below their small letters, not 32: 0x401 folds to 0x451.
    folded = u + 80;
  }
  return static_cast<LogChar>(folded);
}

LogString FoldCase(LogString text) {
  for (LogChar& c : text) c = FoldCase(c);
  return text;
}

void FindMatches(const LogString& text, const LogString& query, bool ignoreCase, std::vector<size_t>& starts) {
  starts.clear();
  // An empty query would match at the same place forever, since the search moves on by the query's
  // length. For the same reason "aa" in "aaaa" is found at 0 and 2, not at 1.
  if (query.empty() || query.size() > text.size()) return;
  // Only the text is folded here. Its match positions hold for the unfolded text as well, because
  // folding keeps every column.
  const LogString folded = ignoreCase ? FoldCase(text) : LogString();
  const LogString& hay = ignoreCase ? folded : text;
  for (size_t at = hay.find(query); at != LogString::npos; at = hay.find(query, at + query.size()))
    starts.push_back(at);
}

}  // namespace vorolog
