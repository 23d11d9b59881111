// Test stand-in for robocopy, true to the real tool where the wizard depends
// on it: robocopy SOURCE TARGET [switches].
// Which files: one missing on the target is "New File"; one of the same
// size and last write time is skipped; else it is "Changed" (same time),
// "Newer" or "Older" and copied unless /XC, /XN or /XO excludes its kind.
// Times must be equal, or (/FFT) at most 2 s apart. /XF names, wildcards
// and full paths leave files out. /S and /E copy subfolders (/E also empty
// ones). Files and folders on the target only are extras, listed and left
// alone (/XX: neither). Like robocopy it carries times and attributes
// along (a read-only file arrives read-only) and replaces a read-only
// target; names the ANSI code page cannot hold and paths longer than
// MAX_PATH are copied too.
// Its account, as the real tool writes it: the header; a line per folder;
// a file's line when its copy STARTS (class, size: /BYTES in bytes, else
// "1.6 m" above 1 MiB; without /NP "100%" after the name once copied); for
// a failed try the error block ("ERROR 32 (0x00000020) Copying File …", the
// system's message, "Waiting 5 seconds... Retrying..." and the line again,
// /R: tries more, /W: seconds apart); "*EXTRA File" and "*EXTRA Dir" lines;
// skipped files only with /V; the closing table. In English, or in German
// with FENTEST_ROBOCOPY_LANG=de (the table's words as German Windows has
// them). To the console, or /LOG: /LOG+: (replaced, appended; in the OEM
// code page) or /UNILOG: /UNILOG+: (UTF-16LE, with its BOM at the start).
// Exit code: bits 1 copied, 2 extras, 4 mismatched (a file where the
// target has a folder of its name, or the other way round), 8 failed; 16
// fatal (no source, bad arguments, a log it cannot open).
// Test hooks: FENTEST_ROBOCOPY_LOG (append the arguments, one line, "|"
// between them), FENTEST_ROBOCOPY_EXIT (exit with this code, copying nothing),
// FENTEST_ROBOCOPY_DELAY_MS (sleep before copying; with
// FENTEST_ROBOCOPY_DELAY_SOURCE only a copy from that folder sleeps),
// FENTEST_ROBOCOPY_FILE_DELAY_MS (each copy takes this long, as on a slow
// drive; the same source rule), FENTEST_ROBOCOPY_WAIT_MS (the wait before a
// new try instead of /W:'s seconds), FENTEST_ROBOCOPY_TRUNCATE (a file of
// this name arrives cut to half its size with its source's time, and
// robocopy says nothing: what a cloud drive that ran full can do).
#include <windows.h>

#include <algorithm>
#include <cstdarg>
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

std::wstring Format(const wchar_t* format, ...) {
  wchar_t text[1024];
  va_list args;
  va_start(args, format);
  std::vswprintf(text, 1024, format, args);
  va_end(args);
  return text;
}

// ---- the words of each language ---------------------------------------------
// The English ones, German "*EXTRA Datei", the German header and the German
// table are the real tool's; the other German words are our own guess (the
// wizard reads no word of them).
struct Words {
  const wchar_t* locale;
  const wchar_t* title;
  const wchar_t *started, *source, *dest, *files, *excluded, *options;  // header labels
  // The class column of a file line, 14 wide.
  const wchar_t *newFile, *newer, *older, *changed, *same, *extraFile;
  // The class before a folder line's count.
  const wchar_t *newDir, *extraDir;
  const wchar_t *error, *copying, *accessingSource, *waiting, *retryLimit;
  const wchar_t* heading;
  const wchar_t* rows[4];  // Dirs, Files, Bytes, Times: the label, 10 wide
  const wchar_t *speed, *ended;
};

const Words kEnglish = {
    L"en-US",
    L"Robust File Copy for Windows",
    L"  Started : ",
    L"   Source : ",
    L"     Dest : ",
    L"    Files : ",
    L"Exc Files : ",
    L"  Options : ",
    L"    New File  ",
    L"    Newer     ",
    L"    Older     ",
    L"    Changed   ",
    L"    same      ",
    L"  *EXTRA File ",
    L"  New Dir",
    L"*EXTRA Dir",
    L"ERROR",
    L"Copying File",
    L"Accessing Source Directory",
    L"Waiting %u seconds... Retrying...",
    L"ERROR: RETRY LIMIT EXCEEDED.",
    L"               Total    Copied   Skipped  Mismatch    FAILED    Extras",
    {L"    Dirs :", L"   Files :", L"   Bytes :", L"   Times :"},
    L"   Speed : %14llu Bytes/sec.",
    L"   Ended : ",
};

const Words kGerman = {
    L"de-DE",
    L"Robustes Dateikopieren f\u00FCr Windows",
    L"  Gestartet: ",
    L"   Quelle : ",
    L"     Ziel : ",
    L"    Dateien : ",
    L"Ausgeschl. Dateien : ",
    L"  Optionen: ",
    L"    Neue Datei",
    L"    Neuer     ",
    L"    \u00C4lter     ",
    L"    Ge\u00E4ndert  ",
    L"    Identisch ",
    L"  *EXTRA Datei",
    L"  Neues Verz.",
    L"*EXTRA Verz.",
    L"FEHLER",
    L"Kopieren der Datei",
    L"Zugriff auf Quellverzeichnis",
    L"Wartezeit: %u Sekunden... Wiederholung...",
    L"FEHLER: LIMIT F\u00DCR WIEDERHOLUNGEN \u00DCBERSCHRITTEN.",
    L"           Insgesamt   Kopiert\u00DCbersprungenKeine \u00DCbereinstimmung    FEHLER    Extras",
    {L"Verzeich.:", L"  Dateien:", L"    Bytes:", L"   Zeiten:"},
    L"Geschwindigkeit: %14llu Bytes/Sek.",
    L"   Beendet: ",
};

const Words* words = &kEnglish;

// ---- switches ----------------------------------------------------------------

struct Options {
  std::wstring source, target;
  bool subfolders = false, emptyFolders = false;                            // /S, /E
  bool excludeOlder = false, excludeNewer = false, excludeChanged = false;  // /XO /XN /XC
  bool fatTimes = false, excludeExtras = false;                             // /FFT /XX
  bool noProgress = false, bytes = false, verbose = false;                  // /NP /BYTES /V
  std::vector<std::wstring> excludedFiles;                                  // /XF
  unsigned long retries = 1000000, waitSeconds = 30;                        // /R: /W:
  std::wstring log;
  bool appendLog = false, unicodeLog = false;
  std::wstring shown;  // the switches as the header lists them
};
Options options;

// ---- where the account goes ----------------------------------------------------

HANDLE out = INVALID_HANDLE_VALUE;
bool unicodeOut = false;

// "\n" becomes CR LF, as in the real tool's logs; written at once, so that a
// reader sees each line as soon as it is there.
void Say(const std::wstring& text) {
  std::wstring lines;
  for (wchar_t c : text) {
    if (c == L'\n') lines += L'\r';
    lines += c;
  }
  std::string bytes;
  if (unicodeOut) {
    bytes.assign(reinterpret_cast<const char*>(lines.data()), lines.size() * sizeof(wchar_t));
  } else {
    const int n = WideCharToMultiByte(CP_OEMCP, 0, lines.c_str(), static_cast<int>(lines.size()), nullptr, 0,
                                      nullptr, nullptr);
    bytes.resize(static_cast<size_t>(n));
    WideCharToMultiByte(CP_OEMCP, 0, lines.c_str(), static_cast<int>(lines.size()), bytes.data(), n, nullptr,
                        nullptr);
  }
  DWORD written = 0;
  WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

bool OpenAccount() {
  if (options.log.empty()) {
    out = GetStdHandle(STD_OUTPUT_HANDLE);
    return true;
  }
  out = CreateFileW(options.log.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    options.appendLog ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER end{}, size{};
  SetFilePointerEx(out, end, nullptr, FILE_END);
  unicodeOut = options.unicodeLog;
  if (unicodeOut && GetFileSizeEx(out, &size) && size.QuadPart == 0) {
    DWORD written = 0;
    WriteFile(out, "\xFF\xFE", 2, &written, nullptr);
  }
  return true;
}

// ---- files ---------------------------------------------------------------------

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

std::wstring Slashed(const std::wstring& folder) { return Join(folder, L""); }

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

bool SameName(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

struct Entry {
  std::wstring name;
  bool folder;
  ULONGLONG size, written;
};

std::vector<Entry> Listing(const std::wstring& folder) {
  std::vector<Entry> entries;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(Long(Join(folder, L"*")).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    entries.push_back({name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                       static_cast<ULONGLONG>(found.nFileSizeHigh) << 32 | found.nFileSizeLow,
                       static_cast<ULONGLONG>(found.ftLastWriteTime.dwHighDateTime) << 32 |
                           found.ftLastWriteTime.dwLowDateTime});
  } while (FindNextFileW(search, &found));
  FindClose(search);
  // In name order, as NTFS lists a folder.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return CompareStringOrdinal(a.name.c_str(), -1, b.name.c_str(), -1, TRUE) == CSTR_LESS_THAN;
  });
  return entries;
}

const Entry* Find(const std::vector<Entry>& entries, const std::wstring& name) {
  for (const Entry& e : entries)
    if (SameName(e.name, name)) return &e;
  return nullptr;
}

// "*" and "?" as robocopy matches them, without regard to case.
bool Matches(const wchar_t* pattern, const wchar_t* text) {
  if (*pattern == L'\0') return *text == L'\0';
  if (*pattern == L'*') return Matches(pattern + 1, text) || (*text && Matches(pattern, text + 1));
  if (*text == L'\0') return false;
  if (*pattern != L'?' && CompareStringOrdinal(pattern, 1, text, 1, TRUE) != CSTR_EQUAL) return false;
  return Matches(pattern + 1, text + 1);
}

// /XF takes names and wildcards, and full paths of single files.
bool ExcludedFile(const std::wstring& folder, const std::wstring& name) {
  for (const std::wstring& pattern : options.excludedFiles) {
    const bool path = pattern.find(L'\\') != std::wstring::npos;
    if (Matches(pattern.c_str(), path ? Join(folder, name).c_str() : name.c_str())) return true;
  }
  return false;
}

// ---- the account's parts --------------------------------------------------------

// Without /BYTES a file's size above 1 MiB reads "1.6 m": cut, not rounded.
std::wstring FileSize(ULONGLONG bytes) {
  if (options.bytes || bytes < (1ull << 20)) return Format(L"%8llu", bytes);
  const wchar_t* units = L"mgt";
  int unit = 0;
  ULONGLONG scale = 1ull << 20;
  while (unit < 2 && bytes >= scale * 1024) {
    scale *= 1024;
    ++unit;
  }
  const ULONGLONG tenths = bytes * 10 / scale;
  return Format(L"%4llu.%llu %lc", tenths / 10, tenths % 10, units[unit]);
}

// The table's sizes: "41.3 k", "3.60 m", "2.114 g"; in bytes with /BYTES.
std::wstring TableSize(ULONGLONG bytes) {
  if (options.bytes || bytes < 1024) return Format(L"%llu", bytes);
  struct Unit {
    wchar_t letter;
    ULONGLONG scale, decimals;
  } const units[] = {{L'k', 1ull << 10, 10}, {L'm', 1ull << 20, 100}, {L'g', 1ull << 30, 1000}};
  const Unit* u = &units[0];
  while (u != &units[2] && bytes >= (u + 1)->scale) ++u;
  const ULONGLONG parts = bytes * u->decimals / u->scale;
  return Format(u->decimals == 10    ? L"%llu.%01llu %lc"
                : u->decimals == 100 ? L"%llu.%02llu %lc"
                                     : L"%llu.%03llu %lc",
                parts / u->decimals, parts % u->decimals, u->letter);
}

std::wstring Now(const wchar_t* locale) {
  SYSTEMTIME t;
  GetLocalTime(&t);
  wchar_t date[128] = L"", time[64] = L"";
  GetDateFormatEx(locale, DATE_LONGDATE, &t, nullptr, date, 128, nullptr);
  GetTimeFormatEx(locale, 0, &t, nullptr, time, 64);
  return std::wstring(date) + L" " + time;
}

std::wstring Stamp() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return Format(L"%04u/%02u/%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

std::wstring SystemMessage(DWORD error) {
  wchar_t* text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = text ? text : L"";
  if (text) LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
    message.pop_back();
  return message;
}

void FolderLine(const wchar_t* kind, long long count, const std::wstring& path) {
  const std::wstring what = kind;
  Say(L"\t" + what + Format(L"%*lld", static_cast<int>(20 - std::min<size_t>(what.size(), 19)), count) + L"\t" +
      Slashed(path) + L"\n");
}

void FileLine(const wchar_t* kind, ULONGLONG size, const std::wstring& name, bool lineEnds) {
  Say(std::wstring(L"\t") + kind + L"\t\t" + FileSize(size) + L"\t" + name + (lineEnds ? L"\n" : L""));
}

// ---- the copy -------------------------------------------------------------------

// A row of the table: Total, Copied, Skipped, Mismatch, FAILED, Extras.
struct Row {
  ULONGLONG total = 0, copied = 0, skipped = 0, mismatch = 0, failed = 0, extras = 0;
};
Row dirs, files, bytes;

DWORD fileDelay = 0, waitMs = 0;
bool waitGiven = false;

void CopyFileTried(const std::wstring& from, const std::wstring& to, const Entry& file, const wchar_t* kind) {
  for (unsigned long attempt = 0;; ++attempt) {
    FileLine(kind, file.size, file.name, options.noProgress);
    if (fileDelay) Sleep(fileDelay);
    const bool copied = MakeFolders(to) && ReplaceableTarget(Join(to, file.name)) &&
                        CopyFileW(Long(Join(from, file.name)).c_str(), Long(Join(to, file.name)).c_str(), FALSE);
    const DWORD error = copied ? 0 : GetLastError();
    if (copied) {
      if (SameName(file.name, Env(L"FENTEST_ROBOCOPY_TRUNCATE"))) {
        HANDLE copy =
            CreateFileW(Long(Join(to, file.name)).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        LARGE_INTEGER half{};
        half.QuadPart = static_cast<LONGLONG>(file.size / 2);
        SetFilePointerEx(copy, half, nullptr, FILE_BEGIN);
        SetEndOfFile(copy);
        FILETIME written{static_cast<DWORD>(file.written), static_cast<DWORD>(file.written >> 32)};
        SetFileTime(copy, nullptr, nullptr, &written);
        CloseHandle(copy);
      }
      if (!options.noProgress) Say(file.size ? L"100%  \n" : L"\n");
      ++files.copied;
      bytes.copied += file.size;
      return;
    }
    if (!options.noProgress) Say(L"\n");
    Say(Stamp() + Format(L" %ls %lu (0x%08lX) %ls ", words->error, error, error, words->copying) +
        Join(from, file.name) + L"\n" + SystemMessage(error) + L"\n");
    if (attempt >= options.retries) {
      Say(std::wstring(L"\n") + words->retryLimit + L"\n\n");
      ++files.failed;
      bytes.failed += file.size;
      return;
    }
    Say(Format(words->waiting, static_cast<unsigned>(options.waitSeconds)) + L"\n");
    Sleep(waitGiven ? waitMs : options.waitSeconds * 1000);
  }
}

void CopyFolder(const std::wstring& from, const std::wstring& to, bool top) {
  const std::vector<Entry> source = Listing(from);
  const bool there = IsFolder(to);
  const std::vector<Entry> target = there ? Listing(to) : std::vector<Entry>();
  long long count = 0;
  for (const Entry& e : source) count += e.folder ? 0 : 1;
  ++dirs.total;
  FolderLine(there ? L"" : words->newDir, count, from);
  if (there) {
    ++dirs.skipped;
  } else if (top || options.emptyFolders || count > 0) {
    if (MakeFolders(to))
      ++dirs.copied;
    else
      ++dirs.failed;
  }
  if (there && !options.excludeExtras) {
    for (const Entry& e : target) {
      if (Find(source, e.name)) continue;
      if (e.folder && options.subfolders) {
        ++dirs.extras;
        FolderLine(words->extraDir, -1, Join(to, e.name));
      } else if (!e.folder && !ExcludedFile(to, e.name)) {
        ++files.extras;
        bytes.extras += e.size;
        FileLine(words->extraFile, e.size, e.name, true);
      }
    }
  }
  for (const Entry& file : source) {
    if (file.folder) continue;
    ++files.total;
    bytes.total += file.size;
    const Entry* old = Find(target, file.name);
    const wchar_t* kind = words->newFile;
    bool copy = true;
    if (old && old->folder) {
      // A folder of the file's name: a mismatch, left as it is.
      ++files.mismatch;
      bytes.mismatch += file.size;
      continue;
    }
    if (ExcludedFile(from, file.name)) {
      kind = nullptr;
      copy = false;
    } else if (old) {
      const ULONGLONG apart =
          file.written > old->written ? file.written - old->written : old->written - file.written;
      const bool sameTime = options.fatTimes ? apart <= 2 * 10000000ull : apart == 0;
      if (sameTime && file.size == old->size) {
        kind = words->same;
        copy = false;
      } else if (sameTime) {
        kind = words->changed;
        copy = !options.excludeChanged;
      } else if (file.written > old->written) {
        kind = words->newer;
        copy = !options.excludeNewer;
      } else {
        kind = words->older;
        copy = !options.excludeOlder;
      }
    }
    if (copy) {
      CopyFileTried(from, to, file, kind);
    } else {
      ++files.skipped;
      bytes.skipped += file.size;
      if (options.verbose && kind) FileLine(kind, file.size, file.name, true);
    }
  }
  if (!options.subfolders) return;
  for (const Entry& folder : source) {
    if (!folder.folder) continue;
    const Entry* old = Find(target, folder.name);
    if (old && !old->folder)
      ++dirs.mismatch;
    else
      CopyFolder(Join(from, folder.name), Join(to, folder.name), false);
  }
}

void Header(const std::wstring& started) {
  const std::wstring rule(79, L'-');
  Say(L"\n" + rule + L"\n   ROBOCOPY     ::     " + words->title + L"\n" + rule + L"\n\n" + words->started +
      started + L"\n" + words->source + Slashed(options.source) + L"\n" + words->dest + Slashed(options.target) +
      L"\n\n" + words->files + L"*.*\n");
  for (size_t i = 0; i < options.excludedFiles.size(); ++i)
    Say((i == 0 ? std::wstring(words->excluded) : L"\t    ") + options.excludedFiles[i] + L"\n");
  Say(std::wstring(L"\t    \n\n") + words->options + L"*.*" + options.shown + L" \n\n" + std::wstring(78, L'-') +
      L"\n\n");
}

std::wstring Duration(ULONGLONG ms) {
  const ULONGLONG s = ms / 1000;
  return Format(L"%llu:%02llu:%02llu", s / 3600, s / 60 % 60, s % 60);
}

void Table(ULONGLONG elapsedMs) {
  Say(L"\n" + std::wstring(78, L'-') + L"\n\n" + words->heading + L"\n");
  auto counts = [](const Row& r) {
    return Format(L"%10llu%10llu%10llu%10llu%10llu%10llu", r.total, r.copied, r.skipped, r.mismatch, r.failed,
                  r.extras);
  };
  Say(std::wstring(words->rows[0]) + counts(dirs) + L"\n");
  Say(std::wstring(words->rows[1]) + counts(files) + L"\n");
  Say(std::wstring(words->rows[2]) +
      Format(L"%10ls%10ls%10ls%10ls%10ls%10ls", TableSize(bytes.total).c_str(), TableSize(bytes.copied).c_str(),
             TableSize(bytes.skipped).c_str(), TableSize(bytes.mismatch).c_str(), TableSize(bytes.failed).c_str(),
             TableSize(bytes.extras).c_str()) +
      L"\n");
  const std::wstring time = Duration(elapsedMs), none = Duration(0);
  Say(std::wstring(words->rows[3]) +
      Format(L"%10ls%10ls%20ls%10ls%10ls", time.c_str(), time.c_str(), L"", none.c_str(), none.c_str()) +
      L"\n\n\n");
  if (bytes.copied > 0) Say(Format(words->speed, bytes.copied * 1000 / std::max<ULONGLONG>(elapsedMs, 1)) + L"\n");
  Say(words->ended + Now(words->locale) + L"\n\n");
}

// "/LOG+:file" and the like: the value after the switch's name, or nullptr.
const wchar_t* Value(const wchar_t* argument, const wchar_t* name) {
  const size_t n = std::wcslen(name);
  return _wcsnicmp(argument, name, n) == 0 ? argument + n : nullptr;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring argumentLog = Env(L"FENTEST_ROBOCOPY_LOG");
  if (!argumentLog.empty()) {
    std::string line;
    for (int i = 1; i < argc; ++i) line += (i > 1 ? "|" : "") + Utf8(argv[i]);
    line += "\n";
    HANDLE file = CreateFileW(argumentLog.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      DWORD written;
      WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
      CloseHandle(file);
    }
  }
  if (_wcsicmp(Env(L"FENTEST_ROBOCOPY_LANG").c_str(), L"de") == 0) words = &kGerman;
  std::vector<std::wstring> paths;
  bool listingExcluded = false;  // the names after /XF
  for (int i = 1; i < argc; ++i) {
    const wchar_t* a = argv[i];
    if (a[0] != L'/') {
      (listingExcluded ? options.excludedFiles : paths).push_back(a);
      continue;
    }
    listingExcluded = false;
    const struct {
      const wchar_t* name;
      bool* on;
    } flags[] = {
        {L"/S", &options.subfolders},      {L"/XO", &options.excludeOlder}, {L"/XN", &options.excludeNewer},
        {L"/XC", &options.excludeChanged}, {L"/FFT", &options.fatTimes},    {L"/XX", &options.excludeExtras},
        {L"/NP", &options.noProgress},     {L"/BYTES", &options.bytes},     {L"/V", &options.verbose}};
    const auto flag =
        std::find_if(std::begin(flags), std::end(flags), [&](const auto& f) { return _wcsicmp(a, f.name) == 0; });
    const wchar_t* value = nullptr;
    if (flag != std::end(flags)) {
      *flag->on = true;
    } else if (_wcsicmp(a, L"/E") == 0) {
      options.subfolders = options.emptyFolders = true;
    } else if (_wcsicmp(a, L"/XF") == 0) {
      listingExcluded = true;
    } else if ((value = Value(a, L"/R:"))) {
      options.retries = std::wcstoul(value, nullptr, 10);
    } else if ((value = Value(a, L"/W:"))) {
      options.waitSeconds = std::wcstoul(value, nullptr, 10);
    } else if ((value = Value(a, L"/LOG:")) || (value = Value(a, L"/LOG+:")) || (value = Value(a, L"/UNILOG:")) ||
               (value = Value(a, L"/UNILOG+:"))) {
      options.log = value;
      options.unicodeLog = _wcsnicmp(a, L"/UNI", 4) == 0;
      options.appendLog = value[-2] == L'+';  // "/LOG+:file"
      continue;
    }
    options.shown += L" " + std::wstring(a);
  }
  if (!OpenAccount()) {
    std::wprintf(L"ERROR : Invalid Parameter (log file)\n");
    return 16;
  }
  std::wstring delay = Env(L"FENTEST_ROBOCOPY_DELAY_MS"), slowSource = Env(L"FENTEST_ROBOCOPY_DELAY_SOURCE");
  const bool slow = slowSource.empty() || (!paths.empty() && _wcsicmp(paths[0].c_str(), slowSource.c_str()) == 0);
  if (!delay.empty() && slow) Sleep(static_cast<DWORD>(_wtoi(delay.c_str())));
  if (slow) fileDelay = static_cast<DWORD>(_wtoi(Env(L"FENTEST_ROBOCOPY_FILE_DELAY_MS").c_str()));
  const std::wstring wait = Env(L"FENTEST_ROBOCOPY_WAIT_MS");
  waitGiven = !wait.empty();
  waitMs = static_cast<DWORD>(_wtoi(wait.c_str()));
  std::wstring forced = Env(L"FENTEST_ROBOCOPY_EXIT");
  if (!forced.empty()) return _wtoi(forced.c_str());
  if (paths.size() < 2) {
    Say(L"ERROR : Invalid Parameter\n");
    return 16;
  }
  options.source = paths[0];
  options.target = paths[1];
  const ULONGLONG started = GetTickCount64();
  Header(Now(words->locale));
  if (!IsFolder(options.source)) {
    // A fatal error ends the account: no table.
    const DWORD error = ERROR_FILE_NOT_FOUND;
    Say(Stamp() + Format(L" %ls %lu (0x%08lX) %ls ", words->error, error, error, words->accessingSource) +
        Slashed(options.source) + L"\n" + SystemMessage(error) + L"\n");
    return 16;
  }
  CopyFolder(options.source, options.target, true);
  Table(GetTickCount64() - started);
  if (out != GetStdHandle(STD_OUTPUT_HANDLE)) CloseHandle(out);
  return (files.copied > 0 ? 1 : 0) | (files.extras + dirs.extras > 0 ? 2 : 0) |
         (files.mismatch + dirs.mismatch > 0 ? 4 : 0) | (files.failed + dirs.failed > 0 ? 8 : 0);
}
