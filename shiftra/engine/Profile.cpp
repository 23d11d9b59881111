#include "shiftra/engine/Profile.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "fenbase/Fenhandles.h"
#include "fenbase/Fentext.h"
#include "shiftra/engine/Files.h"

namespace shiftra {

namespace {

// Windows' reader strips these around names and values, and no others.
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\v'; }

std::wstring Trimmed(const std::wstring& text) {
  size_t first = 0, last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// One pair of matching outer quotes, as the reader strips them.
std::wstring Unquoted(const std::wstring& value) {
  if (value.size() >= 2 && (value[0] == L'"' || value[0] == L'\'') && value.back() == value[0])
    return value.substr(1, value.size() - 2);
  return value;
}

// Names are matched as the reader matches them, without regard to case.
std::wstring Upper(const std::wstring& name) {
  std::wstring upper(name);
  if (!name.empty())
    LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, name.c_str(), static_cast<int>(name.size()),
                  upper.data(), static_cast<int>(upper.size()), nullptr, nullptr, 0);
  return upper;
}

bool SameName(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                              TRUE) == CSTR_EQUAL;
}

// UTF-8's mark means nothing to Windows' reader: it reads such a file as
// ANSI, the mark's bytes as the first line's start.
Profile::Encoding EncodingOf(const std::string& bytes) {
  if (bytes.compare(0, 2, "\xFF\xFE") == 0) return Profile::Encoding::Utf16Le;
  if (bytes.compare(0, 2, "\xFE\xFF") == 0) return Profile::Encoding::Other;
  return Profile::Encoding::Ansi;
}

// Calls `line(first, end, next)` for each line of the text: its characters
// are [first, end), its line end [end, next). CR LF, LF and CR alone end a line.
template <class Char, class Each>
void EachLine(const Char* text, size_t size, Each line) {
  for (size_t at = 0; at < size;) {
    size_t end = at;
    while (end < size && text[end] != Char('\r') && text[end] != Char('\n')) ++end;
    size_t next = end;
    if (next < size) next += text[next] == Char('\r') && next + 1 < size && text[next + 1] == Char('\n') ? 2 : 1;
    line(at, end, next);
    at = next;
  }
}

}  // namespace

bool Profile::Load(const std::string& file, std::string* bytes) {
  Parse({});
  std::string raw;
  if (!ReadIfThere(file, raw)) return false;
  // One read, parsed as the reader parses: a question to the reader per
  // section reads the whole file each time, which grows with the square of
  // the sections (and Wine re-reads a file written in the last two seconds
  // on every question).
  Parse(raw);
  if (bytes) *bytes = std::move(raw);
  return true;
}

void Profile::Parse(const std::string& bytes) {
  encoding_ = EncodingOf(bytes);
  mark_.clear();
  before_.clear();
  sections_.clear();
  odd_.clear();
  index_.clear();
  if (encoding_ == Encoding::Other) {
    mark_ = bytes;
    return;
  }
  bool reading = false;  // key lines count: not before the first section, nor in a repeated one
  auto take = [&](std::wstring text, std::string raw) {
    Line line{std::move(raw), {}, {}, false, false};
    size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) ++start;
    if (start < text.size() && text[start] == L'[') {
      // The name ends at the first "]"; without one, at the line's end.
      const size_t close = text.find(L']', start + 1);
      const std::wstring name =
          Trimmed(text.substr(start + 1, close == std::wstring::npos ? std::wstring::npos : close - start - 1));
      const bool first = index_.emplace(Upper(name), sections_.size()).second;
      sections_.push_back({name, first, {std::move(line)}});
      reading = first;
      return;
    }
    if (reading && start < text.size() && text[start] != L';') {
      const size_t equals = text.find(L'=', start);
      line.entry = true;
      line.equals = equals != std::wstring::npos;
      line.key = Trimmed(text.substr(start, line.equals ? equals - start : std::wstring::npos));
      if (line.equals) line.value = Trimmed(text.substr(equals + 1));
    }
    (sections_.empty() ? before_ : sections_.back().lines).push_back(std::move(line));
  };
  if (encoding_ == Encoding::Utf16Le) {
    mark_ = bytes.substr(0, 2);
    const size_t units = (bytes.size() - 2) / 2;
    odd_ = bytes.substr(2 + units * 2);
    std::wstring text(units, L'\0');
    std::memcpy(text.data(), bytes.data() + 2, units * 2);
    EachLine(text.data(), text.size(), [&](size_t first, size_t end, size_t next) {
      take(text.substr(first, end - first), bytes.substr(2 + first * 2, (next - first) * 2));
    });
    return;
  }
  // In a single-byte code page a byte is a character: the file is decoded at
  // once. Else each line is cut first and decoded on its own (CR and LF are
  // never part of a double-byte character). Each line keeps its own bytes.
  CPINFO codePage{};
  std::wstring text;
  if (GetCPInfo(CP_ACP, &codePage) && codePage.MaxCharSize == 1) text = fen::ToWide(bytes);
  const bool whole = text.size() == bytes.size();
  EachLine(bytes.data(), bytes.size(), [&](size_t first, size_t end, size_t next) {
    take(whole ? text.substr(first, end - first) : fen::ToWide(bytes.substr(first, end - first)),
         bytes.substr(first, next - first));
  });
}

Profile::Section* Profile::Named(const std::wstring& name) {
  auto found = index_.find(Upper(name));
  return found == index_.end() ? nullptr : &sections_[found->second];
}

const Profile::Section* Profile::Named(const std::wstring& name) const {
  auto found = index_.find(Upper(name));
  return found == index_.end() ? nullptr : &sections_[found->second];
}

std::vector<std::wstring> Profile::Sections() const {
  std::vector<std::wstring> names;
  // A section without a name cannot be listed: the list ends at an empty name.
  for (const Section& section : sections_)
    if (section.read && !section.name.empty()) names.push_back(section.name);
  return names;
}

std::vector<std::wstring> Profile::Keys(const std::wstring& section) const {
  std::vector<std::wstring> keys;
  if (const Section* in = Named(section))
    for (const Line& line : in->lines)
      if (line.equals &&
          std::none_of(keys.begin(), keys.end(), [&](const std::wstring& key) { return SameName(key, line.key); }))
        keys.push_back(line.key);
  return keys;
}

bool Profile::Find(const std::wstring& section, const std::wstring& key, std::wstring& value) const {
  const Section* in = Named(section);
  if (!in) return false;
  for (const Line& line : in->lines) {
    if (!line.entry || !SameName(line.key, key)) continue;
    // A line without "=" names no value: the reader passes over it.
    if (!line.equals) return false;
    value = Unquoted(line.value);
    return true;
  }
  return false;
}

std::string Profile::Encoded(const std::wstring& text) const {
  if (encoding_ != Encoding::Utf16Le) return fen::ToAnsi(text);
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

std::string Profile::LineEnd() const {
  return encoding_ == Encoding::Utf16Le ? std::string("\r\0\n\0", 4) : std::string("\r\n");
}

std::string Profile::EndOf(const std::string& bytes) const {
  const size_t unit = encoding_ == Encoding::Utf16Le ? 2 : 1;
  // The character `back` units from the end, if there is one.
  auto last = [&](size_t back) {
    if (bytes.size() < back * unit) return '\0';
    const size_t at = bytes.size() - back * unit;
    return unit == 1 || bytes[at + 1] == '\0' ? bytes[at] : '\0';
  };
  const size_t ends = last(1) == '\n' ? (last(2) == '\r' ? 2 : 1) : last(1) == '\r' ? 1 : 0;
  return bytes.substr(bytes.size() - ends * unit);
}

bool Profile::Set(const std::wstring& section, const std::wstring& key, const std::wstring& value) {
  if (encoding_ == Encoding::Other) return false;
  const std::wstring text = Trimmed(value);
  Section* in = Named(section);
  if (!in) {
    // The file's last line gets its end first.
    std::vector<Line>& last = sections_.empty() ? before_ : sections_.back().lines;
    if (!last.empty() && EndOf(last.back().bytes).empty()) last.back().bytes += LineEnd();
    index_.emplace(Upper(section), sections_.size());
    sections_.push_back({section, true, {Line{Encoded(L"[" + section + L"]") + LineEnd(), {}, {}, false, false}}});
    in = &sections_.back();
  }
  size_t after = 0;  // the header, or the section's last key line
  for (size_t i = 1; i < in->lines.size(); ++i) {
    Line& line = in->lines[i];
    if (!line.entry) continue;
    if (!SameName(line.key, key)) {
      after = i;
      continue;
    }
    if (line.equals && line.value == text) return false;
    // The key keeps the file's spelling, the line its line end.
    line.bytes = Encoded(line.key + L"=" + text) + EndOf(line.bytes);
    line.value = text;
    line.equals = true;
    return true;
  }
  Line& previous = in->lines[after];
  if (EndOf(previous.bytes).empty()) previous.bytes += LineEnd();
  in->lines.insert(in->lines.begin() + static_cast<std::ptrdiff_t>(after) + 1,
                   Line{Encoded(key + L"=" + text) + LineEnd(), key, text, true, true});
  return true;
}

std::string Profile::Text() const {
  std::string bytes = mark_;
  for (const Line& line : before_) bytes += line.bytes;
  for (const Section& section : sections_)
    for (const Line& line : section.lines) bytes += line.bytes;
  return bytes + odd_;
}

bool Profile::operator==(const Profile& other) const {
  if (encoding_ != other.encoding_) return false;
  if (encoding_ == Encoding::Other) return mark_ == other.mark_;
  auto read = [](const Profile& profile) {
    std::vector<std::pair<std::wstring, std::vector<std::pair<std::wstring, std::wstring>>>> view;
    for (const Section& section : profile.sections_) {
      if (!section.read) continue;
      view.push_back({section.name, {}});
      for (const Line& line : section.lines)
        if (line.equals) view.back().second.push_back({line.key, line.value});
    }
    return view;
  };
  return read(*this) == read(other);
}

std::string WorkCopyOf(const std::string& file) { return file + ".neu"; }

bool PutWorkCopyInPlace(const std::string& file) {
  const std::wstring target = fen::ToWide(file), work = fen::ToWide(WorkCopyOf(file));
  // A reader that has the file open (a virus scanner, the cloud client's
  // sync) keeps it from being replaced for a moment: try again for a while.
  bool moved = false;
  DWORD error = 0;
  for (int tries = 0; tries < 40 && !moved; ++tries) {
    moved = MoveFileExW(work.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    error = GetLastError();
    if (!moved && error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) break;
    if (!moved) Sleep(50);
  }
  if (!moved) DeleteFileW(work.c_str());
  // The profile reader keeps files it has read; it must see this text next.
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, target.c_str());
  SetLastError(error);
  return moved;
}

bool WriteProfileText(const std::string& file, const std::string& text) {
  {
    // No flush: what WriteFile took survives a killed process, and the
    // rename below shows the file whole or not at all. A flush per settings
    // file cost more than the rest of its write.
    fen::UniqueFile out(CreateFileW(fen::ToWide(WorkCopyOf(file)).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!out || !WriteFile(out.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size()) {
      const DWORD error = GetLastError();
      out.reset();
      DeleteFileW(fen::ToWide(WorkCopyOf(file)).c_str());
      SetLastError(error);
      return false;
    }
  }
  if (!PutWorkCopyInPlace(file)) return false;
  std::string back;
  if (ReadWhole(file, back) && back == text) return true;
  SetLastError(ERROR_WRITE_FAULT);
  return false;
}

}  // namespace shiftra
