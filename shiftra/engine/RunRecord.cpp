/*
 * Writes down each local change of a run as it happens, and reads such a record back for undo.
 * Changing and Wrote enclose each write to a file: the first says how to put it back, the second
 * how it looked afterwards. Append makes the record file at the first line, unless Begin took up
 * the record of a stopped run. ReadRecord replays the lines in order, so a later line can change
 * what an earlier one said about the same file. Paths are compared in folded form throughout, but
 * written as given.
 */
#include "shiftra/engine/RunRecord.h"

#include <windows.h>

#include <cstdio>

#include "fenbase/Fenhandles.h"
#include "fenbase/Fenpcloud.h"
#include "fenbase/Fentext.h"
#include "shiftra/engine/Files.h"

namespace shiftra {

// These three stand outside the unnamed namespace because undo writes them through AppendToRecord.
// The header's extern declaration gives them external linkage, which a const would not have by
// itself.
const wchar_t kUndoBegun[] = L"rueckgaengig-beginn";
const wchar_t kUndoEnded[] = L"rueckgaengig-ende";
const wchar_t kFileDone[] = L"zurueck";

namespace {

// The key of a record's first line; ReadRecord returns false for a file without it.
const wchar_t kHeader[] = L"Shiftra-Lauf";
// Part of the file name, after the time. LastRecord searches for it, so a changed name would hide
// the records already on the PC.
const wchar_t kRecordName[] = L" Shiftra-Lauf";
// The facts of a line, by its first field.
const wchar_t kReplaced[] = L"ersetzt";    // path, original
const wchar_t kCreated[] = L"neu";         // path
const wchar_t kUnkept[] = L"ungesichert";  // path: replaced, no original kept
const wchar_t kWriting[] = L"schreibt";    // path: written again
const wchar_t kStamp[] = L"stand";         // path, stamp
const wchar_t kFolder[] = L"ordner";       // path
const wchar_t kEnded[] = L"ende";          // exit code
const wchar_t kSetUp[] = L"eingerichtet";  // master run, user name, "mit Einstellungen" or "ohne"
// ReadRecord compares with this word alone, so any other reads as without settings. The same goes
// for the next one: any other word in the header means a follow run.
const wchar_t kWithSettings[] = L"mit Einstellungen";
const wchar_t kMasterRun[] = L"MASTER PC";

// Empty fields are kept, and an empty line gives one empty field, so the first field can be read
// without asking for the size.
std::vector<std::wstring> Fields(const std::wstring& line) {
  std::vector<std::wstring> fields;
  size_t at = 0;
  for (size_t tab; (tab = line.find(L'\t', at)) != std::wstring::npos; at = tab + 1)
    fields.push_back(line.substr(at, tab - at));
  fields.push_back(line.substr(at));
  return fields;
}

}  // namespace

// A folder gives an empty stamp as well. Changing relies on the empty result to tell a new file
// from one being replaced.
std::wstring StampOfFile(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(LongPath(path).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return {};
  // The size comes in two halves: a high part of 1 and a low part of 0 make 4294967296 bytes.
  const unsigned long long size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  SYSTEMTIME t;
  FileTimeToSystemTime(&data.ftLastWriteTime, &t);
  wchar_t text[64];
  // The longest size has 20 digits, which makes 55 characters with a four-digit year, so 64 are
  // enough.
  std::swprintf(text, 64, L"%llu Bytes, %04u-%02u-%02u %02u:%02u:%02u.%03u UTC", size, t.wYear, t.wMonth, t.wDay,
                t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
  return text;
}

std::wstring RecordFolder() { return fen::ToWide(FenPfade().AppDataFolder()) + L"\\Voro Sicherung"; }

std::wstring LastRecord() {
  const std::wstring folder = RecordFolder();
  WIN32_FIND_DATAW found;
  // The second star also finds names with something between the fixed part and .txt.
  fen::UniqueFind find(FindFirstFileW((folder + L"\\*" + kRecordName + L"*.txt").c_str(), &found));
  if (!find) return {};
  // Names carry the time to the second; the creation time orders two runs
  // of one second.
  std::wstring newest;
  ULARGE_INTEGER newestTime{};
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    ULARGE_INTEGER time;
    time.LowPart = found.ftCreationTime.dwLowDateTime;
    time.HighPart = found.ftCreationTime.dwHighDateTime;
    // When even the creation times are equal, the greater name wins, so the choice does not depend
    // on the order in which the folder is listed.
    if (newest.empty() || time.QuadPart > newestTime.QuadPart ||
        (time.QuadPart == newestTime.QuadPart && found.cFileName > newest)) {
      newest = found.cFileName;
      newestTime = time;
    }
  } while (FindNextFileW(find.get(), &found));
  return newest.empty() ? newest : folder + L"\\" + newest;
}

bool AppendToRecord(const std::wstring& file, const std::wstring& line) {
  const std::string bytes = fen::ToUtf8(line + L"\r\n");
  // Opened and flushed for each line, so what was recorded before a run is killed is already on
  // disk. Append access puts each line at the end, and others may read meanwhile but not write.
  fen::UniqueFile out(CreateFileW(LongPath(file).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  return out && WriteFile(out.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size() && FlushFileBuffers(out.get());
}

// An unreadable file leaves `record` as it was. A readable one without a header returns false too,
// but has replaced it.
bool ReadRecord(const std::wstring& file, Record& record) {
  std::string bytes;
  if (!ReadWhole(fen::ToAnsi(file), bytes)) return false;
  record = Record();
  record.file = file;
  std::map<std::wstring, size_t> index;  // folded path -> files
  // The pointer leads into a vector that grows as lines are read, so it must not be kept beyond
  // the line at hand.
  auto find = [&](const std::wstring& path) -> RecordedFile* {
    auto at = index.find(Folded(path));
    return at == index.end() ? nullptr : &record.files[at->second];
  };
  const std::wstring text = fen::Utf8ToWide(bytes);
  bool header = false;
  // A line with an unknown key, such as "weiter", or with too few fields, as when its writing was
  // cut short, matches no branch and is passed over.
  for (const std::wstring& line : LinesOf(text)) {
    const std::vector<std::wstring> f = Fields(line);
    const std::wstring& key = f[0];
    if (key == kHeader && f.size() > 1) {
      header = true;
      record.master = f[1] == kMasterRun;
    } else if ((key == kReplaced || key == kCreated || key == kUnkept) && f.size() > 1) {
      if (find(f[1])) continue;  // the first original counts
      RecordedFile recorded;
      recorded.kind = key == kReplaced  ? RecordedFile::Replaced
                      : key == kCreated ? RecordedFile::Created
                                        : RecordedFile::Unkept;
      recorded.path = f[1];
      if (f.size() > 2) recorded.original = f[2];
      index[Folded(f[1])] = record.files.size();
      record.files.push_back(recorded);
    } else if (key == kWriting && f.size() > 1) {
      // The old stamp no longer holds once the file is written again. If the run dies before the
      // next "stand" line, the stamp stays empty.
      if (RecordedFile* recorded = find(f[1])) recorded->stamp.clear();
    } else if (key == kStamp && f.size() > 2) {
      if (RecordedFile* recorded = find(f[1])) recorded->stamp = f[2];
    } else if (key == kFolder && f.size() > 1) {
      record.folders.push_back(f[1]);
    } else if (key == kSetUp && f.size() > 3) {
      record.setUpFrom = f[1];
      record.setUpUser = f[2];
      record.setUpWithSettings = f[3] == kWithSettings;
    } else if (key == kEnded && f.size() > 1) {
      // Each run that goes on in the record adds its own line, and the last one counts.
      record.exitCode = _wtoi(f[1].c_str());
    } else if (key == kUndoBegun) {
      record.undoBegun = true;
    } else if (key == kUndoEnded) {
      record.undone = true;
      if (f.size() > 1) record.undoneAt = f[1];
    } else if (key == kFileDone && f.size() > 1) {
      if (RecordedFile* recorded = find(f[1])) recorded->done = true;
    }
  }
  return header;
}

// Call this before Kept and KeptFolder, since it empties what they have noted.
void RunRecord::Begin(bool master) {
  active_ = true;
  master_ = master;
  path_.clear();
  kept_.clear();
  keptFolders_.clear();
  recorded_.clear();
  // A run again after one of the same sequence that stopped: the first
  // run's originals are those undo must put back.
  Record last;
  const std::wstring file = LastRecord();
  // Only an unfinished sequence of the same kind is taken up. Exit code 0 or an undo already begun
  // starts a new record; -1, a run killed before its end, goes on in the old one.
  if (file.empty() || !ReadRecord(file, last) || last.undoBegun || last.exitCode == 0 || last.master != master)
    return;
  path_ = file;
  // Without these entries, a file the first run created would now be found on the disk and
  // recorded as one that was there before.
  for (const RecordedFile& recorded : last.files) recorded_[Folded(recorded.path)] = true;
  for (const std::wstring& folder : last.folders) recorded_[Folded(folder)] = true;
  // path_ is set by now, so this line goes into the old record at once, before any change.
  Append(std::wstring(L"weiter\t") + TimeForText());
}

void RunRecord::Kept(const std::wstring& file, const std::wstring& original) { kept_[Folded(file)] = original; }

void RunRecord::KeptFolder(const std::wstring& folder, const std::wstring& copy) {
  keptFolders_.emplace_back(folder, copy);
}

// Must come before the write: whether the file is there now decides between created and replaced.
void RunRecord::Changing(const std::wstring& file) {
  if (!active_) return;
  const std::wstring folded = Folded(file);
  if (recorded_.count(folded)) {
    Append(std::wstring(kWriting) + L"\t" + file);
    return;
  }
  recorded_[folded] = true;
  if (StampOfFile(file).empty()) {
    Append(std::wstring(kCreated) + L"\t" + file);
    return;
  }
  std::wstring original;
  auto kept = kept_.find(folded);
  // An original kept for this very file goes before any folder copy; among the folders, the first
  // that fits wins.
  if (kept != kept_.end()) original = kept->second;
  // With c:\a kept as d:\k, the file c:\a\b.ini gives d:\k\b.ini. The test for a backslash keeps
  // c:\ab.ini out. Folding must not change a path's length, since lengths of the unfolded paths
  // index the folded one.
  for (const auto& [folder, copy] : keptFolders_)
    if (original.empty() && folded.size() > folder.size() &&
        folded.compare(0, folder.size(), Folded(folder)) == 0 && folded[folder.size()] == L'\\')
      original = copy + file.substr(folder.size());
  // The original is looked for on the disk, so the record names none that is not there.
  if (original.empty() || StampOfFile(original).empty())
    Append(std::wstring(kUnkept) + L"\t" + file);
  else
    Append(std::wstring(kReplaced) + L"\t" + file + L"\t" + original);
}

// Without an earlier Changing for the file, nothing is written.
void RunRecord::Wrote(const std::wstring& file) {
  if (active_ && recorded_.count(Folded(file)))
    Append(std::wstring(kStamp) + L"\t" + file + L"\t" + StampOfFile(file));
}

// Must come before the folder is made, since one already there is taken as not the run's own and
// undo gets no line for it.
void RunRecord::MakingFolder(const std::wstring& folder) {
  if (!active_ || GetFileAttributesW(LongPath(folder).c_str()) != INVALID_FILE_ATTRIBUTES) return;
  if (recorded_.count(Folded(folder))) return;
  recorded_[Folded(folder)] = true;
  Append(std::wstring(kFolder) + L"\t" + folder);
}

void RunRecord::SetUp(const std::wstring& masterRun, const std::wstring& userName, bool withSettings) {
  if (active_)
    Append(std::wstring(kSetUp) + L"\t" + masterRun + L"\t" + userName + L"\t" +
           (withSettings ? kWithSettings : L"ohne"));
}

// An empty path_ means nothing was recorded, and the end alone must not create a record.
// Afterwards the calls that check active_ do nothing.
void RunRecord::End(int exitCode) {
  if (active_ && !path_.empty()) Append(std::wstring(kEnded) + L"\t" + std::to_wstring(exitCode));
  active_ = false;
}

// The path is set before the header goes out, so the file is made once and later lines follow in
// it.
void RunRecord::Append(const std::wstring& line) {
  if (path_.empty()) {
    const std::wstring folder = RecordFolder();
    CreateDirectoryW(folder.c_str(), nullptr);
    path_ =
        fen::ToWide(FreeName(fen::ToAnsi(folder + L"\\" + fen::ToWide(TimeForFileName()) + kRecordName), ".txt"));
    AppendToRecord(path_,
                   std::wstring(kHeader) + L"\t" + (master_ ? kMasterRun : L"FOLGE PC") + L"\t" + TimeForText());
  }
  AppendToRecord(path_, line);
}

}  // namespace shiftra
