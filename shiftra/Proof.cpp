/*
 * Proves copies by comparison: a source folder is walked into a sorted map from relative path to
 * size, and each listed file is then looked up by that path below the target. The comparison
 * corrects the sizes in the map as it goes, so totals and a manifest built from it afterwards
 * match what was found. The manifest stores such a map as text for a later run, and writing it
 * ends with reading it back.
 */
#include "Proof.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "Fenhandles.h"
#include "Fentext.h"
#include "Files.h"

namespace shiftra {

const char kManifest[] = "p:\\Temp\\Shiftra\\Manifest.txt";

namespace {

// The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined. High 1
// and low 5 give 4294967301.
std::uint64_t Number(DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; }

// Size and last write time; false when it is not a file.
bool FileFacts(const std::wstring& file, std::uint64_t& size, std::uint64_t& written) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(LongPath(file).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  // Both results are set on success alone, so a caller's values survive a false.
  size = Number(data.nFileSizeHigh, data.nFileSizeLow);
  written = Number(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime);
  return true;
}

// The cloud drive keeps file times to the second; robocopy allows 2 s.
constexpr std::uint64_t kTimeGranularity = 2 * 10000000ull;

}  // namespace

FileSizes FilesBelow(const std::string& folder, FileTimes* written) {
  FileSizes out;
  // Cleared first, so that the times end up with the same paths as the returned sizes.
  if (written) written->clear();
  // A folder that cannot be listed adds no files, as it always has.
  WalkFolder(fen::ToWide(folder), Unreadable::Skip, [&out, written](const FolderEntry& entry) {
    if (entry.IsFolder()) return true;
    out[entry.below] = entry.Size();
    if (written) (*written)[entry.below] = entry.Written();
    return true;
  });
  return out;
}

std::uint64_t TotalSize(const FileSizes& files) {
  std::uint64_t total = 0;
  for (const auto& entry : files) total += entry.second;
  return total;
}

bool SizeIfFile(const std::string& file, std::uint64_t& size) { return SizeIfFile(fen::ToWide(file), size); }

bool SizeIfFile(const std::wstring& file, std::uint64_t& size) {
  std::uint64_t written = 0;
  return FileFacts(file, size, written);
}

// An empty file gives 0 as well; SizeIfFile tells the two apart.
std::uint64_t SizeOf(const std::string& file) {
  std::uint64_t size = 0;
  return SizeIfFile(file, size) ? size : 0;
}

std::vector<std::wstring> Differences(const std::string& source, const std::string& target, bool byContent) {
  // A listing of its own, because the overload below writes corrected sizes into the one it gets.
  FileSizes from = FilesBelow(source);
  return Differences(source, from, target, byContent);
}

// The walk goes over `listed` alone, so files that exist only on the target are not noticed. Sizes
// in `listed` may change, but no path is added or removed.
std::vector<std::wstring> Differences(const std::string& source, FileSizes& listed, const std::string& target,
                                      bool byContent, NewerKept* kept) {
  // Each file is looked up on the target by its path, which costs far less
  // than walking the target's folders.
  const std::wstring from = fen::ToWide(source) + L"\\", to = fen::ToWide(target) + L"\\";
  std::vector<std::wstring> differ;
  for (auto& [path, size] : listed) {
    std::uint64_t copy = 0, copyWritten = 0;
    const bool found = FileFacts(to + path, copy, copyWritten);
    if (found && kept) {
      // The listing's time first: only a file that looks newer is asked again.
      bool looksNewer = true;
      if (kept->sourceTimes) {
        auto listedTime = kept->sourceTimes->find(path);
        // A path without a listed time is asked again too. Times count in 100 ns steps: a copy
        // written 1.5 s or exactly 2 s after its source is not newer, one written 3 s after it is.
        looksNewer = listedTime == kept->sourceTimes->end() || copyWritten > listedTime->second + kTimeGranularity;
      }
      std::uint64_t sourceSize = 0, written = 0;
      // The source may have been saved since the listing, so its present time decides. If it is
      // gone by now, the file falls through to the ordinary comparison.
      if (looksNewer && FileFacts(from + path, sourceSize, written) && copyWritten > written + kTimeGranularity) {
        kept->paths.push_back(path);
        size = copy;
        continue;
      }
    }
    std::uint64_t now = 0;
    // A mismatch may only mean that the listing is old: listed with 100 bytes, grown to 120 before
    // the copy, the source now gives 120 and agrees with the copy. If the source cannot be asked,
    // the listed size stands.
    if ((!found || copy != size) && SizeIfFile(from + path, now)) size = now;
    // The bytes come last, so that files are read only when their sizes already agree.
    if (!found || copy != size || (byContent && !SameContent(from + path, to + path))) differ.push_back(path);
  }
  return differ;
}

std::wstring FirstOf(const std::vector<std::wstring>& paths) {
  std::wstring text = std::to_wstring(paths.size()) + (paths.size() == 1 ? L" Datei" : L" Dateien") + L", zuerst:";
  // At most three paths are named, while the count covers them all: five paths give "5 Dateien,
  // zuerst:" and three lines.
  for (size_t i = 0; i < paths.size() && i < 3; ++i) text += L"\n  " + paths[i];
  return text;
}

bool FreeBytes(const std::string& root, std::uint64_t& free) {
  ULARGE_INTEGER available{};
  // The first result is what this user may still write, which a quota can make less than the
  // drive's free space.
  if (!GetDiskFreeSpaceExW(fen::ToWide(root).c_str(), &available, nullptr, nullptr)) return false;
  free = available.QuadPart;
  return true;
}

std::string Amount(std::uint64_t bytes) {
  const char* units[] = {"Bytes", "KB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes);
  int unit = 0;
  // Ends at TB, so larger amounts stay in TB with a larger number. 1536 bytes become 1.5 after one
  // division and are shown as "1,5 KB".
  while (value >= 1024 && unit < 4) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  if (unit == 0 || value >= 100)
    std::snprintf(text, sizeof text, "%.0f %s", value, units[unit]);
  else
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
  std::string out = text;
  for (char& c : out)
    if (c == '.') c = ',';
  return out;
}

namespace {
// Version 2 holds every name as Windows has it, in UTF-8 after its byte-order
// mark; version 1 (earlier runs) held them in the ANSI code page.
const char kUtf8Mark[] = "\xEF\xBB\xBF";
// ReadManifest compares the whole header line, so changing this text makes manifests already on P:
// unreadable.
const char kManifestHeader[] = "Shiftra-Manifest 2";
const char kAnsiManifestHeader[] = "Shiftra-Manifest 1";
}  // namespace

bool WriteManifest(const FileSizes& onP) {
  std::string text = std::string(kUtf8Mark) + kManifestHeader + "\r\n";
  for (const auto& [path, size] : onP) text += std::to_string(size) + "\t" + fen::ToUtf8(path) + "\r\n";
  MakeFolder("p:\\Temp");
  MakeFolder("p:\\Temp\\Shiftra");
  {
    // The handle is closed at the end of this block: it shares nothing, so ReadManifest below
    // could not open the file while it is held.
    fen::UniqueFile file(CreateFileW(fen::ToWide(kManifest).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file || !WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size())
      return false;
  }
  FileSizes back;
  // Success means that the reader got back exactly the map that was passed in, including an empty
  // one.
  return ReadManifest(back) && back == onP;
}

// After a false, `onP` may hold the lines read before the fault, so it must not be used.
bool ReadManifest(FileSizes& onP) {
  onP.clear();
  std::string text;
  if (!ReadWhole(kManifest, text)) return false;
  // The mark is optional here; the header line alone decides how the names are decoded.
  size_t at = text.compare(0, 3, kUtf8Mark) == 0 ? 3 : 0;
  const size_t headerEnd = text.find("\r\n", at);
  if (headerEnd == std::string::npos) return false;
  const std::string header = text.substr(at, headerEnd - at);
  const bool utf8 = header == kManifestHeader;
  if (!utf8 && header != kAnsiManifestHeader) return false;
  for (at = headerEnd + 2; at < text.size();) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) return false;  // cut short
    const std::string line = text.substr(at, end - at);
    const size_t tab = line.find('\t');
    // Each line is size, tab, path, as in "120\tTemp\\a.ini". A line without a tab or without a
    // size rejects the whole manifest.
    if (tab == std::string::npos || tab == 0) return false;
    const std::string path = line.substr(tab + 1);
    onP[utf8 ? fen::Utf8ToWide(path) : fen::ToWide(path)] =
        std::strtoull(line.substr(0, tab).c_str(), nullptr, 10);
    at = end + 2;
  }
  return true;
}

std::wstring ManifestTime() {
  WIN32_FILE_ATTRIBUTE_DATA data;
  FILETIME local;
  SYSTEMTIME t;
  if (!GetFileAttributesExW(fen::ToWide(kManifest).c_str(), GetFileExInfoStandard, &data) ||
      !FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &t))
    return {};
  wchar_t text[32];
  std::swprintf(text, 32, L"%02u.%02u.%04u %02u:%02u", t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute);
  return text;
}

}  // namespace shiftra
