// The run state the steps share, and how they tell, copy and prove.
#include "shiftra/engine/RunContext.h"

#include <windows.h>

#include <optional>

#include "fenbase/Fenpcloud.h"
#include "fenbase/Fenstrings.h"
#include "fenbase/Fentext.h"
#include "shiftra/engine/Files.h"
#include "shiftra/engine/Robocopy.h"
#include "shiftra/engine/RobocopyLog.h"
#include "shiftra/engine/StepTools.h"
#include "shiftra/engine/Texts.h"

namespace shiftra {

namespace {

// robocopy's closing table of the copy whose log lines begin at `from`:
// column titles and the four rows, in the language of its Windows.
std::vector<std::wstring> CopySummary(const std::string& log, std::uint64_t from) {
  // The log may hold earlier copies as well, so the follower starts at the offset RunCopy took
  // before this one.
  LogFollower follower(fen::ToWide(log), from);
  follower.Ended();
  const LogSummary& table = follower.Log().Summary();
  std::vector<std::wstring> lines;
  // Without rows the heading is dropped too, so the report gets either titles with figures or
  // nothing.
  if (table.rows.empty()) return lines;
  lines.push_back(table.heading);
  for (const LogSummary::Row& row : table.rows) lines.push_back(row.line);
  return lines;
}

}  // namespace

// The run record, the stop request, checkOnly, the user name, the clients and the ini accessor
// stay as they are too; RunRecord::Begin clears the record's own state.
void RunContext::Reset() {
  report = RunReport();
  manifest.clear();
  lastManifest.clear();
  journal.clear();
  // The flags fall together with the maps they vouch for; one left true would pass an emptied map
  // off as already read.
  lastManifestRead = journalRead = false;
  changedOnBoth.clear();
  fetchSettings.reset();
  masterRun.clear();
  alreadySetUp.clear();
  changing = false;
  lastMessage.clear();
  missingLogos.clear();
  backupStamp.clear();
  databaseBackup.clear();
  reads = CachedReads();
}

bool RunContext::SettingsWanted(const std::wstring& question) {
  // An answer given beforehand needs no pause; only before the view is asked is the report
  // flushed.
  if (!settingsAnswer) report.Flush();
  const bool yes = settingsAnswer ? *settingsAnswer : view.Ask(question);
  report.Detail(text::Question(question, yes, settingsAnswer.has_value()));
  return yes;
}

void RunContext::StepFailed(const std::wstring& text) {
  bool saysWhatToDo = false;
  // One known way out anywhere in the text is enough, and then nothing is added, so the user never
  // gets two instructions.
  for (const wchar_t* wayOut : text::kWaysOut)
    saysWhatToDo = saysWhatToDo || text.find(wayOut) != std::wstring::npos;
  Stop(Note::StepFailed,
       saysWhatToDo ? text : text + (changing ? text::kWayOutAfterChanges : text::kWayOutUnchanged));
}

// Unlike StepFailed, this adds no way out. Before the report has begun, the message goes neither
// into it nor out with its path.
void RunContext::Inform(const std::wstring& text) {
  if (report.Started()) {
    Stop(Note::Information, text);
    return;
  }
  lastMessage = text;
  view.Tell(Note::Information, text, L"");
}

// The message is recorded and flushed before the view tells it, so that whoever opens the report
// from the path shown finds it there.
void RunContext::Stop(Note kind, const std::wstring& text) {
  lastMessage = text;
  report.Detail(text::Message(lastMessage));
  report.Flush();
  view.Tell(kind, text, fen::ToWide(report.Path()));
}

bool RunContext::GoOn() {
  if (!StopRequested()) return true;
  StepFailed(text::kStoppedOnRequest);
  return false;
}

bool RunContext::DataFolders(std::string& source, std::string& target) {
  IniMandant reg;
  FenStrings strings;
  const std::string first = clients.empty() ? std::string() : clients.front();
  // The last part of the path is left out of both results. With the parts x:, a, b and c, n is 4
  // and the loop takes 1 and 2, which gives x:\a\b and p:\a\b.
  const std::vector<std::string> parts = SplitPath(strings.NormalisePath(reg.ReadEntry(first, "VoroIniPfad")));
  const int n = static_cast<int>(parts.size());
  source = parts[0];
  target = "p:";
  for (int i = 1; i <= n - 2; ++i) {
    source += "\\" + parts[i];
    target += "\\" + parts[i];
  }
  // A server share's folder lies below p:\ as p:\SERVER\..., in the one form
  // the register and the manifest name it.
  target = strings.NormalisePath(target);
  // With two parts or fewer the loop adds nothing and the target stays p: without a backslash,
  // which is the false the caller gets.
  return strings.CountChar(target, '\\') != 0;
}

bool RunContext::DriveThere() {
  if (IsFolder("p:\\")) return true;
  StepFailed(std::wstring(text::kDriveInactive) + text::kDriveInactiveFix);
  return false;
}

// A false return has been told already, whether the copy was stopped, did not start or failed, so
// callers need no message of their own.
bool RunContext::RunCopy(const std::string& source, const std::string& target, bool onlyNew, const Box* shown,
                         const CopyTotals* totals) {
  const std::string log = report.CopyLogPath();
  // Taken before robocopy starts, so that CopySummary later reads this copy's lines and not those
  // of an earlier one.
  const std::uint64_t logStart = LogEnd(fen::ToWide(log));
  std::optional<ProgressShown> progress;
  std::optional<CopyWatch> watch;
  // The progress is read from the log, so without a log there is none to show. Both optionals are
  // filled together, which is why the checks below ask only for the watch.
  if (shown && totals && !log.empty()) {
    progress.emplace(view, *shown);
    watch.emplace(fen::ToWide(log), totals->files, totals->bytes);
  }
  // The callback both shows the progress and carries the stop request: its false tells RunRobocopy
  // to end the copy.
  RunResult result = RunRobocopy(fen::ToWide(source), fen::ToWide(target), fen::ToWide(log), onlyNew, [&] {
    if (watch) {
      watch->Poll();
      progress->Show(watch->Now());
    }
    return !StopRequested();
  });
  // The callback may have polled last before the final log lines came, so the row is brought up to
  // date once more.
  if (watch && result.started) {
    watch->Ended();
    progress->Show(watch->Now(), true);
  }
  // GoOn tells the stop and returns false while the request stands, so a copy ended on request is
  // not reported as a failed one.
  if (result.stopped) return GoOn();
  // Code and closing table go into the report before the result is judged, so a failed copy leaves
  // them there as well.
  if (result.started) {
    report.Detail(L"robocopy " + fen::ToWide(source) + L" -> " + fen::ToWide(target) + L": Code " +
                  std::to_wstring(result.exitCode));
    for (const std::wstring& line : CopySummary(log, logStart)) report.Detail(L"  " + line);
  }
  if (!result.started) {
    StepFailed(
        text::RobocopyNotStarted(Reason(result.error), fen::ToWide(source), fen::ToWide(target), RobocopyPath()));
    return false;
  }
  // A code other than 0 need not be a failure: robocopy answers 1 when it has copied files.
  if (!RobocopySucceeded(result)) {
    StepFailed(text::RobocopyFailed(std::to_wstring(result.exitCode), fen::ToWide(source), fen::ToWide(target),
                                    SpaceLeft(target), fen::ToWide(log)));
    return false;
  }
  return true;
}

RunContext::CopyFault RunContext::CopyProven(const std::string& source, const std::string& target, bool byContent,
                                             const std::string& passing, unsigned long renameFlags,
                                             std::uint64_t* size, std::uint64_t* written,
                                             const bool* sourceReadOnly) {
  // The name the copy is written and proven under; only the rename touches the target when a
  // passing name is given.
  const std::string& copy = passing.empty() ? target : passing;
  CopyFault fault;
  // The chain below stops at the first failure, so the rename is reached only after copy and
  // proof. A failed proof carries no system error and leaves it at 0.
  const bool copied = CopyReplacing(source, copy, sourceReadOnly);
  if (!copied)
    fault = {CopyFault::Copying, GetLastError()};
  else if (!(byContent ? ProvenSame(source, copy, size, written) : ProvenSameSize(source, copy)))
    fault.part = CopyFault::Proof;
  else if (!passing.empty() &&
           !MoveFileExW(fen::ToWide(passing).c_str(), fen::ToWide(target).c_str(), renameFlags))
    fault = {CopyFault::Renaming, GetLastError()};
  // The error is already held in the fault, so deleting cannot overwrite it. Without a passing
  // name the failed copy stays under the target's name.
  if (fault && !passing.empty()) DeleteFileW(fen::ToWide(passing).c_str());
  return fault;
}

bool RunContext::ProvenSame(const std::string& source, const std::string& copy, std::uint64_t* size,
                            std::uint64_t* written) {
  ProofTimer timing(report);
  return SameContent(source, copy, size, written);
}

bool RunContext::ProvenSameSize(const std::string& source, const std::string& copy) {
  ProofTimer timing(report);
  return SizeOf(copy) == SizeOf(source);
}

bool RunContext::MasterFilesThere(const std::function<bool(const std::wstring&)>& taken,
                                  std::vector<std::wstring>* gone, Manifest* listed) {
  if (!DriveThere()) return false;
  Manifest expected;
  if (!ReadManifest(expected)) {
    StepFailed(text::ManifestMissing(fen::ToWide(kManifest)));
    return false;
  }
  // Example: the manifest lists 500 bytes and P: holds 400. Written before this time, the file
  // counts as missing; written at this time or later, it passes.
  const std::uint64_t since = ManifestWritten();
  std::vector<std::wstring> missing;
  {
    // The block ends the timing before a message is shown, so the wait for the user is not counted
    // as proof.
    ProofTimer timing(report);
    for (const auto& [key, entry] : expected) {
      std::uint64_t size = 0, written = 0;
      const bool there = FileFactsOf(L"p:\\" + entry.path, size, written);
      // Files the caller does not pick never stop the run; they are only noted when absent,
      // whatever their size.
      if (!taken(entry.path)) {
        if (!there && gone) gone->push_back(entry.path);
        continue;
      }
      // A file of another size written before the manifest is the one an
      // earlier migration left: the master's is still on its way. One of the
      // listed size, or written since (the office works on it), is taken.
      if (!there || (size != entry.size && written < since)) missing.push_back(entry.path);
    }
  }
  if (!missing.empty()) {
    // How long the master's run is past tells whether waiting still helps.
    StepFailed(text::NotYetThere(FirstOf(missing), fen::ToWide(kManifest), ManifestTime()));
    return false;
  }
  // Handed over only on success. After a false, `listed` is untouched, while `gone` may already
  // have entries.
  if (listed) *listed = std::move(expected);
  return true;
}

}  // namespace shiftra
