// The steps of both sequences.
#include <windows.h>

#include "Fenerrortext.h"
#include "Fenfiles.h"
#include "Fenpcloud.h"
#include "Fenstrings.h"
#include "Fentext.h"
#include "Iniaccessor.h"
#include "Initexte.h"
#include "Migration.h"
#include "Robocopy.h"

namespace shiftra {

namespace {

const char kPublished[] = "p:\\Temp\\Mandanten.ini";

std::wstring W(const std::string& ansi) { return fen::ToWide(ansi); }

// German literals live in the UTF-8 source; the steps work in ANSI.
std::string A(const char* utf8) { return fen::Utf8ToAnsi(utf8); }

bool IsFile(const std::string& path) {
  DWORD a = GetFileAttributesW(W(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFolder(const std::string& path) {
  DWORD a = GetFileAttributesW(W(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// True when the folder is there afterwards; an existing one is fine. The
// creation's error stays the last error for the caller's message.
bool MakeFolder(const std::string& path) {
  if (CreateDirectoryW(W(path).c_str(), nullptr)) return true;
  DWORD error = GetLastError();
  bool there = IsFolder(path);
  SetLastError(error);
  return there;
}

// The system's own words for an error code, in the steps' ANSI text.
std::string Reason(DWORD error) { return fen::ToAnsi(fen::SystemMessage(error)); }

struct LogoEntry {
  const char* section;
  const char* key;
};
const LogoEntry kLogoEntries[] = {
    {"Logo1", "Pfad"},         {"FussLogo1", "Pfad"}, {"Logo2", "Pfad"},
    {"RegieRechnung", "Pfad"}, {"RegieRechnung", "PfadFS"}, {"EZ", "Pfad"},
    {"ListeRap", "Pfad"},      {"ListeRap", "PfadFS"}, {"LogoAus1", "Pfad"},
};

}  // namespace

// ---- preconditions ---------------------------------------------------------

bool Migration::CountClients() {
  std::vector<std::string> clients;
  IniMandant().ListClients(clients);
  if (!clients.empty()) {
    ClientList = clients;
    view_.ShowClientCount(static_cast<int>(clients.size()));
    view_.Tick(Box::ClientCount, true);
    return true;
  }
  StepFailed("Keine Mandanten.ini vorhanden");
  view_.ShowClientCount(0);
  return false;
}

bool Migration::CheckCloudDrive(bool follow) {
  const Box box = follow ? Box::FollowDrive : Box::MasterDrive;
  // Keeps an existing probe's content; only whether it opens for writing counts.
  HANDLE probe = CreateFileW(L"p:\\Test.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    view_.Tick(box, true);
    return true;
  }
  StepFailed("pCloud Laufwerk P: nicht aktiv");
  view_.Tick(box, false);
  return false;
}

bool Migration::IsAlreadyMigrated() {
  if (!FenFiles().Exists(W(kPublished))) return false;
  Inform(fen::Utf8ToWide("Eine zweite Umstellung ist nicht m\xC3\xB6glich!"));
  return true;
}

// ---- data folder -----------------------------------------------------------

bool Migration::SplitPath(std::string path) {
  PathParts.clear();
  std::vector<char> buffer(path.begin(), path.end());
  buffer.push_back('\0');
  FenStrings strings;
  char* token = strings.NextToken(buffer.data(), "\\");
  PathParts.push_back(token ? token : "");
  if (token)
    while ((token = strings.NextToken(nullptr, "\\")) != nullptr) PathParts.push_back(token);
  return true;
}

bool Migration::RunCopy(const std::string& source, const std::string& target) {
  RunResult result = RunRobocopy(W(source), W(target));
  if (!result.started) {
    StepFailed(A("robocopy konnte nicht gestartet werden: ") + Reason(result.error) + "\n\n" +
                  source + " -> " + target);
    return false;
  }
  if (!RobocopySucceeded(result)) {
    StepFailed(A("Kopieren fehlgeschlagen (robocopy-Code ") + std::to_string(result.exitCode) +
                  ")\n\n" + source + " -> " + target);
    return false;
  }
  return true;
}

bool Migration::CopyDataFolder() {
  IniMandant reg;
  FenStrings strings;
  const std::string first = ClientList.empty() ? std::string() : ClientList.front();
  SplitPath(strings.NormalisePath(reg.ReadEntry(first, "VoroIniPfad")));
  const int n = static_cast<int>(PathParts.size());
  std::string source = PathParts[0], target = "p:";
  for (int i = 1; i <= n - 2; ++i) {
    source += "\\" + PathParts[i];
    target += "\\" + PathParts[i];
  }
  if (strings.CountChar(target, '\\') == 0) {
    StepFailed(A("Bei Data-Ordner stimmt L\xC3\xA4nge nicht") + "\n\n" + first);
    view_.Tick(Box::MasterDrive, false);
    return false;
  }
  if (!RunCopy(source, target)) return false;
  view_.Tick(Box::DataCopy, true);
  return true;
}

// ---- logos -----------------------------------------------------------------

bool Migration::CopyLogos() {
  IniMandant reg;
  FenStrings strings;
  for (size_t c = 0; c < ClientList.size(); ++c) {
    const std::string client = ClientList[c];
    std::string path = strings.NormalisePath(reg.ReadEntry(client, "VoroIniPfad"));
    if (!path.empty()) path[0] = 'p';
    if (strings.CountChar(path, '\\') == 0) {
      StepFailed(A("Bei Data-Ordner stimmt L\xC3\xA4nge nicht") + "\n\n" + client);
      view_.Tick(Box::MasterDrive, false);
      return false;
    }
    SplitPath(path);
    std::string target = "p:";
    for (size_t j = 1; j < PathParts.size(); ++j) {
      target += "\\" + PathParts[j];
      MakeFolder(target);
    }
    if (!TransferLogoFiles(client, target)) return false;
  }
  return true;
}

bool Migration::TransferLogoFiles(const std::string& client, const std::string& targetFolder) {
  FenStrings strings;
  ini_.SetFile(strings.NormalisePath(FenPfade().SettingsFolder(true) + "\\VoroAppData_" +
                                             client + ".fen"));
  for (const LogoEntry& entry : kLogoEntries) {
    std::string value = strings.NormalisePath(ini_.ReadString(entry.section, entry.key, ""));
    size_t cut = value.rfind('\\');
    if (cut == std::string::npos) {
      // Nothing to copy: the setting stays as it was.
      ini_.WriteString(entry.section, entry.key, value);
      continue;
    }
    std::string copy = targetFolder + "\\" + value.substr(cut + 1);
    // A file already in its place (a client listed twice in the register)
    // needs no copy: copying it onto itself fails.
    const std::wstring from = W(value), to = W(copy);
    const bool inPlace = CompareStringOrdinal(from.c_str(), -1, to.c_str(), -1, TRUE) == CSTR_EQUAL;
    // A file that is there must arrive; a missing one leaves nothing to copy.
    if (!inPlace && IsFile(value) && !CopyFileW(from.c_str(), to.c_str(), FALSE)) {
      DWORD error = GetLastError();
      StepFailed(A("Datei konnte nicht kopiert werden: ") + Reason(error) + "\n\n" + value +
                    " -> " + copy + "\n\nMandant " + client);
      return false;
    }
    ini_.WriteString(entry.section, entry.key, copy);
  }
  view_.Tick(Box::Logos, true);
  return true;
}

// ---- client register -------------------------------------------------------

bool Migration::PublishClientRegister() {
  MakeFolder("p:\\Temp");
  std::string local = FenPfade().ProgramFolder() + "\\Mandanten.ini";
  if (!CopyFileW(W(local).c_str(), W(kPublished).c_str(), FALSE)) {
    DWORD error = GetLastError();
    StepFailed(A("Mandanten.ini konnte nicht nach p:\\Temp kopiert werden: ") + Reason(error) +
                  "\n\n" + local);
    return false;
  }
  view_.Tick(Box::RegisterToP, true);
  return true;
}

bool Migration::AdjustClientRegister() {
  FenStrings strings;
  ini_.SetFile(kPublished);
  const std::string user = userName_;
  for (size_t c = 0; c < ClientList.size(); ++c) {
    const std::string client = ClientList[c];
    std::string value = strings.NormalisePath(ini_.ReadString(client, "VoroIniPfad", ""));
    if (!value.empty() && value.back() == '\\') value.pop_back();
    if (value.compare(0, 2, "\\\\") == 0) {
      // \\server\share\x was copied to p:\server\share\x.
      value = "p:" + value.substr(1);
    } else if (!value.empty()) {
      value[0] = 'p';
    }
    ini_.WriteString(client, "VoroIniPfad", value);
    ini_.WriteString(client, "UserAPName", user);
    ini_.WriteString(client, "pCloud", "1");
  }
  view_.Tick(Box::RegisterAdjusted, true);
  return true;
}

bool Migration::FetchClientRegister(bool /*follow*/) {
  MakeFolder("p:\\Temp");
  if (!IsFile(kPublished)) {
    StepFailed(A("p:\\Temp\\Mandanten.ini ist nicht vorhanden: zuerst den MASTER PC umstellen"));
    return false;
  }
  std::string local = FenPfade().ProgramFolder() + "\\Mandanten.ini";
  std::string backup = local + ".bak";
  // The first fetch keeps the machine's own register; later ones keep that copy.
  if (IsFile(local) && GetFileAttributesW(W(backup).c_str()) == INVALID_FILE_ATTRIBUTES &&
      !CopyFileW(W(local).c_str(), W(backup).c_str(), TRUE)) {
    DWORD error = GetLastError();
    StepFailed(A("Sicherung der Mandanten.ini nicht m\xC3\xB6glich: ") + Reason(error) + "\n\n" +
                  backup);
    return false;
  }
  if (!CopyFileW(W(kPublished).c_str(), W(local).c_str(), FALSE)) {
    DWORD error = GetLastError();
    StepFailed(A("Mandanten.ini konnte nicht von p:\\Temp geholt werden: ") + Reason(error) +
                  "\n\n" + local);
    return false;
  }
  view_.Tick(Box::RegisterFetched, true);
  return true;
}

// ---- settings folder -------------------------------------------------------

bool Migration::CopySettingsToCloud() {
  std::string settings = FenPfade().AppDataFolder() + "\\Voro";
  MakeFolder("p:\\Temp");
  MakeFolder("p:\\Temp\\Voro");
  if (!RunCopy(settings, "p:\\Temp\\Voro")) return false;
  view_.Tick(Box::SettingsToP, true);
  return true;
}

bool Migration::FetchSettings() {
  if (!view_.Ask(L"Einstellungen nach %AppData% kopieren?")) {
    view_.Tick(Box::SettingsToC, true);
    return true;
  }
  std::string settings = FenPfade().AppDataFolder() + "\\Voro";
  MakeFolder(settings);
  if (!RunCopy("p:\\Temp\\Voro", settings)) return false;
  view_.Tick(Box::SettingsToC, true);
  return true;
}

// ---- sync folders and databases --------------------------------------------

bool Migration::CreateSyncFolders(bool follow) {
  std::vector<std::string> folders = {"c:\\pTarvosSynch", "c:\\pTarvosSynch\\SQL_DB"};
  IniMandant reg;
  for (size_t c = 0; c < ClientList.size(); ++c)
    folders.push_back("c:\\pTarvosSynch\\SQL_DB\\" + reg.ClientFolderName(ClientList[c]));
  folders.push_back("p:\\pTarvosSynch");
  folders.push_back("p:\\pTarvosSynch\\" + userName_);
  // An existing folder is fine; one that is not there afterwards (drive gone,
  // a file in its place) would leave the synchronisation without its place.
  for (const std::string& folder : folders) {
    if (MakeFolder(folder)) continue;
    DWORD error = GetLastError();
    StepFailed(A("Ordner konnte nicht angelegt werden: ") + Reason(error) + "\n\n" + folder);
    return false;
  }
  view_.Tick(follow ? Box::FollowSyncFolders : Box::MasterSyncFolders, true);
  return true;
}

bool Migration::CopyDatabase(const std::string& client, const char* file) {
  IniMandant reg;
  std::string folder = "c:\\pTarvosSynch\\SQL_DB\\" + reg.ClientFolderName(client);
  MakeFolder(folder);
  std::string source = reg.ClientDataFolder(client) + "\\Stammdaten\\" + file;
  std::string target = folder + "\\" + file;
  // A client without this database is skipped; one that has it must arrive.
  if (IsFile(source) && !CopyFileW(W(source).c_str(), W(target).c_str(), FALSE)) {
    DWORD error = GetLastError();
    StepFailed(A("Datenbank konnte nicht kopiert werden: ") + Reason(error) + "\n\n" + source +
                  " -> " + target + "\n\nMandant " + client);
    return false;
  }
  return true;
}

bool Migration::CopyLocalDatabases(bool follow) {
  IniMandant().ListClients(ClientList);
  if (!CreateSyncFolders(false)) return false;
  for (size_t c = 0; c < ClientList.size(); ++c)
    if (!CopyDatabase(ClientList[c], "Doku.3db")) return false;
  for (size_t c = 0; c < ClientList.size(); ++c) {
    if (!CopyDatabase(ClientList[c], "Projekt.3db")) return false;
    view_.Tick(follow ? Box::FollowDatabases : Box::MasterDatabases, true);
  }
  return true;
}

}  // namespace shiftra
