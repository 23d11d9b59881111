// The run state the steps share, and how they tell, copy and prove.
#include "RunContext.h"

#include <windows.h>

#include <optional>

#include "CopyPlan.h"
#include "Fenpcloud.h"
#include "Fenstrings.h"
#include "Fentext.h"
#include "Files.h"
#include "Robocopy.h"
#include "RobocopyLog.h"
#include "StepTools.h"
#include "Texts.h"

namespace shiftra {

namespace {

// robocopy's closing table of the copy whose log lines begin at `from`:
// column titles and the four rows, in the language of its Windows.
std::vector<std::wstring> CopySummary(const std::string& log, std::uint64_t from) {
  LogFollower follower(W(log), from);
  follower.Ended();
  const LogSummary& table = follower.Log().Summary();
  std::vector<std::wstring> lines;
  // Without a closing table the report gets no summary lines, not even the heading.
  if (table.rows.empty()) return lines;
  lines.push_back(table.heading);
  for (const LogSummary::Row& row : table.rows) lines.push_back(row.line);
  return lines;
}

// What robocopy will copy by its rules: a repeat run over a target that has
// most files already copies, and counts towards, only what changed.
FileSizes ToCopy(const CachedReads& reads, const std::string& source, const std::string& target, bool keepNewer) {
  // The empty check keeps an unset data folder from matching. When a listing exists, the source is
  // not walked a second time.
  const bool listed = !reads.dataFolder.empty() && source == reads.dataFolder;
  FileTimes sourceTimes, targetTimes;
  const FileSizes walked = listed ? FileSizes() : FilesBelow(source, &sourceTimes);
  // The target is walked afresh, since the plan depends on what it holds right now.
  const FileSizes there = FilesBelow(target, &targetTimes);
  CopyRules rules;
  // If these rules and the switches drifted apart, the progress total would no longer match what
  // robocopy copies.
  rules.excludeOlder = rules.fatTimes = keepNewer;  // as RunRobocopy's switches
  return FilesToCopy(listed ? reads.dataFiles : walked, listed ? reads.dataTimes : sourceTimes, there, targetTimes,
                     rules);
}

}  // namespace

void RunContext::Reset() {
  report = RunReport();
  manifest.clear();
  lastMessage.clear();
  missingLogos.clear();
  backupStamp.clear();
  databaseBackup.clear();
  // Listings left from an earlier run would otherwise serve as the plan and the proof of the next
  // one.
  reads = CachedReads();
}

bool RunContext::SettingsWanted(const std::wstring& question) {
  // The optional itself is tested, so a preset "no" counts as an answer and nobody is asked.
  const bool yes = settingsAnswer ? *settingsAnswer : view.Ask(question);
  report.Detail(A(text::Question(W(fen::ToAnsi(question)), yes, settingsAnswer.has_value())));
  return yes;
}

void RunContext::StepFailed(const std::string& ansiText) { Stop(Note::StepFailed, fen::ToWide(ansiText)); }

void RunContext::StepFailed(const std::wstring& text) { Stop(Note::StepFailed, text); }

// Before the report has started there is nothing to record in or point to, so the message goes to
// the view with an empty path.
void RunContext::Inform(const std::wstring& text) {
  if (report.Started()) {
    Stop(Note::Information, text);
    return;
  }
  lastMessage = text;
  view.Tell(Note::Information, text, L"");
}

// Only tells and records: control returns to the caller, which has to end its step itself, usually
// by returning false.
void RunContext::Stop(Note kind, const std::wstring& text) {
  lastMessage = text;
  report.Detail(text::Message(lastMessage));
  view.Tell(kind, text, fen::ToWide(report.Path()));
}

// Takes the parent of the first client's data folder. From c:\Voro\Data\Kunde1 the parts are c:,
// Voro, Data and Kunde1; the loop takes the middle two and gives c:\Voro\Data and p:\Voro\Data.
// With fewer than three parts the target stays "p:" and the result is false, though both strings
// have been set.
bool RunContext::DataFolders(std::string& source, std::string& target) {
  IniMandant reg;
  FenStrings strings;
  const std::string first = clients.empty() ? std::string() : clients.front();
  const std::vector<std::string> parts = SplitPath(strings.NormalisePath(reg.ReadEntry(first, "VoroIniPfad")));
  const int n = static_cast<int>(parts.size());
  // Relies on SplitPath giving at least one part, also for an empty path.
  source = parts[0];
  target = "p:";
  for (int i = 1; i <= n - 2; ++i) {
    source += "\\" + parts[i];
    target += "\\" + parts[i];
  }
  return strings.CountChar(target, '\\') != 0;
}

bool RunContext::DriveThere() {
  if (IsFolder("p:\\")) return true;
  StepFailed(A(text::kDriveInactive));
  return false;
}

bool RunContext::RunCopy(const std::string& source, const std::string& target, bool keepNewer, const Box* shown) {
  const std::string log = report.CopyLogPath();
  // Taken before robocopy starts, so that CopySummary reads this copy's lines and not those of an
  // earlier copy in the same log.
  const std::uint64_t logStart = LogEnd(W(log));
  std::optional<ProgressShown> progress;
  std::optional<CopyWatch> watch;
  // Progress is read from the log, so without a log path there is none to show.
  if (shown && !log.empty()) {
    progress.emplace(view, *shown);
    // Planned before the copy, since afterwards the target would already hold the files and little
    // would be left to count.
    const FileSizes planned = ToCopy(reads, source, target, keepNewer);
    watch.emplace(W(log), planned.size(), TotalSize(planned));
  }
  RunResult result = RunRobocopy(W(source), W(target), W(log), keepNewer, [&] {
    if (!watch) return;
    watch->Poll();
    progress->Show(watch->Now());
  });
  // A last look after robocopy has ended catches what it logged since the previous poll.
  if (watch && result.started) {
    watch->Ended();
    progress->Show(watch->Now(), true);
  }
  // Recorded before the result is judged, so that a failed copy leaves its code and table in the
  // report too.
  if (result.started) {
    report.Detail("robocopy " + source + " -> " + target + ": Code " + std::to_string(result.exitCode));
    for (const std::wstring& line : CopySummary(log, logStart)) report.Detail(L"  " + line);
  }
  if (!result.started) {
    StepFailed(A(text::RobocopyNotStarted(W(Reason(result.error)), W(source), W(target))));
    return false;
  }
  // robocopy's exit code is a set of flags in which a nonzero value can still mean success, so it
  // is not simply compared with 0.
  if (!RobocopySucceeded(result)) {
    StepFailed(
        A(text::RobocopyFailed(std::to_wstring(result.exitCode), W(source), W(target), W(SpaceLeft(target)))));
    return false;
  }
  return true;
}

// With a `passing` name the copy is made and proven there and then renamed, so `target` never
// holds an unproven copy. With an empty one it is written straight to `target`, and stays there
// even when the proof fails. The first step that fails ends the chain. `size` is passed on only
// when comparing by content. Whether an existing target may be replaced by the rename is up to
// `renameFlags`.
RunContext::CopyFault RunContext::CopyProven(const std::string& source, const std::string& target, bool byContent,
                                             const std::string& passing, unsigned long renameFlags,
                                             std::uint64_t* size) {
  const std::string& copy = passing.empty() ? target : passing;
  CopyFault fault;
  if (!CopyReplacing(source, copy))
    fault = {CopyFault::Copying, GetLastError()};
  else if (!(byContent ? ProvenSame(source, copy, size) : ProvenSameSize(source, copy)))
    fault.part = CopyFault::Proof;
  else if (!passing.empty() && !MoveFileExW(W(passing).c_str(), W(target).c_str(), renameFlags))
    fault = {CopyFault::Renaming, GetLastError()};
  // The error codes were stored above, before this call can overwrite the thread's last error.
  if (fault && !passing.empty()) DeleteFileW(W(passing).c_str());
  return fault;
}

bool RunContext::ProvenSame(const std::string& source, const std::string& copy, std::uint64_t* size) {
  ProofTimer timing(report);
  return SameContent(source, copy, size);
}

bool RunContext::ProvenSameSize(const std::string& source, const std::string& copy) {
  ProofTimer timing(report);
  // A missing file counts as 0 bytes, so a missing copy fails against a source that holds data.
  return SizeOf(copy) == SizeOf(source);
}

bool RunContext::Proven(const std::string& source, const std::string& target, bool byContent, const char* what,
                        bool newerKept) {
  ProofTimer timing(report);
  // The data folder was walked before the copy; that listing serves here.
  FileSizes files;
  FileTimes times;
  if (!reads.dataFolder.empty() && source == reads.dataFolder) {
    files = std::move(reads.dataFiles);
    times = std::move(reads.dataTimes);
    // The listing serves once: its maps have been moved out, and with the name still set ToCopy
    // would plan from emptied maps. A later proof of the same folder walks it again.
    reads.dataFolder.clear();
  } else {
    files = FilesBelow(source, newerKept ? &times : nullptr);
  }
  // Points into `times`, which therefore has to live as long as `kept`.
  NewerKept kept{&times, {}};
  const std::vector<std::wstring> differ =
      Differences(source, files, target, byContent, newerKept ? &kept : nullptr);
  // Nothing enters the manifest until the whole folder is proven, so a failed copy adds no files
  // to it.
  if (!differ.empty()) {
    StepFailed(text::CopyDiffers(W(what), FirstOf(differ), W(source), W(target), W(SpaceLeft(target))));
    return false;
  }
  const std::wstring below = W(target.substr(3)) + L"\\";  // past "p:\\"
  // Keys are paths below p:\: the target p:\Voro\Data and the file Kunde1\a.ini give
  // Voro\Data\Kunde1\a.ini. The sizes are those Differences corrected, and for a newer file that
  // was kept, the one on P:.
  for (const auto& [path, size] : files) manifest[below + path] = size;
  if (!kept.paths.empty()) {
    report.Detail(A(text::NewerKept(W(CountOfFiles(kept.paths.size())))));
    for (const std::wstring& path : kept.paths) report.Detail(L"  " + path);
  }
  report.Detail(A(text::CopyProven(std::to_wstring(files.size()), W(Amount(TotalSize(files))), byContent)));
  return true;
}

// Checks that the files are present, not their sizes. `taken` picks the paths this run needs: one
// of those missing fails the check, while other absentees merely go into `gone`, if given. `gone`
// may be filled even when the result is false; `listed` is set on success alone.
bool RunContext::MasterFilesThere(const std::function<bool(const std::wstring&)>& taken,
                                  std::vector<std::wstring>* gone, FileSizes* listed) {
  if (!DriveThere()) return false;
  FileSizes expected;
  if (!ReadManifest(expected)) {
    StepFailed(text::ManifestMissing(W(kManifest)));
    return false;
  }
  std::vector<std::wstring> missing;
  {
    ProofTimer timing(report);
    for (const auto& [path, size] : expected)
      if (!IsFile(L"p:\\" + path)) {
        if (taken(path))
          missing.push_back(path);
        else if (gone)
          gone->push_back(path);
      }
  }
  if (!missing.empty()) {
    // How long the master's run is past tells whether waiting still helps.
    StepFailed(text::NotYetThere(FirstOf(missing), W(kManifest), ManifestTime()));
    return false;
  }
  // Moved last, once the loop over the manifest is done; the lists of missing paths hold their own
  // copies.
  if (listed) *listed = std::move(expected);
  return true;
}

}  // namespace shiftra
