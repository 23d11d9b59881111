// Reference models for the log viewer's line cutting and decoding, written
// apart from the unit: the file is translated as a whole, then cut piece by
// piece; UTF-8 is decoded from the bit patterns of each sequence.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "native/support/Check.h"
#include "vorolog/log/LogText.h"

namespace native {

using Lines = std::vector<std::string>;
using Text16 = std::u16string;

// A piece as repeated fgets(buffer, 125) on a text-mode file gives it: CR LF
// becomes LF, a read takes up to 124 characters or through the first LF, the
// LF is dropped and a NUL ends what the piece shows. A read that took the LF
// ends the file line; the next piece starts the next one.
struct ModelPiece {
  std::string shown;
  size_t fileLine;
};

inline std::vector<ModelPiece> TextModePiecesModel(const std::string& bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i)
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) text += bytes[i];
  std::vector<ModelPiece> out;
  size_t pos = 0, line = 0;
  while (pos < text.size()) {
    const size_t take = std::min(vorolog::kPieceBytes, text.size() - pos);
    const size_t lf = text.find('\n', pos);
    std::string piece;
    bool tookLf = lf != std::string::npos && lf < pos + take;
    if (tookLf) {
      piece = text.substr(pos, lf - pos);
      pos = lf + 1;
    } else {
      piece = text.substr(pos, take);
      pos += take;
    }
    out.push_back({std::string(piece.c_str()), line});
    if (tookLf) ++line;
  }
  return out;
}

inline Lines TextModeLinesModel(const std::string& bytes) {
  Lines out;
  for (const ModelPiece& piece : TextModePiecesModel(bytes)) out.push_back(piece.shown);
  return out;
}

inline Lines AllLines(const vorolog::LogLines& lines) {
  Lines out;
  for (size_t i = 0; i < lines.Count(); ++i) out.emplace_back(lines.Bytes(i));
  return out;
}

inline std::string Differ(const Lines& got, const Lines& want) {
  if (got == want) return "";
  size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  return std::to_string(got.size()) + " lines, expected " + std::to_string(want.size()) + "; line " +
         std::to_string(i) + " is " + (i < got.size() ? Show(got[i]) : "missing") + ", expected " +
         (i < want.size() ? Show(want[i]) : "none");
}

// Feeds bytes [begin, end) in pieces of the given sizes (cycled; 0 counts as 1).
inline void FeedInChunks(vorolog::PieceSplitter& splitter, const std::string& bytes, size_t begin, size_t end,
                         const std::vector<size_t>& chunks) {
  size_t k = 0;
  for (size_t i = begin; i < end;) {
    const size_t want = chunks.empty() ? end - begin : std::max<size_t>(1, chunks[k++ % chunks.size()]);
    const size_t n = std::min(want, end - i);
    splitter.Feed(bytes.data() + i, n);
    i += n;
  }
}

// Appends a code point as UTF-16.
inline void PutUtf16(Text16& out, uint32_t code) {
  if (code < 0x10000) {
    out += static_cast<char16_t>(code);
  } else {
    out += static_cast<char16_t>(0xD800 | ((code - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 | ((code - 0x10000) & 0x3FF));
  }
}

inline void PutUtf8(std::string& out, uint32_t code) {
  auto put = [&](uint32_t b) { out += static_cast<char>(b); };
  if (code < 0x80) {
    put(code);
  } else if (code < 0x800) {
    put(0xC0 | (code >> 6)), put(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    put(0xE0 | (code >> 12)), put(0x80 | ((code >> 6) & 0x3F)), put(0x80 | (code & 0x3F));
  } else {
    put(0xF0 | (code >> 18)), put(0x80 | ((code >> 12) & 0x3F));
    put(0x80 | ((code >> 6) & 0x3F)), put(0x80 | (code & 0x3F));
  }
}

// The sequence at bytes[i] by the bit patterns of its bytes: announced by
// its lead byte's high bits, complete, in its shortest form, no surrogate and
// at most U+10FFFF. ASCII counts as a sequence of one byte.
inline bool SequenceModel(const std::string& bytes, size_t i, uint32_t& code, size_t& length) {
  const auto b = static_cast<unsigned char>(bytes[i]);
  length = 0;
  code = 0;
  if (b < 0x80)
    length = 1, code = b;
  else if ((b >> 5) == 0x6)
    length = 2, code = b & 0x1F;
  else if ((b >> 4) == 0xE)
    length = 3, code = b & 0x0F;
  else if ((b >> 3) == 0x1E)
    length = 4, code = b & 0x07;
  bool valid = length > 0 && i + length <= bytes.size();
  for (size_t k = 1; valid && k < length; ++k) {
    const auto c = static_cast<unsigned char>(bytes[i + k]);
    valid = (c >> 6) == 0x2;
    code = (code << 6) | (c & 0x3F);
  }
  static const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  return valid && code >= smallest[length] && code <= 0x10FFFF && !(code >= 0xD800 && code < 0xE000);
}

// Left to right: every valid sequence decoded, any other byte through the table.
inline Text16 DecodeModel(const std::string& bytes, const vorolog::AnsiTable& ansi) {
  Text16 out;
  for (size_t i = 0; i < bytes.size();) {
    uint32_t code = 0;
    size_t length = 0;
    if (SequenceModel(bytes, i, code, length)) {
      PutUtf16(out, code);
      i += length;
    } else {
      out += static_cast<char16_t>(ansi.map[static_cast<unsigned char>(bytes[i])]);
      ++i;
    }
  }
  return out;
}

// What the view shows for a file, line by line: a file line whose shown
// bytes (its pieces' joined) are valid UTF-8 throughout and hold a sequence
// of two bytes or more is UTF-8, and each character shows in the piece that
// holds its first byte; any other line goes byte by byte through the table,
// except that within a piece C3 9C reads as DC and C3 BC as FC (the UTF-8
// forms of Ü and ü).
struct ShownLine {
  Text16 text;
  size_t number;  // the gutter's: the file line from 1
  bool operator==(const ShownLine& o) const { return text == o.text && number == o.number; }
};

inline void AnsiPieceModel(std::string piece, const vorolog::AnsiTable& ansi, Text16& text) {
  for (const char* pair : {"\xC3\x9C", "\xC3\xBC"})
    for (size_t at = piece.find(pair); at != std::string::npos; at = piece.find(pair, at + 1))
      piece.replace(at, 2, 1, pair[1] == '\x9C' ? '\xDC' : '\xFC');
  for (char c : piece) {
    const auto b = static_cast<unsigned char>(c);
    text += b < 0x80 ? static_cast<char16_t>(b) : static_cast<char16_t>(ansi.map[b]);
  }
}

inline std::vector<ShownLine> ShownModel(const std::string& bytes, const vorolog::AnsiTable& ansi) {
  const std::vector<ModelPiece> pieces = TextModePiecesModel(bytes);
  std::vector<ShownLine> out;
  for (const ModelPiece& piece : pieces) out.push_back({Text16(), piece.fileLine + 1});
  for (size_t first = 0; first < pieces.size();) {
    size_t end = first;
    std::string joined;
    std::vector<size_t> starts;  // where each piece begins in `joined`
    while (end < pieces.size() && pieces[end].fileLine == pieces[first].fileLine) {
      starts.push_back(joined.size());
      joined += pieces[end++].shown;
    }
    std::vector<std::pair<size_t, uint32_t>> chars;  // first byte, code point
    bool valid = true, multibyte = false;
    for (size_t i = 0; valid && i < joined.size();) {
      uint32_t code = 0;
      size_t length = 0;
      valid = SequenceModel(joined, i, code, length);
      multibyte = multibyte || length > 1;
      chars.emplace_back(i, code);
      i += length;
    }
    if (valid && multibyte) {
      for (const auto& [at, code] : chars) {
        size_t piece = first + (std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
        PutUtf16(out[piece].text, code);
      }
    } else {
      for (size_t p = first; p < end; ++p) AnsiPieceModel(pieces[p].shown, ansi, out[p].text);
    }
    first = end;
  }
  return out;
}

inline std::vector<ShownLine> ShownByUnit(const vorolog::LogLines& lines, const vorolog::AnsiTable& ansi) {
  std::vector<ShownLine> out;
  for (size_t i = 0; i < lines.Count(); ++i) {
    const vorolog::LogString text = vorolog::DecodePiece(lines, i, ansi);
    out.push_back({Text16(text.begin(), text.end()), lines.FileLine(i) + 1});
  }
  return out;
}

inline std::string CheckShown(const vorolog::LogLines& lines, const std::string& bytes,
                              const vorolog::AnsiTable& ansi) {
  std::string failure = Differ(AllLines(lines), TextModeLinesModel(bytes));
  if (!failure.empty()) return failure;
  const std::vector<ShownLine> got = ShownByUnit(lines, ansi), want = ShownModel(bytes, ansi);
  for (size_t i = 0; i < want.size(); ++i)
    if (!(got[i] == want[i]))
      return "line " + std::to_string(i) + " shows " + Show(got[i].text) + " numbered " +
             std::to_string(got[i].number) + ", expected " + Show(want[i].text) + " numbered " +
             std::to_string(want[i].number);
  return "";
}

inline std::string CheckDecode(const std::string& bytes, const vorolog::AnsiTable& ansi) {
  const vorolog::LogString got = vorolog::DecodeUtf8(bytes, ansi);
  const Text16 text(got.begin(), got.end());
  const Text16 want = DecodeModel(bytes, ansi);
  if (text == want) return "";
  return Show(bytes) + " decodes to " + Show(text) + ", expected " + Show(want);
}

// Text made of these code points, encoded as UTF-8, decodes back to them.
inline std::string CheckUtf8RoundTrip(const std::vector<uint32_t>& codes, const vorolog::AnsiTable& ansi) {
  std::string bytes;
  Text16 want;
  for (uint32_t code : codes) PutUtf8(bytes, code), PutUtf16(want, code);
  const vorolog::LogString got = vorolog::DecodeUtf8(bytes, ansi);
  if (Text16(got.begin(), got.end()) == want) return "";
  return "valid UTF-8 " + Show(bytes) + " decodes to " + Show(Text16(got.begin(), got.end()));
}

// One read of the whole file, in the given chunks, against the model: every
// piece within the read size with no LF or NUL in it, its number and its text.
inline std::string CheckSplit(const std::string& bytes, const std::vector<size_t>& chunks,
                              const vorolog::AnsiTable& ansi = vorolog::AnsiTable::Cp1252()) {
  vorolog::LogLines lines;
  vorolog::PieceSplitter splitter(lines);
  FeedInChunks(splitter, bytes, 0, bytes.size(), chunks);
  splitter.Finish();
  for (const std::string& line : AllLines(lines))
    if (line.size() > vorolog::kPieceBytes || line.find_first_of(std::string("\n\0", 2)) != std::string::npos)
      return "line " + Show(line) + " of " + Show(bytes);
  const std::string failure = CheckShown(lines, bytes, ansi);
  return failure.empty() ? "" : failure + " for " + Show(bytes);
}

// The file seen at growing sizes `cuts` (ascending, each at most its size):
// every reload after the first drops the pieces after the resume point and
// reads on from there; the pieces, their numbers and their text must equal
// those of a read of the whole file, and no settled piece is dropped.
inline std::string CheckGrowth(const std::string& bytes, const std::vector<size_t>& cuts,
                               const std::vector<size_t>& chunks,
                               const vorolog::AnsiTable& ansi = vorolog::AnsiTable::Cp1252()) {
  vorolog::LogLines lines;
  vorolog::ResumePoint resume;
  for (size_t step = 0; step <= cuts.size(); ++step) {
    const size_t size = step < cuts.size() ? cuts[step] : bytes.size();
    const std::string where = " reading up to " + std::to_string(size) + " of " + Show(bytes);
    if (resume.pieces < lines.Settled()) return "resume before settled pieces" + where;
    lines.Truncate(resume.pieces);
    if (lines.Count() != resume.pieces) return "kept " + std::to_string(lines.Count()) + " lines" + where;
    vorolog::PieceSplitter splitter(lines, resume);
    FeedInChunks(splitter, bytes, static_cast<size_t>(resume.offset), size, chunks);
    splitter.Finish();
    const std::string failure = CheckShown(lines, bytes.substr(0, size), ansi);
    if (!failure.empty()) return failure + where;
    const vorolog::ResumePoint& next = splitter.Resume();
    if (next.offset < resume.offset || next.offset > size || next.pieces > lines.Count())
      return "resume at " + std::to_string(next.offset) + " with " + std::to_string(next.pieces) + " lines" +
             where;
    resume = next;
  }
  return "";
}

// A Unicode scalar value (no surrogate) from any 32-bit number.
inline uint32_t ScalarValue(uint32_t n) {
  static const uint32_t tops[] = {0x80, 0x800, 0x10000, 0x110000};
  uint32_t code = n % tops[(n >> 24) % 4];
  return code >= 0xD800 && code < 0xE000 ? code - 0x800 : code;
}

// A table sending every byte somewhere of its own, so a byte taken from the
// wrong place shows.
inline vorolog::AnsiTable ShuffledTable(uint64_t seed) {
  vorolog::AnsiTable t{};
  for (int b = 0; b < 256; ++b)
    t.map[b] = static_cast<vorolog::LogChar>(0x4E00 + ((b * 167 + seed) % 256) + 256 * (seed % 7));
  return t;
}

}  // namespace native
