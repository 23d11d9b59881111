/*
 * Holds the log's bytes as lines, cuts a byte stream into those lines and turns one line into
 * UTF-16 for display. PieceSplitter writes into the LogLines it was given: chunks go through Feed
 * in file order, then Finish settles the open piece. ResumeOffset and ResumeLines belong together,
 * since a later read has to drop the lines beyond the one and feed from the other. DecodeLine
 * works on stored bytes alone and keeps no state.
 */
#include "LogText.h"

#include <algorithm>
#include <limits>

namespace vorolog {

std::string_view LogLines::Bytes(size_t line) const {
  uint32_t begin = line ? ends_[line - 1] : 0;
  return std::string_view(bytes_.data() + begin, ends_[line] - begin);
}

void LogLines::Clear() {
  bytes_.clear();
  ends_.clear();
}

void LogLines::Truncate(size_t count) {
  if (count >= ends_.size()) return;
  bytes_.resize(count ? ends_[count - 1] : 0);
  ends_.resize(count);
}

void LogLines::Reserve(size_t bytes, size_t lines) {
  // clear() and resize() keep the capacity; swapping with an empty vector gives it back, and the
  // stored lines go with it. For a new content of 10 MB this happens once the old capacity exceeds
  // 21 MB.
  if (bytes_.capacity() > 2 * bytes + (1u << 20)) {
    std::vector<char>().swap(bytes_);
    std::vector<uint32_t>().swap(ends_);
  }
  bytes_.reserve(bytes);
  ends_.reserve(lines);
}

namespace {
template <typename T>
void GrowBy(std::vector<T>& v, size_t more) {
  size_t need = v.size() + more;
  // Size 990 and capacity 1000 with 20 more: 1010 are needed, 1250 are reserved.
  if (need > v.capacity()) v.reserve(std::max(need, v.capacity() + v.capacity() / 4));
}
}  // namespace

void LogLines::Grow(size_t moreBytes, size_t moreLines) {
  GrowBy(bytes_, moreBytes);
  GrowBy(ends_, moreLines);
}

void LogLines::StartLine() { ends_.push_back(static_cast<uint32_t>(bytes_.size())); }

void LogLines::AppendToLast(const char* data, size_t n) {
  // Offsets are 32-bit: whatever lies beyond 4 GB is not shown.
  size_t room = std::numeric_limits<uint32_t>::max() - bytes_.size();
  // With bytes_ never past the 32-bit maximum, the subtraction above cannot wrap and each end
  // offset fits. Lines started after that stay empty.
  n = std::min(n, room);
  bytes_.insert(bytes_.end(), data, data + n);
  ends_.back() = static_cast<uint32_t>(bytes_.size());
}

PieceSplitter::PieceSplitter(LogLines& out, uint64_t offset)
    : out_(out), offset_(offset), pieceStart_(offset), resumeOffset_(offset), resumeLines_(out.Count()) {}

void PieceSplitter::EndPiece(uint64_t rawEnd) {
  open_ = false;
  // Every finished piece leaves a clean state behind: reading may resume here.
  resumeOffset_ = rawEnd;
  resumeLines_ = out_.Count();
}

// One ordinary byte (not a line end) whose raw bytes end at `rawEnd`.
void PieceSplitter::Put(char c, uint64_t rawEnd) {
  if (c == '\0') truncated_ = true;
  if (!truncated_) out_.AppendToLast(&c, 1);
  if (++pieceLength_ == kPieceBytes) EndPiece(rawEnd);
}

void PieceSplitter::Feed(const char* data, size_t n) {
  size_t i = 0;
  // The last chunk ended in a CR whose piece is still open. offset_ already lies just behind that
  // CR, so a LF here ends at offset_ + 1.
  if (pendingCr_ && n > 0) {
    pendingCr_ = false;
    if (data[0] == '\n') {
      EndPiece(offset_ + 1);
      i = 1;
    } else {
      Put('\r', offset_);
    }
  }
  while (i < n) {
    // A piece opens only when a byte is there for it, so a file ending in LF gets no empty last
    // line.
    if (!open_) {
      open_ = true;
      truncated_ = false;
      pieceLength_ = 0;
      pieceStart_ = offset_ + i;
      out_.StartLine();
    }
    // Copies runs instead of single bytes, up to the piece's limit: 300 plain bytes and a LF
    // become pieces of 124, 124 and 52.
    size_t limit = std::min(n, i + (kPieceBytes - pieceLength_));
    size_t j = i;
    while (j < limit) {
      char c = data[j];
      if (c == '\n' || c == '\r' || c == '\0') break;
      ++j;
    }
    if (j > i) {
      if (!truncated_) out_.AppendToLast(data + i, j - i);
      pieceLength_ += j - i;
      i = j;
      if (pieceLength_ == kPieceBytes) {
        EndPiece(offset_ + i);
        // The byte at i belongs to a new piece, which has to be opened first.
        continue;
      }
    }
    if (i == n) break;
    char c = data[i];
    if (c == '\n') {
      EndPiece(offset_ + i + 1);
      ++i;
    } else if (c == '\r') {
      if (i + 1 == n) {
        // Whether it pairs with a LF is known only with the next bytes.
        pendingCr_ = true;
        ++i;
      } else if (data[i + 1] == '\n') {
        EndPiece(offset_ + i + 2);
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
    uint64_t start = pieceStart_;
    // Taken before Put, which may end the piece at 124 bytes and move the resume point behind the
    // CR.
    size_t lines = out_.Count() - 1;
    Put('\r', offset_);
    open_ = false;
    resumeOffset_ = start;
    resumeLines_ = lines;
    return;
  }
  // An unfinished last piece stays a line; resuming starts again at it.
  open_ = false;
}

AnsiTable AnsiTable::Cp1252() {
  static const char16_t high[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  AnsiTable t{};
  // Only 0x80 to 0x9F differ from Unicode's first 256 code points.
  for (int b = 0; b < 256; ++b)
    t.map[b] = static_cast<LogChar>(b >= 0x80 && b < 0xA0 ? high[b - 0x80] : b);
  return t;
}

namespace {

bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence of two or more bytes at p, or 0.
size_t Utf8Length(const unsigned char* p, size_t left, uint32_t& code) {
  // C3 A4 gives (3 << 6) | 0x24 = 0xE4. Stray continuation bytes, C0, C1 and anything above F4
  // match no branch and yield 0.
  unsigned char b = p[0];
  if (b >= 0xC2 && b <= 0xDF) {
    if (left < 2 || !Continuation(p[1])) return 0;
    code = ((b & 0x1Fu) << 6) | (p[1] & 0x3Fu);
    return 2;
  }
  if (b >= 0xE0 && b <= 0xEF) {
    if (left < 3 || !Continuation(p[1]) || !Continuation(p[2])) return 0;
    if (b == 0xE0 && p[1] < 0xA0) return 0;  // overlong
    if (b == 0xED && p[1] > 0x9F) return 0;  // surrogate
    code = ((b & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
    return 3;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    if (left < 4 || !Continuation(p[1]) || !Continuation(p[2]) || !Continuation(p[3])) return 0;
    if (b == 0xF0 && p[1] < 0x90) return 0;  // overlong
    if (b == 0xF4 && p[1] > 0x8F) return 0;  // beyond U+10FFFF
    code = ((b & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
    return 4;
  }
  return 0;
}

}  // namespace

LogString DecodeLine(std::string_view bytes, const AnsiTable& ansi) {
  LogString out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    unsigned char b = p[i];
    if (b < 0x80) {
      out.push_back(static_cast<LogChar>(b));
      ++i;
      continue;
    }
    uint32_t code = 0;
    size_t len = Utf8Length(p + i, n - i, code);
    if (len == 0) {
      // Only one byte is consumed, so a valid sequence may start at the very next one.
      out.push_back(ansi.map[b]);
      ++i;
    } else if (code < 0x10000) {
      out.push_back(static_cast<LogChar>(code));
      i += len;
    } else {
      // U+1F600 leaves 0xF600, which becomes the surrogates D83D and DE00.
      code -= 0x10000;
      out.push_back(static_cast<LogChar>(0xD800 + (code >> 10)));
      out.push_back(static_cast<LogChar>(0xDC00 + (code & 0x3FF)));
      i += len;
    }
  }
  return out;
}

}  // namespace vorolog
