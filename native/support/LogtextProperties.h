// Reference models for the log viewer's line cutting and decoding, written
// apart from the unit: the file is translated as a whole, then cut piece by
// piece; UTF-8 is decoded from the bit patterns of each sequence.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Check.h"
#include "LogText.h"

namespace native {

using Lines = std::vector<std::string>;
using Text16 = std::u16string;

// Lines as repeated fgets(buffer, 125) on a text-mode file: CR LF becomes
// LF, a read takes up to 124 characters or through the first LF, the LF is
// dropped and a NUL ends what the line shows.
inline Lines TextModeLinesModel(const std::string& bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i)
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) text += bytes[i];
  Lines out;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t take = std::min(vorolog::kPieceBytes, text.size() - pos);
    const size_t lf = text.find('\n', pos);
    std::string piece;
    if (lf != std::string::npos && lf < pos + take) {
      piece = text.substr(pos, lf - pos);
      pos = lf + 1;
    } else {
      piece = text.substr(pos, take);
      pos += take;
    }
    out.push_back(std::string(piece.c_str()));
  }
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
inline void FeedInChunks(vorolog::PieceSplitter& splitter, const std::string& bytes, size_t begin,
                         size_t end, const std::vector<size_t>& chunks) {
  size_t k = 0;
  for (size_t i = begin; i < end;) {
    const size_t want = chunks.empty() ? end - begin : std::max<size_t>(1, chunks[k++ % chunks.size()]);
    const size_t n = std::min(want, end - i);
    splitter.Feed(bytes.data() + i, n);
    i += n;
  }
}

// One read of the whole file, in the given chunks, against the model; and
// every line within the read size with no LF or NUL in it.
inline std::string CheckSplit(const std::string& bytes, const std::vector<size_t>& chunks) {
  vorolog::LogLines lines;
  vorolog::PieceSplitter splitter(lines);
  FeedInChunks(splitter, bytes, 0, bytes.size(), chunks);
  splitter.Finish();
  const Lines got = AllLines(lines);
  for (const std::string& line : got)
    if (line.size() > vorolog::kPieceBytes || line.find_first_of(std::string("\n\0", 2)) != std::string::npos)
      return "line " + Show(line) + " of " + Show(bytes);
  const std::string failure = Differ(got, TextModeLinesModel(bytes));
  return failure.empty() ? "" : failure + " for " + Show(bytes);
}

// The file seen at growing sizes `cuts` (ascending, each at most its size):
// every reload after the first drops the lines after the resume point and
// reads on from there; the result must equal a read of the whole file.
inline std::string CheckGrowth(const std::string& bytes, const std::vector<size_t>& cuts,
                               const std::vector<size_t>& chunks) {
  vorolog::LogLines lines;
  uint64_t resume = 0;
  size_t keep = 0;
  for (size_t step = 0; step <= cuts.size(); ++step) {
    const size_t size = step < cuts.size() ? cuts[step] : bytes.size();
    const std::string where = " reading up to " + std::to_string(size) + " of " + Show(bytes);
    lines.Truncate(keep);
    if (lines.Count() != keep) return "kept " + std::to_string(lines.Count()) + " lines" + where;
    lines.Grow(size - resume, 1 + (size - resume) / 64);
    vorolog::PieceSplitter splitter(lines, resume);
    FeedInChunks(splitter, bytes, static_cast<size_t>(resume), size, chunks);
    splitter.Finish();
    const std::string failure = Differ(AllLines(lines), TextModeLinesModel(bytes.substr(0, size)));
    if (!failure.empty()) return failure + where;
    if (splitter.ResumeOffset() < resume || splitter.ResumeOffset() > size ||
        splitter.ResumeLines() > lines.Count())
      return "resume at " + std::to_string(splitter.ResumeOffset()) + " with " +
             std::to_string(splitter.ResumeLines()) + " lines" + where;
    resume = splitter.ResumeOffset();
    keep = splitter.ResumeLines();
  }
  return "";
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

// Left to right: a sequence announced by its lead byte's high bits, complete,
// in its shortest form, no surrogate and at most U+10FFFF is decoded; any
// other byte above 7F goes through the table.
inline Text16 DecodeModel(const std::string& bytes, const vorolog::AnsiTable& ansi) {
  Text16 out;
  size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    size_t length = 0;
    uint32_t code = 0;
    if (b < 0x80) length = 1, code = b;
    else if ((b >> 5) == 0x6) length = 2, code = b & 0x1F;
    else if ((b >> 4) == 0xE) length = 3, code = b & 0x0F;
    else if ((b >> 3) == 0x1E) length = 4, code = b & 0x07;
    bool valid = length > 0 && i + length <= bytes.size();
    for (size_t k = 1; valid && k < length; ++k) {
      const auto c = static_cast<unsigned char>(bytes[i + k]);
      valid = (c >> 6) == 0x2;
      code = (code << 6) | (c & 0x3F);
    }
    static const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    valid = valid && code >= smallest[length] && code <= 0x10FFFF && !(code >= 0xD800 && code < 0xE000);
    if (valid) {
      PutUtf16(out, code);
      i += length;
    } else {
      out += static_cast<char16_t>(ansi.map[b]);
      ++i;
    }
  }
  return out;
}

inline std::string CheckDecode(const std::string& bytes, const vorolog::AnsiTable& ansi) {
  const vorolog::LogString got = vorolog::DecodeLine(bytes, ansi);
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
  const vorolog::LogString got = vorolog::DecodeLine(bytes, ansi);
  if (Text16(got.begin(), got.end()) == want) return "";
  return "valid UTF-8 " + Show(bytes) + " decodes to " + Show(Text16(got.begin(), got.end()));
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
