#include "vorolog/log/LogFile.h"

#include <winternl.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace vorolog {

namespace {

// Small enough that a cancelled read stops at once, large enough to read fast.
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

// Feeds everything up to the end of the file as it is now; false when cancelled.
bool FeedRest(HANDLE file, PieceSplitter& splitter, ReadControl* control) {
  std::vector<char>& buffer = Buffer();
  DWORD n = 0;
  while (ReadFile(file, buffer.data(), kChunk, &n, nullptr) && n > 0) {
    splitter.Feed(buffer.data(), n);
    if (control) {
      control->done += n;
      if (control->cancel) {
        if (control->probe) control->probe(*control->cancel);
        if (*control->cancel) return false;
      }
    }
  }
  splitter.Finish();
  return true;
}

// Reads at a file position; the bytes read, 0 at the end or on an error.
DWORD ReadAt(HANDLE file, uint64_t offset, char* out, DWORD n) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  return ReadFile(file, out, n, &got, &at) ? got : 0;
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

// The file's index on its volume. Asked of the file system directly: the
// handle's full information also looks up the volume, which under Wine costs
// milliseconds, more than the rest of a tick.
uint64_t FileIndex(HANDLE file) {
  using QueryInformationFile = LONG(NTAPI*)(HANDLE, IO_STATUS_BLOCK*, void*, ULONG, ULONG);
  static const auto query = reinterpret_cast<QueryInformationFile>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
  constexpr ULONG kFileInternalInformation = 6;
  IO_STATUS_BLOCK status{};
  LARGE_INTEGER index{};
  if (query && query(file, &status, &index, sizeof index, kFileInternalInformation) >= 0)
    return static_cast<uint64_t>(index.QuadPart);
  BY_HANDLE_FILE_INFORMATION info{};
  GetFileInformationByHandle(file, &info);
  return (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

bool SameTime(const FILETIME& a, const FILETIME& b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

}  // namespace

bool LogFileReader::Stamp::operator==(const Stamp& o) const {
  return size == o.size && SameTime(written, o.written) && SameTime(created, o.created);
}

bool LogFileReader::StampOf(const std::wstring& path, Stamp& stamp) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
  stamp.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  stamp.written = data.ftLastWriteTime;
  stamp.created = data.ftCreationTime;
  return true;
}

fen::UniqueFile LogFileReader::Open(const std::wstring& path, Identity& identity) {
  // Writers append while the viewer reads, and a delete must not wait for
  // the viewer: share everything.
  fen::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) return file;
  FILE_STANDARD_INFO standard{};
  GetFileInformationByHandleEx(file.get(), FileStandardInfo, &standard, sizeof standard);
  identity.bytes = static_cast<uint64_t>(standard.EndOfFile.QuadPart);
  // The path is fixed, so the volume is too: the index tells files apart.
  identity.index = FileIndex(file.get());
  return file;
}

bool LogFileReader::Continues(const Identity& identity, const LogLines& lines) const {
  return known_ && identity.index == index_ && identity.bytes >= resume_.offset &&
         identity.bytes - resume_.offset <= kTailLimit && lines.Count() >= resume_.pieces;
}

LogFileReader::Outcome LogFileReader::Refresh(const std::wstring& path, LogLines& lines) {
  // The attributes first: the times and size as before mean no change, and
  // taken before the read they cannot hide what is written during it.
  Stamp stamp;
  if (!StampOf(path, stamp)) return Outcome::Missing;
  if (known_ && stamp == stamp_) return Outcome::Unchanged;
  Identity identity;
  // Owned: a read that runs out of memory must not leave the log open.
  fen::UniqueFile file = Open(path, identity);
  if (!file) return Outcome::Missing;
  if (!Continues(identity, lines) || !ReadTail(file.get(), identity, lines)) return Outcome::NeedsWhole;
  const bool grew = identity.bytes != readSize_;
  stamp_ = stamp;
  readSize_ = identity.bytes;
  // Touched but not grown: the same bytes were read again.
  return grew ? Outcome::Tail : Outcome::Unchanged;
}

LogFileReader::Outcome LogFileReader::ReadWhole(const std::wstring& path, LogLines& lines, ReadControl* control) {
  Stamp stamp;
  Identity identity;
  fen::UniqueFile file;
  if (StampOf(path, stamp)) file = Open(path, identity);
  if (!file) return Outcome::Missing;
  known_ = false;
  lines.Clear();
  PieceSplitter splitter(lines);
  if (!FeedRest(file.get(), splitter, control)) return Outcome::Cancelled;
  Remember(file.get(), identity, splitter);
  stamp_ = stamp;
  readSize_ = identity.bytes;
  return Outcome::Whole;
}

bool LogFileReader::ReadTail(HANDLE file, const Identity& identity, LogLines& lines) {
  // The file's first bytes and those just before the resume point must be
  // the ones read last time, else the file was replaced or written anew.
  char start[kSample];
  const DWORD startBytes = ReadAt(file, 0, start, kSample);
  if (startBytes < head_.size() || head_.compare(0, head_.size(), start, head_.size()) != 0) return false;
  std::vector<char>& buffer = Buffer();
  uint64_t at = resume_.offset - sample_.size();
  DWORD n = ReadAt(file, at, buffer.data(), kChunk);
  if (n < sample_.size() || sample_.compare(0, sample_.size(), buffer.data(), sample_.size()) != 0) return false;
  lines.Truncate(resume_.pieces);
  PieceSplitter splitter(lines, resume_);
  // The last bytes read give the next check bytes without reading again.
  std::string recent;
  uint64_t recentAt = at;
  for (size_t skip = sample_.size(); n > 0; skip = 0) {
    splitter.Feed(buffer.data() + skip, n - skip);
    recent.append(buffer.data(), n);
    if (recent.size() > 4 * kSample) {
      recentAt += recent.size() - 2 * kSample;
      recent.erase(0, recent.size() - 2 * kSample);
    }
    at += n;
    n = ReadAt(file, at, buffer.data(), kChunk);
  }
  splitter.Finish();
  resume_ = splitter.Resume();
  index_ = identity.index;
  const uint64_t sampleFrom = resume_.offset - std::min<uint64_t>(kSample, resume_.offset);
  if (sampleFrom < recentAt) {
    Remember(file, identity, splitter);
    return true;
  }
  sample_.assign(recent, static_cast<size_t>(sampleFrom - recentAt),
                 static_cast<size_t>(resume_.offset - sampleFrom));
  head_.assign(start, static_cast<size_t>(std::min<uint64_t>({kSample, resume_.offset, startBytes})));
  known_ = true;
  return true;
}

void LogFileReader::Remember(HANDLE file, const Identity& identity, const PieceSplitter& splitter) {
  index_ = identity.index;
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

DWORD CopyLogTo(const std::wstring& log, const std::wstring& target, const LineDecoration& decorate) {
  fen::UniqueFile from(CreateFileW(log.c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!from && !(decorate && GetLastError() == ERROR_FILE_NOT_FOUND)) return GetLastError();
  // Written beside the target and put in its place when complete.
  const std::wstring partial = target + L".part";
  DWORD error = 0;
  {
    fen::UniqueFile to(
        CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!to) return GetLastError();
    auto write = [&](const char* data, size_t size) {
      DWORD written = 0, n = static_cast<DWORD>(size);
      if (WriteFile(to.get(), data, n, &written, nullptr) && written == n) return true;
      error = written != n && GetLastError() == 0 ? ERROR_DISK_FULL : GetLastError();
      return false;
    };
    std::vector<char>& buffer = Buffer();
    std::string out;
    size_t line = 0;
    bool lineStart = true;
    DWORD n = 0;
    while (from) {
      if (!ReadFile(from.get(), buffer.data(), kChunk, &n, nullptr)) {
        error = GetLastError();
        break;
      }
      if (n == 0) break;
      if (!decorate) {
        if (!write(buffer.data(), n)) break;
        continue;
      }
      out.clear();
      for (const char *p = buffer.data(), *end = p + n; p < end;) {
        if (lineStart) decorate(line, false, out);
        const char* lf = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
        const char* next = lf ? lf + 1 : end;
        out.append(p, next);
        lineStart = lf != nullptr;
        line += lf != nullptr;
        p = next;
      }
      if (!write(out.data(), out.size())) break;
    }
    if (!error && decorate) {
      out.clear();
      decorate(line, true, out);
      // What follows a last line without its end starts a line of its own.
      if (!out.empty() && !lineStart) out.insert(0, "\r\n");
      write(out.data(), out.size());
    }
    if (!error && !FlushFileBuffers(to.get())) error = GetLastError();
  }
  if (!error && !MoveFileExW(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    error = GetLastError();
  if (error) DeleteFileW(partial.c_str());
  return error;
}

}  // namespace vorolog
