#include "Profile.h"

#include <windows.h>

#include <cwctype>

#include "Fenhandles.h"
#include "Fentext.h"
#include "Files.h"

namespace shiftra {

namespace {

// The reader's idea of a blank: it trims these around names and values.
bool IsBlank(wchar_t c) { return std::iswspace(c) || c == 0x1A; }

std::wstring Trimmed(const std::wstring& text) {
  size_t first = 0, last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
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

// The key of a line: what stands before its "=", or the whole line.
std::wstring KeyOf(const std::wstring& line) { return Trimmed(line.substr(0, line.find(L'='))); }

std::wstring Decoded(const std::string& bytes, Profile::Encoding encoding) {
  if (encoding == Profile::Encoding::Utf16Le)
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
  return fen::ToWide(bytes);
}

Profile::Encoding EncodingOf(const std::string& bytes) {
  if (bytes.compare(0, 2, "\xFF\xFE") == 0) return Profile::Encoding::Utf16Le;
  if (bytes.compare(0, 2, "\xFE\xFF") == 0 || bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
    return Profile::Encoding::Other;
  return Profile::Encoding::Ansi;
}

}  // namespace

bool Profile::Load(const std::string& file, std::string* bytes) {
  encoding_ = Encoding::Ansi;
  sections_.clear();
  index_.clear();
  std::string raw;
  if (!ReadIfThere(file, raw)) return false;
  encoding_ = EncodingOf(raw);
  if (bytes) *bytes = raw;
  if (encoding_ == Encoding::Other) return true;
  // One read, parsed as the reader parses: a question to the reader per
  // section reads the whole file each time, which grows with the square of
  // the sections (and Wine re-reads a file written in the last two seconds
  // on every question).
  const std::wstring text = Decoded(raw, encoding_);
  Section* in = nullptr;  // lines before the first section, and of a repeated one, go nowhere
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find(L'\n', at);
    if (end == std::wstring::npos) end = text.size();
    const std::wstring line = Trimmed(text.substr(at, end - at));
    at = end + 1;
    if (line.empty()) continue;
    const size_t close = line.rfind(L']');
    if (line[0] == L'[' && close != std::wstring::npos) {
      const std::wstring name = Trimmed(line.substr(1, close - 1));
      in = nullptr;
      if (index_.emplace(Upper(name), sections_.size()).second) {
        sections_.push_back({name, {}});
        in = &sections_.back();
      }
      continue;
    }
    if (!in || line[0] == L';') continue;
    const size_t equals = line.find(L'=');
    if (equals == std::wstring::npos)
      in->lines.push_back(line);
    else
      in->lines.push_back(Trimmed(line.substr(0, equals)) + L"=" + Trimmed(line.substr(equals + 1)));
  }
  return true;
}

Profile::Section* Profile::Named(const std::wstring& name) {
  auto found = index_.find(Upper(name));
  return found == index_.end() ? nullptr : &sections_[found->second];
}

const Profile::Section* Profile::Named(const std::wstring& name) const {
  auto found = index_.find(Upper(name));
  return found == index_.end() ? nullptr : &sections_[found->second];
}

bool Profile::Find(const std::wstring& section, const std::wstring& key, std::wstring& value) const {
  const Section* in = Named(section);
  if (!in) return false;
  for (const std::wstring& line : in->lines) {
    if (!SameName(KeyOf(line), key)) continue;
    const size_t equals = line.find(L'=');
    value = equals == std::wstring::npos ? std::wstring() : Trimmed(line.substr(equals + 1));
    return true;
  }
  return false;
}

bool Profile::Set(const std::wstring& section, const std::wstring& key, const std::wstring& value) {
  Section* in = Named(section);
  if (!in) {
    index_.emplace(Upper(section), sections_.size());
    sections_.push_back({section, {}});
    in = &sections_.back();
  }
  for (std::wstring& line : in->lines) {
    const std::wstring name = KeyOf(line);
    if (!SameName(name, key)) continue;
    const std::wstring changed = name + L"=" + Trimmed(value);
    if (changed == line) return false;
    line = changed;
    return true;
  }
  in->lines.push_back(key + L"=" + Trimmed(value));
  return true;
}

std::string Profile::Text() const {
  std::wstring text;
  for (const Section& section : sections_) {
    text += L"[" + section.name + L"]\r\n";
    for (const std::wstring& line : section.lines) text += line + L"\r\n";
  }
  if (encoding_ != Encoding::Utf16Le) return fen::ToAnsi(text);
  std::string bytes = "\xFF\xFE";
  bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
  return bytes;
}

bool Profile::HoldsOnly(const std::string& bytes) const {
  if (EncodingOf(bytes) != encoding_ || encoding_ == Encoding::Other) return false;
  const std::wstring text = Decoded(bytes, encoding_);
  std::vector<std::wstring> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find(L'\n', at);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(at, end - at);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    if (!Trimmed(line).empty()) lines.push_back(line);
    at = end + 1;
  }
  size_t next = 0;
  auto take = [&](const std::wstring& line) { return next < lines.size() && lines[next++] == line; };
  for (const Section& section : sections_) {
    if (!take(L"[" + section.name + L"]")) return false;
    for (const std::wstring& line : section.lines)
      if (!take(line)) return false;
  }
  return next == lines.size();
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
