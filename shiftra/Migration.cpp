// The two sequences: their order of steps and the stop rule.
#include "Migration.h"

#include <exception>

#include "Fentext.h"

namespace shiftra {

namespace {

bool ValidFolderName(const std::string& name) {
  if (name == "." || name == "..") return false;
  for (unsigned char c : name)
    if (c < 32 || std::string("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string::npos) return false;
  return true;
}

struct Step {
  const char* name;
  bool (*run)(Migration&);  // true: go on
};

const Step kMasterSteps[] = {
    {"CountClients", [](Migration& m) { return m.CountClients(); }},
    {"CheckCloudDrive", [](Migration& m) { return m.CheckCloudDrive(false); }},
    {"IsAlreadyMigrated", [](Migration& m) { return !m.IsAlreadyMigrated(); }},
    {"CopyDataFolder", [](Migration& m) { return m.CopyDataFolder(); }},
    {"PublishClientRegister", [](Migration& m) { return m.PublishClientRegister(); }},
    {"CopyLogos", [](Migration& m) { return m.CopyLogos(); }},
    {"AdjustClientRegister", [](Migration& m) { return m.AdjustClientRegister(); }},
    {"CopySettingsToCloud", [](Migration& m) { return m.CopySettingsToCloud(); }},
    {"CreateSyncFolders", [](Migration& m) { return m.CreateSyncFolders(false); }},
    {"CopyLocalDatabases", [](Migration& m) { return m.CopyLocalDatabases(false); }},
};

const Step kFollowSteps[] = {
    {"CountClients", [](Migration& m) { return m.CountClients(); }},
    {"CheckCloudDrive", [](Migration& m) { return m.CheckCloudDrive(true); }},
    {"FetchClientRegister", [](Migration& m) { return m.FetchClientRegister(true); }},
    {"FetchSettings", [](Migration& m) { return m.FetchSettings(); }},
    {"CreateSyncFolders", [](Migration& m) { return m.CreateSyncFolders(true); }},
    {"CopyLocalDatabases", [](Migration& m) { return m.CopyLocalDatabases(true); }},
};

// Runs the steps in order until one says stop.
template <size_t N>
bool RunEach(Migration& migration, const Migration::StepHook& hook, const Step (&steps)[N]) {
  for (const Step& step : steps) {
    if (hook) hook(step.name);
    if (!step.run(migration)) return false;
  }
  return true;
}

}  // namespace

Migration::Outcome Migration::RunMaster(const std::wstring& userName) { return Run(true, userName); }

Migration::Outcome Migration::RunFollow(const std::wstring& userName) { return Run(false, userName); }

Migration::Outcome Migration::Run(bool master, const std::wstring& userName) {
  // An error that leaves a step ends the run; the user sees it as the
  // framework would show it, and can start again.
  try {
    if (master) ResetProgress();
    if (!UserNameUsable(userName)) return Outcome::Stopped;
    userName_ = fen::ToAnsi(userName);
    if (!RunSteps(master)) return Outcome::Stopped;
  } catch (const std::exception& e) {
    view_.Tell(Note::Error, fen::ToWide(e.what()));
    return Outcome::Stopped;
  }
  Inform(L"Verarbeitung OK");
  return Outcome::Completed;
}

bool Migration::RunSteps(bool master) {
  return master ? RunEach(*this, stepHook_, kMasterSteps) : RunEach(*this, stepHook_, kFollowSteps);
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
  // The name becomes a folder on P:; refuse what cannot be one before anything moves.
  if (!ValidFolderName(fen::ToAnsi(name)) || fen::ToWide(fen::ToAnsi(name)) != name) {
    Inform(fen::Utf8ToWide("User-Name ist als Ordnername nicht zul\xC3\xA4ssig: "
                           "keines der Zeichen \\ / : * ? \" < > |, nicht \".\" oder \"..\"."));
    return false;
  }
  // Longer names cannot be a folder on any Windows drive; found only at the
  // last step, they would leave a migration that cannot be run again.
  if (name.size() > 255) {
    Inform(L"User-Name ist zu lang: h\u00F6chstens 255 Zeichen.");
    return false;
  }
  return true;
}

void Migration::StepFailed(const std::string& ansiText) { view_.Tell(Note::StepFailed, fen::ToWide(ansiText)); }

void Migration::Inform(const std::wstring& text) { view_.Tell(Note::Information, text); }

}  // namespace shiftra
