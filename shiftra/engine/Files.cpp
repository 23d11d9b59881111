/*
 * Wraps Win32 file calls so that steps can test, copy, compare and list files by ANSI or wide
 * path. ANSI paths are widened first, and LongPath adds the long-path prefix where needed just
 * before the system call. Several failures leave their reason in GetLastError, so a caller must
 * fetch it before its next system call. Walk is the recursion behind WalkFolder, on which
 * CopyFolderFiles is built; FolderListing instead keeps one folder's listing in memory, keyed by
 * Folded names.
 */
#include "shiftra/engine/Files.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <vector>

#include "fenbase/Fenhandles.h"
#include "fenbase/Fentext.h"

namespace shiftra {

std::wstring LongPath(const std::wstring& path) {
  // Room for an 8.3 name below a folder, as CreateDirectory counts it.
  if (path.size() < MAX_PATH - 12 || path.compare(0, 4, L"\\\\?\\") == 0) return path;
  // Paths that already carry the prefix have returned above, so two leading backslashes are taken
  // as a network share. substr(1) drops one of them: \\server\share\x becomes
  // \\?\UNC\server\share\x.
  if (path.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC" + path.substr(1);
  // Windows takes a prefixed path literally, without resolving "/" or "..", so a relative path or
  // one written c:/ goes back unchanged.
  if (path.size() > 2 && path[1] == L':' && path[2] == L'\\') return L"\\\\?\\" + path;
  return path;
}

namespace {
// A step's ANSI path as the W API takes it, at any length.
std::wstring LongAnsi(const std::string& ansi) { return LongPath(fen::ToWide(ansi)); }

DWORD Attributes(const std::string& path) { return GetFileAttributesW(LongAnsi(path).c_str()); }
}  // namespace

bool IsFile(const std::string& path) { return IsFile(fen::ToWide(path)); }

bool IsFile(const std::wstring& path) {
  DWORD a = GetFileAttributesW(LongPath(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFolder(const std::string& path) {
  DWORD a = Attributes(path);
  // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too: without the first test a
  // missing path would pass as a folder.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

DWORD WriteRefused(const std::wstring& path) {
  if (GetFileAttributesW(LongPath(path).c_str()) == INVALID_FILE_ATTRIBUTES) return 0;
  // OPEN_EXISTING neither creates nor empties the file. With all sharing granted here, another
  // program's handle gets in the way only if it does not itself share writing.
  fen::UniqueFile file(CreateFileW(LongPath(path).c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
  return file ? 0 : GetLastError();
}

bool MakeFolder(const std::string& path) {
  if (CreateDirectoryW(LongAnsi(path).c_str(), nullptr)) return true;
  // Saved at once because IsFolder asks the system again and may overwrite it. A file of the same
  // name gives false here, an existing folder true, both with ERROR_ALREADY_EXISTS.
  DWORD error = GetLastError();
  bool there = IsFolder(path);
  SetLastError(error);
  return there;
}

void ClearReadOnly(const std::string& path) {
  DWORD a = Attributes(path);
  if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesW(LongAnsi(path).c_str(), a & ~FILE_ATTRIBUTE_READONLY);
}

// CopyFile refuses a read-only target. With no hint the bit is cleared on the target before and
// after the copy; a hint of false skips both, a hint of true clears only the copy.
bool CopyReplacing(const std::string& from, const std::string& to, const bool* sourceReadOnly) {
  if (!sourceReadOnly) ClearReadOnly(to);
  if (!CopyFileW(LongAnsi(from).c_str(), LongAnsi(to).c_str(), FALSE)) return false;
  // CopyFile takes the source's attributes along; the next run must be able
  // to replace this copy again.
  if (!sourceReadOnly || *sourceReadOnly) ClearReadOnly(to);
  return true;
}

bool ReadWhole(const std::string& path, std::string& bytes) {
  fen::UniqueFile file(CreateFileW(LongAnsi(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr));
  LARGE_INTEGER size{};
  // Exactly 64 MB still passes. The size test sets no system error of its own, which ReadIfThere
  // has to allow for.
  if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart > (64 << 20)) return false;
  bytes.assign(static_cast<size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  // A file that shrank since its size was taken gives a short read and counts as failed; `bytes`
  // is then already resized, so its content means nothing after false.
  return ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
         read == bytes.size();
}

bool ReadIfThere(const std::string& path, std::string& bytes) {
  bytes.clear();
  if (ReadWhole(path, bytes)) return true;
  const DWORD error = GetLastError();
  bytes.clear();
  // The error code alone could be left over from an earlier call, so a missing file is believed
  // only when IsFile does not find it either.
  return (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) && !IsFile(path);
}

bool SameContent(const std::string& a, const std::string& b, std::uint64_t* size, std::uint64_t* writtenB) {
  return SameContent(fen::ToWide(a), fen::ToWide(b), size, writtenB);
}

bool SameContent(const std::wstring& a, const std::wstring& b, std::uint64_t* size, std::uint64_t* writtenB) {
  auto open = [](const std::wstring& path) {
    return fen::UniqueFile(CreateFileW(LongPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  };
  fen::UniqueFile fa = open(a), fb = open(b);
  LARGE_INTEGER sa{}, sb{};
  // Different sizes settle the answer before any content is read.
  if (!fa || !fb || !GetFileSizeEx(fa.get(), &sa) || !GetFileSizeEx(fb.get(), &sb) || sa.QuadPart != sb.QuadPart)
    return false;
  // Most proven files are small: buffers of their size, each byte read once.
  // The last read asks one byte more: nothing may follow what the sizes
  // promised (a file that grew meanwhile).
  const size_t chunk = static_cast<size_t>(std::min<LONGLONG>(sa.QuadPart, 1 << 16));
  std::unique_ptr<char[]> ba(new char[chunk + 1]), bb(new char[chunk + 1]);
  // A size of 150,000 is read as 65,536, 65,536 and 18,928 bytes, the last request asking for
  // 18,929. Two empty files go round once, asking for one byte and expecting none.
  for (LONGLONG left = sa.QuadPart;;) {
    const DWORD want = static_cast<DWORD>(std::min<LONGLONG>(left, static_cast<LONGLONG>(chunk)));
    // `last` counts as 1 when added to `want` below, which is why the buffers hold chunk + 1
    // bytes.
    const bool last = want == left;
    DWORD na = 0, nb = 0;
    if (!ReadFile(fa.get(), ba.get(), want + last, &na, nullptr) ||
        !ReadFile(fb.get(), bb.get(), want + last, &nb, nullptr) || na != want || nb != want ||
        std::char_traits<char>::compare(ba.get(), bb.get(), want) != 0)
      return false;
    if (last) break;
    left -= want;
  }
  if (size) *size = static_cast<std::uint64_t>(sa.QuadPart);
  FILETIME written{};
  // A failure here returns false although `size` is already filled: the outputs count only after
  // true.
  if (writtenB && !GetFileTime(fb.get(), nullptr, nullptr, &written)) return false;
  if (writtenB) *writtenB = (std::uint64_t{written.dwHighDateTime} << 32) | written.dwLowDateTime;
  return true;
}

// The colons keep the four numbers apart. Stamps are meant to be compared for equality, not
// sorted.
std::string StampOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(LongAnsi(path).c_str(), GetFileExInfoStandard, &data)) return {};
  return std::to_string(data.nFileSizeHigh) + ":" + std::to_string(data.nFileSizeLow) + ":" +
         std::to_string(data.ftLastWriteTime.dwHighDateTime) + ":" +
         std::to_string(data.ftLastWriteTime.dwLowDateTime);
}

namespace {
// `folder` is the full path to list, `below` the prefix for reported paths, empty or ending in a
// backslash. Inside subfolder A, a file x.txt is reported as A\x.txt.
bool Walk(const std::wstring& folder, const std::wstring& below, Unreadable unreadable,
          const std::function<bool(const FolderEntry&)>& visit) {
  WIN32_FIND_DATAW found;
  fen::UniqueFind search(FindFirstFileW(LongPath(folder + L"\\*").c_str(), &found));
  // Not even "." matches in an empty drive root: an empty folder, no failure.
  if (!search) return unreadable == Unreadable::Skip || GetLastError() == ERROR_FILE_NOT_FOUND;
  // A listing that breaks off ends its folder as if complete, as it always has.
  do {
    const std::wstring name = found.cFileName;
    // Following these two would recurse without end. `continue` still runs the loop's
    // FindNextFileW condition.
    if (name == L"." || name == L"..") continue;
    const std::wstring path = below + name;
    // The entry holds references to this turn's locals, so a visitor must copy whatever it wants
    // to keep.
    const FolderEntry entry{folder, name, path, found};
    // A folder is visited before its contents; CopyFolderFiles relies on that to create it before
    // copying into it.
    if (!visit(entry)) return false;
    // Junctions and folder links are walked into like any folder, as the
    // data copy (robocopy) follows them.
    if (entry.IsFolder() && !Walk(folder + L"\\" + name, path + L"\\", unreadable, visit)) return false;
  } while (FindNextFileW(search.get(), &found));
  return true;
}
}  // namespace

bool WalkFolder(const std::wstring& folder, Unreadable unreadable,
                const std::function<bool(const FolderEntry&)>& visit) {
  return Walk(folder, L"", unreadable, visit);
}

std::wstring Folded(std::wstring path) {
  CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
  return path;
}

bool FolderListing::Read(const std::wstring& folder) {
  entries_.clear();
  WIN32_FIND_DATAW found;
  fen::UniqueFind search(FindFirstFileW(LongPath(folder + L"\\*").c_str(), &found));
  // A missing folder fails with ERROR_PATH_NOT_FOUND and gives false; the file error means a drive
  // root with nothing in it. Old entries are gone either way.
  if (!search) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    Add({name, (std::uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow,
         (std::uint64_t{found.ftLastWriteTime.dwHighDateTime} << 32) | found.ftLastWriteTime.dwLowDateTime,
         found.dwFileAttributes});
  } while (FindNextFileW(search.get(), &found));
  return true;
}

// The pointer leads into the map: it survives a later Add, which overwrites in place, but not the
// next Read.
const ListedEntry* FolderListing::Find(const std::wstring& name) const {
  auto at = entries_.find(Folded(name));
  return at == entries_.end() ? nullptr : &at->second;
}

void FolderListing::Add(const ListedEntry& entry) { entries_[Folded(entry.name)] = entry; }

bool CopyFolderFiles(const std::string& from, const std::string& to) {
  // Wide throughout: a file name the ANSI code page cannot hold is copied too.
  const std::wstring target = fen::ToWide(to);
  if (!CreateDirectoryW(LongPath(target).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  return WalkFolder(fen::ToWide(from), Unreadable::Stop, [&target](const FolderEntry& entry) {
    const std::wstring copy = LongPath(target + L"\\" + entry.below);
    if (entry.IsFolder()) return CreateDirectoryW(copy.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
    // TRUE refuses to overwrite, so a file already in the target ends the whole copy. The "!= 0"
    // keeps both returns bool, as the lambda needs one return type.
    return CopyFileW(LongPath(entry.folder + L"\\" + entry.name).c_str(), copy.c_str(), TRUE) != 0;
  });
}

// Dashes replace the colons that Windows forbids in file names, and zero padding makes the names
// sort by time.
std::string TimeForFileName() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u-%02u-%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond);
  return text;
}

std::vector<std::wstring> LinesOf(const std::wstring& text) {
  std::vector<std::wstring> lines;
  // "a\r\n\nb\n" gives "a", "" and "b": a final line end adds no empty line, and an empty text has
  // no lines.
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find(L'\n', at);
    if (end == std::wstring::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
    if (!lines.back().empty() && lines.back().back() == L'\r') lines.back().pop_back();
  }
  return lines;
}

std::wstring TimeForText() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  wchar_t text[32];
  std::swprintf(text, 32, L"%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond);
  return text;
}

// With Log.txt and Log (2).txt present, stem "Log" and suffix ".txt" give Log (3).txt. A folder of
// that name counts as taken too. The name is looked up, not reserved.
std::string FreeName(const std::string& stem, const std::string& suffix) {
  std::string name = stem + suffix;
  for (int n = 2; Attributes(name) != INVALID_FILE_ATTRIBUTES; ++n)
    name = stem + " (" + std::to_string(n) + ")" + suffix;
  return name;
}

}  // namespace shiftra
