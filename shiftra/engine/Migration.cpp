// The two sequences: their order of steps and the stop rule.
#include "shiftra/engine/Migration.h"

#include <windows.h>

#include <exception>

#include "fenbase/Fenerror.h"
#include "fenbase/Fennames.h"
#include "fenbase/Fenpcloud.h"
#include "fenbase/Fentext.h"
#include "shiftra/engine/PcStatus.h"
#include "shiftra/engine/RunContext.h"
#include "shiftra/engine/StepTools.h"
#include "shiftra/engine/Steps.h"
#include "shiftra/engine/Texts.h"

namespace shiftra {

namespace {

// The user's folder p:\pTarvosSynch\<name> must stay below the limit that
// CreateDirectory sets (MAX_PATH less room for an 8.3 name).
constexpr size_t kUserFolderBase = sizeof "p:\\pTarvosSynch\\" - 1;
constexpr size_t kLongestUserName = MAX_PATH - 12 - 1 - kUserFolderBase;

struct Step {
  const char* name;
  const wchar_t* caption;    // for the report, as the rows say it
  bool (*run)(RunContext&);  // true: go on
  // A check that changes nothing before it passes, and comes before the
  // first step that does: a run stopped there has not started, and a
  // check-only run ends before the first step without it.
  bool check = false;
};
constexpr bool kCheck = true;

const Step kMasterSteps[] = {
    {"CountClients", text::kClientCountRow, [](RunContext& r) { return steps::CountClients(r); }, kCheck},
    {"CheckRegisterInUse", text::kRegisterInUseStep, [](RunContext& r) { return steps::CheckRegisterInUse(r); },
     kCheck},
    {"CheckTextEncoding", text::kTextEncodingStep,
     [](RunContext& r) { return steps::CheckTextEncoding(r, false); }, kCheck},
    {"CheckClientNames", text::kClientNamesStep, [](RunContext& r) { return steps::CheckClientNames(r); }, kCheck},
    {"CheckDataFolders", text::kDataFoldersStep, [](RunContext& r) { return steps::CheckDataFolders(r); }, kCheck},
    {"CheckCloudDrive", text::kDriveRow, [](RunContext& r) { return steps::CheckCloudDrive(r, false); }, kCheck},
    {"IsAlreadyMigrated", text::kAlreadyMigratedStep, [](RunContext& r) { return !steps::IsAlreadyMigrated(r); },
     kCheck},
    {"CheckSpace", text::kSpaceStep, [](RunContext& r) { return steps::CheckSpace(r, false); }, kCheck},
    // Refuses another master's claim before it writes its own, and writes
    // nothing in a check-only run.
    {"ClaimCloudDrive", text::kClaimStep, [](RunContext& r) { return steps::ClaimCloudDrive(r); }, kCheck},
    {"CopyDataFolder", text::kDataCopyRow, [](RunContext& r) { return steps::CopyDataFolder(r); }},
    {"PublishClientRegister", text::kRegisterToPRow,
     [](RunContext& r) { return steps::PublishClientRegister(r); }},
    {"KeepLocalFiles", text::kKeepLocalStep, [](RunContext& r) { return steps::KeepLocalFiles(r); }},
    {"CopyLogos", text::kLogosRow, [](RunContext& r) { return steps::CopyLogos(r); }},
    {"AdjustClientRegister", text::kRegisterAdjustedRow,
     [](RunContext& r) { return steps::AdjustClientRegister(r); }},
    {"CopySettingsToCloud", text::kSettingsToPRow, [](RunContext& r) { return steps::CopySettingsToCloud(r); }},
    {"CreateSyncFolders", text::kSyncFoldersRow, [](RunContext& r) { return steps::CreateSyncFolders(r, false); }},
    {"CopyLocalDatabases", text::kDatabasesRow, [](RunContext& r) { return steps::CopyLocalDatabases(r, false); }},
    {"PublishFinishedRegister", text::kFinishStep,
     [](RunContext& r) { return steps::PublishFinishedRegister(r); }},
};

const Step kFollowSteps[] = {
    {"CountClients", text::kClientCountRow, [](RunContext& r) { return steps::CountClients(r); }, kCheck},
    {"CheckRegisterInUse", text::kRegisterInUseStep, [](RunContext& r) { return steps::CheckRegisterInUse(r); },
     kCheck},
    {"CheckTextEncoding", text::kTextEncodingStep, [](RunContext& r) { return steps::CheckTextEncoding(r, true); },
     kCheck},
    {"CheckClientNames", text::kClientNamesStep, [](RunContext& r) { return steps::CheckClientNames(r); }, kCheck},
    {"CheckCloudDrive", text::kDriveRow, [](RunContext& r) { return steps::CheckCloudDrive(r, true); }, kCheck},
    {"CheckMasterFinished", text::kMasterFinishedStep, [](RunContext& r) { return steps::CheckMasterFinished(r); },
     kCheck},
    {"AskSettings", text::kSettingsToCRow, [](RunContext& r) { return steps::AskSettings(r); }, kCheck},
    {"CheckMasterData", text::kMasterDataStep, [](RunContext& r) { return steps::CheckMasterData(r); }, kCheck},
    {"CheckAlreadySetUp", text::kAlreadySetUpStep, [](RunContext& r) { return steps::CheckAlreadySetUp(r); },
     kCheck},
    {"CheckSpace", text::kSpaceStep, [](RunContext& r) { return steps::CheckSpace(r, true); }, kCheck},
    {"KeepLocalFiles", text::kKeepLocalStep, [](RunContext& r) { return steps::KeepLocalFiles(r); }},
    {"FetchClientRegister", text::kRegisterToCRow,
     [](RunContext& r) { return steps::FetchClientRegister(r, true); }},
    {"FetchSettings", text::kSettingsToCRow, [](RunContext& r) { return steps::FetchSettings(r); }},
    {"CreateSyncFolders", text::kSyncFoldersRow, [](RunContext& r) { return steps::CreateSyncFolders(r, true); }},
    {"CopyLocalDatabases", text::kDatabasesRow, [](RunContext& r) { return steps::CopyLocalDatabases(r, true); }},
};

// Runs the steps in order until one says stop; the report follows them.
// `checksOnly` ends the run, gone through, before the first change;
// `run.changing` is set as that step begins.
template <size_t N>
bool RunEach(RunContext& run, const Migration::StepHook& hook, RunReport& report, const Step (&steps)[N],
             bool checksOnly) {
  for (const Step& step : steps) {
    if (!step.check && checksOnly) return true;
    if (!run.GoOn()) return false;
    run.changing = run.changing || !step.check;
    if (hook) hook(step.name);
    report.StepStarted(step.name, step.caption);
    const bool goOn = step.run(run);
    report.StepEnded(goOn);
    if (!goOn) return false;
    // Nothing left to do: the run is done as it stands.
    if (!run.alreadySetUp.empty()) return true;
  }
  return true;
}

}  // namespace

Migration::Outcome Migration::RunMaster(const std::wstring& userName) { return Run(true, userName); }

Migration::Outcome Migration::RunFollow(const std::wstring& userName) { return Run(false, userName); }

Migration::Outcome Migration::Run(bool master, const std::wstring& userName) {
  // Where this PC stands, for the admin on any PC: replaced as the run
  // begins and as it ends. A check-only run leaves no trace.
  PcStatus status;
  if (!run_->checkOnly) {
    status = StartedRun(master, userName);
    WriteStatus(status);
    run_->record.Begin(master);
  }
  const Outcome outcome = RunChecked(master, userName);
  if (outcome == Outcome::Completed && !master && !run_->checkOnly && run_->alreadySetUp.empty())
    run_->record.SetUp(run_->masterRun, userName, run_->fetchSettings.value_or(false));
  run_->record.End(ExitCodeOf(outcome));
  run_->stopRequested = false;
  if (!run_->checkOnly) {
    EndedRun(status, ExitCodeOf(outcome), run_->lastMessage, fen::ToWide(run_->report.Path()));
    WriteStatus(status);
  }
  return outcome;
}

Migration::Outcome Migration::RunChecked(bool master, const std::wstring& userName) {
  // An error that leaves a step ends the run; the user sees it as the
  // framework would show it, and can start again.
  run_->Reset();
  const auto stopped = [this] { return run_->changing ? Outcome::Stopped : Outcome::NotStarted; };
  try {
    if (master) ResetProgress();
    if (!UserNameUsable(userName)) return Outcome::NotStarted;
    run_->userName = fen::ToAnsi(userName);
    // The library's ANSI paths cannot reach a folder the code page cannot
    // hold; everything read there would be empty, everything written lost.
    const std::vector<fen::UnreachableFolder> unreachable = fen::UnreachableFolders();
    if (!unreachable.empty()) {
      run_->Inform(fen::UnreachableFoldersMessage(unreachable) + L"." + text::kUnreachableFix);
      return Outcome::NotStarted;
    }
    run_->report.Begin(master, userName, !run_->checkOnly);
    if (!RunSteps(master)) {
      run_->report.End(run_->lastMessage);
      return stopped();
    }
  } catch (const IniWriteError& e) {
    run_->Stop(Note::Error, fen::ToWide(e.what()) + text::kWriteRefusedFix);
    run_->report.End(run_->lastMessage);
    return stopped();
  } catch (const std::exception& e) {
    run_->Stop(Note::Error, fen::ToWide(e.what()));
    run_->report.End(run_->lastMessage);
    return stopped();
  }
  const std::wstring done = !run_->alreadySetUp.empty() ? run_->alreadySetUp
                            : run_->checkOnly           ? std::wstring(text::kCheckPassed)
                                                        : text::kDone + ClosingNotes(master);
  run_->lastMessage = done;
  run_->report.End(run_->lastMessage);
  run_->view.Tell(Note::Information, done, fen::ToWide(run_->report.Path()));
  return Outcome::Completed;
}

std::wstring Migration::ClosingNotes(bool master) const {
  std::wstring notes;
  if (!run_->missingLogos.empty()) {
    const bool one = run_->missingLogos.size() == 1;
    std::wstring logos;
    for (size_t i = 0; i < run_->missingLogos.size(); ++i)
      logos += (i ? L", " : L"") + fen::ToWide(run_->missingLogos[i]);
    notes += text::LogosNotFound(std::to_wstring(run_->missingLogos.size()), one, logos);
  }
  if (!run_->changedOnBoth.empty()) {
    std::wstring names;
    for (const std::wstring& path : run_->changedOnBoth) names += L"\n  " + path;
    notes += text::ChangedOnBothNote(text::CountOfFiles(run_->changedOnBoth.size()), names);
  }
  // The master PC's own installation stays on C: until a follow run on it.
  if (master) notes += L"\n\n" + std::wstring(text::kMasterStillOnC);
  return notes;
}

bool Migration::RunSteps(bool master) {
  return master ? RunEach(*run_, stepHook_, run_->report, kMasterSteps, run_->checkOnly)
                : RunEach(*run_, stepHook_, run_->report, kFollowSteps, run_->checkOnly);
}

std::string Migration::ReportText() const {
  return run_->report.Started()
             ? run_->report.Text()
             : "\xEF\xBB\xBF" + std::string(text::file::kReportResult) + fen::ToUtf8(run_->lastMessage) + "\r\n";
}

void Migration::ResetProgress() {
  run_->view.ShowClientCount(0);
  for (Box box : {Box::ClientCount, Box::MasterDrive, Box::Logos, Box::RegisterAdjusted, Box::DataCopy,
                  Box::SettingsToP, Box::RegisterToP, Box::RegisterToC, Box::FollowDrive, Box::FollowRegisterToC,
                  Box::SettingsToC, Box::FollowDatabases, Box::FollowSyncFolders})
    run_->view.Tick(box, false);
}

bool Migration::UserNameUsable(const std::wstring& name) {
  if (name.empty()) {
    run_->Inform(text::kUserNameEmpty);
    return false;
  }
  // The name becomes the user's folder on P:. Refuse before anything moves
  // what cannot be one: found only at the last step, it would stop a run
  // that has already moved everything.
  auto refuse = [this](const std::wstring& why) {
    run_->Inform(text::kUserNameRefused + why + text::kOtherUserName);
    return false;
  };
  fen::NameProblem problem = fen::SingleNameProblem(name);
  if (problem != fen::NameProblem::None && problem != fen::NameProblem::TooLong)
    return refuse(fen::ToWide(fen::NameProblemText(problem)) + L".");
  // The register's reader drops a leading blank: the product would look for
  // another user's folder.
  if (name.front() == L' ') return refuse(text::kStartsWithBlank);
  if (!fen::FitsAnsi(name)) return refuse(text::kOutsideCodePage);
  if (name.size() > kLongestUserName) {
    run_->Inform(text::UserNameTooLong(std::to_wstring(kLongestUserName)));
    return false;
  }
  return true;
}

Migration::Migration(MigrationView& view) : run_(std::make_unique<RunContext>(view)) {}

Migration::~Migration() = default;

void Migration::RequestStop() { run_->stopRequested = true; }

void Migration::AnswerSettingsQuestion(std::optional<bool> fetch) { run_->settingsAnswer = fetch; }

void Migration::SetCheckOnly(bool checkOnly) { run_->checkOnly = checkOnly; }

bool Migration::CheckOnly() const { return run_->checkOnly; }

double Migration::ProofSeconds() const { return run_->report.ProofSeconds(); }

}  // namespace shiftra
