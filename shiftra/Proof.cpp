#include "Proof.h"

#include <windows.h>

#include <cstdio>
#include <memory>

#include "Fenhandles.h"
#include "Fentext.h"
#include "Files.h"

namespace shiftra {

const char kManifest[] = "p:\\Temp\\Shiftra\\Manifest.txt";

namespace {

void Walk(const std::wstring& folder, const std::wstring& prefix, FileSizes& out) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      Walk(folder + L"\\" + name, prefix + name + L"\\", out);
    } else {
      out[fen::ToAnsi(prefix + name)] = (std::uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace

FileSizes FilesBelow(const std::string& folder) {
  FileSizes out;
  Walk(fen::ToWide(folder), L"", out);
  return out;
}

std::uint64_t TotalSize(const FileSizes& files) {
  std::uint64_t total = 0;
  for (const auto& entry : files) total += entry.second;
  return total;
}

bool SizeIfFile(const std::string& file, std::uint64_t& size) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(fen::ToWide(file).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  return true;
}

std::uint64_t SizeOf(const std::string& file) {
  std::uint64_t size = 0;
  return SizeIfFile(file, size) ? size : 0;
}

std::vector<std::string> Differences(const std::string& source, const std::string& target, bool byContent) {
  FileSizes from = FilesBelow(source);
  return Differences(source, from, target, byContent);
}

std::vector<std::string> Differences(const std::string& source, FileSizes& listed, const std::string& target,
                                     bool byContent) {
  // Each file is looked up on the target by its path, which costs far less
  // than walking the target's folders. A name the ANSI code page cannot hold
  // is found only as a walk lists it: one is taken when a lookup misses.
  std::unique_ptr<FileSizes> walked;
  std::vector<std::string> differ;
  for (auto& [path, size] : listed) {
    std::uint64_t copy = 0;
    bool found = SizeIfFile(target + "\\" + path, copy);
    if (!found || copy != size) {
      if (!walked) walked = std::make_unique<FileSizes>(FilesBelow(target));
      auto entry = walked->find(path);
      found = entry != walked->end();
      if (found) copy = entry->second;
    }
    if ((!found || copy != size) && IsFile(source + "\\" + path)) size = SizeOf(source + "\\" + path);
    if (!found || copy != size || (byContent && !SameContent(source + "\\" + path, target + "\\" + path)))
      differ.push_back(path);
  }
  return differ;
}

std::string FirstOf(const std::vector<std::string>& paths) {
  std::string text = std::to_string(paths.size()) + (paths.size() == 1 ? " Datei" : " Dateien") + ", zuerst:";
  for (size_t i = 0; i < paths.size() && i < 3; ++i) text += "\n  " + paths[i];
  return text;
}

bool FreeBytes(const std::string& root, std::uint64_t& free) {
  ULARGE_INTEGER available{};
  if (!GetDiskFreeSpaceExW(fen::ToWide(root).c_str(), &available, nullptr, nullptr)) return false;
  free = available.QuadPart;
  return true;
}

std::string Amount(std::uint64_t bytes) {
  const char* units[] = {"Bytes", "KB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes);
  int unit = 0;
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

bool WriteManifest(const FileSizes& onP) {
  std::string text = "Shiftra-Manifest 1\r\n";
  for (const auto& [path, size] : onP) text += std::to_string(size) + "\t" + path + "\r\n";
  MakeFolder("p:\\Temp");
  MakeFolder("p:\\Temp\\Shiftra");
  {
    fen::UniqueFile file(CreateFileW(fen::ToWide(kManifest).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file || !WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size())
      return false;
  }
  FileSizes back;
  return ReadManifest(back) && back == onP;
}

bool ReadManifest(FileSizes& onP) {
  onP.clear();
  std::string text;
  if (!ReadWhole(kManifest, text)) return false;
  size_t at = text.find("\r\n");
  if (at == std::string::npos || text.compare(0, at, "Shiftra-Manifest 1") != 0) return false;
  for (at += 2; at < text.size();) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) return false;  // cut short
    const std::string line = text.substr(at, end - at);
    const size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0) return false;
    onP[line.substr(tab + 1)] = std::strtoull(line.substr(0, tab).c_str(), nullptr, 10);
    at = end + 2;
  }
  return true;
}

}  // namespace shiftra
