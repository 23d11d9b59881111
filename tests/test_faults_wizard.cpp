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

#include "Claim.h"
#include "FaultMatrix.h"
#include "Fenstrings.h"
#include "Iniaccessor.h"
#include "Initexte.h"
#include "Profile.h"
#include "Proof.h"
#include "ShiftraFixture.h"
#include "StopTexts.h"
#include "Undo.h"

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

// Local paths a run may change, as snapshot prefixes.
const std::string kSettingsFiles = "voro\\VoroAppData_";   // logo entries rewritten
const std::string kAllSettings = "voro\\";                 // fetched from P:
const std::string kLocalRegister = "prog\\Mandanten.ini";  // fetched (and its .bak)
const std::string kBackups = "prog\\Mandanten.ini.";       // what a run keeps before it changes the register

// A fault that changes the installation before the run, or one that holds a
// file while the run lasts (set up after the snapshot, released before the check).
using Change = std::function<void()>;
using Hold = std::function<std::shared_ptr<void>()>;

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
      if (file.rfind("Mandanten.", 0) == 0) RemoveTree(ExeFolder() + W(file));
    for (const wchar_t* folder : {L"Voro4000Data", L"Bilder", L"appdata", L"folge", L"x", L"master-sync"})
      RemoveTree(Root() + folder);
    MakeFolders(AppData());
    machineAppData_ = AppData();
    SetEnvironmentVariableW(L"APPDATA", AppData().c_str());
    SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_EXIT", nullptr);
    M().SetStepHook(nullptr);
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

  // Takes drive P: away when the sequence is about to run `step`.
  void TakeDriveAwayAt(const std::string& step) {
    M().SetStepHook([step](const char* now) {
      if (step == now) DriveP::TakeAway();
    });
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
      IniAccessor settings(A(SettingsFile(client)));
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
      if (SectionOf(ReadBytes(L"p:\\Temp\\Mandanten.ini"), client).find("\nUserAPName=" + A(user_) + "\r\n") ==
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
        if (file.back() != '\\' && ReadBytes(OnP(parent) + L"\\" + W(file)) != ReadBytes(parent + L"\\" + W(file)))
          missing.push_back("data " + file);
    }
    for (const auto& [where, bytes] : before.logos) {
      const FileEntry& e = kFileEntries[where.second];
      std::string now = IniAccessor(A(SettingsFile(where.first))).ReadString(e.section, e.key, "");
      if (now.compare(0, 3, "p:\\") != 0 || ReadBytes(fen::ToWide(now)) != bytes)
        missing.push_back("logo " + where.first + " " + e.section + e.key + " -> " + now);
    }
    for (const auto& [copy, bytes] : before.databases)
      if (ReadBytes(copy) != bytes) missing.push_back("database " + U8(copy));
    // The settings folder as it was copied: files made later (the active
    // client, settled when the databases are copied) are not in it.
    for (const std::string& file : before.settings)
      if (file.back() != '\\' &&
          ReadBytes(L"p:\\Temp\\Voro\\" + W(file)) != ReadBytes(CurrentSettings() + L"\\" + W(file)))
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
  // The fault: holds a file, blocks a folder, or takes the drive away at a
  // step; what it returns is released (or undone) before the second start.
  using Fault = std::function<std::shared_ptr<void>()>;
  auto driveGoneAt = [this](const char* step) -> Fault {
    return [this, step] {
      TakeDriveAwayAt(step);
      return std::shared_ptr<void>(nullptr, [](void*) { DriveP::GiveBack(); });
    };
  };
  auto held = [](std::function<std::wstring()> file) -> Fault {
    return [file] {
      std::wstring path = file();
      if (!Exists(path)) WriteBytes(path, "");
      auto lock = std::make_shared<HeldOpen>(path, false);
      EXPECT_TRUE(lock->ok()) << U8(path);
      return std::shared_ptr<void>(lock);
    };
  };
  auto blocked = [](const std::wstring& folder) -> Fault {
    return [folder] {
      WriteBytes(folder, "eine Datei, wo ein Ordner hingeh\xC3\xB6rt");
      return std::shared_ptr<void>(nullptr, [folder](void*) { DeleteFileW(folder.c_str()); });
    };
  };
  struct Row {
    bool master;
    std::string what;
    Fault fault;
    std::wstring says;
    std::vector<std::string> mayChange;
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
         auto lock = std::make_shared<HeldOpen>(std::wstring(shiftra::kClaimFile), false);
         EXPECT_TRUE(lock->ok());
         return std::shared_ptr<void>(lock);
       },
       L"p:\\Temp\\Shiftra\\MASTER PC.txt kann nicht gelesen werden",
       {}},
      {true, "drive gone at CopyDataFolder", driveGoneAt("CopyDataFolder"), kNoDrive, {}},
      {true, "drive gone at PublishClientRegister", driveGoneAt("PublishClientRegister"), kFileFailed, {}},
      {true, "drive gone at KeepLocalFiles", driveGoneAt("KeepLocalFiles"), kFileFailed, {}},
      {true, "drive gone at CopyLogos", driveGoneAt("CopyLogos"), kFileFailed, {}},
      {true,
       "drive gone at AdjustClientRegister",
       driveGoneAt("AdjustClientRegister"),
       kNoDrive,
       {kSettingsFiles}},
      {true, "drive gone at CopySettingsToCloud", driveGoneAt("CopySettingsToCloud"), kNoDrive, {kSettingsFiles}},
      {true, "drive gone at CreateSyncFolders", driveGoneAt("CreateSyncFolders"), kFolderFailed, {kSettingsFiles}},
      {true,
       "drive gone at CopyLocalDatabases",
       driveGoneAt("CopyLocalDatabases"),
       kFolderFailed,
       {kSettingsFiles}},
      {true,
       "drive gone at PublishFinishedRegister",
       driveGoneAt("PublishFinishedRegister"),
       kManifestFailed,
       {kSettingsFiles}},
      {true, "probe p:\\Test.txt held", held([] { return std::wstring(L"p:\\Test.txt"); }), kNoDrive, {}},
      // A file there that no run wrote goes beside the copy: held, it cannot.
      {true,
       "a database in the data copy held",
       held([&] { return OnP(DataRoot()) + L"\\" + first + L"\\Stammdaten\\Doku.3db"; }),
       kFileFailed,
       {}},
      {true,
       "a logo's copy on its way held",
       held([&] { return OnP(DataRoot()) + L"\\" + first + L"\\Logo1Pfad.png.shiftra"; }),
       kFileFailed,
       {}},
      {true,
       "a settings file in p:\\Temp\\Voro held",
       held([&] { return L"p:\\Temp\\Voro\\VoroAppData_" + fen::ToWide(clients[0]) + L".fen"; }),
       kFileFailed,
       {kSettingsFiles}},
      {true,
       "a file where p:\\pTarvosSynch belongs",
       blocked(L"p:\\pTarvosSynch"),
       kFolderFailed,
       {kSettingsFiles}},
      {true,
       "a file where a local sync folder belongs",
       blocked(L"c:\\pTarvosSynch\\SQL_DB"),
       kFolderFailed,
       {kSettingsFiles}},
      {true, "drive gone at CheckTextEncoding", driveGoneAt("CheckTextEncoding"), kNoDrive, {}},
      {true,
       "the claim's passing name held",
       held([] { return std::wstring(shiftra::kClaimFile) + L".tmp"; }),
       L"P: konnte nicht f\u00FCr diesen MASTER PC belegt werden",
       {}},
      {true,
       "the record of the run on P: held",
       held([] { return std::wstring(L"p:\\Temp\\Shiftra\\Manifest-Lauf.txt"); }),
       kManifestFailed,
       {}},
      {true,
       "the mark's temporary file held",
       held([] { return std::wstring(L"p:\\Temp\\Mandanten.ini.tmp"); }),
       kMarkFailed,
       {kSettingsFiles}},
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
      {false, "drive gone at KeepLocalFiles", driveGoneAt("KeepLocalFiles"), kFetchFailed, {}},
      {false, "drive gone at FetchClientRegister", driveGoneAt("FetchClientRegister"), kFetchFailed, {}},
      {false, "drive gone at FetchSettings", driveGoneAt("FetchSettings"), kNoDrive, {kLocalRegister}},
      {false,
       "drive gone at CreateSyncFolders",
       driveGoneAt("CreateSyncFolders"),
       kFolderFailed,
       {kLocalRegister, kAllSettings}},
      {false,
       "drive gone at CopyLocalDatabases",
       driveGoneAt("CopyLocalDatabases"),
       kFolderFailed,
       {kLocalRegister, kAllSettings}},
      {false,
       "the published register held",
       held([] { return std::wstring(L"p:\\Temp\\Mandanten.ini"); }),
       L"p:\\Temp\\Mandanten.ini kann nicht gelesen werden",
       {}},
      {false,
       "a settings file not uploaded yet",
       [this] {
         const std::wstring file = L"p:\\Temp\\Voro\\AktMandant.fen", aside = Root() + L"aside.fen";
         EXPECT_TRUE(MoveFileW(file.c_str(), aside.c_str()));
         return std::shared_ptr<void>(nullptr, [file, aside](void*) { MoveFileW(aside.c_str(), file.c_str()); });
       },
       kWaitForUpload,
       {}},
      {false,
       "the published active-client file held",
       held([] { return std::wstring(L"p:\\Temp\\Voro\\AktMandant.fen"); }),
       kCopyFailed,
       {kLocalRegister, kAllSettings}},
      {false,
       "a database on P: held",
       held([&] { return OnP(DataRoot()) + L"\\" + first + L"\\Stammdaten\\Doku.3db"; }),
       kDatabaseFailed,
       {kLocalRegister, kAllSettings}},
      {false,
       "a file where a local sync folder belongs",
       blocked(L"c:\\pTarvosSynch\\SQL_DB"),
       kFolderFailed,
       {kLocalRegister, kAllSettings}},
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
    std::shared_ptr<void> cause = row.fault();
    Outcome o = Run(row.master);
    M().SetStepHook(nullptr);
    cause.reset();
    Check(what, before, o, false, row.says, row.mayChange);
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
         IniAccessor(A(Register())).WriteString(plan.clients[1], "VoroIniPfad", A(elsewhere));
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
  EXPECT_EQ(ReadBytes(folder + L"\\" + W(beside[0])), "im B\xC3\xBCro ge\xC3\xA4ndert");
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
  EXPECT_NE(again.texts.back().find(folder + L"\\" + W(beside[0])), std::wstring::npos) << U8(again.texts.back());
  shiftra::FileSizes manifest;
  ASSERT_TRUE(shiftra::ReadManifest(manifest));
  EXPECT_EQ(manifest[officeOnly.substr(3)], office.size());

  // Again: nothing on P: changes but the run's own files.
  const std::vector<std::string> onP = OnPWithoutReports();
  std::map<std::string, std::string> bytes;
  for (const std::string& file : onP) bytes[file] = ReadBytes(DriveP::Folder() + L"\\" + W(file));
  ASSERT_TRUE(DeleteFileW(L"p:\\Temp\\Mandanten.ini"));
  ASSERT_TRUE(Run(true).ok);
  EXPECT_EQ(OnPWithoutReports(), onP);
  for (const std::string& file : onP) {
    if (file != "Temp\\Mandanten.ini" && file.back() != '\\') {
      EXPECT_EQ(ReadBytes(DriveP::Folder() + L"\\" + W(file)), bytes[file]) << file;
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
         EXPECT_EQ(ReadBytes(machineAppData_ + L"\\Voro Sicherung\\" + W(kept[0])),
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
                    "[Firma]\r\nVoroIniPfad=" + A(firma) + "\r\nUserAPName=anna\r\npCloud=1\r\n");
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
      {"a client known only by MandPfadInt: the check and the run agree",
       [&] {
         const std::string folder = A(data(clients[1]));
         IniAccessor reg(A(Register()));
         reg.WriteString(clients[1], "VoroIniPfad", "");
         reg.WriteString(clients[1], "MandPfadInt", folder);
         const std::vector<std::string> onP = OnPWithoutReports();
         const Snapshot before = Local();
         for (bool checkOnly : {true, false}) {
           M().SetCheckOnly(checkOnly);
           const Outcome o = Run(true);
           M().SetCheckOnly(false);
           Check(checkOnly ? "the check" : "the run", before, o, false,
                 L"eingetragen ist nur MandPfadInt=" + W(folder) + L". VoroIniPfad=" + W(folder) +
                     L" dazuschreiben.",
                 {});
           EXPECT_EQ(OnPWithoutReports(), onP);
         }
         // Done as the message says, both go through.
         reg.WriteString(clients[1], "VoroIniPfad", folder);
         M().SetCheckOnly(true);
         messages_.clear();
         EXPECT_EQ(M().RunMaster(user_), shiftra::Migration::Outcome::Completed);
         M().SetCheckOnly(false);
         ASSERT_FALSE(messages_.empty());
         EXPECT_EQ(messages_.back().text, L"Pr\u00FCfung OK: Die Umstellung kann beginnen.");
         EXPECT_TRUE(Run(true).ok);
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
      {"a data folder of 10,000 characters",
       {"Eins"},
       [](const std::string&) { return "[Eins]\r\nVoroIniPfad=c:\\" + std::string(10000, 'd') + "\\Eins\r\n"; },
       false,
       kCopyFailed},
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
      const std::string section = "[" + row.section + "]\r\nVoroIniPfad=" + A(DataRoot()) + "\\" +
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
         IniAccessor(A(SettingsFile("Eins"))).WriteString("EZ", "Pfad", A(s.imageRoot + L"\\Eins\\"));
         IniAccessor(A(Register())).WriteString("Zwei", "VoroIniPfad", A(s.dataRoot + L"\\Zwei\\"));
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
