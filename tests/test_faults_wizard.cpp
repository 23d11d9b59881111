// Both wizard sequences under faults and bad input, on real files with drive
// P: mapped: what the user is told, where the run stops, that "Verarbeitung
// OK" comes only when everything arrived, and that local files stay as they
// were unless the run was meant to change them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <regex>

#include "fenbase/Fenstrings.h"
#include "fenbase/Iniaccessor.h"
#include "fenbase/Initexte.h"
#include "shiftra/engine/Claim.h"
#include "shiftra/engine/Profile.h"
#include "shiftra/engine/Proof.h"
#include "shiftra/engine/Undo.h"
#include "tests/FaultMatrix.h"
#include "tests/ShiftraFixture.h"
#include "tests/StopTexts.h"

namespace {
using namespace fentest;

// What a run put on P: beyond the record every run leaves of its PC
// (p:\Temp\Shiftra\PCs).
std::vector<std::string> MovedToP() {
  std::vector<std::string> moved;
  for (const std::string& path : ListTree(DriveP::Folder()))
    if (path != "Temp\\" && path != "Temp\\Shiftra\\" && path.rfind("Temp\\Shiftra\\PCs\\", 0) != 0)
      moved.push_back(path);
  return moved;
}
const std::wstring kNoDrive = L"pCloud Laufwerk P: nicht aktiv";
const std::wstring kNoRegister = L"Keine Mandanten.ini vorhanden";
const std::wstring kSecondRun = L"Eine zweite Umstellung ist nicht m\u00F6glich!";
const std::wstring kCopyFailed = L"Kopieren fehlgeschlagen (robocopy-Code ";
const std::wstring kPublishFailed = L"Mandanten.ini konnte nicht nach p:\\Temp kopiert werden";
const std::wstring kFetchFailed = L"Mandanten.ini konnte nicht von p:\\Temp geholt werden";
const std::wstring kNotFinished = L"Die Umstellung des MASTER PC ist nicht abgeschlossen";
const std::wstring kMarkFailed = L"Mandanten.ini konnte nicht nach p:\\Temp gestellt werden";
const std::wstring kManifestFailed = L"Das Verzeichnis der Dateien auf P: konnte nicht geschrieben werden";
const std::wstring kFileFailed = L"Datei konnte nicht kopiert werden";
const std::wstring kDatabaseFailed = L"Datenbank konnte nicht kopiert werden";
const std::wstring kFolderFailed = L"Ordner konnte nicht angelegt werden";
const std::wstring kCannotWrite = L"kann nicht geschrieben werden";  // the framework's error box
const std::wstring kEmptyUser = L"User-Name ist leer.";
const std::wstring kBadUser = L"User-Name ist als Ordnername nicht zul\u00E4ssig";
const std::wstring kLongUser = L"User-Name ist zu lang";
const std::wstring kBackupFailed = L"Sicherung nicht m\u00F6glich";
const std::wstring kWaitForUpload =
    L"noch nicht vollst\u00E4ndig auf P: \u2014 pCloud-Synchronisation abwarten und erneut starten";
// The words a message ends with that sends the admin to start again.
const wchar_t* const kStartAgain[] = {L"erneut START", L"START erneut", L"erneut starten"};

// Local paths a run may change, as snapshot prefixes.
const std::string kSettingsFiles = "voro\\VoroAppData_";   // logo entries rewritten
const std::string kAllSettings = "voro\\";                 // fetched from P:
const std::string kLocalRegister = "prog\\Mandanten.ini";  // fetched (and its .bak)
const std::string kBackups = "prog\\Mandanten.ini.";       // what a run keeps before it changes the register

// A fault that changes the installation before the run, or one that holds a
// file while the run lasts (set up after the snapshot, released before the check).
using Change = std::function<void()>;
using Hold = std::function<std::shared_ptr<void>()>;
// What a fault leaves until it is undone (a file held, the drive away), and
// the fault that makes it.
using Cause = std::shared_ptr<void>;
using Fault = std::function<Cause()>;

// A file another program holds open (made empty when it is not there).
Fault Held(const std::wstring& path, DWORD share = 0) {
  return [path, share] {
    if (!Exists(path)) WriteBytes(path, "");
    auto lock = std::make_shared<HeldOpen>(path, false, share);
    EXPECT_TRUE(lock->ok()) << U8(path);
    return Cause(lock);
  };
}
Fault DriveGone() {
  return [] {
    DriveP::TakeAway();
    return Cause(nullptr, [](void*) { DriveP::GiveBack(); });
  };
}
// A file where a folder belongs.
Fault Blocked(const std::wstring& folder) {
  return [folder] {
    WriteBytes(folder, "eine Datei, wo ein Ordner hingeh\xC3\xB6rt");
    return Cause(nullptr, [folder](void*) { DeleteFileW(folder.c_str()); });
  };
}

template <typename T, typename... Args>
Hold Holding(Args... args) {
  return [=] { return std::shared_ptr<void>(std::make_shared<T>(args...)); };
}

// The lines of one section of an INI file's bytes (ANSI, or UTF-16 LE with
// its byte-order mark), each starting with "\n".
std::string SectionOf(std::string ini, const std::string& section) {
  if (ini.compare(0, 2, "\xFF\xFE") == 0)
    ini = fen::ToAnsi(std::wstring(reinterpret_cast<const wchar_t*>(ini.data() + 2), (ini.size() - 2) / 2));
  size_t start = ini.find("[" + section + "]");
  if (start == std::string::npos) return {};
  start = ini.find('\n', start);
  if (start == std::string::npos) return {};
  size_t end = ini.find("\n[", start);
  return ini.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
}

// A stop in a check changed nothing (exit 1); a stop after changes (exit 2)
// must be one that no check could have seen, and its row says why.
void ExpectUnseenByChecks(shiftra::Migration::Outcome end, const char* unseen) {
  if (end == shiftra::Migration::Outcome::Stopped)
    EXPECT_NE(unseen, nullptr) << "stopped after changes: the row says why no check could have seen the cause";
  else
    EXPECT_EQ(unseen, nullptr) << "a check saw the cause";
}

struct Outcome {
  std::vector<std::wstring> texts;  // messages, boxes and the framework's error box, in order
  bool ok = false;                  // "Verarbeitung OK" was shown
  int finished = 0;                 // messages of a finished run
  shiftra::Migration::Outcome end = shiftra::Migration::Outcome::Completed;
};

class FaultWizardTest : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    machineAppData_ = AppData();
  }

  std::wstring DataRoot() const { return Root() + L"Voro4000Data"; }
  std::wstring CurrentSettings() const { return machineAppData_ + L"\\Voro"; }
  std::wstring SettingsFile(const std::string& client) const {
    std::wstring name = fen::ToWide(client);
    std::replace(name.begin(), name.end(), L'/', L'\\');
    return CurrentSettings() + L"\\VoroAppData_" + name + L".fen";
  }

  // A clean machine and drive for the next case.
  void Fresh() {
    DriveP::GiveBack();
    EmptyFolder(DriveP::Folder());
    RemoveTree(L"c:\\pTarvosSynch");
    for (const std::string& file : ListTree(ExeFolder()))
      if (file.rfind("Mandanten.", 0) == 0) RemoveTree(ExeFolder() + FromUtf8(file));
    for (const wchar_t* folder : {L"Voro4000Data", L"Bilder", L"appdata", L"folge", L"x", L"master-sync"})
      RemoveTree(Root() + folder);
    MakeFolders(AppData());
    machineAppData_ = AppData();
    SetEnvironmentVariableW(L"APPDATA", AppData().c_str());
    SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_EXIT", nullptr);
    SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_TRUNCATE", nullptr);
    SetEnvironmentVariableW(L"TEMP", Temp().c_str());
    M().SetStepHook(nullptr);
    M().SetCheckOnly(false);
    user_ = L"Anna";
    RunState().clients.clear();
    View().ClearBoxes();
    messages_.clear();
    View().answerYes = true;
  }

  Snapshot Local() const {
    Snapshot s = TakeSnapshot({{"voro", CurrentSettings()},
                               {"data", Root() + L"Voro4000Data"},
                               {"bilder", Root() + L"Bilder"},
                               {"x", Root() + L"x"}});
    AddFlatFiles(s, "prog", ExeFolder());
    return s;
  }

  // Messages include the error box of an error that left a step.
  Outcome Run(bool master) {
    messages_.clear();
    shiftra::Migration::Outcome end = master ? M().RunMaster(user_) : M().RunFollow(user_);
    Outcome o;
    o.end = end;
    for (const Told& m : messages_) {
      o.texts.push_back(m.text);
      if (IsFinishedText(m.text, master)) {
        o.ok = true;
        ++o.finished;
      }
    }
    EXPECT_EQ(o.ok, end == shiftra::Migration::Outcome::Completed);
    return o;
  }

  // The fault begins as the sequence is about to run `step`: after the
  // checks, where none of them could see it. Clear the hook before undoing it.
  Fault AtStep(const std::string& step, const Fault& fault) {
    return [this, step, fault] {
      auto made = std::make_shared<Cause>();
      M().SetStepHook([step, fault, made](const char* now) {
        if (step == now) *made = fault();
      });
      return Cause(made);
    };
  }

  // The user's files before a master run: every entry's file that exists, by
  // client and entry, so that a complete run can be checked against them.
  struct Originals {
    std::map<std::pair<std::string, int>, std::string> logos;
    std::map<std::wstring, std::string> databases;  // where the copy belongs -> bytes
    std::vector<std::string> settings;              // files of the settings folder
  };
  Originals Remember() const {
    Originals o;
    o.settings = ListTree(CurrentSettings());
    IniMandant reg;
    std::vector<std::string> clients;
    reg.ListClients(clients);
    for (const std::string& client : clients) {
      IniAccessor settings(Ansi(SettingsFile(client)));
      for (int e = 0; e < 9; ++e) {
        std::wstring path = fen::ToWide(settings.ReadString(kFileEntries[e].section, kFileEntries[e].key, ""));
        DWORD a = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
        if (a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY))
          o.logos[{client, e}] = ReadBytes(path);
      }
      std::wstring data = fen::ToWide(reg.ReadEntry(client, "VoroIniPfad"));
      // The installation names each client's folder; a data folder written
      // with a trailing backslash has none, and its databases lie directly
      // in the database folder.
      const std::wstring sync = L"c:\\pTarvosSynch\\SQL_DB\\" +
                                (!data.empty() && data.back() == L'\\' ? L"" : ClientFolder(client) + L"\\");
      while (!data.empty() && data.back() == L'\\') data.pop_back();
      for (const wchar_t* file : {L"Doku.3db", L"Projekt.3db"})
        if (Exists(data + L"\\Stammdaten\\" + file))
          o.databases[sync + file] = ReadBytes(data + L"\\Stammdaten\\" + file);
    }
    return o;
  }

  // What a complete master run must have placed; empty when all arrived.
  std::vector<std::string> MissingAfterMaster(const Originals& before) {
    std::vector<std::string> missing;
    IniMandant reg;
    std::vector<std::string> clients;
    reg.ListClients(clients);
    IniAccessor published("p:\\Temp\\Mandanten.ini");
    for (const std::string& client : clients) {
      if (published.ReadString(client, "pCloud", "") != "1") missing.push_back("pCloud " + client);
      // The bytes, not the profile reader, which trims blanks around a value.
      if (SectionOf(ReadBytes(L"p:\\Temp\\Mandanten.ini"), client).find("\nUserAPName=" + Ansi(user_) + "\r\n") ==
          std::string::npos)
        missing.push_back("UserAPName " + client);
      std::string data = published.ReadString(client, "VoroIniPfad", "");
      if (data.compare(0, 3, "p:\\") != 0) missing.push_back("VoroIniPfad " + client + " " + data);
    }
    if (!clients.empty()) {
      std::wstring data = fen::ToWide(FenStrings().NormalisePath(reg.ReadEntry(clients[0], "VoroIniPfad")));
      while (!data.empty() && data.back() == L'\\') data.pop_back();
      std::wstring parent = data.substr(0, data.rfind(L'\\'));
      for (const std::string& file : ListTree(parent))
        if (file.back() != '\\' &&
            ReadBytes(OnP(parent) + L"\\" + FromUtf8(file)) != ReadBytes(parent + L"\\" + FromUtf8(file)))
          missing.push_back("data " + file);
    }
    for (const auto& [where, bytes] : before.logos) {
      const FileEntry& e = kFileEntries[where.second];
      std::string now = IniAccessor(Ansi(SettingsFile(where.first))).ReadString(e.section, e.key, "");
      if (now.compare(0, 3, "p:\\") != 0 || ReadBytes(fen::ToWide(now)) != bytes)
        missing.push_back("logo " + where.first + " " + e.section + e.key + " -> " + now);
    }
    for (const auto& [copy, bytes] : before.databases)
      if (ReadBytes(copy) != bytes) missing.push_back("database " + U8(copy));
    // The settings folder as it was copied: files made later (the active
    // client, settled when the databases are copied) are not in it.
    for (const std::string& file : before.settings)
      if (file.back() != '\\' &&
          ReadBytes(L"p:\\Temp\\Voro\\" + FromUtf8(file)) != ReadBytes(CurrentSettings() + L"\\" + FromUtf8(file)))
        missing.push_back("settings " + file);
    if (!IsFolder(L"p:\\pTarvosSynch\\" + user_)) missing.push_back("user folder");
    return missing;
  }

  // Checks one case and counts it. `arrived`: for a run expected to succeed,
  // whether everything it must place is there.
  void Check(const std::string& what, const Snapshot& before, const Outcome& o, bool expectOk,
             const std::wstring& lastContains, const std::vector<std::string>& mayChange, bool arrived = true) {
    SCOPED_TRACE(what);
    std::string told;
    for (const std::wstring& text : o.texts) told += "[" + U8(text) + "] ";
    SCOPED_TRACE("told: " + told);
    EXPECT_EQ(o.ok, expectOk);
    if (!expectOk) {
      if (o.texts.empty())
        ADD_FAILURE() << "stopped without a word";
      else
        EXPECT_NE(o.texts.back().find(lastContains), std::wstring::npos) << U8(o.texts.back());
    } else {
      EXPECT_TRUE(arrived);
      EXPECT_EQ(o.finished, 1);
    }
    std::vector<std::string> allowed = mayChange;
    allowed.push_back(kBackups);
    std::vector<std::string> changed = UnexpectedChanges(before, Local(), allowed);
    EXPECT_EQ(changed, std::vector<std::string>{});
    TallyCase(o.ok && (!expectOk || !arrived), !changed.empty());
  }

  // One run as a case; for a master run that should succeed, also everything
  // it must place.
  void RunCase(bool master, const std::string& what, const Hold& hold, bool ok, const std::wstring& says,
               const std::vector<std::string>& mayChange) {
    Originals originals = Remember();
    Snapshot before = Local();
    Outcome o;
    {
      std::shared_ptr<void> held = hold ? hold() : nullptr;
      o = Run(master);
    }
    std::vector<std::string> missing;
    if (master && ok) missing = MissingAfterMaster(originals);
    EXPECT_EQ(missing, std::vector<std::string>{}) << what;
    Check(what, before, o, ok, says, mayChange, missing.empty());
  }

  // A master run to the end, then a second machine: own empty settings, no
  // sync folder, the same local register. Returns false if the master failed.
  bool MasterDoneNowFollowMachine() { return Run(true).ok && FollowMachine(); }

  // The second machine: its own settings, its own sync folder, the same
  // local register (the program folder is this test's). The master's sync
  // folder is put aside and comes back with MasterMachine.
  bool FollowMachine() {
    RemoveTree(Root() + L"master-sync");
    if (IsFolder(L"c:\\pTarvosSynch") && !MoveFileW(L"c:\\pTarvosSynch", (Root() + L"master-sync").c_str()))
      return false;
    machineAppData_ = Root() + L"folge\\appdata";
    MakeFolders(machineAppData_);
    SetEnvironmentVariableW(L"APPDATA", machineAppData_.c_str());
    ResetBoxes();
    return true;
  }
  void MasterMachine() {
    RemoveTree(L"c:\\pTarvosSynch");
    if (IsFolder(Root() + L"master-sync")) MoveFileW((Root() + L"master-sync").c_str(), L"c:\\pTarvosSynch");
    machineAppData_ = AppData();
    SetEnvironmentVariableW(L"APPDATA", machineAppData_.c_str());
    ResetBoxes();
  }

  // What a run leaves: drive P:, the local sync folder, this machine's
  // settings and register. Backups are left out: each run keeps its own.
  Snapshot EndState() const {
    Snapshot s =
        TakeSnapshot({{"p", DriveP::Folder()}, {"sync", L"c:\\pTarvosSynch"}, {"voro", CurrentSettings()}});
    s["prog\\Mandanten.ini"] = ReadBytes(Register());
    // Each run writes its own report beside the manifest.
    for (auto it = s.begin(); it != s.end();)
      it = it->first.rfind("p\\Temp\\Shiftra\\", 0) == 0 ? s.erase(it) : std::next(it);
    // The manifest by its files and their sizes: the times it also holds are
    // those of the files each run rewrote.
    shiftra::FileSizes manifest;
    if (shiftra::ReadManifest(manifest))
      for (const auto& [path, size] : manifest)
        s["p\\Temp\\Shiftra\\Manifest.txt"] += U8(path) + "\t" + std::to_string(size) + "\n";
    return s;
  }
  void ResetBoxes() { View().ClearBoxes(); }

  // A fresh installation whose first client holds a large file too.
  std::wstring FreshWithArchive(size_t bytes) {
    Fresh();
    InstallationPlan plan = Plan();
    MakeInstallation(plan);
    const std::wstring big = plan.dataRoot + L"\\" + ClientFolder(plan.clients[0]) + L"\\Archiv.bin";
    WriteBytes(big, std::string(bytes, 'a'));
    return big;
  }

  // A stop of a run and its way out: EveryStopSaysWhatToDoAndDoingItFinishes.
  struct StopRow {
    const char* what;
    bool master;                      // else a follow PC, after a finished master run
    Fault cause;                      // what it returns lives until the fix
    shiftra::Migration::Outcome end;  // NotStarted: a check stops it (exit 1); Stopped: exit 2
    std::wstring says;                // the message begins so
    std::wstring advice;              // the words of the message that `fix` does
    std::function<void(Cause&)> fix;
    const char* unseen = nullptr;  // a stop after changes: why no check could have seen its cause
    bool smallDrive = false;       // needs P: on a small drive of its own
  };
  std::vector<StopRow> StopRows();
  void RunStopRow(const StopRow& row);

  std::wstring machineAppData_;
  std::wstring user_ = L"Anna";
};

// ---- drive P: --------------------------------------------------------------

TEST_F(FaultWizardTest, DriveMissingBeforeTheRun) {
  for (bool master : {true, false}) {
    Fresh();
    MakeInstallation(Plan());
    DriveP::TakeAway();
    Snapshot before = Local();
    Outcome o = Run(master);
    Check(master ? "master" : "follow", before, o, false, kNoDrive, {});
    EXPECT_EQ(o.texts, std::vector<std::wstring>{kDriveInactiveText});
    EXPECT_FALSE(Ticked(shiftra::Box::MasterDrive));
    EXPECT_FALSE(Ticked(shiftra::Box::FollowDrive));
  }
}

// Every step of both sequences, stopped by a fault (the drive gone when the
// step starts, a file held, a folder blocked); then START again with the
// cause removed. The second run must finish with the end state of a run that
// never stopped; the first must not leave the mark, and a follow PC must not
// take its half-done state.
TEST_F(FaultWizardTest, InterruptedRunsFinishOnTheSecondStart) {
  const std::vector<std::string> clients = DefaultClients();
  const std::wstring first = ClientFolder(clients[0]);
  // The fault: holds a file, blocks a folder, or takes the drive away; what
  // it returns is released (or undone) before the second start. One that
  // stops a run after its checks begins at the step it stops, and says why
  // no check could have seen it.
  auto driveGoneAt = [this](const char* step) { return AtStep(step, DriveGone()); };
  const char* driveWent = "the drive went away after the checks";
  const char* opened = "another program opened the file after the checks";
  const char* fileCame = "a file took the folder's name after the checks";
  const std::wstring dataOnP = OnP(DataRoot()) + L"\\" + first;
  struct Row {
    bool master;
    std::string what;
    Fault fault;
    std::wstring says;
    std::vector<std::string> mayChange;
    const char* unseen = nullptr;  // a stop after the checks: why none of them could see its cause
  } rows[] = {
      {true, "drive gone at CountClients", driveGoneAt("CountClients"), kNoDrive, {}},
      {true, "drive gone at CheckRegisterInUse", driveGoneAt("CheckRegisterInUse"), kNoDrive, {}},
      {true, "drive gone at CheckClientNames", driveGoneAt("CheckClientNames"), kNoDrive, {}},
      {true, "drive gone at CheckDataFolders", driveGoneAt("CheckDataFolders"), kNoDrive, {}},
      {true, "drive gone at CheckCloudDrive", driveGoneAt("CheckCloudDrive"), kNoDrive, {}},
      {true, "drive gone at IsAlreadyMigrated", driveGoneAt("IsAlreadyMigrated"), kNoDrive, {}},
      {true, "drive gone at CheckSpace", driveGoneAt("CheckSpace"), kNoDrive, {}},
      {true, "drive gone at ClaimCloudDrive", driveGoneAt("ClaimCloudDrive"), kNoDrive, {}},
      {true,
       "its own claim held",
       [] {
         EXPECT_EQ(shiftra::WriteClaim(shiftra::ThisMaster()), L"");
         return Held(shiftra::kClaimFile)();
       },
       L"p:\\Temp\\Shiftra\\MASTER PC.txt kann nicht gelesen werden",
       {}},
      {true, "drive gone at CopyDataFolder", driveGoneAt("CopyDataFolder"), kNoDrive, {}, driveWent},
      {true,
       "drive gone at PublishClientRegister",
       driveGoneAt("PublishClientRegister"),
       kFileFailed,
       {},
       driveWent},
      {true, "drive gone at KeepLocalFiles", driveGoneAt("KeepLocalFiles"), kFileFailed, {}, driveWent},
      {true, "drive gone at CopyLogos", driveGoneAt("CopyLogos"), kFileFailed, {}, driveWent},
      {true,
       "drive gone at AdjustClientRegister",
       driveGoneAt("AdjustClientRegister"),
       kNoDrive,
       {kSettingsFiles},
       driveWent},
      {true,
       "drive gone at CopySettingsToCloud",
       driveGoneAt("CopySettingsToCloud"),
       kNoDrive,
       {kSettingsFiles},
       driveWent},
      {true,
       "drive gone at CreateSyncFolders",
       driveGoneAt("CreateSyncFolders"),
       kFolderFailed,
       {kSettingsFiles},
       driveWent},
      {true,
       "drive gone at CopyLocalDatabases",
       driveGoneAt("CopyLocalDatabases"),
       kFolderFailed,
       {kSettingsFiles},
       driveWent},
      {true,
       "drive gone at PublishFinishedRegister",
       driveGoneAt("PublishFinishedRegister"),
       kManifestFailed,
       {kSettingsFiles},
       driveWent},
      {true, "probe p:\\Test.txt held", Held(L"p:\\Test.txt"), kNoDrive, {}},
      // A file there that no run wrote goes beside the copy: held, it cannot.
      {true,
       "a database in the data copy held",
       AtStep("CopyDataFolder", Held(dataOnP + L"\\Stammdaten\\Doku.3db")),
       kFileFailed,
       {},
       opened},
      {true,
       "a logo's copy on its way held",
       AtStep("CopyLogos", Held(dataOnP + L"\\Logo1Pfad.png.shiftra")),
       kFileFailed,
       {},
       opened},
      {true,
       "a settings file in p:\\Temp\\Voro held",
       AtStep("CopySettingsToCloud", Held(L"p:\\Temp\\Voro\\VoroAppData_" + fen::ToWide(clients[0]) + L".fen")),
       kFileFailed,
       {kSettingsFiles},
       opened},
      {true,
       "a file where p:\\pTarvosSynch belongs",
       AtStep("CreateSyncFolders", Blocked(L"p:\\pTarvosSynch")),
       kFolderFailed,
       {kSettingsFiles},
       fileCame},
      {true,
       "a file where a local sync folder belongs",
       AtStep("CreateSyncFolders", Blocked(L"c:\\pTarvosSynch\\SQL_DB")),
       kFolderFailed,
       {kSettingsFiles},
       fileCame},
      {true, "drive gone at CheckTextEncoding", driveGoneAt("CheckTextEncoding"), kNoDrive, {}},
      {true,
       "the claim's passing name held",
       Held(std::wstring(shiftra::kClaimFile) + L".tmp"),
       L"P: konnte nicht f\u00FCr diesen MASTER PC belegt werden",
       {}},
      {true,
       "the record of the run on P: held",
       AtStep("CopyDataFolder", Held(L"p:\\Temp\\Shiftra\\Manifest-Lauf.txt")),
       kManifestFailed,
       {},
       opened},
      {true,
       "the mark's temporary file held",
       AtStep("PublishFinishedRegister", Held(L"p:\\Temp\\Mandanten.ini.tmp")),
       kMarkFailed,
       {kSettingsFiles},
       opened},
      {false, "drive gone at CountClients", driveGoneAt("CountClients"), kNoDrive, {}},
      {false, "drive gone at CheckRegisterInUse", driveGoneAt("CheckRegisterInUse"), kNoDrive, {}},
      {false, "drive gone at CheckClientNames", driveGoneAt("CheckClientNames"), kNoDrive, {}},
      {false, "drive gone at CheckCloudDrive", driveGoneAt("CheckCloudDrive"), kNoDrive, {}},
      {false, "drive gone at CheckMasterFinished", driveGoneAt("CheckMasterFinished"), kNoDrive, {}},
      {false, "drive gone at CheckTextEncoding", driveGoneAt("CheckTextEncoding"), kNoDrive, {}},
      {false, "drive gone at AskSettings", driveGoneAt("AskSettings"), kNoDrive, {}},
      {false, "drive gone at CheckMasterData", driveGoneAt("CheckMasterData"), kNoDrive, {}},
      {false, "drive gone at CheckAlreadySetUp", driveGoneAt("CheckAlreadySetUp"), kNoDrive, {}},
      {false, "drive gone at CheckSpace", driveGoneAt("CheckSpace"), kNoDrive, {}},
      {false, "drive gone at KeepLocalFiles", driveGoneAt("KeepLocalFiles"), kFetchFailed, {}, driveWent},
      {false,
       "drive gone at FetchClientRegister",
       driveGoneAt("FetchClientRegister"),
       kFetchFailed,
       {},
       driveWent},
      {false, "drive gone at FetchSettings", driveGoneAt("FetchSettings"), kNoDrive, {kLocalRegister}, driveWent},
      {false,
       "drive gone at CreateSyncFolders",
       driveGoneAt("CreateSyncFolders"),
       kFolderFailed,
       {kLocalRegister, kAllSettings},
       driveWent},
      {false,
       "drive gone at CopyLocalDatabases",
       driveGoneAt("CopyLocalDatabases"),
       kFolderFailed,
       {kLocalRegister, kAllSettings},
       driveWent},
      {false,
       "the published register held",
       Held(L"p:\\Temp\\Mandanten.ini"),
       L"p:\\Temp\\Mandanten.ini kann nicht gelesen werden",
       {}},
      {false,
       "a settings file not uploaded yet",
       [this] {
         const std::wstring file = L"p:\\Temp\\Voro\\AktMandant.fen", aside = Root() + L"aside.fen";
         EXPECT_TRUE(MoveFileW(file.c_str(), aside.c_str()));
         return Cause(nullptr, [file, aside](void*) { MoveFileW(aside.c_str(), file.c_str()); });
       },
       kWaitForUpload,
       {}},
      {false,
       "the published active-client file held",
       AtStep("FetchSettings", Held(L"p:\\Temp\\Voro\\AktMandant.fen")),
       kCopyFailed,
       {kLocalRegister, kAllSettings},
       opened},
      {false,
       "a database on P: held",
       AtStep("CopyLocalDatabases", Held(dataOnP + L"\\Stammdaten\\Doku.3db")),
       kDatabaseFailed,
       {kLocalRegister, kAllSettings},
       opened},
      {false,
       "a file where a local sync folder belongs",
       AtStep("CreateSyncFolders", Blocked(L"c:\\pTarvosSynch\\SQL_DB")),
       kFolderFailed,
       {kLocalRegister, kAllSettings},
       fileCame},
  };

  // The end states of runs that never stopped.
  Fresh();
  MakeInstallation(Plan());
  ASSERT_TRUE(Run(true).ok);
  const Snapshot masterDone = EndState();
  ASSERT_TRUE(FollowMachine());
  ASSERT_TRUE(Run(false).ok);
  const Snapshot followDone = EndState();

  int tried = 0, finished = 0, different = 0;
  for (const Row& row : rows) {
    const std::string what = (row.master ? "master, " : "follow, ") + row.what;
    SCOPED_TRACE(what);
    Fresh();
    MakeInstallation(Plan());
    if (!row.master) {
      ASSERT_TRUE(Run(true).ok && FollowMachine());
    }
    const std::string localRegister = ReadBytes(Register());
    Snapshot before = Local();
    Cause cause = row.fault();
    Outcome o = Run(row.master);
    M().SetStepHook(nullptr);
    cause.reset();
    Check(what, before, o, false, row.says, row.mayChange);
    ExpectUnseenByChecks(o.end, row.unseen);
    // The machine's own register is kept, as itself or as its backup.
    EXPECT_TRUE(ReadBytes(Register()) == localRegister || ReadBytes(Register() + L".bak") == localRegister);
    if (row.master) {
      EXPECT_FALSE(Exists(L"p:\\Temp\\Mandanten.ini")) << "the mark before the end";
      // A follow PC meets this half-done state and changes nothing.
      ASSERT_TRUE(FollowMachine());
      Snapshot followBefore = Local();
      Outcome follow = Run(false);
      Check(what + ", then a follow PC", followBefore, follow, false, kNotFinished, {});
      MasterMachine();
    }
    ++tried;
    messages_.clear();
    Outcome again = Run(row.master);
    EXPECT_TRUE(again.ok) << U8(again.texts.empty() ? L"" : again.texts.back());
    if (!again.ok) continue;
    ++finished;
    std::vector<std::string> differs = UnexpectedChanges(row.master ? masterDone : followDone, EndState(), {});
    EXPECT_EQ(differs, std::vector<std::string>{});
    if (!differs.empty()) ++different;
  }
  std::printf(
      "interruption matrix: %d rows tried, %d finished on the second start, %d with a different end state\n",
      tried, finished, different);
}

// ---- one master, and what a run cannot carry ------------------------------

// Drive P: without the reports of the runs (and their folders) and the
// probe every run writes.
std::vector<std::string> OnPWithoutReports() {
  std::vector<std::string> files;
  for (const std::string& file : ListTree(DriveP::Folder()))
    if (file.rfind("Temp\\Shiftra\\", 0) != 0 && file != "Temp\\" && file != "Test.txt") files.push_back(file);
  return files;
}

// One master per migration: another PC's claim, or a finished run, stops a
// master before it copies anything, and says who and since when; the PC
// that claimed P: goes on after a stop, and after its mark was deleted.
TEST_F(FaultWizardTest, OneMasterOnP) {
  const shiftra::Claim self = shiftra::ThisMaster();
  const std::string other = "MASTER PC: BUERO9\r\nWindows-Benutzer: emil\r\nseit: 16.12.2026 08:15:00\r\n";
  struct Row {
    const char* what;
    bool firstRun;               // a master run of this PC finished before
    std::function<void()> then;  // what happens on P: after it
    bool ok;
    std::wstring says;  // the last message begins so
  } rows[] = {
      {"a second PC's master while a claim is on P:", false, [&] { WriteBytes(shiftra::kClaimFile, other); },
       false,
       L"Eine zweite Umstellung ist nicht m\u00F6glich: P: wird seit 16.12.2026 08:15:00 vom MASTER PC BUERO9 "
       L"(Windows-Benutzer emil) umgestellt."},
      {"a second master after the finished run", true, [] {}, false,
       kSecondRun + L"\n\nUmgestellt hat der MASTER PC " + self.pc + L" (Windows-Benutzer " + self.user +
           L"), begonnen am "},
      {"a second PC's master after the mark is deleted", true,
       [&] {
         DeleteFileW(L"p:\\Temp\\Mandanten.ini");
         WriteBytes(shiftra::kClaimFile, other);
       },
       false,
       L"Eine zweite Umstellung ist nicht m\u00F6glich: P: wird seit 16.12.2026 08:15:00 vom MASTER PC BUERO9"},
      {"a second master of the same PC after the mark is deleted", true,
       [] { DeleteFileW(L"p:\\Temp\\Mandanten.ini"); }, true, L""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Fresh();
    MakeInstallation(Plan());
    if (row.firstRun) {
      ASSERT_TRUE(Run(true).ok);
    }
    row.then();
    const std::vector<std::string> onP = OnPWithoutReports();
    const std::string claim = ReadBytes(shiftra::kClaimFile);
    const Snapshot before = Local();
    const Outcome o = Run(true);
    Check(row.what, before, o, row.ok, row.says, {kSettingsFiles});
    if (row.ok) {
      EXPECT_TRUE(Exists(L"p:\\Temp\\Mandanten.ini")) << "the mark again";
      continue;
    }
    ASSERT_FALSE(o.texts.empty());
    EXPECT_EQ(o.texts.back().find(row.says), 0u) << U8(o.texts.back());
    EXPECT_EQ(OnPWithoutReports(), onP) << "nothing on P: changed";
    EXPECT_EQ(ReadBytes(shiftra::kClaimFile), claim);
  }
}

// What the run cannot carry stops it before anything is copied or changed:
// a register in use that is Mandanten.fxt (master and follow), clients whose
// data folders lie outside the folder the master copies, a file the product
// reads saved as UTF-8, which Windows' profile reader misreads (under Wine,
// which reads it fully, the run would go through).
TEST_F(FaultWizardTest, WhatTheRunCannotCarryStopsItFirst) {
  const std::wstring fxt = L"Tarvos Voro liest die Mandanten auf diesem PC aus der Mandanten.fxt";
  const std::wstring utf8 = L" ist als UTF-8 gespeichert; Tarvos Voro liest sie so nicht richtig";
  auto savedAsUtf8 = [](const std::wstring& file) { WriteBytes(file, "\xEF\xBB\xBF" + ReadBytes(file)); };
  struct Row {
    const char* what;
    bool master;
    std::function<void(const InstallationPlan&)> change;
    std::wstring says;
    std::vector<std::wstring> named;
  } rows[] = {
      {"an installation with Mandanten.fxt",
       true,
       [this](const InstallationPlan&) {
         CopyFileW(Register().c_str(), (ExeFolder() + L"Mandanten.fxt").c_str(), FALSE);
       },
       fxt,
       {ExeFolder() + L"Mandanten.fxt"}},
      {"a follow PC with Mandanten.fxt",
       false,
       [this](const InstallationPlan&) {
         CopyFileW(Register().c_str(), (ExeFolder() + L"Mandanten.fxt").c_str(), FALSE);
       },
       fxt,
       {ExeFolder() + L"Mandanten.fxt"}},
      {"a client outside the copied folder",
       true,
       [this](const InstallationPlan& plan) {
         const std::wstring elsewhere = Root() + L"x\\Anderswo\\" + ClientFolder(plan.clients[1]);
         WriteBytes(elsewhere + L"\\Stammdaten\\Doku.3db", "Doku");
         IniAccessor(Ansi(Register())).WriteString(plan.clients[1], "VoroIniPfad", Ansi(elsewhere));
       },
       L"Die Datenordner dieser Mandanten liegen nicht im Ordner, den die Umstellung kopiert (" + DataRoot() +
           L"):",
       {L"\n" + fen::ToWide(DefaultClients()[1]) + L": " + Root() + L"x\\Anderswo\\" +
        ClientFolder(DefaultClients()[1]) + L"\n\n"}},
      {"a register saved as UTF-8",
       true,
       [&](const InstallationPlan&) { savedAsUtf8(Register()); },
       L"Die Mandanten.ini" + utf8,
       {Register()}},
      {"a follow PC's register saved as UTF-8",
       false,
       [&](const InstallationPlan&) { savedAsUtf8(Register()); },
       L"Die Mandanten.ini" + utf8,
       {Register()}},
      {"a client's settings file saved as UTF-8",
       true,
       [&](const InstallationPlan& plan) { savedAsUtf8(SettingsFile(plan.clients[1])); },
       L"Die Datei VoroAppData_",
       {SettingsFile(DefaultClients()[1]), utf8}},
      {"a follow PC's active client saved as UTF-8",
       false,
       [&](const InstallationPlan& plan) {
         WriteBytes(CurrentSettings() + L"\\AktMandant.fen",
                    "\xEF\xBB\xBF[Mandant]\r\naktiv=" + plan.clients[0] + "\r\n");
       },
       L"Die Datei AktMandant.fen" + utf8,
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Fresh();
    InstallationPlan plan = Plan();
    MakeInstallation(plan);
    if (!row.master) {
      ASSERT_TRUE(MasterDoneNowFollowMachine());
    }
    row.change(plan);
    const std::vector<std::string> onP = OnPWithoutReports();
    const Snapshot before = Local();
    const Outcome o = Run(row.master);
    Check(row.what, before, o, false, row.says, {});
    EXPECT_EQ(o.end, shiftra::Migration::Outcome::NotStarted);
    ASSERT_FALSE(o.texts.empty());
    EXPECT_EQ(o.texts.back().find(row.says), 0u) << U8(o.texts.back());
    for (const std::wstring& name : row.named)
      EXPECT_NE(o.texts.back().find(name), std::wstring::npos) << U8(name);
    EXPECT_EQ(OnPWithoutReports(), onP) << "nothing copied to P:";
    if (row.master) {
      EXPECT_FALSE(Exists(shiftra::kClaimFile)) << "no claim";
    }
    DeleteFileW((ExeFolder() + L"Mandanten.fxt").c_str());
    if (!row.master) MasterMachine();
  }
}

// ---- proof on P: ----------------------------------------------------------

// What the tools said was copied is proven against its source; a follow PC
// starts only when the files of the master's manifest that it takes have
// arrived. After the cause is gone, the next start finishes.
TEST_F(FaultWizardTest, OnlyWhatArrivedCounts) {
  const std::wstring first = ClientFolder(DefaultClients()[0]);
  auto cutOnTheWay = [](const wchar_t* name) {
    return std::make_pair([name] { SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_TRUNCATE", name); },
                          [] { SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_TRUNCATE", nullptr); });
  };
  struct Row {
    bool master;
    const char* what;
    std::pair<std::function<void()>, std::function<void()>> cause;  // made, then removed
    std::wstring says;
    std::vector<std::wstring> named;  // what the message must name
    std::vector<std::string> mayChange;
  } rows[] = {
      {true,
       "a database cut short on its way to P:",
       cutOnTheWay(L"Doku.3db"),
       L"Data: auf P: fehlen oder weichen ab: 3 Dateien, zuerst:",
       {first + L"\\Stammdaten\\Doku.3db"},
       {}},
      {true,
       "a settings file cut short on its way to P:",
       cutOnTheWay(L"AktMandant.fen"),
       L"Einstellungen: auf P: fehlen oder weichen ab: 1 Datei, zuerst:",
       {L"AktMandant.fen"},
       {kSettingsFiles}},
      {false,
       "a settings file cut short on its way here",
       cutOnTheWay(L"AktMandant.fen"),
       L"Einstellungen: hier fehlen oder weichen ab: 1 Datei",
       {L"AktMandant.fen"},
       {kLocalRegister, kAllSettings}},
      {false,
       "data files the master put on P: not uploaded yet",
       {[this, first] {
          for (const wchar_t* file : {L"\\Stammdaten\\Doku.3db", L"\\Stammdaten\\Projekt.3db"})
            MoveFileW((OnP(DataRoot()) + L"\\" + first + file).c_str(), (Root() + L"aside" + file).c_str());
        },
        [this, first] {
          for (const wchar_t* file : {L"\\Stammdaten\\Doku.3db", L"\\Stammdaten\\Projekt.3db"})
            MoveFileW((Root() + L"aside" + file).c_str(), (OnP(DataRoot()) + L"\\" + first + file).c_str());
        }},
       kWaitForUpload,
       {L"Noch nicht da: 2 Dateien, zuerst:", first + L"\\Stammdaten\\Doku.3db"},
       {}},
      {false,
       "the manifest not uploaded yet",
       {[this] { MoveFileW(L"p:\\Temp\\Shiftra\\Manifest.txt", (Root() + L"manifest").c_str()); },
        [this] { MoveFileW((Root() + L"manifest").c_str(), L"p:\\Temp\\Shiftra\\Manifest.txt"); }},
       kWaitForUpload,
       {L"Manifest.txt"},
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Fresh();
    MakeFolders(Root() + L"aside\\Stammdaten");
    MakeInstallation(Plan());
    if (!row.master) {
      ASSERT_TRUE(MasterDoneNowFollowMachine());
    }
    Snapshot before = Local();
    row.cause.first();
    Outcome o = Run(row.master);
    Check(row.what, before, o, false, row.says, row.mayChange);
    for (const std::wstring& name : row.named)
      EXPECT_NE(o.texts.back().find(name), std::wstring::npos) << U8(name) << " in " << U8(o.texts.back());
    if (row.master) {
      EXPECT_FALSE(Exists(L"p:\\Temp\\Mandanten.ini")) << "the mark before the end";
    }
    row.cause.second();
    EXPECT_TRUE(Run(row.master).ok) << "once the cause is gone";
  }
}

// ---- the office works on P: -------------------------------------------------

// A follow PC set up on any later day, after the office has worked on P:: a
// database grew, a document was added, another deleted. It finishes, takes
// the databases as they are now, and its report names the manifest's files
// that are gone. Only a file it takes makes it wait, and the message says
// since when the master's files are listed.
TEST_F(FaultWizardTest, AFollowPcAfterTheOfficeWorkedOnP) {
  Fresh();
  InstallationPlan plan = Plan();
  MakeInstallation(plan);
  const std::wstring client = OnP(DataRoot()) + L"\\" + ClientFolder(plan.clients[0]);
  WriteBytes(DataRoot() + L"\\" + ClientFolder(plan.clients[0]) + L"\\Briefe\\Alt.docx", "alt");
  ASSERT_TRUE(MasterDoneNowFollowMachine());
  const std::string grown = ReadBytes(client + L"\\Stammdaten\\Doku.3db") + " und seither gewachsen";
  WriteBytes(client + L"\\Stammdaten\\Doku.3db", grown);
  WriteBytes(client + L"\\Briefe\\Neu.docx", "neu");
  ASSERT_TRUE(DeleteFileW((client + L"\\Briefe\\Alt.docx").c_str()));

  // A database the run takes, not uploaded yet.
  const std::wstring projekt = client + L"\\Stammdaten\\Projekt.3db";
  const std::string projektBytes = ReadBytes(projekt);
  ASSERT_TRUE(DeleteFileW(projekt.c_str()));
  Snapshot before = Local();
  Outcome waiting = Run(false);
  Check("a database not uploaded yet", before, waiting, false, kWaitForUpload, {});
  ASSERT_FALSE(waiting.texts.empty());
  EXPECT_NE(waiting.texts.back().find(L"Noch nicht da: 1 Datei, zuerst:\n  " + projekt.substr(3)),
            std::wstring::npos)
      << U8(waiting.texts.back());
  EXPECT_NE(waiting.texts.back().find(L"(p:\\Temp\\Shiftra\\Manifest.txt) besteht seit "), std::wstring::npos)
      << U8(waiting.texts.back());

  WriteBytes(projekt, projektBytes);
  Outcome done = Run(false);
  ASSERT_TRUE(done.ok) << U8(done.texts.empty() ? L"" : done.texts.back());
  const std::wstring sync = L"c:\\pTarvosSynch\\SQL_DB\\" + ClientFolder(plan.clients[0]);
  EXPECT_EQ(ReadBytes(sync + L"\\Doku.3db"), grown);
  EXPECT_EQ(ReadBytes(sync + L"\\Projekt.3db"), projektBytes);
  const std::string report = ReadBytes(messages_.back().report);
  const size_t gone = report.find("1 Datei seit der Umstellung gel\xC3\xB6scht oder noch nicht hochgeladen:");
  ASSERT_NE(gone, std::string::npos) << report;
  EXPECT_EQ(report.find(U8(client + L"\\Briefe\\Alt.docx")), report.find('\n', gone) + 13) << report;
}

// The mark deleted by hand to redo a migration, after the office worked on
// P: and the master PC on C:. The second master run judges each file by
// what the first left on P:: the office's change stays, the master's
// travels, and a file changed on both sides is the master's on P: with the
// office's beside it; the report and the last message name it. A third run
// changes nothing on P:, and a follow PC takes the files as they are there.
TEST_F(FaultWizardTest, ASecondMasterRunKeepsTheOfficesWork) {
  Fresh();
  InstallationPlan plan = Plan();
  MakeInstallation(plan);
  ASSERT_TRUE(Run(true).ok);
  auto data = [&](size_t client, const wchar_t* file) {
    return DataRoot() + L"\\" + ClientFolder(plan.clients[client]) + L"\\Stammdaten\\" + file;
  };
  const std::wstring officeOnly = OnP(data(0, L"Doku.3db"));
  const std::string office = ReadBytes(officeOnly) + " und eine Woche Arbeit im B\xC3\xBCro";
  WriteBytes(officeOnly, office);
  const std::wstring masterOnly = data(1, L"Doku.3db");
  WriteBytes(masterOnly, "auf dem MASTER PC ge\xC3\xA4ndert");
  const std::wstring both = data(0, L"Projekt.3db");
  WriteBytes(OnP(both), "im B\xC3\xBCro ge\xC3\xA4ndert");
  WriteBytes(both, "auf dem MASTER PC auch ge\xC3\xA4ndert");
  ASSERT_TRUE(DeleteFileW(L"p:\\Temp\\Mandanten.ini"));

  Outcome again = Run(true);
  ASSERT_TRUE(again.ok) << U8(again.texts.empty() ? L"" : again.texts.back());
  EXPECT_EQ(ReadBytes(officeOnly), office);
  EXPECT_EQ(ReadBytes(OnP(masterOnly)), ReadBytes(masterOnly));
  EXPECT_EQ(ReadBytes(OnP(both)), ReadBytes(both));
  const std::wstring folder = OnP(both.substr(0, both.rfind(L'\\')));
  std::vector<std::string> beside;
  for (const std::string& file : ListTree(folder))
    if (file.rfind("Projekt (P ", 0) == 0) beside.push_back(file);
  ASSERT_EQ(beside.size(), 1u) << "the office's version beside the master's";
  EXPECT_EQ(ReadBytes(folder + L"\\" + FromUtf8(beside[0])), "im B\xC3\xBCro ge\xC3\xA4ndert");
  const std::string report = ReadBytes(messages_.back().report);
  for (const auto& [head, path] : {std::make_pair(std::string("nicht ersetzt, auf P: seit der letzten Umstellung "
                                                              "ge\xC3\xA4ndert (hier nicht): 1 Datei\r\n"),
                                                  U8(officeOnly)),
                                   std::make_pair(std::string("auf P: und hier seit der letzten Umstellung "
                                                              "ge\xC3\xA4ndert, die Fassung von P: liegt daneben: "
                                                              "1 Datei\r\n"),
                                                  U8(folder) + "\\" + beside[0])}) {
    const size_t at = report.find(head);
    ASSERT_NE(at, std::string::npos) << head << "\n" << report;
    EXPECT_EQ(report.find(path, at), report.find("\r\n", at) + 2 + 12) << path << "\n" << report;
  }
  EXPECT_NE(again.texts.back().find(L"1 Datei auf P: und hier seit der letzten Umstellung ge\u00E4ndert"),
            std::wstring::npos)
      << U8(again.texts.back());
  EXPECT_NE(again.texts.back().find(folder + L"\\" + FromUtf8(beside[0])), std::wstring::npos)
      << U8(again.texts.back());
  shiftra::FileSizes manifest;
  ASSERT_TRUE(shiftra::ReadManifest(manifest));
  EXPECT_EQ(manifest[officeOnly.substr(3)], office.size());

  // Again: nothing on P: changes but the run's own files.
  const std::vector<std::string> onP = OnPWithoutReports();
  std::map<std::string, std::string> bytes;
  for (const std::string& file : onP) bytes[file] = ReadBytes(DriveP::Folder() + L"\\" + FromUtf8(file));
  ASSERT_TRUE(DeleteFileW(L"p:\\Temp\\Mandanten.ini"));
  ASSERT_TRUE(Run(true).ok);
  EXPECT_EQ(OnPWithoutReports(), onP);
  for (const std::string& file : onP) {
    if (file != "Temp\\Mandanten.ini" && file.back() != '\\') {
      EXPECT_EQ(ReadBytes(DriveP::Folder() + L"\\" + FromUtf8(file)), bytes[file]) << file;
    }
  }

  ASSERT_TRUE(FollowMachine());
  ASSERT_TRUE(Run(false).ok);
  const std::wstring sync = L"c:\\pTarvosSynch\\SQL_DB\\" + ClientFolder(plan.clients[0]);
  EXPECT_EQ(ReadBytes(sync + L"\\Doku.3db"), office);
  EXPECT_EQ(ReadBytes(sync + L"\\Projekt.3db"), ReadBytes(both));
}

// ---- runs in any order -------------------------------------------------------

// Sequences of runs as an office lives them: the same command again, a run
// after work done since the last one, a stop and its way out. Each row ends
// with its files checked one by one.
TEST_F(FaultWizardTest, RunsInAnyOrderConverge) {
  const std::vector<std::string> clients = DefaultClients();
  auto sync = [](const std::string& client) { return L"c:\\pTarvosSynch\\SQL_DB\\" + ClientFolder(client); };
  auto data = [this](const std::string& client) { return DataRoot() + L"\\" + ClientFolder(client); };
  auto lastText = [](const Outcome& o) { return o.texts.empty() ? std::wstring() : o.texts.back(); };
  struct Row {
    const char* what;
    std::function<void()> run;
  } rows[] = {
      {"follow twice: the second changes nothing",
       [&] {
         ASSERT_TRUE(Run(true).ok && FollowMachine());
         ASSERT_TRUE(Run(false).ok);
         // The user works on this PC: a settings file, a database.
         WriteBytes(SettingsFile(clients[0]), ReadBytes(SettingsFile(clients[0])) + "[Eigenes]\r\nFarbe=blau\r\n");
         WriteBytes(sync(clients[0]) + L"\\Doku.3db", "hier bearbeitet");
         const Snapshot before = EndState();
         const std::vector<std::string> backups = ListTree(machineAppData_ + L"\\Voro Sicherung");
         const Outcome again = Run(false);
         EXPECT_TRUE(again.ok);
         EXPECT_EQ(lastText(again).rfind(L"Dieser PC ist schon eingerichtet: ", 0), 0u) << U8(lastText(again));
         EXPECT_EQ(UnexpectedChanges(before, EndState(), {}), std::vector<std::string>{});
         EXPECT_EQ(ListTree(machineAppData_ + L"\\Voro Sicherung"), backups) << "no backup, no record";
       }},
      {"master, follow on the master PC, work there, master again: databases kept, undo brings them back",
       [&] {
         ASSERT_TRUE(Run(true).ok);
         ASSERT_TRUE(Run(false).ok);
         const std::wstring doku = sync(clients[0]) + L"\\Doku.3db";
         WriteBytes(doku, "auf dem MASTER PC bearbeitet");
         ASSERT_TRUE(DeleteFileW(L"p:\\Temp\\Mandanten.ini"));
         const Outcome again = Run(true);
         ASSERT_TRUE(again.ok) << U8(lastText(again));
         EXPECT_EQ(ReadBytes(doku), ReadBytes(OnP(data(clients[0])) + L"\\Stammdaten\\Doku.3db"));
         std::vector<std::string> kept;
         for (const std::string& file : ListTree(machineAppData_ + L"\\Voro Sicherung"))
           if (file.find(" pTarvosSynch\\SQL_DB\\") != std::string::npos && file.back() != '\\')
             kept.push_back(file);
         ASSERT_EQ(kept.size(), 1u);
         EXPECT_EQ(ReadBytes(machineAppData_ + L"\\Voro Sicherung\\" + FromUtf8(kept[0])),
                   "auf dem MASTER PC bearbeitet");
         shiftra::Undo undo;
         ASSERT_TRUE(undo.Find()) << U8(undo.Message());
         EXPECT_EQ(undo.Run(false), shiftra::Undo::Outcome::Completed) << U8(undo.Message());
         EXPECT_EQ(ReadBytes(doku), "auf dem MASTER PC bearbeitet");
       }},
      {"a data folder on a server share, its databases not yet on P:",
       [&] {
         ASSERT_TRUE(FollowMachine());
         const std::wstring firma = L"p:\\SERVER\\Daten\\Voro\\Firma";
         WriteBytes(L"p:\\Temp\\Mandanten.ini",
                    "[Firma]\r\nVoroIniPfad=" + Ansi(firma) + "\r\nUserAPName=anna\r\npCloud=1\r\n");
         // As a master of the share wrote it: its keys begin with a backslash.
         WriteBytes(L"p:\\Temp\\Shiftra\\Manifest.txt",
                    "\xEF\xBB\xBFShiftra-Manifest 2\r\n4\t\\SERVER\\Daten\\Voro\\Firma\\Stammdaten\\Doku.3db\r\n"
                    "7\t\\SERVER\\Daten\\Voro\\Firma\\Stammdaten\\Projekt.3db\r\n");
         View().answerYes = false;
         const Snapshot before = Local();
         const Outcome early = Run(false);
         Check("databases not there", before, early, false, kWaitForUpload, {});
         WriteBytes(firma + L"\\Stammdaten\\Doku.3db", "Doku");
         WriteBytes(firma + L"\\Stammdaten\\Projekt.3db", "Projekt");
         const Outcome done = Run(false);
         ASSERT_TRUE(done.ok) << U8(lastText(done));
         EXPECT_EQ(ReadBytes(L"c:\\pTarvosSynch\\SQL_DB\\Firma\\Doku.3db"), "Doku");
         EXPECT_EQ(ReadBytes(L"c:\\pTarvosSynch\\SQL_DB\\Firma\\Projekt.3db"), "Projekt");
       }},
      {"a window's follow run answered Ja before the settings arrived: the register stays",
       [&] {
         ASSERT_TRUE(Run(true).ok && FollowMachine());
         const std::wstring file = L"p:\\Temp\\Voro\\AktMandant.fen", aside = Root() + L"aside.fen";
         ASSERT_TRUE(MoveFileW(file.c_str(), aside.c_str()));
         View().answerYes = true;
         const std::string local = ReadBytes(Register());
         const Snapshot before = Local();
         const Outcome early = Run(false);
         Check("settings not there", before, early, false, kWaitForUpload, {});
         EXPECT_EQ(ReadBytes(Register()), local);
         ASSERT_TRUE(MoveFileW(aside.c_str(), file.c_str()));
         EXPECT_TRUE(Run(false).ok);
         EXPECT_EQ(ReadBytes(CurrentSettings() + L"\\AktMandant.fen"), ReadBytes(file));
       }},
      {"a migration again, the old database still on P: while the new one uploads",
       [&] {
         ASSERT_TRUE(Run(true).ok);
         const std::wstring doku = data(clients[0]) + L"\\Stammdaten\\Doku.3db";
         const std::string old = ReadBytes(doku);
         WriteBytes(doku, old + " und neu");
         ASSERT_TRUE(DeleteFileW(L"p:\\Temp\\Mandanten.ini"));
         // Other PCs still see the old one: written before the manifest (a
         // drive may keep no time set after writing, so it is written then),
         // of another size.
         std::string fresh;
         M().SetStepHook([&](const char* step) {
           if (std::string(step) != "PublishFinishedRegister") return;
           fresh = ReadBytes(OnP(doku));
           WriteBytes(OnP(doku), old);
           Sleep(2100);  // the drive's times are whole seconds
         });
         ASSERT_TRUE(Run(true).ok);
         M().SetStepHook(nullptr);
         ASSERT_EQ(fresh, ReadBytes(doku));
         ASSERT_TRUE(FollowMachine());
         const Snapshot before = Local();
         const Outcome early = Run(false);
         Check("the old database", before, early, false, kWaitForUpload, {});
         EXPECT_NE(lastText(early).find(OnP(doku).substr(3)), std::wstring::npos) << U8(lastText(early));
         WriteBytes(OnP(doku), fresh);
         ASSERT_TRUE(Run(false).ok);
         EXPECT_EQ(ReadBytes(sync(clients[0]) + L"\\Doku.3db"), fresh);
       }},
      {"a master again, stopped while it replaces a file, started again",
       [&] {
         ASSERT_TRUE(Run(true).ok);
         const std::wstring doku = data(clients[0]) + L"\\Stammdaten\\Doku.3db";
         WriteBytes(doku, ReadBytes(doku) + " und auf dem MASTER PC weiter bearbeitet");
         ASSERT_TRUE(DeleteFileW(L"p:\\Temp\\Mandanten.ini"));
         const std::string onP = ReadBytes(OnP(doku));
         Outcome stopped;
         {
           // Another program reads it on P:: it cannot be replaced now.
           HeldOpen reading(OnP(doku), false, FILE_SHARE_READ);
           stopped = Run(true);
         }
         EXPECT_FALSE(stopped.ok);
         EXPECT_EQ(ReadBytes(OnP(doku)), onP) << "as it was, not cut";
         const Outcome again = Run(true);
         ASSERT_TRUE(again.ok) << U8(lastText(again));
         EXPECT_EQ(ReadBytes(OnP(doku)), ReadBytes(doku));
         for (const std::string& file : ListTree(OnP(data(clients[0])) + L"\\Stammdaten"))
           EXPECT_EQ(file.find(".shiftra"), std::string::npos) << "no passing name left: " << file;
       }},
      {"an empty claim on P: (the drive gone while it was written): this PC goes on",
       [&] {
         WriteBytes(shiftra::kClaimFile, "");
         ASSERT_TRUE(Run(true).ok);
         shiftra::Claim claim;
         ASSERT_TRUE(shiftra::ReadClaim(claim));
         EXPECT_TRUE(claim.SameMaster(shiftra::ThisMaster()) && claim.whole);
       }},
      {"a claim cut short after this PC's name: this PC goes on",
       [&] {
         WriteBytes(shiftra::kClaimFile, "MASTER PC: " + U8(shiftra::ThisMaster().pc) + "\r\nWindows-Ben");
         ASSERT_TRUE(Run(true).ok);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Fresh();
    MakeInstallation(Plan());
    row.run();
    MasterMachine();
  }
}

// ---- file names ------------------------------------------------------------

// Document names that the ANSI code page cannot hold, two that it would fold
// into one, and a path longer than MAX_PATH: master then follow finish, every
// file is on P: with its bytes, and the manifest lists each once. A settings
// file of such a name is proven byte for byte both ways.
TEST_F(FaultWizardTest, EveryFileNameAsWindowsHasIt) {
  Fresh();
  InstallationPlan plan = Plan();
  MakeInstallation(plan);
  const std::wstring client = DataRoot() + L"\\" + ClientFolder(plan.clients[1]);
  std::wstring deep = client;
  while (deep.size() < MAX_PATH) deep += L"\\Ablage " + std::to_wstring(deep.size());
  const std::wstring documents[] = {
      client + L"\\Angebot \u0141\u00F3d\u017A.pdf",
      client + L"\\\u041E\u0442\u0447\u0451\u0442.txt",
      client + L"\\\u0141odz.txt",
      client + L"\\Lodz.txt",
      deep + L"\\Vertrag \u0141\u00F3d\u017A.pdf",
  };
  for (size_t i = 0; i < std::size(documents); ++i) WriteBytes(documents[i], "Dokument " + std::to_string(i));
  const std::wstring template_ = L"\\Vorlage \u041E\u0442\u0447\u0451\u0442.txt";
  WriteBytes(CurrentSettings() + template_, "Vorlage");

  Outcome master = Run(true);
  ASSERT_TRUE(master.ok) << U8(master.texts.empty() ? L"" : master.texts.back());
  shiftra::FileSizes manifest;
  ASSERT_TRUE(shiftra::ReadManifest(manifest));
  for (size_t i = 0; i < std::size(documents); ++i) {
    SCOPED_TRACE(U8(documents[i]));
    EXPECT_EQ(ReadBytes(OnP(documents[i])), "Dokument " + std::to_string(i));
    EXPECT_EQ(manifest.count(OnP(documents[i]).substr(3)), 1u);
  }
  EXPECT_EQ(manifest.count(L"Temp\\Voro" + template_), 1u);
  ASSERT_TRUE(FollowMachine());
  Outcome follow = Run(false);
  EXPECT_TRUE(follow.ok) << U8(follow.texts.empty() ? L"" : follow.texts.back());
  EXPECT_EQ(ReadBytes(CurrentSettings() + template_), "Vorlage");
}

// Each run, finished or stopped, leaves a report where its last message says:
// on P: when the drive takes it, else locally; it names the step that stopped.
TEST_F(FaultWizardTest, EveryRunLeavesItsReport) {
  struct Row {
    const char* what;
    bool master;
    std::function<void()> arrange;
    const char* stoppedAt;  // nullptr: the run finishes
    bool onP;
  } rows[] = {
      {"a complete master run", true, [] {}, nullptr, true},
      {"a complete follow run", false, [] {}, nullptr, true},
      {"no register", true, [this] { DeleteFileW(Register().c_str()); }, "CountClients", true},
      {"no drive P:", true, [] { DriveP::TakeAway(); }, "CheckCloudDrive", false},
      {"already migrated", true, [] { WriteBytes(L"p:\\Temp\\Mandanten.ini", "[A]\r\npCloud=1\r\n"); },
       "IsAlreadyMigrated", true},
      {"a data copy that fails", true, [] { SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_EXIT", L"8"); },
       "CopyDataFolder", true},
      {"a follow PC before the master", false, [] { DeleteFileW(L"p:\\Temp\\Mandanten.ini"); },
       "CheckMasterFinished", true},
      {"a follow PC before the upload", false, [] { DeleteFileW(L"p:\\Temp\\Shiftra\\Manifest.txt"); },
       "CheckMasterData", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Fresh();
    MakeInstallation(Plan());
    if (!row.master) {
      ASSERT_TRUE(MasterDoneNowFollowMachine());
    }
    row.arrange();
    Outcome o = Run(row.master);
    DriveP::GiveBack();
    EXPECT_EQ(o.ok, row.stoppedAt == nullptr);
    ASSERT_FALSE(messages_.empty());
    const Told& last = messages_.back();
    ASSERT_FALSE(last.report.empty()) << "the last message says where the report is";
    const std::wstring where = row.onP ? L"p:\\Temp\\Shiftra\\" : Root() + L"localappdata\\Shiftra\\";
    EXPECT_EQ(0, _wcsnicmp(last.report.c_str(), where.c_str(), where.size())) << U8(last.report);
    const std::string report = ReadBytes(last.report);
    ASSERT_FALSE(report.empty()) << "no report at " << U8(last.report);
    EXPECT_NE(report.find(row.master ? "Ablauf: MASTER PC" : "Ablauf: FOLGE PC"), std::string::npos);
    EXPECT_NE(report.find("User-Name: Anna"), std::string::npos);
    EXPECT_EQ(report.compare(0, 3, "\xEF\xBB\xBF"), 0) << "UTF-8, and says so";
    const std::string firstLine = U8(last.text.substr(0, last.text.find(L'\n')));
    EXPECT_NE(report.find("Ergebnis: " + firstLine), std::string::npos) << report;
    if (row.stoppedAt) {
      EXPECT_NE(report.find(std::string(row.stoppedAt) + ": gestoppt"), std::string::npos) << report;
    } else {
      EXPECT_EQ(report.find(": gestoppt"), std::string::npos) << report;
    }
  }
}

// ---- a drive that is too small or fills up --------------------------------

// P: on a small file system of its own (scripts/small-drive.sh mounts one
// for these tests); elsewhere they say that they were skipped.
class SmallDrive {
 public:
  static bool Here() {
    ULARGE_INTEGER free{};
    return GetDiskFreeSpaceExW(L"p:\\", &free, nullptr, nullptr) && free.QuadPart < (256ull << 20);
  }
  // Fills the drive until only `leave` bytes are free; the filler goes with the object.
  class Filler {
   public:
    explicit Filler(std::uint64_t leave) {
      HANDLE file = CreateFileW(kPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      std::string block(64 << 10, 'f');
      for (;;) {
        ULARGE_INTEGER free{};
        GetDiskFreeSpaceExW(L"p:\\", &free, nullptr, nullptr);
        if (free.QuadPart <= leave) break;
        DWORD chunk = static_cast<DWORD>(std::min<std::uint64_t>(block.size(), free.QuadPart - leave)),
              written = 0;
        if (!WriteFile(file, block.data(), chunk, &written, nullptr) || written == 0) break;
      }
      CloseHandle(file);
    }
    ~Filler() { DeleteFileW(kPath); }
    Filler(const Filler&) = delete;
    Filler& operator=(const Filler&) = delete;

   private:
    static constexpr const wchar_t* kPath = L"p:\\Fueller.bin";
  };
};

TEST_F(FaultWizardTest, SmallDriveTooSmallForTheData) {
  if (!SmallDrive::Here())
    GTEST_SKIP() << "P: is a large drive here; scripts/small-drive.sh runs this on a small one";
  const std::wstring big = FreshWithArchive(100u << 20);
  Snapshot before = Local();
  Outcome o = Run(true);
  Check("P: too small for the data", before, o, false, L"Auf P: sind nur ", {});
  EXPECT_NE(o.texts.back().find(L" frei, ben\u00F6tigt werden "), std::wstring::npos) << U8(o.texts.back());
  // Nothing was copied: on P: only the probe, the folders and the report.
  for (const std::string& file : ListTree(DriveP::Folder()))
    EXPECT_TRUE(file == "Test.txt" || file.rfind("Temp\\", 0) == 0) << file;
  EXPECT_FALSE(Exists(L"p:\\Temp\\Mandanten.ini"));
  DeleteFileW(big.c_str());
  EXPECT_TRUE(Run(true).ok) << "once the data fits";
}

// A drive just big enough for the data and the room the space check keeps
// spare: a run stopped right after the data copy is started again, and
// counts only what is not on P: yet; it finishes.
TEST_F(FaultWizardTest, SmallDriveARunAgainCountsOnlyWhatIsNotThereYet) {
  if (!SmallDrive::Here())
    GTEST_SKIP() << "P: is a large drive here; scripts/small-drive.sh runs this on a small one";
  const std::wstring big = FreshWithArchive(24u << 20);
  // Stopped behind the data copy: the register's stage is held.
  WriteBytes(Staged(), "");
  Outcome stopped;
  {
    HeldOpen held(Staged(), false);
    stopped = Run(true);
  }
  ASSERT_FALSE(stopped.ok);
  ASSERT_EQ(ReadBytes(OnP(big)).size(), 24u << 20) << "the data copy had finished";
  const Outcome again = Run(true);
  EXPECT_TRUE(again.ok) << U8(again.texts.empty() ? L"" : again.texts.back());
}

TEST_F(FaultWizardTest, SmallDriveFillsUpDuringARun) {
  if (!SmallDrive::Here())
    GTEST_SKIP() << "P: is a large drive here; scripts/small-drive.sh runs this on a small one";
  struct Row {
    const char* step;  // the drive fills up just before it
    std::wstring says;
  } rows[] = {
      // What a copy is about to write is noted on P: first: that is what fails.
      {"CopyDataFolder", kManifestFailed},
      {"CopySettingsToCloud", kManifestFailed},
      {"PublishFinishedRegister", kManifestFailed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.step);
    Fresh();
    MakeInstallation(Plan());
    std::unique_ptr<SmallDrive::Filler> filler;
    M().SetStepHook([&](const char* now) {
      if (std::string(now) == row.step) filler = std::make_unique<SmallDrive::Filler>(0);
    });
    Snapshot before = Local();
    Outcome o = Run(true);
    M().SetStepHook(nullptr);
    Check(std::string("P: full at ") + row.step, before, o, false, row.says, {kSettingsFiles});
    EXPECT_NE(o.texts.back().find(L"Auf P: sind noch 0 Bytes frei."), std::wstring::npos) << U8(o.texts.back());
    EXPECT_FALSE(Exists(L"p:\\Temp\\Mandanten.ini"));
    filler.reset();
    EXPECT_TRUE(Run(true).ok) << "once space is freed";
  }
}

// ---- every stop and its way out ----------------------------------------------

// The file as an editor's "Speichern unter…, Codierung UTF-8" writes it, and
// back as "Codierung ANSI" writes it.
void SaveAsUtf8(const std::wstring& file) { WriteBytes(file, "\xEF\xBB\xBF" + U8(fen::ToWide(ReadBytes(file)))); }
void SaveAsAnsi(const std::wstring& file) {
  const std::string bytes = ReadBytes(file);
  WriteBytes(file, fen::Utf8ToAnsi(bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? bytes.substr(3) : bytes));
}
// An INI file without the section `name`: its header to the next one.
void DeleteSection(const std::wstring& file, const std::string& name) {
  std::string bytes = ReadBytes(file);
  const size_t at = bytes.find("\n[" + name + "]");
  ASSERT_NE(at, std::string::npos) << name;
  const size_t next = bytes.find("\n[", at + 1);
  bytes.erase(at + 1, next == std::string::npos ? std::string::npos : next - at);
  WriteBytes(file, bytes);
}
// A file put aside; it comes back when the cause is undone (pCloud brings it).
Fault Aside(const std::wstring& file, const std::wstring& aside) {
  return [file, aside] {
    MakeFolders(aside.substr(0, aside.rfind(L'\\')));
    EXPECT_TRUE(MoveFileW(file.c_str(), aside.c_str())) << U8(file);
    return Cause(nullptr, [file, aside](void*) { MoveFileW(aside.c_str(), file.c_str()); });
  };
}
// The stand-in robocopy cuts the file short on its way, as a drive that is
// full or gone for a moment does.
Fault CutOnTheWay(const wchar_t* name) {
  return [name] {
    SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_TRUNCATE", name);
    return Cause(nullptr, [](void*) { SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_TRUNCATE", nullptr); });
  };
}
// Amounts of space as a message names them: between two runs the free space
// of a shared disk moves.
std::wstring WithoutAmounts(const std::wstring& text) {
  static const std::wregex kAmount(L"[0-9]+(,[0-9]+)? (Bytes|KB|MB|GB|TB)");
  return std::regex_replace(text, kAmount, L"#");
}

std::vector<FaultWizardTest::StopRow> FaultWizardTest::StopRows() {
  using End = shiftra::Migration::Outcome;
  const std::vector<std::string> clients = DefaultClients();
  auto data = [this](const std::string& client) { return DataRoot() + L"\\" + ClientFolder(client); };
  const std::wstring logo = Root() + L"Bilder\\" + ClientFolder(clients[0]) + L"\\Logo1Pfad.png";
  const std::wstring mark = L"p:\\Temp\\Mandanten.ini", claim = shiftra::kClaimFile;
  const std::wstring fxt = ExeFolder() + L"Mandanten.fxt";
  const std::wstring active = L"\\Voro\\AktMandant.fen";
  // What the messages tell the admin to do, in their words.
  const std::wstring closeIt = L"Programm schlie\u00DFen, das die Datei offen h\u00E4lt";
  const std::wstring closeAny = L"das Programm schlie\u00DFen, das eine Datei offen h\u00E4lt";
  const std::wstring waitForP = L"warten, bis P: wieder da ist";
  const std::wstring otherName = L"Einen anderen Namen eintragen";
  const std::wstring deleteSection = L"im Editor berichtigen oder seinen Abschnitt l\u00F6schen";
  const std::wstring fromMaster =
      L"p:\\Temp\\Mandanten.ini l\u00F6schen und auf dem MASTER PC START erneut klicken; ist er fertig, hier "
      L"erneut START";
  const std::wstring upload = L"pCloud-Synchronisation abwarten";
  const std::wstring notFinished = kNotFinished + L": p:\\Temp\\Mandanten.ini ";
  // Why no check could have seen a cause that stops a run after changes.
  const char* driveWent = "the drive went away after the checks";
  const char* opened = "another program opened the file after the checks";
  const char* cutShort = "the copy was cut short on its way: P: full or gone for a moment";

  auto release = [](Cause& cause) { cause.reset(); };
  auto user = [this](std::wstring name) -> Fault {
    return [this, name] {
      user_ = name;
      return Cause();
    };
  };
  auto nameAgain = [this](Cause&) { user_ = L"Anna"; };
  auto setData = [this](const std::string& client, const std::string& key, const std::wstring& folder) {
    IniAccessor(Ansi(Register())).WriteString(client, key, Ansi(folder));
  };
  auto appended = [](const std::wstring& file, std::string section) -> Fault {
    return [file, section] {
      WriteBytes(file, ReadBytes(file) + section);
      return Cause();
    };
  };
  // On the master PC: START again, to "Verarbeitung OK"; then this PC again.
  auto masterFinishes = [this] {
    MasterMachine();
    EXPECT_TRUE(Run(true).ok) << "the master PC's run";
    EXPECT_TRUE(FollowMachine());
  };
  const std::string section = "\r\nVoroIniPfad=" + Ansi(DataRoot()) + "\\";
  const Fault readsFxt = [this, fxt] {
    CopyFileW(Register().c_str(), fxt.c_str(), FALSE);
    return Cause();
  };
  const std::wstring inFxt = L"Tarvos Voro liest die Mandanten auf diesem PC aus der Mandanten.fxt";
  const std::pair<std::wstring, std::function<void(Cause&)>> renameFxt = {
      L"Mandanten.fxt umbenennen (etwa in Mandanten.fxt.alt)",
      [fxt](Cause&) { EXPECT_TRUE(MoveFileW(fxt.c_str(), (fxt + L".alt").c_str())); }};

  return {
      // ---- before the run begins (message boxes, no report)
      {"an empty user name", true, user(L""), End::NotStarted, L"User-Name ist leer.", L"Einen Namen eintragen",
       nameAgain},
      {"a user name with a character no folder takes", true, user(L"a/b"), End::NotStarted,
       L"User-Name ist als Ordnername nicht zul\u00E4ssig: der Name enth\u00E4lt ein unzul\u00E4ssiges Zeichen",
       otherName, nameAgain},
      {"a user name beginning with a blank", true, user(L" Anna"), End::NotStarted,
       L"User-Name ist als Ordnername nicht zul\u00E4ssig: der Name beginnt mit einem Leerzeichen.", otherName,
       nameAgain},
      {"a user name the code page cannot hold", true, user(L"\u0416ukov"), End::NotStarted,
       L"User-Name ist als Ordnername nicht zul\u00E4ssig: der Name enth\u00E4lt Zeichen, die die Zeichentabelle",
       otherName, nameAgain},
      {"a user name too long", true, user(std::wstring(232, L'u')), End::NotStarted,
       L"User-Name ist zu lang: h\u00F6chstens 231 Zeichen.", L"Einen k\u00FCrzeren Namen eintragen", nameAgain},
      // No short name: the folder is not there yet.
      {"TEMP a folder the code page cannot hold", true,
       [this] {
         SetEnvironmentVariableW(L"TEMP", (Root() + L"nirgends\\\u0141ukasz").c_str());
         return Cause();
       },
       End::NotStarted,
       L"Der Ordner \"" + Root() + L"nirgends\\\u0141ukasz\" (TEMP) enth\u00E4lt Zeichen, die die Codepage",
       L"TEMP oder TMP auf einen Ordner mit einfachem Namen setzen",
       [this](Cause&) { SetEnvironmentVariableW(L"TEMP", (Root() + L"temp").c_str()); }},

      // ---- the checks (exit 1)
      // Shiftra in this process cannot be copied: the installation comes to
      // its folder, which makes the same one folder of both.
      {"Shiftra not in the program folder", true, Aside(Register(), Root() + L"x\\Mandanten.ini"), End::NotStarted,
       kNoRegister, L"Shiftra.exe in den Programmordner von Tarvos Voro kopieren und dort starten", release},
      {"the register held by another program", true, Held(Register()), End::NotStarted, kNoRegister, closeIt,
       release},
      {"Tarvos Voro reading Mandanten.fxt", true, readsFxt, End::NotStarted, inFxt, renameFxt.first,
       renameFxt.second},
      {"Tarvos Voro reading Mandanten.fxt", false, readsFxt, End::NotStarted, inFxt, renameFxt.first,
       renameFxt.second},
      {"the register and a client's settings saved as UTF-8", true,
       [this, clients] {
         SaveAsUtf8(Register());
         SaveAsUtf8(SettingsFile(clients[1]));
         return Cause();
       },
       End::NotStarted, L"Die Mandanten.ini ist als UTF-8 gespeichert", L"als ANSI speichern",
       [this, clients](Cause&) {
         SaveAsAnsi(Register());
         SaveAsAnsi(SettingsFile(clients[1]));
       }},
      {"the active client saved as UTF-8", false,
       [this, active, clients] {
         WriteBytes(machineAppData_ + active, "[Mandant]\r\naktiv=" + clients[0] + "\r\n");
         SaveAsUtf8(machineAppData_ + active);
         return Cause();
       },
       End::NotStarted, L"Die Datei AktMandant.fen ist als UTF-8 gespeichert", L"als ANSI speichern",
       [this, active](Cause&) { SaveAsAnsi(machineAppData_ + active); }},
      {"a client whose name no file takes", true, appended(Register(), "[x/y]" + section + "xy\r\n"),
       End::NotStarted, L"Der Mandant \"x/y\" kann nicht verwendet werden: sein Name",
       L"Diesen Mandanten in " + Register() + L" " + deleteSection,
       [this](Cause&) { DeleteSection(Register(), "x/y"); }},
      {"a client on P: whose name no file takes", false,
       appended(mark, "[x/y]\r\nVoroIniPfad=p:\\xy\r\npCloud=1\r\n"), End::NotStarted,
       L"Der Mandant \"x/y\" kann nicht verwendet werden: sein Name",
       L"Diesen Mandanten in " + mark + L" " + deleteSection, [mark](Cause&) { DeleteSection(mark, "x/y"); }},
      {"a client whose data folder's name no folder takes", true,
       appended(Register(), "[Gut]" + section + "A:B\r\n"), End::NotStarted,
       L"Der Mandant \"Gut\" kann nicht verwendet werden: der Name seines Datenordners \"A:B\" enth\u00E4lt",
       deleteSection, [this](Cause&) { DeleteSection(Register(), "Gut"); }},
      {"a client whose data folder's name is too long below c:\\pTarvosSynch\\SQL_DB", true,
       appended(Register(), "[Lang]" + section + std::string(240, 'd') + "\r\n"), End::NotStarted,
       L"Der Mandant \"Lang\" kann nicht verwendet werden: der Name seines Datenordners", deleteSection,
       [this](Cause&) { DeleteSection(Register(), "Lang"); }},
      {"a data folder without its path", true,
       [=] {
         setData(clients[1], "VoroIniPfad", L"Firma");
         return Cause();
       },
       End::NotStarted, L"Bei Data-Ordner stimmt L\u00E4nge nicht\n\n" + fen::ToWide(clients[1]),
       L"VoroIniPfad muss den Datenordner des Mandanten mit vollem Pfad nennen",
       [=](Cause&) { setData(clients[1], "VoroIniPfad", data(clients[1])); }},
      {"a client known only by MandPfadInt", true,
       [=] {
         setData(clients[1], "VoroIniPfad", L"");
         setData(clients[1], "MandPfadInt", data(clients[1]));
         return Cause();
       },
       End::NotStarted, L"Bei Data-Ordner stimmt L\u00E4nge nicht\n\n" + fen::ToWide(clients[1]),
       L"VoroIniPfad=" + data(clients[1]) + L" dazuschreiben",
       [=](Cause&) { setData(clients[1], "VoroIniPfad", data(clients[1])); }},
      {"a client's data folder outside the copied folder", true,
       [=] {
         const std::wstring elsewhere = Root() + L"x\\Anderswo\\" + ClientFolder(clients[1]);
         MakeFolders(Root() + L"x\\Anderswo");
         EXPECT_TRUE(MoveFileW(data(clients[1]).c_str(), elsewhere.c_str()));
         setData(clients[1], "VoroIniPfad", elsewhere);
         return Cause();
       },
       End::NotStarted,
       L"Die Datenordner dieser Mandanten liegen nicht im Ordner, den die Umstellung kopiert (" + DataRoot() +
           L"):",
       L"Ihre Datenordner nach " + DataRoot() + L" verlegen und VoroIniPfad in der Mandanten.ini anpassen",
       [=](Cause&) {
         EXPECT_TRUE(
             MoveFileW((Root() + L"x\\Anderswo\\" + ClientFolder(clients[1])).c_str(), data(clients[1]).c_str()));
         setData(clients[1], "VoroIniPfad", data(clients[1]));
       }},
      {"the copied folder not there (a mistyped data folder)", true,
       [=] {
         setData(clients[0], "VoroIniPfad", Root() + L"Voro4000Daten\\" + ClientFolder(clients[0]));
         return Cause();
       },
       End::NotStarted, L"Der Ordner, den die Umstellung kopiert, ist nicht da: " + Root() + L"Voro4000Daten",
       L"Sonst VoroIniPfad dieses Mandanten in der Mandanten.ini (" + Register() + L") im Editor berichtigen",
       [=](Cause&) { setData(clients[0], "VoroIniPfad", data(clients[0])); }},
      {"drive P: not there", true, DriveGone(), End::NotStarted, kNoDrive, L"pCloud Drive starten", release},
      {"drive P: not there", false, DriveGone(), End::NotStarted, kNoDrive, L"pCloud Drive starten", release},
      {"P: migrated already", true,
       [this] {
         EXPECT_TRUE(Run(true).ok);
         return Cause();
       },
       End::NotStarted, kSecondRun, L"p:\\Temp\\Mandanten.ini l\u00F6schen, dann erneut START",
       [mark](Cause&) { EXPECT_TRUE(DeleteFileW(mark.c_str())); }},
      {"another PC's claim on P:", true,
       [claim] {
         WriteBytes(claim, "MASTER PC: BUERO9\r\nWindows-Benutzer: emil\r\nseit: 16.12.2026 08:15:00\r\n");
         return Cause();
       },
       End::NotStarted,
       L"Eine zweite Umstellung ist nicht m\u00F6glich: P: wird seit 16.12.2026 08:15:00 vom MASTER PC BUERO9",
       claim + L" l\u00F6schen, dann hier erneut START",
       [claim](Cause&) { EXPECT_TRUE(DeleteFileW(claim.c_str())); }},
      {"this PC's claim held by another program", true,
       [claim] {
         EXPECT_EQ(shiftra::WriteClaim(shiftra::ThisMaster()), L"");
         return Held(claim)();
       },
       End::NotStarted, claim + L" kann nicht gelesen werden", closeIt, release},
      {"the claim's passing file held by another program", true, Held(claim + L".tmp"), End::NotStarted,
       L"P: konnte nicht f\u00FCr diesen MASTER PC belegt werden", closeIt, release},
      {"the probe's file held by another program", true, Held(L"p:\\Shiftra-Schreibprobe.tmp"), End::NotStarted,
       L"Schreibprobe auf P: misslungen", closeIt, release},
      {"P: too small", true, [] { return Cause(std::make_shared<SmallDrive::Filler>(8u << 20)); }, End::NotStarted,
       L"Auf P: sind nur ", L"Auf P: Platz schaffen", release, nullptr, true},
      // On the follow PC.
      {"the master's run stopped before its last step", false,
       [mark] {
         EXPECT_TRUE(DeleteFileW(mark.c_str()));
         return Cause();
       },
       End::NotStarted, notFinished + L"fehlt.",
       L"Auf dem MASTER PC die Umstellung zu Ende f\u00FChren (dort START erneut klicken)",
       [masterFinishes](Cause&) { masterFinishes(); }},
      {"the master's mark not on this PC yet", false, Aside(mark, Root() + L"mark.ini"), End::NotStarted,
       notFinished + L"fehlt.", L"warten, bis pCloud p:\\Temp\\Mandanten.ini auf diesen PC gebracht hat", release},
      {"a register on P: that no master run adjusted", false,
       [this, mark] {
         EXPECT_TRUE(CopyFileW(Register().c_str(), mark.c_str(), FALSE));
         return Cause();
       },
       End::NotStarted, notFinished + L"ist nicht angepasst", fromMaster,
       [mark, masterFinishes](Cause&) {
         EXPECT_TRUE(DeleteFileW(mark.c_str()));
         masterFinishes();
       }},
      {"a register on P: without clients", false,
       [mark] {
         WriteBytes(mark, "; leer\r\n");
         return Cause();
       },
       End::NotStarted, notFinished + L"nennt keinen Mandanten.", fromMaster,
       [mark, masterFinishes](Cause&) {
         EXPECT_TRUE(DeleteFileW(mark.c_str()));
         masterFinishes();
       }},
      {"the mark held by another program", false, Held(mark), End::NotStarted,
       L"p:\\Temp\\Mandanten.ini kann nicht gelesen werden", closeIt, release},
      {"the master's manifest not uploaded yet", false,
       Aside(L"p:\\Temp\\Shiftra\\Manifest.txt", Root() + L"manifest.txt"), End::NotStarted,
       L"Die Daten des MASTER PC sind noch nicht vollst\u00E4ndig auf P:", upload, release},
      {"a database not uploaded yet", false,
       Aside(OnP(data(clients[0])) + L"\\Stammdaten\\Doku.3db", Root() + L"Doku.3db"), End::NotStarted,
       L"Die Daten des MASTER PC sind noch nicht vollst\u00E4ndig auf P:", upload, release},

      // ---- after changes (exit 2)
      {"P: gone during the data copy", true, AtStep("CopyDataFolder", DriveGone()), End::Stopped, kNoDrive,
       L"pCloud Drive starten", release, driveWent},
      {"a database Tarvos Voro opened during the data copy", true,
       AtStep("CopyDataFolder", Held(data(clients[0]) + L"\\Stammdaten\\Doku.3db")), End::Stopped, kCopyFailed,
       closeAny, release, opened},
      {"robocopy.exe taken away by a virus scanner", true,
       AtStep("CopyDataFolder",
              Aside(L"c:\\windows\\system32\\robocopy.exe", L"c:\\windows\\system32\\robocopy.weg")),
       End::Stopped, L"robocopy konnte nicht gestartet werden", L"Fehlt es dort, es wiederherstellen", release,
       "the virus scanner took it after the checks"},
      {"the data copy cut short", true, CutOnTheWay(L"Doku.3db"), End::Stopped,
       L"Data: auf P: fehlen oder weichen ab", waitForP, release, cutShort},
      {"the register's working copy held by another program", true,
       AtStep("PublishClientRegister", Held(Staged())), End::Stopped,
       L"Mandanten.ini konnte nicht f\u00FCr p:\\Temp vorbereitet werden", closeAny, release, opened},
      {"a settings file Tarvos Voro opened during the backup", true,
       AtStep("KeepLocalFiles", Held(SettingsFile(clients[1]))), End::Stopped, kBackupFailed, closeAny, release,
       opened},
      {"a logo another program opened during its copy", true, AtStep("CopyLogos", Held(logo)), End::Stopped,
       kFileFailed, closeAny, release, opened},
      {"a settings file another program writes during the logo step", true,
       AtStep("CopyLogos", Held(SettingsFile(clients[0]), FILE_SHARE_READ)), End::Stopped,
       L"In " + SettingsFile(clients[0]) + L" kann nicht geschrieben werden", closeIt, release, opened},
      {"P: gone while the sync folders are made", true, AtStep("CreateSyncFolders", DriveGone()), End::Stopped,
       kFolderFailed, waitForP, release, driveWent},
      {"a database Tarvos Voro opened while the databases are copied", true,
       AtStep("CopyLocalDatabases", Held(data(clients[1]) + L"\\Stammdaten\\Projekt.3db")), End::Stopped,
       kDatabaseFailed, closeAny, release, opened},
      {"the manifest held by another program at the end", true,
       AtStep("PublishFinishedRegister", Held(L"p:\\Temp\\Shiftra\\Manifest.txt")), End::Stopped, kManifestFailed,
       closeAny, release, opened},
      {"the mark's passing file held by another program at the end", true,
       AtStep("PublishFinishedRegister", Held(mark + L".tmp")), End::Stopped, kMarkFailed, closeAny, release,
       opened},
      {"the window closed during the run", true,
       AtStep("CopyLogos",
              [this] {
                M().RequestStop();
                return Cause();
              }),
       End::Stopped, L"Umstellung auf Wunsch angehalten", L"Sp\u00E4ter erneut START", [](Cause&) {},
       "the user asked the run to stop"},
      // On the follow PC.
      {"the register Tarvos Voro opened during the fetch", false,
       AtStep("FetchClientRegister", Held(Register(), FILE_SHARE_READ)), End::Stopped, kFetchFailed, closeAny,
       release, opened},
      {"a settings file cut short on its way here", false, CutOnTheWay(L"AktMandant.fen"), End::Stopped,
       L"Einstellungen: hier fehlen oder weichen ab", waitForP, release, cutShort},
      // Messages no arrangement of files reaches here:
      // - "Bei Data-Ordner stimmt Länge nicht" from the data copy and the logo
      //   step, a client name or data folder that leads out of its folder at
      //   the logo or sync folder step, "User-Name ist als Ordnername nicht
      //   zulässig" at the sync folders: the checks ask the same of the same
      //   register and name before.
      // - "In <Mandanten.ini> kann nicht geschrieben werden" from a client's
      //   data folder written back as its fallback: every client's VoroIniPfad
      //   is checked first, so no fallback is written.
      // - "Die angepasste Mandanten.ini liest sich anders, als sie geschrieben
      //   wurde": the stage is written by the reader's own rules and read back
      //   at once; only another program writing it in between reaches it.
      // - "Datei auf P: weicht von ihrer Quelle ab", "Datenbank ist nicht
      //   vollständig angekommen", "Mandanten.ini ist nicht vollständig
      //   angekommen", "die Kopie auf P: weicht ab": CopyFile said it copied
      //   and the copy differs; the drives here either fail the copy or keep
      //   it whole.
      // - "Auf C: sind nur ... frei" (follow PC): C: is the build machine's
      //   disk, which no test fills; P:'s row is the same message.
      // - Any other error that leaves a step than a refused write: none is
      //   thrown by the steps.
      // The same words as a row above, from another place (reached by the
      // interruption matrix): the data copy's journal not written (as the
      // manifest), P:'s version of a file not put beside (as a logo), a
      // database kept before it is replaced (as the settings' backup), P:
      // gone at a later step (as at the data copy).
  };
}

void FaultWizardTest::RunStopRow(const StopRow& row) {
  using End = shiftra::Migration::Outcome;
  SCOPED_TRACE(std::string(row.master ? "master, " : "follow, ") + row.what);
  Fresh();
  MakeInstallation(Plan());
  if (!row.master) {
    ASSERT_TRUE(MasterDoneNowFollowMachine());
  }
  ExpectUnseenByChecks(row.end, row.unseen);
  Cause cause = row.cause();
  auto lastText = [this] { return messages_.empty() ? std::wstring() : messages_.back().text; };
  // Both PCs' files and P:, for the check-only run, which changes none.
  auto everything = [this] {
    Snapshot s = Local();
    for (auto& file : TakeSnapshot({{"p", DriveP::Folder()}, {"sync", L"c:\\pTarvosSynch"}})) s.insert(file);
    return s;
  };
  std::wstring predicted;
  if (row.end == End::NotStarted) {
    const Snapshot before = everything();
    M().SetCheckOnly(true);
    const Outcome check = Run(row.master);
    M().SetCheckOnly(false);
    EXPECT_EQ(check.end, End::NotStarted) << "the check-only run";
    predicted = lastText();
    EXPECT_EQ(UnexpectedChanges(before, everything(), {}), std::vector<std::string>{}) << "the check-only run";
  }
  const Outcome stopped = Run(row.master);
  M().SetStepHook(nullptr);
  EXPECT_EQ(stopped.end, row.end);
  ASSERT_FALSE(messages_.empty());
  const Told told = messages_.back();
  SCOPED_TRACE("told: " + U8(told.text));
  EXPECT_EQ(told.text.find(row.says), 0u);
  if (row.end == End::NotStarted) {
    EXPECT_EQ(WithoutAmounts(predicted), WithoutAmounts(told.text)) << "the check-only run said " << U8(predicted);
  }
  // A report or script that finds the words of success has one.
  EXPECT_EQ(told.text.find(L"Verarbeitung OK"), std::wstring::npos);
  // What to do, and then to start again.
  EXPECT_NE(told.text.find(row.advice), std::wstring::npos) << U8(row.advice);
  EXPECT_TRUE(std::any_of(std::begin(kStartAgain), std::end(kStartAgain),
                          [&](const wchar_t* words) { return told.text.find(words) != std::wstring::npos; }));
  if (told.kind == Told::StepError) {
    EXPECT_NE(told.text.back(), L'.') << "the message window adds the full stop";
  } else {
    EXPECT_EQ(told.text.back(), L'.') << "a message box's text ends with its full stop";
  }
  row.fix(cause);
  const Outcome again = Run(row.master);
  EXPECT_TRUE(again.ok) << "done as the message says: " << U8(lastText());
  cause.reset();
  if (!row.master) MasterMachine();
}

// Every message that can stop a master or follow run names what to do about
// it, and doing just that, the same run again finishes. The cause of each is
// made on a fresh installation; a stop in a check is also what the check-only
// run (/pruefen) says, and that run changes nothing.
TEST_F(FaultWizardTest, EveryStopSaysWhatToDoAndDoingItFinishes) {
  // robocopy's waits between tries of a held file, short.
  SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_WAIT_MS", L"10");
  for (const StopRow& row : StopRows())
    if (!row.smallDrive) RunStopRow(row);
  SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_WAIT_MS", nullptr);
}

TEST_F(FaultWizardTest, SmallDriveEveryStopSaysWhatToDoAndDoingItFinishes) {
  if (!SmallDrive::Here())
    GTEST_SKIP() << "P: is a large drive here; scripts/small-drive.sh runs this on a small one";
  for (const StopRow& row : StopRows())
    if (row.smallDrive) RunStopRow(row);
}

// ---- client register -------------------------------------------------------

std::string Utf16LeWithBom(const std::string& ansi) {
  std::wstring wide = fen::ToWide(ansi);
  std::string out = "\xFF\xFE";
  for (wchar_t c : wide) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>((c >> 8) & 0xFF));
  }
  return out;
}

TEST_F(FaultWizardTest, ClientRegisterContents) {
  const std::string umlauts = fen::Utf8ToAnsi("M\xC3\xBCller & S\xC3\xB6hne");
  const std::string slash = fen::Utf8ToAnsi(
      "Nord/S\xC3\xBC"
      "d");
  const std::string many = [] {
    std::string keys;
    for (int k = 0; k < 500; ++k) keys += "Schluessel" + std::to_string(k) + "=Wert " + std::to_string(k) + "\r\n";
    return keys;
  }();
  const std::string longValue = "Notiz=" + std::string(10000, 'n') + "\r\n";
  struct Row {
    const char* what;
    std::vector<std::string> clients;
    // The register as written from the installation's one; empty function: as built.
    std::function<std::string(const std::string& built)> reg;
    bool ok;
    std::wstring says;
  } rows[] = {
      {"missing", {"Eins"}, [](const std::string&) { return std::string("<none>"); }, false, kNoRegister},
      {"empty", {"Eins"}, [](const std::string&) { return std::string(); }, false, kNoRegister},
      {"no sections",
       {"Eins"},
       [](const std::string&) { return std::string("; Kommentar\r\nVoroIniPfad=c:\\x\\y\r\n"); },
       false,
       kNoRegister},
      {"only blank lines",
       {"Eins"},
       [](const std::string&) { return std::string("\r\n\r\n   \r\n\t\r\n"); },
       false,
       kNoRegister},
      {"UTF-16 LE with BOM",
       {"Eins", "Zwei"},
       [](const std::string& built) { return Utf16LeWithBom(built); },
       true,
       L""},
      {"a duplicate section",
       {"Eins", "Zwei"},
       [](const std::string& built) { return built + "[Eins]\r\nNochmal=1\r\n"; },
       true,
       L""},
      {"a section with 500 keys",
       {"Eins", "Zwei"},
       [&](const std::string& built) { return built + many; },
       true,
       L""},
      {"a value of 10,000 characters",
       {"Eins", "Zwei"},
       [&](const std::string& built) { return built + longValue; },
       true,
       L""},
      {"names with blanks and umlauts", {"Muster GmbH", umlauts}, nullptr, true, L""},
      // A name that cannot be a file name is refused before anything moves.
      {"a name with /",
       {"Muster GmbH", slash},
       nullptr,
       false,
       L"Der Mandant \"Nord/S\u00FCd\" kann nicht verwendet werden"},
      {"a device name",
       {"Muster GmbH"},
       [](const std::string& built) { return built + "[CON]\r\n"; },
       false,
       L"Der Mandant \"CON\" kann nicht verwendet werden"},
      // No such folder: stopped before anything is copied.
      {"a data folder of 10,000 characters",
       {"Eins"},
       [](const std::string&) { return "[Eins]\r\nVoroIniPfad=c:\\" + std::string(10000, 'd') + "\\Eins\r\n"; },
       false,
       L"Der Ordner, den die Umstellung kopiert, ist nicht da: c:\\ddd"},
  };
  for (const Row& row : rows) {
    Fresh();
    MakeInstallation(Plan(row.clients));
    if (row.reg) {
      std::string text = row.reg(ReadBytes(Register()));
      if (text == "<none>")
        DeleteFileW(Register().c_str());
      else
        WriteBytes(Register(), text);
    }
    RunCase(true, row.what, nullptr, row.ok, row.says, {kSettingsFiles});
    if (!row.ok) {
      EXPECT_FALSE(Exists(L"p:\\Temp\\Mandanten.ini")) << row.what;
    }
  }
  // What the published copy keeps of the long rows: every key, every character.
  Fresh();
  MakeInstallation(Plan({"Eins"}));
  WriteBytes(Register(), ReadBytes(Register()) + many + longValue);
  ASSERT_TRUE(Run(true).ok);
  IniAccessor published("p:\\Temp\\Mandanten.ini");
  EXPECT_EQ(published.ReadString("Eins", "Schluessel499", ""), "Wert 499");
  EXPECT_EQ(published.ReadString("Eins", "Notiz", ""), std::string(10000, 'n'));
  EXPECT_EQ(published.ReadSectionKeys("Eins").size(), 1u + 500u + 1u + 2u);
}

// A register kept by hand: comments, blank lines, lines before the first
// section, a repeated section. The register published on P: holds them all
// as they were, only the keys the run sets changed; what the product reads
// from it is the local register, adjusted; a follow PC takes it as it is.
TEST_F(FaultWizardTest, AHandKeptRegisterReachesPAsItWas) {
  Fresh();
  InstallationPlan plan = Plan();
  MakeInstallation(plan);
  const std::string head = "; Mandanten der Firma, von Hand gepflegt\r\nStand=2026\r\n\r\n",
                    tail = "\r\n; erledigt\r\n[" + plan.clients[0] + "]\r\nVoroIniPfad=c:\\doppelt\r\n";
  const std::string kept = head + ReadBytes(Register()) + tail;
  WriteBytes(Register(), kept);
  const Originals originals = Remember();
  const Outcome master = Run(true);
  ASSERT_TRUE(master.ok) << U8(master.texts.empty() ? L"" : master.texts.back());
  EXPECT_EQ(MissingAfterMaster(originals), std::vector<std::string>{});
  const std::string published = ReadBytes(L"p:\\Temp\\Mandanten.ini");
  EXPECT_EQ(published.find(head), 0u) << published;
  EXPECT_EQ(published.rfind(tail), published.size() - tail.size()) << published;

  shiftra::Profile local, onP;
  local.Parse(kept);
  onP.Parse(published);
  ASSERT_EQ(onP.Sections(), local.Sections());
  for (const std::wstring& client : local.Sections()) {
    SCOPED_TRACE(U8(client));
    std::map<std::wstring, std::wstring> expected, read;
    for (const std::wstring& key : local.Keys(client)) local.Find(client, key, expected[key]);
    std::wstring& data = expected[L"VoroIniPfad"];
    while (!data.empty() && data.back() == L'\\') data.pop_back();
    if (!data.empty()) data[0] = L'p';
    expected[L"UserAPName"] = user_;
    expected[L"pCloud"] = L"1";
    for (const std::wstring& key : onP.Keys(client)) onP.Find(client, key, read[key]);
    EXPECT_EQ(read, expected);
  }

  ASSERT_TRUE(FollowMachine());
  const Outcome follow = Run(false);
  ASSERT_TRUE(follow.ok) << U8(follow.texts.empty() ? L"" : follow.texts.back());
  EXPECT_EQ(ReadBytes(Register()), published);
}

// Client names come from the register, on a follow PC from the cloud drive:
// a name that cannot be a file name, or a data folder whose last name cannot
// be a folder name, stops both runs before anything is written, with a
// message naming the client. Snapshot of the whole sandbox around the
// settings folder and of the program folder.
TEST_F(FaultWizardTest, NamesFromTheRegisterNeverLeadOutOfTheirFolders) {
  struct Row {
    std::string section;   // added to the register
    std::string dataName;  // last name of its data folder ("" : a fine one)
    std::wstring says;     // "" : the run finishes
  } rows[] = {
      {"a\\..\\x", "", L"Der Mandant \"a\\..\\x\" kann nicht verwendet werden"},
      {"..", "", L"Der Mandant \"..\" kann nicht verwendet werden"},
      {".", "", L"Der Mandant \".\" kann nicht verwendet werden"},
      {"A:B", "", L"Der Mandant \"A:B\" kann nicht verwendet werden"},
      {"CON", "", L"Der Mandant \"CON\" kann nicht verwendet werden"},
      {"x/y", "", L"Der Mandant \"x/y\" kann nicht verwendet werden"},
      {std::string(300, 'm'), "", L"kann nicht verwendet werden: sein Name ist zu lang"},
      {"Gut", "..", L"Der Mandant \"Gut\" kann nicht verwendet werden: der Name seines Datenordners"},
      {"Gut", "A:B", L"Der Mandant \"Gut\" kann nicht verwendet werden: der Name seines Datenordners"},
      // Windows' profile reader passes over a section without a name.
      {"", "", L""},
  };
  auto around = [this] {
    Snapshot s = TakeSnapshot({{"sandbox", Root()}, {"sync", L"c:\\pTarvosSynch"}});
    AddFlatFiles(s, "prog", ExeFolder());
    return s;
  };
  for (const Row& row : rows) {
    for (bool master : {true, false}) {
      const std::string what =
          (master ? "master, [" : "follow, [") + row.section.substr(0, 20) + "] " + row.dataName;
      SCOPED_TRACE(what);
      Fresh();
      MakeInstallation(Plan({"Eins"}));
      const std::string section = "[" + row.section + "]\r\nVoroIniPfad=" + Ansi(DataRoot()) + "\\" +
                                  (row.dataName.empty() ? "Eins" : row.dataName) + "\r\npCloud=1\r\n";
      if (master) {
        WriteBytes(Register(), ReadBytes(Register()) + section);
      } else {
        // The bad name reaches the follow PC in the register on P:.
        ASSERT_TRUE(MasterDoneNowFollowMachine());
        WriteBytes(L"p:\\Temp\\Mandanten.ini", ReadBytes(L"p:\\Temp\\Mandanten.ini") + section);
      }
      Snapshot before = around();
      Outcome o = Run(master);
      if (row.says.empty()) {
        EXPECT_TRUE(o.ok);
        continue;
      }
      EXPECT_FALSE(o.ok);
      ASSERT_FALSE(o.texts.empty());
      EXPECT_NE(o.texts.back().find(row.says), std::wstring::npos) << U8(o.texts.back());
      // Only the run's own report, which lies on P: here, may be new.
      EXPECT_EQ(UnexpectedChanges(before, around(), {"sandbox\\localappdata\\Shiftra\\"}),
                std::vector<std::string>{});
      TallyCase(o.ok, false);
    }
  }
}

// A user whose profile folder holds a letter the ANSI code page lacks: the
// run works in the real folder (by its short name); where Windows has no
// short name for it, the run says so before it starts.
TEST_F(FaultWizardTest, AProfileFolderTheCodePageCannotHold) {
  Fresh();
  const std::wstring profile = Root() + L"\u0141ukasz\\Roaming";
  InstallationPlan plan = Plan({"Eins"});
  plan.appData = profile;
  MakeInstallation(plan);
  machineAppData_ = profile;
  SetEnvironmentVariableW(L"APPDATA", profile.c_str());
  Originals originals = Remember();
  Outcome o = Run(true);
  EXPECT_TRUE(o.ok) << U8(o.texts.empty() ? L"" : o.texts.back());
  EXPECT_EQ(MissingAfterMaster(originals), std::vector<std::string>{});
  // Nothing landed in a look-alike folder without the letter.
  EXPECT_FALSE(Exists(Root() + L"Lukasz"));

  Fresh();
  MakeInstallation(Plan({"Eins"}));
  const std::wstring nowhere = Root() + L"nirgends\\\u0141ukasz";  // no such folder, so no short name
  SetEnvironmentVariableW(L"APPDATA", nowhere.c_str());
  Snapshot before = Local();
  o = Run(true);
  EXPECT_FALSE(o.ok);
  ASSERT_EQ(o.texts.size(), 1u);
  EXPECT_NE(o.texts[0].find(nowhere), std::wstring::npos) << U8(o.texts[0]);
  EXPECT_NE(o.texts[0].find(L"(APPDATA)"), std::wstring::npos) << U8(o.texts[0]);
  EXPECT_EQ(MovedToP(), std::vector<std::string>{}) << "told before anything moves";
  EXPECT_EQ(UnexpectedChanges(before, Local(), {}), std::vector<std::string>{});
}

TEST_F(FaultWizardTest, ClientRegisterHeldOpenByAnotherProgram) {
  for (bool master : {true, false}) {
    Fresh();
    MakeInstallation(Plan());
    Snapshot before = Local();
    Outcome o;
    {
      HeldOpen lock(Register(), false);
      ASSERT_TRUE(lock.ok());
      o = Run(master);
    }
    Check(master ? "master" : "follow", before, o, false, kNoRegister, {});
  }
}

// ---- settings files and the active client ----------------------------------

TEST_F(FaultWizardTest, SettingsFilesAndActiveClient) {
  const std::vector<std::string> clients = {"Eins", "Zwei"};
  const std::wstring active = CurrentSettings() + L"\\AktMandant.fen";
  struct Row {
    const char* what;
    Change change;
    Hold hold;
    bool ok;
    std::wstring says;
    std::vector<std::string> mayChange;
  } rows[] = {
      {"a client's settings file missing",
       [&] { DeleteFileW(SettingsFile("Zwei").c_str()); },
       nullptr,
       true,
       L"",
       {kSettingsFiles}},
      // Held without share rights, it cannot even be kept: the run stops first.
      {"a settings file held without share rights",
       nullptr,
       Holding<HeldOpen>(SettingsFile("Zwei"), false),
       false,
       kBackupFailed,
       {}},
      {"a settings file held by a writer that lets others read",
       nullptr,
       Holding<HeldOpen>(SettingsFile("Eins"), false, DWORD{FILE_SHARE_READ}),
       false,
       kCannotWrite,
       {}},
      {"AktMandant.fen missing",
       [&] { DeleteFileW(active.c_str()); },
       nullptr,
       true,
       L"",
       {kSettingsFiles, "voro\\AktMandant.fen"}},
      // The settings folder cannot be copied whole while the file is held.
      {"AktMandant.fen held without share rights",
       nullptr,
       Holding<HeldOpen>(active, false),
       false,
       kBackupFailed,
       {}},
      {"AktMandant.fen names a client that is gone",
       [&] { WriteBytes(active, "[Mandant]\r\naktiv=Geloescht\r\n"); },
       nullptr,
       true,
       L"",
       {kSettingsFiles}},
  };
  for (const Row& row : rows) {
    Fresh();
    MakeInstallation(Plan(clients));
    if (row.change) row.change();
    RunCase(true, row.what, row.hold, row.ok, row.says, row.mayChange);
  }
}

// ---- files to copy ---------------------------------------------------------

TEST_F(FaultWizardTest, FilesToCopy) {
  const std::vector<std::string> clients = {"Eins", "Zwei"};
  struct Row {
    const char* what;
    std::function<void(InstallationPlan&)> where;  // moves the installation's folders
    std::function<void(const InstallationPlan&)> change;
    std::function<std::shared_ptr<void>(const InstallationPlan&)> hold;
    bool ok;
    std::wstring says;
    std::vector<std::string> mayChange;
  } rows[] = {
      {"a logo missing",
       nullptr,
       [](const InstallationPlan& s) { DeleteFileW((s.imageRoot + L"\\Eins\\Logo2Pfad.png").c_str()); },
       nullptr,
       true,
       L"",
       {kSettingsFiles}},
      {"a logo locked",
       nullptr,
       nullptr,
       [](const InstallationPlan& s) {
         return std::shared_ptr<void>(
             std::make_shared<HeldOpen>(s.imageRoot + L"\\Eins\\FussLogo1Pfad.png", false));
       },
       false,
       kFileFailed,
       {"voro\\VoroAppData_Eins"}},
      {"a database missing",
       nullptr,
       [](const InstallationPlan& s) { DeleteFileW((s.dataRoot + L"\\Zwei\\Stammdaten\\Projekt.3db").c_str()); },
       nullptr,
       true,
       L"",
       {kSettingsFiles}},
      {"a database locked",
       nullptr,
       nullptr,
       [](const InstallationPlan& s) {
         return std::shared_ptr<void>(
             std::make_shared<HeldOpen>(s.dataRoot + L"\\Zwei\\Stammdaten\\Doku.3db", false));
       },
       false,
       kCopyFailed,
       {}},
      {"paths with blanks and umlauts",
       [](InstallationPlan& s) {
         s.dataRoot =
             s.dataRoot.substr(0, s.dataRoot.rfind(L'\\')) + L"\\x\\Daten f\u00FCr M\u00FCller\\Voro 4000";
         s.imageRoot =
             s.imageRoot.substr(0, s.imageRoot.rfind(L'\\')) + L"\\x\\Bilder \u00C4\u00D6\\Gr\u00F6\u00DFe";
       },
       nullptr,
       nullptr,
       true,
       L"",
       {kSettingsFiles}},
      {"a logo entry and a data folder ending in a backslash",
       nullptr,
       [this](const InstallationPlan& s) {
         IniAccessor(Ansi(SettingsFile("Eins"))).WriteString("EZ", "Pfad", Ansi(s.imageRoot + L"\\Eins\\"));
         IniAccessor(Ansi(Register())).WriteString("Zwei", "VoroIniPfad", Ansi(s.dataRoot + L"\\Zwei\\"));
       },
       nullptr,
       true,
       L"",
       {kSettingsFiles}},
      {"paths longer than 260 characters",
       [](InstallationPlan& s) {
         std::wstring deep = s.dataRoot.substr(0, s.dataRoot.rfind(L'\\')) + L"\\x";
         while (deep.size() < 270) deep += L"\\Ordner mit langem Namen";
         s.dataRoot = deep + L"\\Daten";
         s.imageRoot = deep + L"\\Bilder";
       },
       nullptr,
       nullptr,
       true,
       L"",
       {kSettingsFiles}},
  };
  for (const Row& row : rows) {
    Fresh();
    InstallationPlan plan = Plan(clients);
    if (row.where) row.where(plan);
    MakeInstallation(plan);
    if (row.change) row.change(plan);
    RunCase(true, row.what, row.hold ? [&] { return row.hold(plan); } : Hold(), row.ok, row.says, row.mayChange);
  }
}

// ---- user names ------------------------------------------------------------

TEST_F(FaultWizardTest, UserNames) {
  struct Row {
    std::wstring name;
    bool ok;
    std::wstring says;
  } rows[] = {
      {L"", false, kEmptyUser},
      {L"a\\b", false, kBadUser},
      {L"a/b", false, kBadUser},
      {L"a:b", false, kBadUser},
      {L"a*b", false, kBadUser},
      {L"a?b", false, kBadUser},
      {L"a\"b", false, kBadUser},
      {L"a<b", false, kBadUser},
      {L"a>b", false, kBadUser},
      {L"a|b", false, kBadUser},
      {L"..", false, kBadUser},
      {L".", false, kBadUser},
      {L"c:", false, kBadUser},
      {L"tab\tname", false, kBadUser},
      {L"\u0416ukov", false, kBadUser},  // a letter the ANSI code page lacks
      // Windows would drop a trailing blank or dot and take the name of a
      // device for the device: p:\\pTarvosSynch\\<name> would not be the user's.
      {L"   ", false, kBadUser},
      {L"Anna ", false, kBadUser},
      {L"Anna.", false, kBadUser},
      {L"CON", false, kBadUser},
      {L"nul.txt", false, kBadUser},
      {L"Com1", false, kBadUser},
      {L"LPT9.log", false, kBadUser},
      {L"AUX", false, kBadUser},
      {L"prn", false, kBadUser},
      {L"Konsole", true, L""},
      // The profile reader drops a leading blank: the product would read
      // "Anna" and look for a folder that is not the user's.
      {L" Anna", false, kBadUser},
      // p:\\pTarvosSynch\\<name> must stay within what CreateDirectory takes.
      {std::wstring(231, L'u'), true, L""},
      {std::wstring(232, L'u'), false, kLongUser},
      {std::wstring(300, L'u'), false, kLongUser},
  };
  for (const Row& row : rows) {
    for (bool master : {true, false}) {
      if (row.ok && !master) continue;  // a follow run needs a master run first
      Fresh();
      MakeInstallation(Plan({"Eins"}));
      user_ = row.name;
      const std::string what =
          U8(row.name.size() > 20 ? row.name.substr(0, 20) + L"..." : row.name) + (master ? " master" : " follow");
      RunCase(master, what, nullptr, row.ok, row.says, {kSettingsFiles});
      if (!row.ok) {
        EXPECT_EQ(MovedToP(), std::vector<std::string>{}) << what;
        EXPECT_FALSE(Ticked(shiftra::Box::ClientCount)) << what;
      }
    }
  }
}

}  // namespace
