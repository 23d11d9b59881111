// The two sequences: their order of steps and the stop rule.
#include "Migration.h"

#include <windows.h>

#include <exception>

#include "Fennames.h"
#include "Fenpcloud.h"
#include "Fentext.h"
#include "PcStatus.h"
#include "Texts.h"

namespace shiftra {

namespace {

// The user's folder p:\pTarvosSynch\<name> must stay below the limit that
// CreateDirectory sets (MAX_PATH less room for an 8.3 name).
constexpr size_t kUserFolderBase = sizeof "p:\\pTarvosSynch\\" - 1;
constexpr size_t kLongestUserName = MAX_PATH - 12 - 1 - kUserFolderBase;

const wchar_t kMasterStillOnC[] =
    L"Dieser PC arbeitet weiter mit den Daten auf C:. Ein Lauf \"FOLGE PC\" stellt auch ihn auf P: um: "
    L"Shiftra hier erneut starten und START unter \"FOLGE PC\" klicken, danach die anderen PCs umstellen.";

struct Step {
  const char* name;
  const char* caption;      // for the report, as the rows say it
  bool (*run)(Migration&);  // true: go on
  // A check that changes nothing before it passes, and comes before the
  // first step that does: a run stopped there has not started, and a
  // check-only run ends before the first step without it.
  bool check = false;
};
constexpr bool kCheck = true;

const Step kMasterSteps[] = {
    {"CountClients", text::kClientCountRow, [](Migration& m) { return m.CountClients(); }, kCheck},
    {"CheckRegisterInUse", text::kRegisterInUseStep, [](Migration& m) { return m.CheckRegisterInUse(); }, kCheck},
    {"CheckClientNames", text::kClientNamesStep, [](Migration& m) { return m.CheckClientNames(); }, kCheck},
    {"CheckDataFolders", text::kDataFoldersStep, [](Migration& m) { return m.CheckDataFolders(); }, kCheck},
    {"CheckCloudDrive", text::kDriveRow, [](Migration& m) { return m.CheckCloudDrive(false); }, kCheck},
    {"IsAlreadyMigrated", text::kAlreadyMigratedStep, [](Migration& m) { return !m.IsAlreadyMigrated(); }, kCheck},
    {"CheckSpace", text::kSpaceStep, [](Migration& m) { return m.CheckSpace(false); }, kCheck},
    // Refuses another master's claim before it writes its own, and writes
    // nothing in a check-only run.
    {"ClaimCloudDrive", text::kClaimStep, [](Migration& m) { return m.ClaimCloudDrive(); }, kCheck},
    {"CopyDataFolder", text::kDataCopyRow, [](Migration& m) { return m.CopyDataFolder(); }},
    {"PublishClientRegister", text::kRegisterToPRow, [](Migration& m) { return m.PublishClientRegister(); }},
    {"KeepLocalFiles", text::kKeepLocalStep, [](Migration& m) { return m.KeepLocalFiles(); }},
    {"CopyLogos", text::kLogosRow, [](Migration& m) { return m.CopyLogos(); }},
    {"AdjustClientRegister", text::kRegisterAdjustedRow, [](Migration& m) { return m.AdjustClientRegister(); }},
    {"CopySettingsToCloud", text::kSettingsToPRow, [](Migration& m) { return m.CopySettingsToCloud(); }},
    {"CreateSyncFolders", text::kSyncFoldersRow, [](Migration& m) { return m.CreateSyncFolders(false); }},
    {"CopyLocalDatabases", text::kDatabasesRow, [](Migration& m) { return m.CopyLocalDatabases(false); }},
    {"PublishFinishedRegister", text::kFinishStep, [](Migration& m) { return m.PublishFinishedRegister(); }},
};

const Step kFollowSteps[] = {
    {"CountClients", text::kClientCountRow, [](Migration& m) { return m.CountClients(); }, kCheck},
    {"CheckRegisterInUse", text::kRegisterInUseStep, [](Migration& m) { return m.CheckRegisterInUse(); }, kCheck},
    {"CheckClientNames", text::kClientNamesStep, [](Migration& m) { return m.CheckClientNames(); }, kCheck},
    {"CheckCloudDrive", text::kDriveRow, [](Migration& m) { return m.CheckCloudDrive(true); }, kCheck},
    {"CheckMasterFinished", text::kMasterFinishedStep, [](Migration& m) { return m.CheckMasterFinished(); },
     kCheck},
    {"CheckMasterData", text::kMasterDataStep, [](Migration& m) { return m.CheckMasterData(); }, kCheck},
    {"CheckSpace", text::kSpaceStep, [](Migration& m) { return m.CheckSpace(true); }, kCheck},
    {"KeepLocalFiles", text::kKeepLocalStep, [](Migration& m) { return m.KeepLocalFiles(); }},
    {"FetchClientRegister", text::kRegisterToCRow, [](Migration& m) { return m.FetchClientRegister(true); }},
    {"FetchSettings", text::kSettingsToCRow, [](Migration& m) { return m.FetchSettings(); }},
    {"CreateSyncFolders", text::kSyncFoldersRow, [](Migration& m) { return m.CreateSyncFolders(true); }},
    {"CopyLocalDatabases", text::kDatabasesRow, [](Migration& m) { return m.CopyLocalDatabases(true); }},
};

// Runs the steps in order until one says stop; the report follows them.
// `checksOnly` ends the run, gone through, before the first change;
// `changing` is set as that step begins.
template <size_t N>
bool RunEach(Migration& migration, const Migration::StepHook& hook, RunReport& report, const Step (&steps)[N],
             bool checksOnly, bool& changing) {
  for (const Step& step : steps) {
    if (!step.check && checksOnly) return true;
    changing = changing || !step.check;
    if (hook) hook(step.name);
    report.StepStarted(step.name, step.caption);
    const bool goOn = step.run(migration);
    report.StepEnded(goOn);
    if (!goOn) return false;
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
  if (!checkOnly_) {
    status = StartedRun(master, userName);
    WriteStatus(status);
    record_.Begin(master);
  }
  const Outcome outcome = RunChecked(master, userName);
  record_.End(ExitCodeOf(outcome));
  if (!checkOnly_) {
    EndedRun(status, ExitCodeOf(outcome), lastMessage_, fen::ToWide(report_.Path()));
    WriteStatus(status);
  }
  return outcome;
}

Migration::Outcome Migration::RunChecked(bool master, const std::wstring& userName) {
  // An error that leaves a step ends the run; the user sees it as the
  // framework would show it, and can start again.
  report_ = RunReport();
  manifest_.clear();
  lastMessage_.clear();
  missingLogos_.clear();
  backupStamp_.clear();
  databaseBackup_.clear();
  reads_ = Reads();
  changing_ = false;
  const auto stopped = [this] { return changing_ ? Outcome::Stopped : Outcome::NotStarted; };
  try {
    if (master) ResetProgress();
    if (!UserNameUsable(userName)) return Outcome::NotStarted;
    userName_ = fen::ToAnsi(userName);
    // The library's ANSI paths cannot reach a folder the code page cannot
    // hold; everything read there would be empty, everything written lost.
    const std::vector<fen::UnreachableFolder> unreachable = fen::UnreachableFolders();
    if (!unreachable.empty()) {
      Inform(fen::UnreachableFoldersMessage(unreachable) + L".");
      return Outcome::NotStarted;
    }
    report_.Begin(master, userName_, !checkOnly_);
    if (!RunSteps(master)) {
      report_.End(lastMessage_);
      return stopped();
    }
  } catch (const std::exception& e) {
    Stop(Note::Error, fen::ToWide(e.what()));
    report_.End(lastMessage_);
    return stopped();
  }
  const std::wstring done =
      checkOnly_ ? L"Pr\u00FCfung OK: Die Umstellung kann beginnen." : L"Verarbeitung OK" + ClosingNotes(master);
  lastMessage_ = done;
  report_.End(lastMessage_);
  view_.Tell(Note::Information, done, fen::ToWide(report_.Path()));
  return Outcome::Completed;
}

std::wstring Migration::ClosingNotes(bool master) const {
  std::wstring notes;
  if (!missingLogos_.empty()) {
    const bool one = missingLogos_.size() == 1;
    notes += L"\n\n" + std::to_wstring(missingLogos_.size()) + (one ? L" Logo" : L" Logos") + L" nicht gefunden: ";
    for (size_t i = 0; i < missingLogos_.size(); ++i) notes += (i ? L", " : L"") + fen::ToWide(missingLogos_[i]);
    notes += one ? L" (Eintrag unver\u00E4ndert)" : L" (Eintr\u00E4ge unver\u00E4ndert)";
  }
  // The master PC's own installation stays on C: until a follow run on it.
  if (master) notes += L"\n\n" + std::wstring(kMasterStillOnC);
  return notes;
}

bool Migration::RunSteps(bool master) {
  return master ? RunEach(*this, stepHook_, report_, kMasterSteps, checkOnly_, changing_)
                : RunEach(*this, stepHook_, report_, kFollowSteps, checkOnly_, changing_);
}

bool Migration::SettingsWanted(const std::wstring& question) {
  const bool yes = settingsAnswer_ ? *settingsAnswer_ : view_.Ask(question);
  report_.Detail("Frage: " + fen::ToAnsi(question) + (yes ? " Ja" : " Nein") +
                 (settingsAnswer_ ? " (/einstellungen)" : ""));
  return yes;
}

std::string Migration::ReportText() const {
  return report_.Started() ? report_.Text()
                           : "\xEF\xBB\xBF"
                             "Ergebnis: " +
                                 fen::ToUtf8(lastMessage_) + "\r\n";
}

void Migration::ResetProgress() {
  view_.ShowClientCount(0);
  for (Box box : {Box::ClientCount, Box::MasterDrive, Box::Logos, Box::RegisterAdjusted, Box::DataCopy,
                  Box::SettingsToP, Box::RegisterToP, Box::RegisterToC, Box::FollowDrive, Box::FollowRegisterToC,
                  Box::SettingsToC, Box::FollowDatabases, Box::FollowSyncFolders})
    view_.Tick(box, false);
}

bool Migration::UserNameUsable(const std::wstring& name) {
  if (name.empty()) {
    Inform(L"User-Name ist leer.");
    return false;
  }
  // The name becomes the user's folder on P:. Refuse before anything moves
  // what cannot be one: found only at the last step, it would stop a run
  // that has already moved everything.
  const std::wstring refused = L"User-Name ist als Ordnername nicht zul\u00E4ssig: der Name ";
  fen::NameProblem problem = fen::SingleNameProblem(name);
  if (problem != fen::NameProblem::None && problem != fen::NameProblem::TooLong) {
    Inform(refused + fen::ToWide(fen::NameProblemText(problem)) + L".");
    return false;
  }
  // The register's reader drops a leading blank: the product would look for
  // another user's folder.
  if (name.front() == L' ') {
    Inform(refused + L"beginnt mit einem Leerzeichen.");
    return false;
  }
  if (fen::ToWide(fen::ToAnsi(name)) != name) {
    Inform(refused + L"enth\u00E4lt Zeichen, die die Zeichentabelle von Windows hier nicht kennt.");
    return false;
  }
  if (name.size() > kLongestUserName) {
    Inform(L"User-Name ist zu lang: h\u00F6chstens " + std::to_wstring(kLongestUserName) + L" Zeichen.");
    return false;
  }
  return true;
}

void Migration::StepFailed(const std::string& ansiText) { Stop(Note::StepFailed, fen::ToWide(ansiText)); }

void Migration::StepFailed(const std::wstring& text) { Stop(Note::StepFailed, text); }

void Migration::Inform(const std::wstring& text) {
  if (report_.Started()) {
    Stop(Note::Information, text);
    return;
  }
  lastMessage_ = text;
  view_.Tell(Note::Information, text, L"");
}

void Migration::Stop(Note kind, const std::wstring& text) {
  lastMessage_ = text;
  report_.Detail(L"Meldung: " + lastMessage_);
  view_.Tell(kind, text, fen::ToWide(report_.Path()));
}

}  // namespace shiftra
