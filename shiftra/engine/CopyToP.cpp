#include "shiftra/engine/CopyToP.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "fenbase/Fentext.h"
#include "shiftra/engine/Claim.h"
#include "shiftra/engine/Files.h"
#include "shiftra/engine/Progress.h"
#include "shiftra/engine/Proof.h"
#include "shiftra/engine/RunContext.h"
#include "shiftra/engine/StepTools.h"
#include "shiftra/engine/Texts.h"

namespace shiftra {

namespace {

// The cloud drive keeps times to the second; a time compared with one read
// before a sync may differ by that much.
constexpr std::uint64_t kTimeGranularity = 2 * 10000000ull;
// robocopy gives a file it has begun the time 1980-01-01 until the copy is
// complete, so that it copies it again after a stop.
constexpr std::uint64_t kIncompleteMark = 119600928000000000ull;  // 1980-01-02 UTC

bool Near(std::uint64_t a, std::uint64_t b) { return (a > b ? a - b : b - a) <= kTimeGranularity; }

}  // namespace

bool AsLeft(const FileState& onP, const ManifestEntry& entry) {
  if (entry.pending) return false;
  // An earlier version's manifest kept sizes alone: its size is all there is.
  if (entry.written == 0 && entry.sourceWritten == 0) return onP.size == entry.size;
  return entry.written != 0 && onP.size == entry.size && Near(onP.written, entry.written);
}

Verdict Judge(const FileState& source, const FileState* onP, const ManifestEntry* last,
              const ManifestEntry* journal, const std::function<bool()>& sameContent) {
  if (!onP) return Verdict::New;
  if (onP->size == source.size && Near(onP->written, source.written)) return Verdict::Same;
  const bool sourceUnchanged = last && last->sourceWritten != 0 && source.written == last->sourceWritten;
  // This run's own: an earlier attempt wrote it (perhaps only in part), or
  // the last run left it so.
  const bool startedHere = journal && (journal->pending || AsLeft(*onP, *journal));
  const bool leftByLast = last && AsLeft(*onP, *last);
  // Begun by an earlier attempt and whole after all: the bytes tell, where
  // the drive kept no time to.
  if (journal && journal->pending && onP->size == source.size && sameContent()) return Verdict::Same;
  if (startedHere || leftByLast || onP->written < kIncompleteMark) {
    if (leftByLast && sourceUnchanged) return Verdict::Unchanged;
    if (startedHere && !journal->pending && source.written == journal->sourceWritten) return Verdict::Unchanged;
    return Verdict::Replace;
  }
  if (sourceUnchanged) return Verdict::Kept;
  if (!last || last->sourceWritten == 0) {
    // Nothing recorded: the same bytes are the same file; else, as before
    // there was a record, an older copy never replaces a newer one.
    if (onP->size == source.size && sameContent()) return Verdict::Same;
    if (onP->written > source.written + kTimeGranularity) return Verdict::KeptNewer;
  }
  return Verdict::Conflict;
}

std::wstring BesideName(const std::wstring& path, std::uint64_t written,
                        const std::function<bool(const std::wstring&)>& taken) {
  FILETIME utc{static_cast<DWORD>(written), static_cast<DWORD>(written >> 32)}, local;
  SYSTEMTIME t{};
  FileTimeToLocalFileTime(&utc, &local);
  FileTimeToSystemTime(&local, &t);
  wchar_t when[32];
  std::swprintf(when, 32, L"%02u.%02u.%04u %02u.%02u", t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute);
  const size_t slash = path.rfind(L'\\');
  size_t dot = path.rfind(L'.');
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash) || dot == slash + 1)
    dot = path.size();
  const std::wstring stem = path.substr(0, dot) + L" (P " + when, suffix = path.substr(dot);
  std::wstring name = stem + L")" + suffix;
  for (int n = 2; taken(name); ++n) name = stem + L", " + std::to_wstring(n) + L")" + suffix;
  return name;
}

// ---- the copy itself, on the run ---------------------------------------------

const Manifest& RunContext::LastManifest() {
  if (!lastManifestRead) {
    lastManifestRead = true;
    if (!ReadManifest(lastManifest)) lastManifest.clear();
  }
  return lastManifest;
}

Manifest& RunContext::Journal() {
  if (!journalRead) {
    journalRead = true;
    // Only this master's earlier attempts count: another PC's abandoned run
    // left files whose fate nobody here knows.
    std::wstring head;
    if (!ReadManifest(journal, kRunJournal, &head) || head != JournalHead()) journal.clear();
  }
  return journal;
}

std::wstring RunContext::JournalHead() const {
  const Claim self = ThisMaster();
  return self.pc + L"\t" + self.user;
}

bool RunContext::WriteJournal() {
  if (WriteManifest(journal, kRunJournal, JournalHead())) return true;
  StepFailed(text::ManifestNotWritten(fen::ToWide(kRunJournal), SpaceLeft(kRunJournal)));
  return false;
}

bool RunContext::CopyFolderToP(const std::string& source, const std::string& target, bool byContent,
                               const wchar_t* what, Box row) {
  if (!DriveThere()) return false;
  // The source as CheckSpace listed it, or now.
  FileSizes files;
  FileTimes times;
  if (!reads.dataFolder.empty() && source == reads.dataFolder) {
    files = std::move(reads.dataFiles);
    times = std::move(reads.dataTimes);
    reads.dataFolder.clear();
  } else {
    files = FilesBelow(source, &times);
  }
  FileTimes onPTimes;
  const FileSizes onP = FilesBelow(target, &onPTimes);
  const std::wstring from = fen::ToWide(source) + L"\\", to = fen::ToWide(target) + L"\\";
  // A copy under its passing name that a killed run left beside its file.
  const std::wstring passingSuffix = L".shiftra";
  for (const auto& [path, size] : onP)
    if (path.size() > passingSuffix.size() &&
        path.compare(path.size() - passingSuffix.size(), passingSuffix.size(), passingSuffix) == 0 &&
        files.count(path.substr(0, path.size() - passingSuffix.size())))
      DeleteFileW(LongPath(to + path).c_str());
  const std::wstring below = to.substr(3);  // past "p:\"
  const Manifest& last = LastManifest();
  Manifest& earlier = Journal();

  struct Planned {
    Verdict verdict;
    FileState source;
  };
  std::map<std::wstring, Planned> plan;
  std::uint64_t newFiles = 0, newBytes = 0;
  {
    ProofTimer timing(report);
    for (const auto& [path, size] : files) {
      const FileState state{size, times[path]};
      auto there = onP.find(path);
      FileState pState;
      if (there != onP.end()) pState = {there->second, onPTimes[path]};
      const Verdict verdict =
          Judge(state, there == onP.end() ? nullptr : &pState, Find(last, below + path),
                Find(earlier, below + path), [&] { return SameContent(from + path, to + path); });
      plan[path] = {verdict, state};
      if (verdict == Verdict::New || verdict == Verdict::Conflict) {
        ++newFiles;
        newBytes += size;
      }
    }
  }
  // What this attempt is about to write is its own, should it be stopped.
  bool writes = false;
  for (const auto& [path, planned] : plan)
    if (planned.verdict == Verdict::New || planned.verdict == Verdict::Replace ||
        planned.verdict == Verdict::Conflict) {
      ManifestEntry entry;
      entry.path = below + path;
      entry.pending = true;
      Add(earlier, entry);
      writes = true;
    }
  if (writes && !WriteJournal()) return false;

  // P:'s version of a file changed on both sides goes beside it, under a name
  // of its own; then the copy finds the place empty.
  std::vector<std::wstring> beside;
  for (const auto& [path, planned] : plan) {
    if (planned.verdict != Verdict::Conflict) continue;
    const std::wstring file = to + path;
    const std::wstring aside = BesideName(file, onPTimes[path], [](const std::wstring& name) {
      return GetFileAttributesW(LongPath(name).c_str()) != INVALID_FILE_ATTRIBUTES;
    });
    if (!MoveFileExW(LongPath(file).c_str(), LongPath(aside).c_str(), MOVEFILE_WRITE_THROUGH)) {
      StepFailed(text::FileNotCopied(Reason(GetLastError()), file, aside) + SpaceLeft(target));
      return false;
    }
    beside.push_back(aside);
  }

  // robocopy brings what is not on P: (nothing it finds there is replaced);
  // what a run left there and its source changed since is replaced here, one
  // file at a time, under a passing name until proven.
  const CopyTotals totals{newFiles, newBytes};
  if (!RunCopy(source, target, true, &row, &totals)) return false;
  const size_t replacing = std::count_if(
      plan.begin(), plan.end(), [](const auto& planned) { return planned.second.verdict == Verdict::Replace; });
  size_t replaced = 0;
  ProgressShown progress(view, row);
  for (const auto& [path, planned] : plan) {
    if (planned.verdict != Verdict::Replace) continue;
    progress.Show(
        {text::FilesReplaced(std::to_wstring(replaced), std::to_wstring(replacing)), replaced, replacing});
    ++replaced;
    if (!GoOn()) return false;
    const std::wstring file = to + path, passing = file + passingSuffix;
    const CopyFault fault = CopyProven(fen::ToAnsi(from + path), fen::ToAnsi(file), byContent,
                                       fen::ToAnsi(passing), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (fault.part == CopyFault::Proof) {
      StepFailed(
          text::CopyDiffers(what, FirstOf({path}), fen::ToWide(source), fen::ToWide(target), SpaceLeft(target)));
      return false;
    }
    if (fault) {
      const std::wstring copied = fault.part == CopyFault::Renaming ? passing : from + path;
      StepFailed(text::FileNotCopied(Reason(fault.error), copied, file) + SpaceLeft(target));
      return false;
    }
  }

  // The proof: every file of the source is on P:, as the source has it, or
  // as the office left it where it stays.
  // One listing of the target, each file then found by its path in it, as
  // the drive finds names (without regard to case).
  std::vector<std::wstring> differ, kept, keptNewer;
  Manifest proven;
  {
    ProofTimer timing(report);
    std::map<std::wstring, FileState> copied;
    WalkFolder(to.substr(0, to.size() - 1), Unreadable::Skip, [&copied](const FolderEntry& entry) {
      if (!entry.IsFolder()) copied[Folded(entry.below)] = {entry.Size(), entry.Written()};
      return true;
    });
    for (auto& [path, planned] : plan) {
      auto listed = copied.find(Folded(path));
      const bool there = listed != copied.end();
      const FileState now = there ? listed->second : FileState{};
      const bool stays = planned.verdict == Verdict::Kept || planned.verdict == Verdict::KeptNewer;
      if (stays) {
        (planned.verdict == Verdict::Kept ? kept : keptNewer).push_back(to + path);
        // The office may have deleted it meanwhile; then there is nothing to list.
        if (!there) continue;
      } else {
        std::uint64_t size = planned.source.size;
        // A source that changed after it was listed counts as it is now.
        if (there && now.size != size) SizeIfFile(from + path, size);
        if (!there || now.size != size || (byContent && !SameContent(from + path, to + path))) {
          differ.push_back(path);
          continue;
        }
      }
      ManifestEntry entry;
      entry.path = below + path;
      entry.size = now.size;
      entry.written = stays ? 0 : now.written;  // the office's file is not the run's own
      entry.sourceWritten = planned.source.written;
      Add(proven, entry);
    }
  }
  if (!differ.empty()) {
    StepFailed(
        text::CopyDiffers(what, FirstOf(differ), fen::ToWide(source), fen::ToWide(target), SpaceLeft(target)));
    return false;
  }
  for (const auto& [key, entry] : proven) {
    manifest[key] = entry;
    earlier[key] = entry;
  }
  if (writes && !WriteJournal()) return false;
  auto listed = [&](const std::wstring& head, const std::vector<std::wstring>& paths) {
    if (paths.empty()) return;
    report.Detail(head);
    for (const std::wstring& path : paths) report.Detail(L"  " + path);
  };
  listed(text::KeptOnP(text::CountOfFiles(kept.size())), kept);
  listed(text::NewerKept(text::CountOfFiles(keptNewer.size())), keptNewer);
  listed(text::ChangedOnBothSides(text::CountOfFiles(beside.size())), beside);
  changedOnBoth.insert(changedOnBoth.end(), beside.begin(), beside.end());
  report.Detail(text::CopyProven(std::to_wstring(files.size()), Amount(TotalSize(files)), byContent));
  return true;
}

}  // namespace shiftra
