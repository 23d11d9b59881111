#include "shiftra/engine/RobocopyLog.h"

#include <cstring>
#include <cwctype>

#include "fenbase/Fenhandles.h"

namespace shiftra {

namespace {

// With /MT up to 128 copies run at once: an error can name any of them.
constexpr size_t kRemembered = 256;

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

std::wstring_view Trim(std::wstring_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool SameText(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// The dashes around the header and above the table.
bool IsRule(std::wstring_view line) {
  line = Trim(line);
  return line.size() >= 20 && line.find_first_not_of(L'-') == std::wstring_view::npos;
}

// The fields of a file or folder line, between its tabs; in a copy of the
// console, where the tabs became blanks, between runs of two or more blanks.
std::vector<std::wstring_view> Fields(std::wstring_view line) {
  std::vector<std::wstring_view> fields;
  const bool tabs = line.find(L'\t') != std::wstring_view::npos;
  size_t start = 0;
  for (size_t at = 0; at <= line.size(); ++at) {
    const bool end = at == line.size() ||
                     (tabs ? line[at] == L'\t' : line[at] == L' ' && at + 1 < line.size() && line[at + 1] == L' ');
    if (!end) continue;
    const std::wstring_view field = Trim(line.substr(start, at - start));
    if (!field.empty()) fields.push_back(field);
    start = at + 1;
  }
  return fields;
}

// Without /NP the percentages follow the name: "app.py100%  ", "a.dwn  0%  100%".
std::wstring_view WithoutPercentages(std::wstring_view name) {
  for (;;) {
    name = Trim(name);
    if (name.empty() || name.back() != L'%') return name;
    size_t digits = name.size() - 1;
    while (digits > 0 && (IsDigit(name[digits - 1]) || name[digits - 1] == L'.')) --digits;
    if (digits == name.size() - 1) return name;
    name = name.substr(0, digits);
  }
}

// "2025/12/30 00:49:06 ERROR 5 (0x00000005) Copying File C:\x\a.txt": the
// words change with the language, the number and its code do not. `path`
// gets what the error names from its drive or server on.
bool IsErrorLine(std::wstring_view line, std::wstring& path) {
  if (line.empty() || IsBlank(line.front())) return false;
  const size_t code = line.find(L" (0x");
  if (code == std::wstring_view::npos || code == 0 || !IsDigit(line[code - 1])) return false;
  size_t at = code + 4;
  for (int digit = 0; digit < 8; ++digit, ++at)
    if (at >= line.size() || !std::iswxdigit(line[at])) return false;
  if (at >= line.size() || line[at] != L')') return false;
  const std::wstring_view rest = line.substr(at + 1);
  path.clear();
  for (size_t i = 0; i + 2 < rest.size(); ++i) {
    if (i > 0 && rest[i - 1] != L' ') continue;
    const bool drive = std::iswalpha(rest[i]) && rest[i + 1] == L':' && rest[i + 2] == L'\\';
    const bool server = rest[i] == L'\\' && rest[i + 1] == L'\\';
    if (drive || server) {
      path = Trim(rest.substr(i));
      break;
    }
  }
  return true;
}

// Whether a file line names the file an error names: the same path, or its
// last part (without /FP a line has the name alone). With /MT another
// copy's words can stick to a name (" Retrying..."): the name before its
// last blank counts too.
bool Names(std::wstring_view name, std::wstring_view path) {
  auto ends = [&](std::wstring_view part) {
    if (part.empty() || part.size() > path.size()) return false;
    if (!SameText(path.substr(path.size() - part.size()), part)) return false;
    return part.size() == path.size() || path[path.size() - part.size() - 1] == L'\\';
  };
  if (ends(name)) return true;
  const size_t blank = name.rfind(L' ');
  return blank != std::wstring_view::npos && ends(Trim(name.substr(0, blank)));
}

// A figure of the closing table: a count, a size, or a time ("0:00:17").
bool IsTableValue(std::wstring_view text) {
  std::uint64_t ignored;
  if (LogSize(text, ignored)) return true;
  int colons = 0;
  for (wchar_t c : text) {
    if (c == L':')
      ++colons;
    else if (!IsDigit(c))
      return false;
  }
  return colons == 2 && IsDigit(text.front()) && IsDigit(text.back());
}

}  // namespace

// ---- decoder ---------------------------------------------------------------

void LogDecoder::Begin(std::string_view head) {
  begun_ = true;
  unicode_ = head.size() >= 2 && head[0] == '\xFF' && head[1] == '\xFE';
}

void LogDecoder::Feed(std::string_view bytes, std::vector<std::wstring>& lines) {
  partial_.append(bytes);
  size_t start = 0;
  if (!begun_) {
    if (partial_.size() < 2) return;
    Begin(partial_);
    if (unicode_) start = 2;
  }
  const std::string_view held(partial_);
  if (unicode_) {
    for (size_t at = start; at + 1 < held.size(); at += 2)
      if (held[at] == '\n' && held[at + 1] == '\0') {
        lines.push_back(Decode(held.substr(start, at - start)));
        start = at + 2;
      }
  } else {
    for (size_t end; (end = held.find('\n', start)) != std::string_view::npos; start = end + 1)
      lines.push_back(Decode(held.substr(start, end - start)));
  }
  partial_.erase(0, start);
}

void LogDecoder::Finish(std::vector<std::wstring>& lines) {
  if (!partial_.empty()) lines.push_back(Decode(partial_));
  partial_.clear();
}

std::wstring LogDecoder::Decode(std::string_view line) const {
  std::wstring text;
  if (unicode_) {
    text.resize(line.size() / 2);
    std::memcpy(text.data(), line.data(), text.size() * 2);
  } else if (!line.empty()) {
    const int n = MultiByteToWideChar(codePage_, 0, line.data(), static_cast<int>(line.size()), nullptr, 0);
    text.resize(static_cast<size_t>(n));
    MultiByteToWideChar(codePage_, 0, line.data(), static_cast<int>(line.size()), text.data(), n);
  }
  if (!text.empty() && text.back() == L'\r') text.pop_back();
  // A log appended to anew may carry its mark again.
  if (!text.empty() && text.front() == L'\xFEFF') text.erase(0, 1);
  return text;
}

// ---- sizes -----------------------------------------------------------------

bool LogSize(std::wstring_view text, std::uint64_t& bytes) {
  text = Trim(text);
  size_t at = 0;
  std::uint64_t whole = 0, fraction = 0, scale = 1;
  while (at < text.size() && IsDigit(text[at])) whole = whole * 10 + static_cast<unsigned>(text[at++] - L'0');
  if (at == 0) return false;
  if (at < text.size() && (text[at] == L'.' || text[at] == L',')) {
    const size_t point = at++;
    while (at < text.size() && IsDigit(text[at]) && scale < 1000000000ull) {
      fraction = fraction * 10 + static_cast<unsigned>(text[at++] - L'0');
      scale *= 10;
    }
    if (at == point + 1) return false;
  }
  while (at < text.size() && text[at] == L' ') ++at;
  std::uint64_t unit = 1;
  if (at < text.size()) {
    const wchar_t* units = L"kmgt";
    const wchar_t* found = std::wcschr(units, static_cast<wchar_t>(std::towlower(text[at])));
    if (!found || !*found || at + 1 != text.size()) return false;
    for (const wchar_t* u = units; u <= found; ++u) unit *= 1024;
  } else if (scale > 1) {
    return false;  // a point without a unit is no size robocopy writes
  }
  bytes = whole * unit + fraction * unit / scale;
  return true;
}

// ---- parser ----------------------------------------------------------------

void RobocopyLog::Take(std::wstring_view line) {
  while (!line.empty() && (line.back() == L'\r' || IsBlank(line.back()))) line.remove_suffix(1);
  if (IsRule(line)) {
    Finish();
    table_ = {};
    lastText_.clear();
    return;
  }
  std::wstring path;
  if (IsErrorLine(line, path)) {
    if (!path.empty()) Failed(path);
    return;
  }
  if (TableRow(line)) return;
  if (Trim(line).empty()) return;
  table_.rows.clear();  // rows apart are no table
  lastText_ = line;
  const std::vector<std::wstring_view> fields = Fields(line);
  if (fields.size() >= 2 && fields.back().back() == L'\\') {
    Finish();  // a folder's line: the names of its files follow without it
    if (fields[0].front() != L'*') folder_ = fields.back();
    return;
  }
  std::uint64_t size = 0;
  if (fields.size() < 3 || fields[0].back() == L':' || !LogSize(fields[1], size)) return;
  Finish();
  if (fields[0].front() == L'*') return;  // an extra file: on the target only
  std::wstring name(WithoutPercentages(line.substr(static_cast<size_t>(fields[2].data() - line.data()))));
  const bool fullPath = (name.size() > 2 && name[1] == L':' && name[2] == L'\\') || name.rfind(L"\\\\", 0) == 0;
  if (!fullPath) name = folder_ + name;
  // A file tried again after it failed counts by how this try ends.
  for (auto it = failed_.rbegin(); it != failed_.rend(); ++it)
    if (Names(name, it->name)) {
      --counts_.failed;
      counts_.failedBytes -= it->size;
      failed_.erase(std::next(it).base());
      break;
    }
  current_ = {name, size};
  pending_ = true;
}

void RobocopyLog::Ended() { Finish(); }

void RobocopyLog::Finish() {
  if (!pending_) return;
  pending_ = false;
  ++counts_.files;
  counts_.bytes += current_.size;
  finished_.push_back(std::move(current_));
  if (finished_.size() > kRemembered) finished_.pop_front();
}

void RobocopyLog::Failed(const std::wstring& path) {
  File file;
  if (pending_ && Names(current_.name, path)) {
    pending_ = false;
    file = {path, current_.size};
  } else {
    // With /MT the error can follow lines of other files.
    auto it = finished_.rbegin();
    while (it != finished_.rend() && !Names(it->name, path)) ++it;
    if (it == finished_.rend()) return;  // a folder's error, or a try already counted
    --counts_.files;
    counts_.bytes -= it->size;
    file = {path, it->size};
    finished_.erase(std::next(it).base());
  }
  ++counts_.failed;
  counts_.failedBytes += file.size;
  failed_.push_back(std::move(file));
  if (failed_.size() > kRemembered) failed_.pop_front();
}

// "   Files :        41         1        40         0         0        22",
// "  Dateien:       889 …": a label up to its colon, then figures only.
bool RobocopyLog::TableRow(std::wstring_view line) {
  const size_t colon = line.find(L':');
  if (colon == std::wstring_view::npos || line.front() == L'\t' || Trim(line.substr(0, colon)).empty())
    return false;
  std::vector<std::wstring_view> tokens;
  const std::wstring_view figures = line.substr(colon + 1);
  for (size_t at = 0; at < figures.size();) {
    while (at < figures.size() && IsBlank(figures[at])) ++at;
    size_t end = at;
    while (end < figures.size() && !IsBlank(figures[end])) ++end;
    if (end > at) tokens.push_back(figures.substr(at, end - at));
    at = end;
  }
  std::vector<std::wstring> values;
  for (size_t i = 0; i < tokens.size(); ++i) {
    std::wstring value(tokens[i]);
    // "3.60 m": the unit stands apart from its number.
    if (i + 1 < tokens.size() && tokens[i + 1].size() == 1 && std::wcschr(L"kmgt", tokens[i + 1][0])) {
      value += L" ";
      value += tokens[++i];
    }
    if (!IsTableValue(value)) return false;
    values.push_back(std::move(value));
  }
  if (values.size() != 6 && values.size() != 4) return false;
  LogSummary::Row row;
  row.line = line;
  if (values.size() == 6)
    std::copy(values.begin(), values.end(), row.columns.begin());
  else  // Times: nothing skipped or mismatched
    row.columns = {values[0], values[1], L"", L"", values[2], values[3]};
  if (table_.rows.empty()) table_.heading = lastText_;
  table_.rows.push_back(std::move(row));
  if (table_.rows.size() == 4) {
    Finish();
    summary_ = std::move(table_);
    table_ = {};
  }
  return true;
}

// ---- follower --------------------------------------------------------------

LogFollower::LogFollower(std::wstring path, std::uint64_t from) : path_(std::move(path)), read_(from) {}

void LogFollower::Poll() {
  // robocopy holds the log open for writing while it copies.
  fen::UniqueFile file(CreateFileW(path_.c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   0, nullptr));
  if (!file) return;
  if (!headRead_ && read_ > 0) {
    char head[2];
    DWORD got = 0;
    if (!ReadFile(file.get(), head, sizeof head, &got, nullptr)) return;
    decoder_.Begin(std::string_view(head, got));
  }
  headRead_ = true;
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(read_);
  if (!SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN)) return;
  std::vector<char> buffer(64 << 10);
  std::vector<std::wstring> lines;
  DWORD got = 0;
  while (ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) && got > 0) {
    read_ += got;
    decoder_.Feed(std::string_view(buffer.data(), got), lines);
    for (const std::wstring& line : lines) log_.Take(line);
    lines.clear();
  }
}

void LogFollower::Ended() {
  Poll();
  std::vector<std::wstring> lines;
  decoder_.Finish(lines);
  for (const std::wstring& line : lines) log_.Take(line);
  log_.Ended();
}

std::uint64_t LogEnd(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace shiftra
