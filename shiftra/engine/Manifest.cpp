/*
 * Keeps a manifest as a text file: a header line, then one tab-separated line per entry, held in
 * memory as a map keyed by ManifestKey. WriteManifest streams the lines through WriteAll into a
 * .tmp file, loads that with ReadManifest, compares, and only then renames it over the target.
 * ReadManifest takes its lines from ForEachLine, splits them with Fields and stores them with Add,
 * so a change to the line format must be made on the writing and the reading side together.
 * FileHash stands apart and works on any file.
 */
#include "shiftra/engine/Manifest.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <vector>

#include "fenbase/Fenhandles.h"
#include "fenbase/Fentext.h"
#include "shiftra/engine/Files.h"

namespace shiftra {

const char kManifest[] = "p:\\Temp\\Shiftra\\Manifest.txt";
const char kRunJournal[] = "p:\\Temp\\Shiftra\\Manifest-Lauf.txt";

namespace {

// Version 3 holds each file's times too; 2 held every name as Windows has
// it, in UTF-8 after its byte-order mark; 1 held them in the ANSI code page.
const char kUtf8Mark[] = "\xEF\xBB\xBF";
const char kHeader3[] = "Shiftra-Manifest 3";
const char kHeader2[] = "Shiftra-Manifest 2";
const char kHeader1[] = "Shiftra-Manifest 1";
// Cannot be mistaken for a size, which is written in decimal digits.
const char kPendingField[] = "-";

std::uint64_t Number(const std::string& text) { return std::strtoull(text.c_str(), nullptr, 10); }

// The last field takes the rest of the line, tabs included: count 2 splits "10\tA\tB" into "10"
// and "A\tB". There is always at least one field, so a caller may look at the first and last
// before counting.
std::vector<std::string> Fields(const std::string& line, size_t count) {
  std::vector<std::string> fields;
  size_t at = 0;
  while (fields.size() + 1 < count) {
    const size_t tab = line.find('\t', at);
    if (tab == std::string::npos) break;
    fields.push_back(line.substr(at, tab - at));
    at = tab + 1;
  }
  fields.push_back(line.substr(at));
  return fields;
}

// A pending entry still fills four fields, but its size and times are not stored and read back as
// 0. WriteManifest compares them, so a pending entry must carry zeros or the write is reported as
// failed.
std::string Line(const ManifestEntry& entry) {
  if (entry.pending)
    return std::string(kPendingField) + "\t" + kPendingField + "\t" + kPendingField + "\t" +
           fen::ToUtf8(entry.path);
  return std::to_string(entry.size) + "\t" + std::to_string(entry.written) + "\t" +
         std::to_string(entry.sourceWritten) + "\t" + fen::ToUtf8(entry.path);
}

// Writes what `next` gives, piece by piece; false when the file did not take it.
bool WriteAll(const std::wstring& file, const std::function<bool(std::string&)>& next) {
  fen::UniqueFile out(CreateFileW(LongPath(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out) return false;
  std::string piece;
  while (next(piece)) {
    DWORD written = 0;
    // A full drive can show as a short count, so the count is checked as well as the result.
    if (!WriteFile(out.get(), piece.data(), static_cast<DWORD>(piece.size()), &written, nullptr) ||
        written != piece.size())
      return false;
    piece.clear();
  }
  // Flushed before success is reported, since the caller goes on to replace the old manifest with
  // this file.
  return FlushFileBuffers(out.get()) != 0;
}

}  // namespace

// "/Data//a.txt" becomes "DATA\A.TXT". A single trailing backslash is kept, so "Data\" and "Data"
// are different keys.
std::wstring ManifestKey(const std::wstring& belowP) {
  std::wstring key;
  key.reserve(belowP.size());
  for (wchar_t c : belowP) {
    if (c == L'/') c = L'\\';
    if (c == L'\\' && (key.empty() || key.back() == L'\\')) continue;
    key.push_back(c);
  }
  CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
  return key;
}

// A second entry with the same key replaces the first, even if its path is spelled differently.
void Add(Manifest& manifest, const ManifestEntry& entry) { manifest[ManifestKey(entry.path)] = entry; }

const ManifestEntry* Find(const Manifest& manifest, const std::wstring& belowP) {
  auto found = manifest.find(ManifestKey(belowP));
  return found == manifest.end() ? nullptr : &found->second;
}

std::uint64_t TotalSize(const Manifest& manifest) {
  std::uint64_t total = 0;
  for (const auto& entry : manifest) total += entry.second.size;
  return total;
}

bool ForEachLine(const std::wstring& file, const std::function<bool(const std::string& line, bool last)>& line) {
  fen::UniqueFile in(CreateFileW(LongPath(file).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!in) return false;
  std::vector<char> buffer(1 << 20);
  // Carries a line cut by a block's end into the next block: "ab\ncd" followed by "e\n" gives "ab"
  // and then "cde".
  std::string partial;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(in.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) return false;
    if (got == 0) break;
    partial.append(buffer.data(), got);
    size_t start = 0;
    for (size_t end; (end = partial.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string text = partial.substr(start, end - start);
      if (!text.empty() && text.back() == '\r') text.pop_back();
      if (!line(text, true)) return false;
    }
    // Handled lines are dropped once per block, so the remaining text is not moved for each line.
    partial.erase(0, start);
  }
  // An empty file succeeds without a single call to `line`.
  return partial.empty() || line(partial, false);
}

bool WriteManifest(const Manifest& onP, const char* file, const std::wstring& head) {
  MakeFolder("p:\\Temp");
  MakeFolder("p:\\Temp\\Shiftra");
  // The passing file lies in the target's own folder, so the final move is a rename within one
  // drive.
  const std::wstring target = fen::ToWide(file), passing = target + L".tmp";
  // Lives outside the lambda so that each call goes on where the previous piece ended, at about 1
  // MB a piece.
  auto entry = onP.begin();
  bool headWritten = false;
  const bool written = WriteAll(passing, [&](std::string& piece) {
    if (!headWritten) {
      headWritten = true;
      piece = std::string(kUtf8Mark) + kHeader3 + (head.empty() ? "" : "\t" + fen::ToUtf8(head)) + "\r\n";
    }
    for (; entry != onP.end() && piece.size() < (1 << 20); ++entry) piece += Line(entry->second) + "\r\n";
    // An empty piece tells WriteAll that the entries are used up; with an empty manifest the
    // header still goes out first.
    return !piece.empty();
  });
  // What a full drive kept is read back before it takes the manifest's name.
  Manifest back;
  std::wstring backHead;
  // Sizes are compared before the loop below, which checks only one iterator for its end.
  bool same = written && ReadManifest(back, fen::ToAnsi(passing).c_str(), &backHead) && backHead == head &&
              back.size() == onP.size();
  for (auto a = back.cbegin(), b = onP.cbegin(); same && a != back.cend(); ++a, ++b)
    same = a->first == b->first && a->second.path == b->second.path && a->second.size == b->second.size &&
           a->second.written == b->second.written && a->second.sourceWritten == b->second.sourceWritten &&
           a->second.pending == b->second.pending;
  // Until this move succeeds the previous manifest stays untouched; on failure just the passing
  // file is removed.
  if (!same || !MoveFileExW(LongPath(passing).c_str(), LongPath(target).c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(LongPath(passing).c_str());
    return false;
  }
  return true;
}

// Entries read before a failure stay in `onP`, so its content counts only after true.
bool ReadManifest(Manifest& onP, const char* file, std::wstring* head) {
  onP.clear();
  if (head) head->clear();
  int version = 0;
  bool whole = true;
  const bool read = ForEachLine(fen::ToWide(file), [&](const std::string& text, bool last) {
    // 0 means the header is still to come, -1 that it was not recognised.
    if (version == 0) {
      std::string header = text.compare(0, 3, kUtf8Mark) == 0 ? text.substr(3) : text;
      const size_t tab = header.find('\t');
      // The cut is at the first tab, so the head itself may contain tabs but no line break.
      if (tab != std::string::npos) {
        if (head) *head = fen::Utf8ToWide(header.substr(tab + 1));
        header.erase(tab);
      }
      version = header == kHeader3 ? 3 : header == kHeader2 ? 2 : header == kHeader1 ? 1 : -1;
      // False makes ForEachLine stop, so an unknown header or one without its line end ends the
      // reading here.
      return version > 0 && last;
    }
    if (!last) return whole = false;  // cut short
    // Versions 1 and 2 have just size and path; their times keep the default 0.
    const std::vector<std::string> f = Fields(text, version == 3 ? 4 : 2);
    if (f.size() < (version == 3 ? 4u : 2u) || f[0].empty()) return whole = false;
    ManifestEntry entry;
    entry.path = version == 1 ? fen::ToWide(f.back()) : fen::Utf8ToWide(f.back());
    entry.pending = f[0] == kPendingField;
    if (!entry.pending) {
      entry.size = Number(f[0]);
      if (version == 3) {
        entry.written = Number(f[1]);
        entry.sourceWritten = Number(f[2]);
      }
    }
    Add(onP, entry);
    return true;
  });
  // The version test catches an empty file, which ForEachLine reads successfully without giving a
  // header.
  return read && whole && version > 0;
}

std::uint64_t ManifestWritten() {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(fen::ToWide(kManifest).c_str(), GetFileExInfoStandard, &data)) return 0;
  // Packed like the times in ManifestEntry. The value is widened to 64 bits before the shift,
  // which a 32-bit DWORD could not hold.
  return (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
}

std::wstring ManifestTime() {
  WIN32_FILE_ATTRIBUTE_DATA data;
  FILETIME local;
  SYSTEMTIME t;
  // The steps run in order, each feeding the next; if one fails the text is empty.
  if (!GetFileAttributesExW(fen::ToWide(kManifest).c_str(), GetFileExInfoStandard, &data) ||
      !FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &t))
    return {};
  wchar_t text[32];
  std::swprintf(text, 32, L"%02u.%02u.%04u %02u:%02u", t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute);
  return text;
}

std::uint64_t FileHash(const std::wstring& file) {
  fen::UniqueFile in(CreateFileW(LongPath(file).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!in) return 0;
  // FNV-1a: enough to tell one master run's files from another's.
  std::uint64_t hash = 14695981039346656037ull;
  std::vector<unsigned char> buffer(1 << 20);
  for (DWORD got = 0;;) {
    if (!ReadFile(in.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) return 0;
    if (got == 0) break;
    // XOR before multiply is what makes it FNV-1a; the product wraps at 64 bits by design. The
    // block size does not affect the result.
    for (DWORD i = 0; i < got; ++i) hash = (hash ^ buffer[i]) * 1099511628211ull;
  }
  // 0 is kept for a file that cannot be read, so a real hash of 0 becomes 1.
  return hash ? hash : 1;
}

}  // namespace shiftra
