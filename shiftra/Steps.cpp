// The steps of both sequences.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>

#include "Claim.h"
#include "Fenappdata.h"
#include "Fenerror.h"
#include "Fenerrortext.h"
#include "Fenfiles.h"
#include "Fenhandles.h"
#include "Fennames.h"
#include "Fenpcloud.h"
#include "Fenstrings.h"
#include "Fentext.h"
#include "Files.h"
#include "Iniaccessor.h"
#include "Initexte.h"
#include "Migration.h"
#include "Profile.h"
#include "Robocopy.h"
#include "RunContext.h"
#include "Steps.h"

namespace shiftra {

namespace {

// The adjusted register on P: is also the mark of a finished master run: it
// is put there last, under a temporary name first.
const char kPublished[] = "p:\\Temp\\Mandanten.ini";
const char kPublishing[] = "p:\\Temp\\Mandanten.ini.tmp";

// Where the master prepares the adjusted register until it is published.
std::string StagedRegister() { return FenPfade().TempFolder() + "\\Shiftra\\Mandanten.ini"; }

std::string LocalRegister() { return FenPfade().ProgramFolder() + "\\Mandanten.ini"; }

const char kDatabaseFolder[] = "c:\\pTarvosSynch\\SQL_DB";
const char kUserFolders[] = "p:\\pTarvosSynch";

// A client's folder below the database folder; an empty name is the
// database folder itself.
std::string SyncFolderOf(const std::string& folderName) {
  return folderName.empty() ? std::string(kDatabaseFolder) : kDatabaseFolder + ("\\" + folderName);
}

std::wstring W(const std::string& ansi) { return fen::ToWide(ansi); }

// German literals live in the UTF-8 source; the steps work in ANSI.
std::string A(const char* utf8) { return fen::Utf8ToAnsi(utf8); }

// The system's own words for an error code, in the steps' ANSI text.
std::string Reason(DWORD error) { return fen::ToAnsi(fen::SystemMessage(error)); }

// A full drive is the likeliest cause of a failed write: the message says
// what is left on the target's drive.
std::string SpaceLeft(const std::string& target) {
  std::uint64_t free = 0;
  if (target.size() < 2 || target[1] != ':' || !FreeBytes(target.substr(0, 2) + "\\", free)) return {};
  return "\n\nAuf " + std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(target[0])))) +
         ": sind noch " + Amount(free) + " frei.";
}

// robocopy's closing account in its log: the lines after its last rule.
std::vector<std::string> CopySummary(const std::string& log) {
  std::string text;
  if (!ReadWhole(log, text)) return {};
  size_t rule = text.rfind("-----");
  std::vector<std::string> lines;
  if (rule == std::string::npos) return lines;
  for (size_t at = text.find('\n', rule); at != std::string::npos && lines.size() < 8;) {
    size_t end = text.find('\n', at + 1);
    std::string line = text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.find(" : ") != std::string::npos) lines.push_back(line.substr(line.find_first_not_of(' ')));
    at = end;
  }
  return lines;
}

struct LogoEntry {
  const char* section;
  const char* key;
};
const LogoEntry kLogoEntries[] = {
    {"Logo1", "Pfad"},         {"FussLogo1", "Pfad"},       {"Logo2", "Pfad"},
    {"RegieRechnung", "Pfad"}, {"RegieRechnung", "PfadFS"}, {"EZ", "Pfad"},
    {"ListeRap", "Pfad"},      {"ListeRap", "PfadFS"},      {"LogoAus1", "Pfad"},
};

// What the profile reader returns for the key, taken from the lines it gave;
// a value in quotes, which it would strip, is left to the reader itself.
std::string ValueOf(const Profile& profile, const std::string& file, const std::string& section,
                    const std::string& key) {
  std::wstring value;
  if (!profile.Find(W(section), W(key), value)) return {};
  if (!value.empty() && (value[0] == L'"' || value[0] == L'\''))
    return IniAccessor(file).ReadString(section, key, "");
  return fen::ToAnsi(value);
}

// A profile that can be written back whole: the reader returned all of it.
bool Readable(const Profile& profile) { return profile.TextEncoding() != Profile::Encoding::Other; }

// A register read once for many look-ups: each look-up through the profile
// functions reads the whole file again, which grows with the clients.
class RegisterRead {
 public:
  explicit RegisterRead(const IniMandant& reg)
      : reg_(reg), file_(reg.RegisterFile()), whole_(read_.Load(file_) && Readable(read_)) {}
  std::string Entry(const std::string& client, const char* key) const {
    return whole_ ? ValueOf(read_, file_, client, key) : reg_.ReadEntry(client, key);
  }

 private:
  const IniMandant& reg_;
  std::string file_;
  Profile read_;
  bool whole_;
};

// Paths and names compare as Windows does, without regard to case.
bool SameText(const std::string& a, const std::string& b) {
  return CompareStringOrdinal(W(a).c_str(), -1, W(b).c_str(), -1, TRUE) == CSTR_EQUAL;
}

// A logo keeps its name on P: unless a different file has it there: then it
// is "logo (2).bmp", "logo (3).bmp" … A file there with the same bytes is
// this logo (an earlier entry, or a run again after a stop): `there` says so.
std::string LogoOnP(const std::string& source, const std::string& folder, const std::string& name, bool& there) {
  const size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string suffix = name.substr(stem.size());
  for (int n = 1;; ++n) {
    const std::string path = folder + "\\" + (n == 1 ? name : stem + " (" + std::to_string(n) + ")" + suffix);
    there = IsFile(path) && SameContent(source, path);
    if (there || GetFileAttributesW(W(path).c_str()) == INVALID_FILE_ATTRIBUTES) return path;
  }
}

// "MASTER PC BUERO1 (Windows-Benutzer anna)"
std::wstring MasterOf(const Claim& claim) {
  return L"MASTER PC " + claim.pc + L" (Windows-Benutzer " + claim.user + L")";
}

// The settings file of a client, as TransferLogoFiles reads and writes it.
std::string SettingsFileFor(const std::string& client) {
  const std::string file = FenAppData::SettingsFileOf(client);
  return file.empty() ? file : FenStrings().NormalisePath(file);
}

// Each file a folder copy brings (relative paths below `target`) to the
// run's record, with the folders it makes for them.
void RecordFolderCopy(RunRecord& record, const std::wstring& target, const FileSizes& files,
                      void (RunRecord::*fact)(const std::wstring&)) {
  if (fact == &RunRecord::Changing) record.MakingFolder(target);
  for (const auto& [path, size] : files) {
    const std::wstring file = target + L"\\" + path;
    if (fact == &RunRecord::Changing)
      for (size_t at = target.size(); (at = file.find(L'\\', at + 1)) != std::wstring::npos;)
        record.MakingFolder(file.substr(0, at));
    (record.*fact)(file);
  }
}

bool OnDriveP(const std::string& path) {
  return path.size() >= 2 && (path[0] == 'p' || path[0] == 'P') && path[1] == ':';
}

// "1 Datei", "3 Dateien".
std::string CountOfFiles(size_t count) { return std::to_string(count) + (count == 1 ? " Datei" : " Dateien"); }

// For comparing paths as Windows does: without regard to case.
std::wstring Folded(std::wstring path) {
  CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
  return path;
}

// A path below p:\ inside the settings the master handed over.
bool IsSettingsOnP(const std::wstring& path) {
  return path.size() > 10 && CompareStringOrdinal(path.c_str(), 10, L"Temp\\Voro\\", 10, TRUE) == CSTR_EQUAL;
}

}  // namespace

// ---- shared by the steps ------------------------------------------------

bool RunContext::SplitPath(std::string path) {
  pathParts.clear();
  std::vector<char> buffer(path.begin(), path.end());
  buffer.push_back('\0');
  FenStrings strings;
  char* token = strings.NextToken(buffer.data(), "\\");
  pathParts.push_back(token ? token : "");
  if (token)
    while ((token = strings.NextToken(nullptr, "\\")) != nullptr) pathParts.push_back(token);
  return true;
}

bool RunContext::RunCopy(const std::string& source, const std::string& target, bool keepNewer, const Box* shown) {
  const std::string log = report.CopyLogPath();
  // The totals come from the listing CheckSpace took of the source.
  const FileSizes* listed = source == reads.dataFolder       ? &reads.dataFiles
                            : source == reads.settingsFolder ? &reads.settingsFiles
                                                             : nullptr;
  std::optional<ProgressShown> progress;
  std::optional<CopyWatch> watch;
  if (shown && !log.empty()) {
    progress.emplace(view, *shown);
    watch.emplace(W(log), listed ? listed->size() : 0, listed ? TotalSize(*listed) : 0);
  }
  RunResult result = RunRobocopy(W(source), W(target), W(log), keepNewer, [&] {
    if (!watch) return;
    watch->Poll();
    progress->Show(watch->Now());
  });
  if (result.started) {
    report.Detail("robocopy " + source + " -> " + target + ": Code " + std::to_string(result.exitCode));
    for (const std::string& line : CopySummary(log)) report.Detail("  " + line);
  }
  if (!result.started) {
    StepFailed(A("robocopy konnte nicht gestartet werden: ") + Reason(result.error) + "\n\n" + source + " -> " +
               target);
    return false;
  }
  if (!RobocopySucceeded(result)) {
    StepFailed(A("Kopieren fehlgeschlagen (robocopy-Code ") + std::to_string(result.exitCode) + ")\n\n" + source +
               " -> " + target + SpaceLeft(target));
    return false;
  }
  return true;
}

bool RunContext::DataFolders(std::string& source, std::string& target) {
  IniMandant reg;
  FenStrings strings;
  const std::string first = clients.empty() ? std::string() : clients.front();
  SplitPath(strings.NormalisePath(reg.ReadEntry(first, "VoroIniPfad")));
  const int n = static_cast<int>(pathParts.size());
  source = pathParts[0];
  target = "p:";
  for (int i = 1; i <= n - 2; ++i) {
    source += "\\" + pathParts[i];
    target += "\\" + pathParts[i];
  }
  return strings.CountChar(target, '\\') != 0;
}

bool RunContext::ProvenSame(const std::string& source, const std::string& copy, std::uint64_t* size) {
  ProofTimer timing(report);
  return SameContent(source, copy, size);
}

bool RunContext::ProvenSameSize(const std::string& source, const std::string& copy) {
  ProofTimer timing(report);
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
    reads.dataFolder.clear();
  } else {
    files = FilesBelow(source, newerKept ? &times : nullptr);
  }
  NewerKept kept{&times, {}};
  const std::vector<std::wstring> differ =
      Differences(source, files, target, byContent, newerKept ? &kept : nullptr);
  if (!differ.empty()) {
    StepFailed(W(what) + L": auf P: fehlen oder weichen ab: " + FirstOf(differ) +
               W("\n\n" + source + " -> " + target + SpaceLeft(target)));
    return false;
  }
  const std::wstring below = W(target.substr(3)) + L"\\";  // past "p:\\"
  for (const auto& [path, size] : files) manifest[below + path] = size;
  if (!kept.paths.empty()) {
    report.Detail(A("nicht ersetzt, auf P: neuer als die Quelle: ") + CountOfFiles(kept.paths.size()));
    for (const std::wstring& path : kept.paths) report.Detail(L"  " + path);
  }
  report.Detail(A("gepr\xC3\xBC"
                  "ft: ") +
                std::to_string(files.size()) + " Dateien, " + Amount(TotalSize(files)) +
                (byContent ? A(", Byte f\xC3\xBCr Byte")
                           : A(", nach Gr\xC3\xB6\xC3\x9F"
                               "e")) +
                A(" wie die Quelle"));
  return true;
}

bool RunContext::DriveThere() {
  if (IsFolder("p:\\")) return true;
  StepFailed("pCloud Laufwerk P: nicht aktiv");
  return false;
}

bool RunContext::MasterFilesThere(const std::function<bool(const std::wstring&)>& taken,
                                  std::vector<std::wstring>* gone, FileSizes* listed) {
  const std::wstring waitForUpload = fen::Utf8ToWide(
      "Die Daten des MASTER PC sind noch nicht vollst\xC3\xA4ndig auf P: \xE2\x80\x94 pCloud-Synchronisation "
      "abwarten und "
      "erneut starten.\n\n");
  if (!DriveThere()) return false;
  FileSizes expected;
  if (!ReadManifest(expected)) {
    StepFailed(waitForUpload + L"Es fehlt das Verzeichnis der Dateien: " + W(kManifest));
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
    StepFailed(waitForUpload + L"Noch nicht da: " + FirstOf(missing) + L"\n\nDas Verzeichnis der Dateien (" +
               W(kManifest) + L") besteht seit " + ManifestTime() + L".");
    return false;
  }
  if (listed) *listed = std::move(expected);
  return true;
}

namespace steps {

// ---- preconditions ---------------------------------------------------------
bool CountClients(RunContext& run) {
  std::vector<std::string> clients;
  IniMandant().ListClients(clients);
  if (!clients.empty()) {
    run.clients = clients;
    run.report.Detail(std::to_string(clients.size()) + " Mandanten in " + IniMandant().RegisterFile());
    run.view.ShowClientCount(static_cast<int>(clients.size()));
    run.view.Tick(Box::ClientCount, true);
    return true;
  }
  run.StepFailed("Keine Mandanten.ini vorhanden");
  run.view.ShowClientCount(0);
  return false;
}

bool CheckRegisterInUse(RunContext& run) {
  const std::string inUse = IniMandant().RegisterFile();
  const std::string name = inUse.substr(inUse.rfind('\\') + 1);
  if (!SameText(name, "Mandanten.fxt")) return true;
  run.StepFailed(
      A("Tarvos Voro liest die Mandanten auf diesem PC aus der Mandanten.fxt, nicht aus der Mandanten.ini: ") +
      inUse +
      A("\n\nShiftra stellt nur die Mandanten.ini um; Tarvos Voro bliebe mit der Mandanten.fxt auf dem alten "
        "Stand. Mandanten.fxt mit der Mandanten.ini vergleichen, die g\xC3\xBCltigen Mandanten in die "
        "Mandanten.ini \xC3\xBC"
        "bernehmen und Mandanten.fxt umbenennen (etwa in Mandanten.fxt.alt), dann erneut START."));
  return false;
}

bool CheckDataFolders(RunContext& run) {
  // A data folder too short to have a parent is told by CopyDataFolder.
  std::string source, target;
  if (!run.DataFolders(source, target)) return true;
  IniMandant reg;
  FenStrings strings;
  std::string outside;
  const RegisterRead entries(reg);
  for (const std::string& client : run.clients) {
    std::string path = strings.NormalisePath(entries.Entry(client, "VoroIniPfad"));
    if (strings.CountChar(path, '\\') == 0) continue;  // told by CopyLogos, as before
    if (path.back() == '\\') path.pop_back();
    if (!fen::LiesInside(source, path)) outside += "\n" + client + ": " + path;
  }
  if (outside.empty()) return true;
  run.StepFailed(
      A("Die Datenordner dieser Mandanten liegen nicht im Ordner, den die Umstellung kopiert (") + source +
      "):" + outside +
      A("\n\nSie w\xC3\xBCrden auf P: umgestellt, ihre Daten aber nicht kopiert. Ihre Datenordner nach ") +
      source +
      A(" verlegen und VoroIniPfad in der Mandanten.ini anpassen, oder die Mandanten aus der Mandanten.ini "
        "nehmen; dann erneut START."));
  return false;
}

bool CheckCloudDrive(RunContext& run, bool follow) {
  const Box box = follow ? Box::FollowDrive : Box::MasterDrive;
  // A check-only run creates no probe: an existing one must open for
  // writing, else the drive's root must be there.
  if (run.checkOnly && !IsFile("p:\\Test.txt") && IsFolder("p:\\")) {
    run.view.Tick(box, true);
    return true;
  }
  // Keeps an existing probe's content; only whether it opens for writing counts.
  HANDLE probe = CreateFileW(L"p:\\Test.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             run.checkOnly ? OPEN_EXISTING : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    run.view.Tick(box, true);
    return true;
  }
  run.StepFailed("pCloud Laufwerk P: nicht aktiv");
  run.view.Tick(box, false);
  return false;
}

bool IsAlreadyMigrated(RunContext& run) {
  if (!FenFiles().Exists(W(kPublished))) return false;
  std::wstring text = fen::Utf8ToWide("Eine zweite Umstellung ist nicht m\xC3\xB6glich!");
  Claim claim;
  if (ReadClaim(claim))
    text += L"\n\nUmgestellt hat der " + MasterOf(claim) + L", begonnen am " + claim.since + L".";
  run.Inform(text);
  return true;
}

bool ClaimCloudDrive(RunContext& run) {
  if (!run.DriveThere()) return false;
  const Claim self = ThisMaster();
  Claim found;
  std::wstring unreadable;
  if (ReadClaim(found, &unreadable)) {
    // This master again, after a stop or after its mark was removed: the
    // copies never replace what is newer on P:.
    if (found.SameMaster(self)) {
      run.report.Detail(fen::ToAnsi(L"P: geh\u00F6rt diesem PC seit " + found.since));
      return true;
    }
    run.Inform(L"Eine zweite Umstellung ist nicht m\u00F6glich: P: wird seit " + found.since + L" vom " +
               MasterOf(found) +
               L" umgestellt.\n\nDie Umstellung dort zu Ende f\u00FChren (START unter \"MASTER PC\" erneut "
               L"klicken), danach auf diesem PC \"FOLGE PC\" verwenden. Soll stattdessen dieser PC der MASTER PC "
               L"sein: siehe Kurzanleitung, \"Umstellung wiederholen\".");
    return false;
  }
  if (!unreadable.empty()) {
    // Whose it is stays open: no master run over it.
    run.StepFailed(fen::ToAnsi(std::wstring(kClaimFile) + L" kann nicht gelesen werden: " + unreadable));
    return false;
  }
  if (run.checkOnly) return true;
  const std::wstring failure = WriteClaim(self);
  if (!failure.empty()) {
    run.StepFailed(A("P: konnte nicht f\xC3\xBCr diesen MASTER PC belegt werden: ") + fen::ToAnsi(failure) +
                   "\n\n" + fen::ToAnsi(kClaimFile) + SpaceLeft("p:\\"));
    return false;
  }
  run.report.Detail(fen::ToAnsi(L"P: belegt: " + std::wstring(kClaimFile) + L" (" + self.pc + L", " + self.user +
                                L", " + self.since + L")"));
  return true;
}

static bool ClientsUsable(RunContext& run, const IniMandant& reg, const std::vector<std::string>& clients) {
  // The register read once for all clients: a question per client reads the
  // whole file each time.
  const std::string file = reg.RegisterFile();
  Profile read;
  const bool whole = read.Load(file) && Readable(read);
  for (const std::string& client : clients) {
    const fen::NameCheck name{client, IniMandant::ClientNameProblem(client)};
    if (!name.ok()) {
      run.StepFailed(fen::ClientNameMessage(name));
      return false;
    }
    std::string data = whole ? ValueOf(read, file, client, "VoroIniPfad") : std::string();
    if (whole && data.empty()) data = ValueOf(read, file, client, "MandPfadInt");
    // Without a data folder the register's reader knows the fallback.
    const fen::NameCheck folder =
        data.empty() ? reg.CheckClientFolderName(client) : IniMandant::CheckFolderNameOf(data);
    if (!folder.ok()) {
      run.StepFailed(fen::ClientFolderMessage(client, folder));
      return false;
    }
    // The longest path built from it: the client's second database.
    const std::string sync = SyncFolderOf(folder.name);
    if (!fen::LiesInside(kDatabaseFolder, sync) || sync.size() + sizeof "\\Projekt.3db" > MAX_PATH) {
      run.StepFailed(fen::ClientFolderMessage(client, {folder.name, fen::NameProblem::TooLong}) +
                     A(" f\xC3\xBCr ") + kDatabaseFolder);
      return false;
    }
  }
  return true;
}

bool CheckClientNames(RunContext& run) { return ClientsUsable(run, IniMandant(), run.clients); }

// ---- data folder -----------------------------------------------------------

bool CopyDataFolder(RunContext& run) {
  std::string source, target;
  if (!run.DataFolders(source, target)) {
    run.StepFailed(A("Bei Data-Ordner stimmt L\xC3\xA4nge nicht") + "\n\n" +
                   (run.clients.empty() ? "" : run.clients.front()));
    run.view.Tick(Box::MasterDrive, false);
    return false;
  }
  // A file the office has changed on P: since (the mark deleted to redo a
  // migration) is newer than its source here: it stays.
  const Box row = Box::DataCopy;
  if (!run.RunCopy(source, target, true, &row) || !run.Proven(source, target, false, "Data", true)) return false;
  run.view.Tick(Box::DataCopy, true);
  return true;
}

// ---- logos -----------------------------------------------------------------

bool CopyLogos(RunContext& run) {
  IniMandant reg;
  FenStrings strings;
  ProgressShown progress(run.view, Box::Logos);
  const RegisterRead entries(reg);
  for (size_t c = 0; c < run.clients.size(); ++c) {
    const std::string client = run.clients[c];
    std::string path = strings.NormalisePath(entries.Entry(client, "VoroIniPfad"));
    if (!path.empty()) path[0] = 'p';
    if (strings.CountChar(path, '\\') == 0) {
      run.StepFailed(A("Bei Data-Ordner stimmt L\xC3\xA4nge nicht") + "\n\n" + client);
      run.view.Tick(Box::MasterDrive, false);
      return false;
    }
    run.SplitPath(path);
    std::string target = "p:";
    for (size_t j = 1; j < run.pathParts.size(); ++j) {
      target += "\\" + run.pathParts[j];
      MakeFolder(target);
    }
    if (!TransferLogoFiles(run, client, target)) return false;
    progress.Show(ClientsDone(L"Logos", c + 1, run.clients.size()), c + 1 == run.clients.size());
  }
  return true;
}

static bool SettingsAsRead(RunContext& run, const std::string& file, Profile& settings) {
  std::string bytes;
  auto read = run.reads.settings.find(file);
  if (read != run.reads.settings.end()) {
    // What CheckSpace read, while the file still holds just that.
    const bool same = ReadIfThere(file, bytes) && read->second.HoldsOnly(bytes);
    if (same) settings = std::move(read->second);
    run.reads.settings.erase(read);
    if (same) return true;
  }
  return settings.Load(file, &bytes) && settings.HoldsOnly(bytes);
}

bool TransferLogoFiles(RunContext& run, const std::string& client, const std::string& targetFolder) {
  FenStrings strings;
  FenPfade().SettingsFolder(true);  // the folder exists, as the product expects
  const std::string settings = FenAppData::SettingsFileOf(client);
  if (settings.empty()) {
    run.StepFailed(fen::ClientNameMessage({client, fen::NameProblem::LeavesFolder}));
    return false;
  }
  const std::string file = strings.NormalisePath(settings);
  ClearReadOnly(file);
  // What a killed run left half-written.
  DeleteFileW(W(WorkCopyOf(file)).c_str());
  // A client whose user never had settings keeps none: a file made up here
  // would travel to P: and replace a follow user's own.
  if (!IsFile(file)) {
    run.report.Detail("Mandant " + client + A(": keine Einstellungsdatei, keine Logos"));
    run.view.Tick(Box::Logos, true);
    return true;
  }
  // A write through the profile functions rewrites the whole file for each
  // key: the file is written once, from what the reader returned, when that
  // is all it holds but blank lines. Else key by key, on its work copy.
  Profile read;
  const bool whole = SettingsAsRead(run, file, read);
  if (!whole && IsFile(file) && !CopyFileW(W(file).c_str(), W(WorkCopyOf(file)).c_str(), FALSE))
    throw IniWriteError(file);
  run.ini.SetFile(whole ? file : WorkCopyOf(file));
  bool changed = false;
  auto stored = [&](const LogoEntry& entry) {
    return whole ? ValueOf(read, file, entry.section, entry.key)
                 : run.ini.ReadString(entry.section, entry.key, "");
  };
  auto write = [&](const LogoEntry& entry, const std::string& text) {
    if (whole)
      changed |= read.Set(W(entry.section), W(entry.key), W(text));
    else
      run.ini.WriteString(entry.section, entry.key, text);
    changed |= !whole;
  };
  // What is rewritten so far reaches the file, also when a copy stops the step.
  auto finish = [&] {
    if (changed) run.record.Changing(W(file));
    if (changed && !(whole ? WriteProfileText(file, read.Text()) : PutWorkCopyInPlace(file)))
      throw IniWriteError(file);
    if (changed) run.record.Wrote(W(file));
    changed = false;
    run.ini.SetFile(file);
  };
  int copied = 0;
  for (const LogoEntry& entry : kLogoEntries) {
    std::string value = strings.NormalisePath(stored(entry));
    size_t cut = value.rfind('\\');
    if (cut == std::string::npos) {
      // Nothing to copy: the setting stays as it was.
      write(entry, value);
      continue;
    }
    if (cut + 1 == value.size()) {
      // A folder, no file: it points to the client's folder on P:.
      write(entry, targetFolder + "\\");
      continue;
    }
    // An entry that points into the client's folder on P: already (a client
    // listed twice, a run again after a stop) keeps its file.
    const bool inPlace = SameText(value.substr(0, cut), targetFolder);
    std::uint64_t size = 0;
    if (inPlace ? !SizeIfFile(value, size) : !IsFile(value)) {
      // A drive not connected, a file moved away: the entry stays, and is told.
      run.report.Detail(A("Logo nicht gefunden: ") + value + A(" (Eintrag unver\xC3\xA4ndert)"));
      if (std::find(run.missingLogos.begin(), run.missingLogos.end(), value) == run.missingLogos.end())
        run.missingLogos.push_back(value);
      continue;
    }
    std::string copy = value;
    if (!inPlace) {
      bool there = false;
      copy = LogoOnP(value, targetFolder, value.substr(cut + 1), there);
      // A new copy arrives under a passing name and takes its own once it is
      // proven: a copy cut short never holds a logo's name.
      const std::string passing = copy + ".shiftra";
      std::string failure;
      DWORD error = 0;
      if (there) {
        SizeIfFile(copy, size);
      } else if (!CopyReplacing(value, passing)) {
        error = GetLastError();
        failure = A("Datei konnte nicht kopiert werden: ") + Reason(error) + "\n\n" + value + " -> " + copy;
      } else if (!run.ProvenSame(value, passing, &size)) {
        // A full cloud drive can take a copy and keep only part of it.
        failure = A("Datei auf P: weicht von ihrer Quelle ab: ") + value + " -> " + copy;
      } else if (!MoveFileExW(W(passing).c_str(), W(copy).c_str(), MOVEFILE_WRITE_THROUGH)) {
        error = GetLastError();
        failure = A("Datei konnte nicht kopiert werden: ") + Reason(error) + "\n\n" + passing + " -> " + copy;
      }
      if (!failure.empty()) {
        DeleteFileW(W(passing).c_str());
        finish();
        run.StepFailed(failure + "\n\nMandant " + client + SpaceLeft(copy));
        return false;
      }
      if (!SameText(copy.substr(copy.rfind('\\') + 1), value.substr(cut + 1)))
        run.report.Detail(A("gleicher Name, andere Datei: ") + value + " -> " + copy);
    }
    run.manifest[W(copy.substr(3))] = size;
    ++copied;
    write(entry, copy);
  }
  finish();
  run.report.Detail("Mandant " + client + ": " + std::to_string(copied) +
                    A(" Dateien kopiert und Byte f\xC3\xBCr Byte gepr\xC3\xBC"
                      "ft nach ") +
                    targetFolder);
  run.view.Tick(Box::Logos, true);
  return true;
}

// ---- client register -------------------------------------------------------

// The copy for P: is prepared away from its published name; only a run that
// finishes puts it there (PublishFinishedRegister).
bool PublishClientRegister(RunContext& run) {
  MakeFolder("p:\\Temp");
  const std::string local = LocalRegister(), staged = StagedRegister();
  MakeFolder(staged.substr(0, staged.rfind('\\')));
  if (!CopyReplacing(local, staged)) {
    DWORD error = GetLastError();
    run.StepFailed(A("Mandanten.ini konnte nicht f\xC3\xBCr p:\\Temp vorbereitet werden: ") + Reason(error) +
                   "\n\n" + local + " -> " + staged);
    return false;
  }
  run.view.Tick(Box::RegisterToP, true);
  return true;
}

bool AdjustClientRegister(RunContext& run) {
  FenStrings strings;
  const std::string staged = StagedRegister();
  run.ini.SetFile(staged);
  // Key by key, every write would rewrite the whole file: it grows with the
  // square of the clients. The stage is written once, from what the profile
  // reader returned, in its own encoding; one the reader alone knows how to
  // write (UTF-8, big-endian) still goes key by key.
  Profile reg;
  const bool whole = reg.Load(staged) && Readable(reg);
  bool changed = false;
  for (const std::string& client : run.clients) {
    std::string value = strings.NormalisePath(whole ? ValueOf(reg, staged, client, "VoroIniPfad")
                                                    : run.ini.ReadString(client, "VoroIniPfad", ""));
    if (!value.empty() && value.back() == '\\') value.pop_back();
    if (value.compare(0, 2, "\\\\") == 0) {
      // \\server\share\x was copied to p:\server\share\x.
      value = "p:" + value.substr(1);
    } else if (!value.empty()) {
      value[0] = 'p';
    }
    const std::pair<const char*, std::string> keys[] = {
        {"VoroIniPfad", value}, {"UserAPName", run.userName}, {"pCloud", "1"}};
    for (const auto& [key, text] : keys) {
      if (whole)
        changed |= reg.Set(W(client), W(key), W(text));
      else
        run.ini.WriteString(client, key, text);
    }
  }
  if (changed) {
    if (!WriteProfileText(staged, reg.Text())) throw IniWriteError(staged);
    // The reader must find in the stage just what was meant to go there.
    ProofTimer timing(run.report);
    Profile back;
    if (!back.Load(staged) || back != reg) {
      run.StepFailed(A("Die angepasste Mandanten.ini liest sich anders, als sie geschrieben wurde: ") + staged);
      return false;
    }
  }
  run.view.Tick(Box::RegisterAdjusted, true);
  return true;
}

bool FetchClientRegister(RunContext& run, bool /*follow*/) {
  MakeFolder("p:\\Temp");
  const std::string local = LocalRegister();
  run.record.Changing(W(local));
  const bool copied = CopyReplacing(kPublished, local);
  run.record.Wrote(W(local));
  if (!copied) {
    DWORD error = GetLastError();
    run.StepFailed(A("Mandanten.ini konnte nicht von p:\\Temp geholt werden: ") + Reason(error) + "\n\n" + local);
    return false;
  }
  if (!run.ProvenSame(kPublished, local)) {
    run.StepFailed(A("Mandanten.ini ist nicht vollst\xC3\xA4ndig angekommen: ") + std::string(kPublished) +
                   " -> " + local);
    return false;
  }
  // Clients of this PC's register that the fetched one no longer lists: the
  // product here stops showing them (their old register is kept).
  std::vector<std::string> fetched;
  IniMandant(kPublished).ListClients(fetched);
  std::string dropped;
  for (const std::string& client : run.clients)
    if (std::none_of(fetched.begin(), fetched.end(), [&](const std::string& c) { return SameText(c, client); }))
      dropped += (dropped.empty() ? "" : ", ") + client;
  run.report.Detail(A("Mandanten, die die geholte Mandanten.ini nicht mehr nennt: ") +
                    (dropped.empty() ? A("keine") : dropped));
  // From here on the run serves the clients of the fetched register: asking
  // a dropped client's data folder would write it into the register again.
  run.clients = fetched;
  run.view.Tick(Box::RegisterFetched, true);
  return true;
}

bool PublishFinishedRegister(RunContext& run) {
  // What a follow PC must find on P: before it may start, written first.
  if (!WriteManifest(run.manifest)) {
    run.StepFailed(A("Das Verzeichnis der Dateien auf P: konnte nicht geschrieben werden: ") + kManifest +
                   SpaceLeft(kManifest));
    return false;
  }
  run.report.Detail("Manifest: " + std::to_string(run.manifest.size()) + " Dateien, " +
                    Amount(TotalSize(run.manifest)));
  const std::string staged = StagedRegister();
  std::string failure;
  if (!CopyReplacing(staged, kPublishing)) {
    failure = Reason(GetLastError());
  } else if (!run.ProvenSame(staged, kPublishing)) {
    // A cloud drive that ran full can take a copy and keep only part of it.
    failure = A("die Kopie auf P: weicht ab");
  } else if (!MoveFileExW(W(kPublishing).c_str(), W(kPublished).c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    failure = Reason(GetLastError());
  }
  if (!failure.empty()) {
    DeleteFileW(W(kPublishing).c_str());
    run.StepFailed(A("Mandanten.ini konnte nicht nach p:\\Temp gestellt werden: ") + failure + "\n\n" + staged +
                   " -> " + kPublished + SpaceLeft(kPublished));
    return false;
  }
  DeleteFileW(W(staged).c_str());
  return true;
}

bool CheckMasterFinished(RunContext& run) {
  const std::string notFinished = A("Die Umstellung des MASTER PC ist nicht abgeschlossen: ");
  const std::string whatToDo =
      A("\n\nZuerst auf dem MASTER PC die Umstellung zu Ende f\xC3\xBChren (dort START erneut klicken), "
        "dann diesen PC umstellen");
  if (!run.DriveThere()) return false;
  if (!IsFile(kPublished)) {
    run.StepFailed(notFinished + A("p:\\Temp\\Mandanten.ini fehlt.") + whatToDo);
    return false;
  }
  // A register that cannot be read would look like one without clients.
  if (!fen::UniqueFile(CreateFileW(W(kPublished).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr))) {
    run.StepFailed(A("p:\\Temp\\Mandanten.ini kann nicht gelesen werden: ") + Reason(GetLastError()));
    return false;
  }
  // A register that a finished run adjusted marks every client for pCloud.
  IniAccessor published(kPublished);
  const std::vector<std::string> clients = published.ReadSections();
  Profile read;
  const bool whole = read.Load(kPublished) && Readable(read);
  for (const std::string& client : clients) {
    if ((whole ? ValueOf(read, kPublished, client, "pCloud") : published.ReadString(client, "pCloud", "")) == "1")
      continue;
    run.StepFailed(notFinished + A("p:\\Temp\\Mandanten.ini ist nicht angepasst (Mandant ") + client + ")." +
                   whatToDo);
    return false;
  }
  if (clients.empty()) {
    run.StepFailed(notFinished + A("p:\\Temp\\Mandanten.ini nennt keinen Mandanten.") + whatToDo);
    return false;
  }
  // Its names become this PC's files and folders: other people and programs
  // can write the drive.
  return ClientsUsable(run, IniMandant(kPublished), clients);
}

bool KeepLocalFiles(RunContext& run) {
  // The register: the first backup stays; a later, different state is kept
  // beside it under the time of this run.
  const std::string stamp = TimeForFileName();
  run.backupStamp = stamp;
  for (const char* name : {"\\Mandanten.ini", "\\Mandanten.fxt"}) {
    const std::string file = FenPfade().ProgramFolder() + name, first = file + ".bak";
    if (!IsFile(file)) continue;
    if (SameContent(file, first)) {
      run.record.Kept(W(file), W(first));
      continue;
    }
    const std::string backup = IsFile(first) ? FreeName(file + "." + stamp, ".bak") : first;
    if (!CopyFileW(W(file).c_str(), W(backup).c_str(), TRUE)) {
      run.StepFailed(A("Sicherung nicht m\xC3\xB6glich: ") + Reason(GetLastError()) + "\n\n" + file + " -> " +
                     backup);
      return false;
    }
    run.record.Kept(W(file), W(backup));
    run.report.Detail("gesichert: " + file + " -> " + backup);
  }
  // The settings folder, beside it: inside, it would travel to P: with it.
  const std::string settings = FenPfade().AppDataFolder() + "\\Voro";
  if (!IsFolder(settings)) return true;
  const std::string backups = FenPfade().AppDataFolder() + "\\Voro Sicherung";
  const std::string backup = FreeName(backups + "\\" + stamp, "");
  run.backupStamp = backup.substr(backups.size() + 1);  // a database kept later goes beside it
  if (!MakeFolder(backups) || !CopyFolderFiles(settings, backup)) {
    run.StepFailed(A("Sicherung nicht m\xC3\xB6glich: ") + Reason(GetLastError()) + "\n\n" + settings + " -> " +
                   backup);
    return false;
  }
  run.record.KeptFolder(W(settings), W(backup));
  run.report.Detail("gesichert: " + settings + " -> " + backup);
  return true;
}

bool CheckMasterData(RunContext& run) {
  // What this run takes from P: must be there: each client's databases, and
  // the settings when the answer is known already. Each is taken as it is
  // now: the office may have worked on P: since the master's run, which also
  // deletes and adds files that this run does not take.
  std::set<std::wstring> databases;
  IniMandant published(kPublished);
  std::vector<std::string> clients;
  published.ListClients(clients);
  const RegisterRead entries(published);
  for (const std::string& client : clients) {
    const std::wstring data = W(FenStrings().NormalisePath(entries.Entry(client, "VoroIniPfad")));
    if (data.size() < 4 || CompareStringOrdinal(data.c_str(), 3, L"p:\\", 3, TRUE) != CSTR_EQUAL) continue;
    for (const wchar_t* file : {L"\\Stammdaten\\Doku.3db", L"\\Stammdaten\\Projekt.3db"})
      databases.insert(Folded(data.substr(3) + file));
  }
  const bool withSettings = run.settingsAnswer.value_or(false);
  std::vector<std::wstring> gone;
  FileSizes listed;
  if (!run.MasterFilesThere(
          [&](const std::wstring& path) {
            return databases.count(Folded(path)) != 0 || (withSettings && IsSettingsOnP(path));
          },
          &gone, &listed))
    return false;
  run.report.Detail(A("Verzeichnis der Dateien vom ") + fen::ToAnsi(ManifestTime()) + ": " +
                    std::to_string(listed.size()) + " Dateien, " + Amount(TotalSize(listed)) +
                    A(", was dieser Lauf holt, ist da"));
  if (!gone.empty()) {
    run.report.Detail(CountOfFiles(gone.size()) +
                      A(" seit der Umstellung gel\xC3\xB6scht oder noch nicht hochgeladen:"));
    for (const std::wstring& path : gone) run.report.Detail(L"  p:\\" + path);
  }
  return true;
}

bool CheckSpace(RunContext& run, bool follow) {
  // What the run will write, with room to spare for folders, the register,
  // the report and what grows meanwhile.
  if (!run.DriveThere()) return false;
  std::uint64_t need = 0;
  if (!follow) {
    // What is read here serves again later in the run: the data folder's
    // listing for the proof of its copy, the settings for the logo step.
    std::string source, target;
    if (run.DataFolders(source, target)) {
      run.reads.dataFolder = source;
      run.reads.dataFiles = FilesBelow(source, &run.reads.dataTimes);
      need += TotalSize(run.reads.dataFiles);
    }
    for (const std::string& client : run.clients) {
      const std::string file = SettingsFileFor(client);
      Profile settings;
      const bool read = !file.empty() && settings.Load(file) && Readable(settings);
      for (const LogoEntry& entry : kLogoEntries) {
        const std::string logo =
            FenStrings().NormalisePath(read ? ValueOf(settings, file, entry.section, entry.key)
                                            : IniAccessor(file).ReadString(entry.section, entry.key, ""));
        if (!logo.empty()) need += SizeOf(logo);
      }
      if (read) run.reads.settings[file] = std::move(settings);
    }
    run.reads.settingsFolder = FenPfade().AppDataFolder() + "\\Voro";
    run.reads.settingsFiles = FilesBelow(run.reads.settingsFolder);
    need += TotalSize(run.reads.settingsFiles);
  } else {
    IniMandant published(kPublished);
    std::vector<std::string> clients;
    published.ListClients(clients);
    const RegisterRead entries(published);
    for (const std::string& client : clients) {
      std::string data = FenStrings().NormalisePath(entries.Entry(client, "VoroIniPfad"));
      for (const char* file : {"\\Stammdaten\\Doku.3db", "\\Stammdaten\\Projekt.3db"}) need += SizeOf(data + file);
    }
  }
  need += need / 10 + (32u << 20);
  const std::string drive = follow ? "C:" : "P:";
  std::uint64_t free = 0;
  if (FreeBytes(follow ? "c:\\" : "p:\\", free) && free < need) {
    run.StepFailed("Auf " + drive + " sind nur " + Amount(free) + A(" frei, ben\xC3\xB6tigt werden ") +
                   Amount(need) + ".");
    return false;
  }
  run.report.Detail("Platz auf " + drive + " " + Amount(free) + A(" frei, ben\xC3\xB6tigt ") + Amount(need));
  if (follow || run.checkOnly) return true;
  // The drive must take a file, give it back, rename it (the mark is put in
  // place by a rename) and delete it.
  const std::string probe = "p:\\Shiftra-Schreibprobe.tmp", renamed = "p:\\Shiftra-Schreibprobe-2.tmp";
  std::string failure;
  {
    std::string bytes(64 << 10, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
    fen::UniqueFile file(
        CreateFileW(W(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file || !WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size() || !FlushFileBuffers(file.get()))
      failure = Reason(GetLastError());
    file.reset();
    std::string back;
    if (failure.empty() && (!ReadWhole(probe, back) || back != bytes)) failure = A("gelesen wird etwas anderes");
  }
  if (failure.empty() && !MoveFileExW(W(probe).c_str(), W(renamed).c_str(), MOVEFILE_REPLACE_EXISTING))
    failure = Reason(GetLastError());
  DeleteFileW(W(probe).c_str());
  if (failure.empty() && !DeleteFileW(W(renamed).c_str())) failure = Reason(GetLastError());
  if (!failure.empty()) {
    DeleteFileW(W(renamed).c_str());
    run.StepFailed(A("Schreibprobe auf P: misslungen: ") + failure);
    return false;
  }
  return true;
}

// ---- settings folder -------------------------------------------------------

bool CopySettingsToCloud(RunContext& run) {
  std::string settings = FenPfade().AppDataFolder() + "\\Voro";
  MakeFolder("p:\\Temp");
  MakeFolder("p:\\Temp\\Voro");
  const Box row = Box::SettingsToP;
  if (!run.RunCopy(settings, "p:\\Temp\\Voro", false, &row) ||
      !run.Proven(settings, "p:\\Temp\\Voro", true, "Einstellungen"))
    return false;
  run.view.Tick(Box::SettingsToP, true);
  return true;
}

bool FetchSettings(RunContext& run) {
  if (!run.SettingsWanted(L"Einstellungen nach %AppData% kopieren?")) {
    run.view.Tick(Box::SettingsToC, true);
    return true;
  }
  // Taken only whole: every settings file the master put there has arrived.
  if (!run.MasterFilesThere(IsSettingsOnP)) return false;
  std::string settings = FenPfade().AppDataFolder() + "\\Voro";
  const FileSizes fetched = FilesBelow("p:\\Temp\\Voro");
  RecordFolderCopy(run.record, W(settings), fetched, &RunRecord::Changing);
  MakeFolder(settings);
  const bool copied = run.RunCopy("p:\\Temp\\Voro", settings);
  RecordFolderCopy(run.record, W(settings), fetched, &RunRecord::Wrote);
  if (!copied) return false;
  std::vector<std::wstring> differ;
  {
    ProofTimer timing(run.report);
    differ = Differences("p:\\Temp\\Voro", settings, true);
  }
  if (!differ.empty()) {
    run.StepFailed(L"Einstellungen: hier fehlen oder weichen ab: " + FirstOf(differ) +
                   W("\n\np:\\Temp\\Voro -> " + settings));
    return false;
  }
  run.view.Tick(Box::SettingsToC, true);
  return true;
}

// ---- sync folders and databases --------------------------------------------

bool CreateSyncFolders(RunContext& run, bool follow) {
  std::vector<std::string> folders = {"c:\\pTarvosSynch", kDatabaseFolder};
  IniMandant reg;
  // Asking a client's data folder may record its fallback in the register.
  ClearReadOnly(reg.RegisterFile());
  // Called again by CopyLocalDatabases: what was asked then serves while the
  // register is unchanged. Its stamp is taken before asking, so that a
  // fallback written meanwhile makes the next call ask again.
  const std::string stamp = StampOf(reg.RegisterFile());
  run.record.Changing(W(reg.RegisterFile()));
  std::map<std::string, CachedReads::ClientFolders> asked;
  if (!stamp.empty() && stamp == run.reads.registerStamp) asked = std::move(run.reads.clientFolders);
  run.reads.clientFolders.clear();
  run.reads.registerStamp.clear();
  // The register read once for all clients; a client without its data folder
  // there is asked (which records the fallback).
  const std::string file = reg.RegisterFile();
  Profile read;
  const bool whole = asked.empty() && read.Load(file) && Readable(read);
  for (const std::string& client : run.clients) {
    auto known = asked.find(client);
    std::string data;
    if (known != asked.end()) {
      data = known->second.data;
    } else {
      if (whole) data = FenStrings().NormalisePath(ValueOf(read, file, client, "VoroIniPfad"));
      if (data.empty()) data = reg.ClientDataFolder(client);
    }
    const std::string folder = SyncFolderOf(IniMandant::FolderNameOf(data));
    if (!fen::LiesInside(kDatabaseFolder, folder)) {
      run.StepFailed(fen::ClientFolderMessage(client, {folder, fen::NameProblem::LeavesFolder}));
      return false;
    }
    folders.push_back(folder);
    run.reads.clientFolders[client] = {folder, data};
  }
  run.reads.registerStamp = stamp;
  run.record.Wrote(W(reg.RegisterFile()));
  const std::string userFolder = kUserFolders + ("\\" + run.userName);
  if (!fen::LiesInside(kUserFolders, userFolder)) {
    run.StepFailed(A("User-Name ist als Ordnername nicht zul\xC3\xA4ssig: ") + userFolder);
    return false;
  }
  folders.push_back(kUserFolders);
  folders.push_back(userFolder);
  // An existing folder is fine; one that is not there afterwards (drive gone,
  // a file in its place) would leave the synchronisation without its place.
  for (const std::string& folder : folders) {
    if (!OnDriveP(folder)) run.record.MakingFolder(W(folder));
    if (MakeFolder(folder)) continue;
    DWORD error = GetLastError();
    run.StepFailed(A("Ordner konnte nicht angelegt werden: ") + Reason(error) + "\n\n" + folder);
    return false;
  }
  run.view.Tick(follow ? Box::FollowSyncFolders : Box::MasterSyncFolders, true);
  return true;
}

static bool KeepDatabase(RunContext& run, const std::string& database) {
  // Beside the settings' backup of this run, in the tree of c:\pTarvosSynch,
  // so that it can be put back where it was.
  if (run.databaseBackup.empty()) {
    if (run.backupStamp.empty()) run.backupStamp = TimeForFileName();
    const std::string backups = FenPfade().AppDataFolder() + "\\Voro Sicherung";
    MakeFolder(backups);
    run.databaseBackup = FreeName(backups + "\\" + run.backupStamp + " pTarvosSynch", "");
  }
  const std::string below = database.substr(sizeof "c:\\pTarvosSynch" - 1);
  const std::string backup = run.databaseBackup + below;
  bool made = MakeFolder(run.databaseBackup);
  for (size_t at = run.databaseBackup.size(); made && (at = backup.find('\\', at + 1)) != std::string::npos;)
    made = MakeFolder(backup.substr(0, at));
  if (!made || !CopyFileW(W(database).c_str(), W(backup).c_str(), FALSE)) {
    run.StepFailed(A("Sicherung nicht m\xC3\xB6glich: ") + Reason(GetLastError()) + "\n\n" + database + " -> " +
                   backup);
    return false;
  }
  run.record.Kept(W(database), W(backup));
  run.report.Detail("gesichert: " + database + " -> " + backup);
  return true;
}

static bool CopyDatabase(RunContext& run, const std::string& client, const std::string& folder,
                         const std::string& dataFolder, const char* file, FileSizes& copies, bool keep) {
  MakeFolder(folder);
  const std::string source = dataFolder + "\\Stammdaten\\" + file;
  const std::string target = folder + "\\" + file;
  // A client without this database is skipped; one that has it must arrive.
  const bool there = IsFile(source);
  // What this PC worked on is kept before it is replaced; an unchanged copy
  // of this very source (same size and time) needs no backup.
  if (there && keep && IsFile(target) && StampOf(target) != StampOf(source) && !KeepDatabase(run, target))
    return false;
  // A copy of this very source (same size and time) changes nothing.
  if (there && StampOf(target) != StampOf(source)) run.record.Changing(W(target));
  const bool copied = !there || CopyReplacing(source, target);
  if (there) run.record.Wrote(W(target));
  if (!copied) {
    DWORD error = GetLastError();
    run.StepFailed(A("Datenbank konnte nicht kopiert werden: ") + Reason(error) + "\n\n" + source + " -> " +
                   target + "\n\nMandant " + client);
    return false;
  }
  if (there && !run.ProvenSameSize(source, target)) {
    run.StepFailed(A("Datenbank ist nicht vollst\xC3\xA4ndig angekommen: ") + source + " -> " + target +
                   "\n\nMandant " + client);
    return false;
  }
  if (there) copies[W(target)] = SizeOf(target);
  return true;
}

bool CopyLocalDatabases(RunContext& run, bool follow) {
  IniMandant().ListClients(run.clients);
  if (!CreateSyncFolders(run, false)) return false;
  // Every Doku.3db before the first Projekt.3db. Each client's folders were
  // asked just now, by CreateSyncFolders.
  FileSizes copies;
  ProgressShown progress(run.view, follow ? Box::FollowDatabases : Box::MasterDatabases);
  const size_t files = 2 * run.clients.size();
  auto shown = [&] {
    progress.Show({L"Datenbanken " + std::to_wstring(copies.size()) + L" von " + std::to_wstring(files),
                   copies.size(), files});
  };
  for (const std::string& client : run.clients) {
    const CachedReads::ClientFolders& folders = run.reads.clientFolders[client];
    if (!CopyDatabase(run, client, folders.sync, folders.data, "Doku.3db", copies, follow)) return false;
    shown();
  }
  for (const std::string& client : run.clients) {
    const CachedReads::ClientFolders& folders = run.reads.clientFolders[client];
    if (!CopyDatabase(run, client, folders.sync, folders.data, "Projekt.3db", copies, follow)) return false;
    shown();
    run.view.Tick(follow ? Box::FollowDatabases : Box::MasterDatabases, true);
  }
  run.report.Detail(std::string(kDatabaseFolder) + ": " + std::to_string(copies.size()) + " Datenbanken, " +
                    Amount(TotalSize(copies)) + A(", jede so gro\xC3\x9F wie ihre Quelle"));
  return true;
}

}  // namespace steps
}  // namespace shiftra
