#include "LogFile.h"

#include <algorithm>
#include <vector>

namespace vorolog {

namespace {

// Small enough that the buffer costs little beside the lines themselves.
constexpr DWORD kChunk = 256u << 10;
constexpr size_t kSample = 256;

bool Seek(HANDLE file, uint64_t offset) {
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(file, to, nullptr, FILE_BEGIN) != 0;
}

std::vector<char>& Buffer() {
  thread_local std::vector<char> buffer(kChunk);
  return buffer;
}

// Feeds everything up to the end of the file as it is now.
void FeedRest(HANDLE file, PieceSplitter& splitter) {
  std::vector<char>& buffer = Buffer();
  DWORD n = 0;
  while (ReadFile(file, buffer.data(), kChunk, &n, nullptr) && n > 0) splitter.Feed(buffer.data(), n);
  splitter.Finish();
}

bool ReadExact(HANDLE file, char* out, DWORD n) {
  DWORD got = 0;
  while (n > 0) {
    if (!ReadFile(file, out, n, &got, nullptr) || got == 0) return false;
    out += got;
    n -= got;
  }
  return true;
}

}  // namespace

fen::UniqueFile LogFileReader::Open(const std::wstring& path, Identity& identity) {
  // Writers append while the viewer reads, and the viewer's own delete must
  // not wait for them: share everything.
  fen::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) return file;
  LARGE_INTEGER size{};
  BY_HANDLE_FILE_INFORMATION info{};
  GetFileSizeEx(file.get(), &size);
  GetFileInformationByHandle(file.get(), &info);
  identity.bytes = static_cast<uint64_t>(size.QuadPart);
  identity.index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  identity.volume = info.dwVolumeSerialNumber;
  return file;
}

bool LogFileReader::Continues(const Identity& identity, const LogLines& lines) const {
  return known_ && identity.volume == volume_ && identity.index == index_ && identity.bytes >= resume_.offset &&
         lines.Count() >= resume_.pieces;
}

bool LogFileReader::NeedsWhole(const std::wstring& path, const LogLines& lines) const {
  Identity identity;
  return Open(path, identity) && !Continues(identity, lines);
}

LogFileReader::Outcome LogFileReader::Read(const std::wstring& path, LogLines& lines) {
  Identity identity;
  // Owned: a read that runs out of memory must not leave the log open.
  fen::UniqueFile file = Open(path, identity);
  if (!file) return Outcome::Missing;
  Outcome outcome = Outcome::Whole;
  if (Continues(identity, lines) && ReadTail(file.get(), lines))
    outcome = Outcome::Tail;
  else
    ReadWhole(file.get(), lines);
  volume_ = identity.volume;
  index_ = identity.index;
  return outcome;
}

bool LogFileReader::ReadTail(HANDLE file, LogLines& lines) {
  // The bytes before the resume point must be the ones read last time, else
  // the file was replaced by one that happens to be longer.
  std::string start(head_.size(), '\0'), now(sample_.size(), '\0');
  if (!Seek(file, 0) || !ReadExact(file, start.data(), static_cast<DWORD>(start.size())) || start != head_ ||
      !Seek(file, resume_.offset - sample_.size()) || !ReadExact(file, now.data(), static_cast<DWORD>(now.size())) ||
      now != sample_)
    return false;
  lines.Truncate(resume_.pieces);
  PieceSplitter splitter(lines, resume_);
  FeedRest(file, splitter);
  Remember(file, splitter);
  return true;
}

void LogFileReader::ReadWhole(HANDLE file, LogLines& lines) {
  lines.Clear();
  Seek(file, 0);
  PieceSplitter splitter(lines);
  FeedRest(file, splitter);
  Remember(file, splitter);
}

void LogFileReader::Remember(HANDLE file, const PieceSplitter& splitter) {
  resume_ = splitter.Resume();
  size_t n = static_cast<size_t>(std::min<uint64_t>(kSample, resume_.offset));
  sample_.assign(n, '\0');
  head_.assign(n, '\0');
  known_ = Seek(file, resume_.offset - n) && ReadExact(file, sample_.data(), static_cast<DWORD>(n)) &&
           Seek(file, 0) && ReadExact(file, head_.data(), static_cast<DWORD>(n));
}

const AnsiTable& SystemAnsiTable() {
  static const AnsiTable table = [] {
    AnsiTable t = AnsiTable::Cp1252();
    CPINFO info{};
    // Only a single-byte code page maps byte by byte; others keep 1252.
    if (!GetCPInfo(CP_ACP, &info) || info.MaxCharSize != 1) return t;
    for (int b = 0; b < 256; ++b) {
      char c = static_cast<char>(b);
      wchar_t w = 0;
      if (MultiByteToWideChar(CP_ACP, 0, &c, 1, &w, 1) == 1) t.map[b] = w;
    }
    return t;
  }();
  return table;
}

}  // namespace vorolog
