/*
 * Measures files and compares a source folder with its copy, and turns size maps into a manifest
 * and back. Differences lists the source through FilesBelow, then asks FileFactsOf for each path
 * on the target; the bytes are read last, as the dearest test. The size lookups rest on
 * FileFactsOf too, so a folder counts as no file in all of them.
 */
#include "shiftra/engine/Proof.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "fenbase/Fenhandles.h"
#include "fenbase/Fentext.h"
#include "shiftra/engine/Files.h"
#include "shiftra/engine/Texts.h"

namespace shiftra {

namespace {
// The high half is widened before the shift, since a 32-bit value cannot be shifted by 32: high 1
// and low 5 give 4294967301.
std::uint64_t Number(DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; }
}  // namespace

bool FileFactsOf(const std::wstring& file, std::uint64_t& size, std::uint64_t& written) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  // On false, neither output has been touched.
  if (!GetFileAttributesExW(LongPath(file).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  size = Number(data.nFileSizeHigh, data.nFileSizeLow);
  written = Number(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime);
  return true;
}

FileSizes FilesBelow(const std::string& folder, FileTimes* written) {
  FileSizes out;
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
  return FileFactsOf(file, size, written);
}

std::uint64_t SizeOf(const std::string& file) {
  std::uint64_t size = 0;
  return SizeIfFile(file, size) ? size : 0;
}

std::vector<std::wstring> Differences(const std::string& source, const std::string& target, bool byContent) {
  // Each file is looked up on the target by its path, which costs far less
  // than walking the target's folders.
  const std::wstring from = fen::ToWide(source) + L"\\", to = fen::ToWide(target) + L"\\";
  std::vector<std::wstring> differ;
  for (auto& [path, size] : FilesBelow(source)) {
    std::uint64_t copy = 0, copyWritten = 0, now = size;
    // The source is asked again just when the sizes disagree. Listed with 100 bytes but grown to
    // 120 before it was copied, it now gives 120 and matches the copy; if it cannot be asked any
    // more, the listed size stands.
    const bool found = FileFactsOf(to + path, copy, copyWritten);
    // A source that changed after it was listed counts as it is now.
    if ((!found || copy != size) && !SizeIfFile(from + path, now)) now = size;
    // A missing file needs its own test: for an empty source file, copy and now are both 0.
    // Contents are compared only once the sizes agree.
    if (!found || copy != now || (byContent && !SameContent(from + path, to + path))) differ.push_back(path);
  }
  return differ;
}

std::wstring FirstOf(const std::vector<std::wstring>& paths) {
  std::wstring names;
  // At most three paths are named, while the count passed on covers the whole list: five paths
  // give 5 and three names.
  for (size_t i = 0; i < paths.size() && i < 3; ++i) names += L"\n  " + paths[i];
  return text::FirstOf(paths.size(), names);
}

bool FreeBytes(const std::string& root, std::uint64_t& free) {
  ULARGE_INTEGER available{};
  // This figure heeds the caller's disk quota, so it can be less than the drive's free space.
  if (!GetDiskFreeSpaceExW(fen::ToWide(root).c_str(), &available, nullptr, nullptr)) return false;
  free = available.QuadPart;
  return true;
}

bool WriteManifest(const FileSizes& onP) {
  Manifest manifest;
  for (const auto& [path, size] : onP) {
    ManifestEntry entry;
    entry.path = path;
    entry.size = size;
    Add(manifest, entry);
  }
  return WriteManifest(manifest);
}

bool ReadManifest(FileSizes& onP) {
  // Cleared before reading, so a failed read leaves an empty map and no old entries.
  onP.clear();
  Manifest manifest;
  if (!ReadManifest(manifest)) return false;
  for (const auto& entry : manifest) onP[entry.second.path] = entry.second.size;
  return true;
}

}  // namespace shiftra
