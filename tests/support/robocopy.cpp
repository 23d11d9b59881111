// Test stand-in for robocopy: copies SOURCE into TARGET (with /E all
// subfolders, empty ones included), creating TARGET and its parents.
// Exit codes as robocopy's: 0 nothing copied, 1 files copied, 8 some copies
// failed, 16 fatal (no source, bad arguments).
// /LOG:file and /LOG+:file send its account there (replaced or appended),
// a line per copied file as it is copied (size in bytes, as with /BYTES,
// then the name) and robocopy's closing table; /NP and /BYTES are taken.
// Like robocopy it carries the files' attributes along (a read-only file
// arrives read-only) and replaces a read-only target. A file of the same
// size and time is skipped; /XO, /XN and /XC skip older, newer and changed
// (same time, other size) sources, times compared exactly. Names the ANSI code page cannot hold and paths
// longer than MAX_PATH are copied too.
// Test hooks: FENTEST_ROBOCOPY_LOG (append the arguments, one line, "|"
// between them), FENTEST_ROBOCOPY_EXIT (exit with this code, copying nothing),
// FENTEST_ROBOCOPY_DELAY_MS (sleep before copying; with
// FENTEST_ROBOCOPY_DELAY_SOURCE only a copy from that folder sleeps),
// FENTEST_ROBOCOPY_FILE_DELAY_MS (sleep after each copied file, as on a slow
// drive; the same source rule),
// FENTEST_ROBOCOPY_TRUNCATE (a file of this name arrives cut to half its
// size with its source's time, and robocopy says nothing: what a cloud drive
// that ran full can do).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

std::wstring Env(const wchar_t* name) {
  wchar_t buffer[4096];
  DWORD n = GetEnvironmentVariableW(name, buffer, 4096);
  return n > 0 && n < 4096 ? std::wstring(buffer, n) : std::wstring();
}

std::string Utf8(const std::wstring& w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

// The W API takes a path longer than MAX_PATH only with the "\\?\" prefix.
std::wstring Long(const std::wstring& path) {
  if (path.size() < MAX_PATH - 12 || path.compare(0, 4, L"\\\\?\\") == 0) return path;
  if (path.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC" + path.substr(1);
  return L"\\\\?\\" + path;
}

bool IsFolder(const std::wstring& path) {
  DWORD a = GetFileAttributesW(Long(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring Join(const std::wstring& folder, const std::wstring& name) {
  if (!folder.empty() && folder.back() == L'\\') return folder + name;
  return folder + L"\\" + name;
}

bool MakeFolders(std::wstring path) {
  while (!path.empty() && path.back() == L'\\') path.pop_back();
  if (path.empty() || IsFolder(path)) return true;
  size_t cut = path.rfind(L'\\');
  if (cut != std::wstring::npos && cut > 2) MakeFolders(path.substr(0, cut));
  return CreateDirectoryW(Long(path).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

// A read-only target would refuse the copy; robocopy replaces it all the same.
bool ReplaceableTarget(const std::wstring& path) {
  DWORD a = GetFileAttributesW(Long(path).c_str());
  if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_READONLY)) return true;
  return SetFileAttributesW(Long(path).c_str(), a & ~FILE_ATTRIBUTE_READONLY) != 0;
}

ULONGLONG Number(const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

// How robocopy names a source file against the target's file of that name.
enum class Against { Lonely, Same, Newer, Older, Changed };
Against Compare(const WIN32_FIND_DATAW& source, const std::wstring& target) {
  WIN32_FILE_ATTRIBUTE_DATA there;
  if (!GetFileAttributesExW(Long(target).c_str(), GetFileExInfoStandard, &there)) return Against::Lonely;
  const ULONGLONG from = Number(source.ftLastWriteTime), to = Number(there.ftLastWriteTime);
  const bool sameSize = source.nFileSizeHigh == there.nFileSizeHigh && source.nFileSizeLow == there.nFileSizeLow;
  if (from == to) return sameSize ? Against::Same : Against::Changed;
  return from > to ? Against::Newer : Against::Older;
}

struct Counts {
  int copied = 0;
  int skipped = 0;
  int failed = 0;
};

bool excludeOlder = false, excludeNewer = false, excludeChanged = false;  // /XO /XN /XC
DWORD fileDelay = 0;                                                      // FENTEST_ROBOCOPY_FILE_DELAY_MS

// Where the account goes: the console, or robocopy's log file.
FILE* out = stdout;

void Say(const wchar_t* format, const std::wstring& path, unsigned long code = 0) {
  if (code)
    std::fwprintf(out, format, code, path.c_str());
  else
    std::fwprintf(out, format, path.c_str());
}

void CopyTree(const std::wstring& source, const std::wstring& target, bool subfolders, Counts& counts) {
  if (!MakeFolders(target)) {
    ++counts.failed;
    return;
  }
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(Long(Join(source, L"*")).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    std::wstring from = Join(source, name), to = Join(target, name);
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (subfolders) CopyTree(from, to, true, counts);
    } else if (const Against against = Compare(found, to);
               against == Against::Same || (excludeOlder && against == Against::Older) ||
               (excludeNewer && against == Against::Newer) || (excludeChanged && against == Against::Changed)) {
      ++counts.skipped;
    } else if (ReplaceableTarget(to) && CopyFileW(Long(from).c_str(), Long(to).c_str(), FALSE)) {
      ++counts.copied;
      if (_wcsicmp(name.c_str(), Env(L"FENTEST_ROBOCOPY_TRUNCATE").c_str()) == 0) {
        HANDLE copy = CreateFileW(Long(to).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        LARGE_INTEGER half{};
        half.QuadPart = (static_cast<LONGLONG>(found.nFileSizeHigh) << 32 | found.nFileSizeLow) / 2;
        SetFilePointerEx(copy, half, nullptr, FILE_BEGIN);
        SetEndOfFile(copy);
        SetFileTime(copy, nullptr, nullptr, &found.ftLastWriteTime);
        CloseHandle(copy);
      }
      std::fwprintf(out, L"\t    New File  \t\t%12llu\t%ls\n",
                    static_cast<unsigned long long>(found.nFileSizeHigh) << 32 | found.nFileSizeLow, name.c_str());
      std::fflush(out);
      if (fileDelay) Sleep(fileDelay);
    } else {
      ++counts.failed;
      Say(L"ERROR %lu copying %ls\n", from, GetLastError());
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring log = Env(L"FENTEST_ROBOCOPY_LOG");
  if (!log.empty()) {
    std::string line;
    for (int i = 1; i < argc; ++i) line += (i > 1 ? "|" : "") + Utf8(argv[i]);
    line += "\n";
    HANDLE file = CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      DWORD written;
      WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
      CloseHandle(file);
    }
  }
  std::vector<std::wstring> paths;
  bool subfolders = false;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == L'/') {
      if (_wcsicmp(argv[i], L"/e") == 0 || _wcsicmp(argv[i], L"/s") == 0) subfolders = true;
      if (_wcsicmp(argv[i], L"/XO") == 0) excludeOlder = true;
      if (_wcsicmp(argv[i], L"/XN") == 0) excludeNewer = true;
      if (_wcsicmp(argv[i], L"/XC") == 0) excludeChanged = true;
      const bool append = _wcsnicmp(argv[i], L"/LOG+:", 6) == 0;
      if (append || _wcsnicmp(argv[i], L"/LOG:", 5) == 0) {
        FILE* account = _wfopen(argv[i] + (append ? 6 : 5), append ? L"a" : L"w");
        if (!account) {
          std::wprintf(L"ERROR : Invalid Parameter (log file)\n");
          return 16;
        }
        out = account;
      }
    } else {
      paths.push_back(argv[i]);
    }
  }
  std::wstring delay = Env(L"FENTEST_ROBOCOPY_DELAY_MS"), slowSource = Env(L"FENTEST_ROBOCOPY_DELAY_SOURCE");
  const bool slow = slowSource.empty() || (!paths.empty() && _wcsicmp(paths[0].c_str(), slowSource.c_str()) == 0);
  if (!delay.empty() && slow) Sleep(static_cast<DWORD>(_wtoi(delay.c_str())));
  if (slow) fileDelay = static_cast<DWORD>(_wtoi(Env(L"FENTEST_ROBOCOPY_FILE_DELAY_MS").c_str()));
  std::wstring forced = Env(L"FENTEST_ROBOCOPY_EXIT");
  if (!forced.empty()) return _wtoi(forced.c_str());
  if (paths.size() < 2) {
    std::wprintf(L"ERROR : Invalid Parameter\n");
    return 16;
  }
  if (!IsFolder(paths[0])) {
    Say(L"ERROR 2 (0x00000002) Accessing Source Directory %ls\n", paths[0]);
    return 16;
  }
  Counts counts;
  Say(L"\n  Source : %ls\n", paths[0]);
  Say(L"    Dest : %ls\n\n", paths[1]);
  CopyTree(paths[0], paths[1], subfolders, counts);
  std::fwprintf(out, L"\n------------------------------------------------------------------------------\n\n");
  std::fwprintf(out, L"               Total    Copied   Skipped  Mismatch    FAILED    Extras\n");
  std::fwprintf(out, L"    Files : %9d %9d %9d %9d %9d %9d\n", counts.copied + counts.skipped + counts.failed,
                counts.copied, counts.skipped, 0, counts.failed, 0);
  if (out != stdout) fclose(out);
  if (counts.failed > 0) return 8;
  return counts.copied > 0 ? 1 : 0;
}
