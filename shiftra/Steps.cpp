// The two sequences and their steps.
#include <windows.h>

#include "Fenerrortext.h"
#include "Fenfiles.h"
#include "Fenpcloud.h"
#include "Fenstrings.h"
#include "Fentext.h"
#include "Iniaccessor.h"
#include "Initexte.h"
#include "Main.h"
#include "Robocopy.h"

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

bool ValidFolderName(const std::string& name) {
  if (name == "." || name == "..") return false;
  for (unsigned char c : name)
    if (c < 32 || std::string("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string::npos)
      return false;
  return true;
}

struct LogoEntry {
  const char* section;
  const char* key;
};
const LogoEntry kLogoEntries[] = {
    {"Logo1", "Pfad"},         {"FussLogo1", "Pfad"}, {"Logo2", "Pfad"},
    {"RegieRechnung", "Pfad"}, {"RegieRechnung", "PfadFS"}, {"EZ", "Pfad"},
    {"ListeRap", "Pfad"},      {"ListeRap", "PfadFS"}, {"LogoAus1", "Pfad"},
};

// Stays set for the whole sequence, also when a step throws.
class RunningFlag {
 public:
  explicit RunningFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~RunningFlag() { flag_ = false; }
  RunningFlag(const RunningFlag&) = delete;
  RunningFlag& operator=(const RunningFlag&) = delete;

 private:
  bool& flag_;
};

}  // namespace

// ---- sequences -------------------------------------------------------------

void TpMainfrm::ResetProgress() {
  pLAnzMand.SetCaption(L"0");
  for (winui::CheckBox* box :
       {&pCBCountMand, &pCBpCloud, &pCBKopiereLogos, &pCBMandIni, &pCBDataCopy, &pCBAppdata,
        &pCBMandIniToP, &pCBMandIniToC, &pCBpCloudFL, &pElCheckBoxFL, &pCBAppDatap2CFL,
        &pCBTarvosSynchFL, &pCBpSynchCFL})
    box->SetChecked(false);
}

bool TpMainfrm::RunSequence(bool master) {
  RunningFlag running(running_);
  if (master) ResetProgress();
  std::wstring name = pEUsername.Text();
  if (name.empty()) {
    ShowMessageBox(L"User-Name ist leer.", MB_OK | MB_ICONINFORMATION);
    return false;
  }
  // The name becomes a folder on P:; refuse what cannot be one before anything moves.
  if (!ValidFolderName(fen::ToAnsi(name)) || fen::ToWide(fen::ToAnsi(name)) != name) {
    ShowMessageBox(fen::Utf8ToWide("User-Name ist als Ordnername nicht zul\xC3\xA4ssig: "
                                   "keines der Zeichen \\ / : * ? \" < > |, nicht \".\" oder \"..\"."),
                   MB_OK | MB_ICONINFORMATION);
    return false;
  }
  // Longer names cannot be a folder on any Windows drive; found only at the
  // last step, they would leave a migration that cannot be run again.
  if (name.size() > 255) {
    ShowMessageBox(L"User-Name ist zu lang: h\u00F6chstens 255 Zeichen.", MB_OK | MB_ICONINFORMATION);
    return false;
  }
  // Runs one step after telling the test hook; true = go on.
  auto step = [this](const char* stepName, auto run) {
    if (stepHook_) stepHook_(stepName);
    return run();
  };
  if (!step("CountClients", [&] { return CountClients(); })) return false;
  if (master) {
    return step("CheckCloudDrive", [&] { return CheckCloudDrive(false); }) &&
           step("IsAlreadyMigrated", [&] { return !IsAlreadyMigrated(); }) &&
           step("CopyDataFolder", [&] { return CopyDataFolder(); }) &&
           step("PublishClientRegister", [&] { return PublishClientRegister(); }) &&
           step("CopyLogos", [&] { return CopyLogos(); }) &&
           step("AdjustClientRegister", [&] { return AdjustClientRegister(); }) &&
           step("CopySettingsToCloud", [&] { return CopySettingsToCloud(); }) &&
           step("CreateSyncFolders", [&] { return CreateSyncFolders(false); }) &&
           step("CopyLocalDatabases", [&] { return CopyLocalDatabases(false); });
  }
  return step("CheckCloudDrive", [&] { return CheckCloudDrive(true); }) &&
         step("FetchClientRegister", [&] { return FetchClientRegister(true); }) &&
         step("FetchSettings", [&] { return FetchSettings(); }) &&
         step("CreateSyncFolders", [&] { return CreateSyncFolders(true); }) &&
         step("CopyLocalDatabases", [&] { return CopyLocalDatabases(true); });
}

void TpMainfrm::pIStartClick() {
  if (!RunSequence(true)) return;
  ShowMessageBox(L"Verarbeitung OK", MB_OK | MB_ICONINFORMATION);
  PostMessageW(hwnd(), WM_CLOSE, 0, 0);
}

void TpMainfrm::pBBFolgeClick() {
  if (!RunSequence(false)) return;
  ShowMessageBox(L"Verarbeitung OK", MB_OK | MB_ICONINFORMATION);
  PostMessageW(hwnd(), WM_CLOSE, 0, 0);
}

// ---- preconditions ---------------------------------------------------------

bool TpMainfrm::CountClients() {
  std::vector<std::string> clients;
  IniMandant().ListClients(clients);
  if (!clients.empty()) {
    ClientList = clients;
    pLAnzMand.SetCaption(std::to_wstring(clients.size()));
    pCBCountMand.SetChecked(true);
    return true;
  }
  ShowStepError("Keine Mandanten.ini vorhanden");
  pLAnzMand.SetCaption(L"0");
  return false;
}

bool TpMainfrm::CheckCloudDrive(bool follow) {
  winui::CheckBox& box = follow ? pCBpCloudFL : pCBpCloud;
  // Keeps an existing probe's content; only whether it opens for writing counts.
  HANDLE probe = CreateFileW(L"p:\\Test.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    box.SetChecked(true);
    return true;
  }
  ShowStepError("pCloud Laufwerk P: nicht aktiv");
  box.SetChecked(false);
  return false;
}

bool TpMainfrm::IsAlreadyMigrated() {
  if (!FenFiles().Exists(W(kPublished))) return false;
  ShowMessageBox(fen::Utf8ToWide("Eine zweite Umstellung ist nicht m\xC3\xB6glich!"),
                 MB_OK | MB_ICONINFORMATION);
  return true;
}

// ---- data folder -----------------------------------------------------------

bool TpMainfrm::SplitPath(std::string path) {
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

bool TpMainfrm::RunCopy(const std::string& source, const std::string& target) {
  shiftra::RunResult result = shiftra::RunRobocopy(W(source), W(target));
  if (!result.started) {
    ShowStepError(A("robocopy konnte nicht gestartet werden: ") + Reason(result.error) + "\n\n" +
                  source + " -> " + target);
    return false;
  }
  if (!shiftra::RobocopySucceeded(result)) {
    ShowStepError(A("Kopieren fehlgeschlagen (robocopy-Code ") + std::to_string(result.exitCode) +
                  ")\n\n" + source + " -> " + target);
    return false;
  }
  return true;
}

bool TpMainfrm::CopyDataFolder() {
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
    ShowStepError(A("Bei Data-Ordner stimmt L\xC3\xA4nge nicht") + "\n\n" + first);
    pCBpCloud.SetChecked(false);
    return false;
  }
  if (!RunCopy(source, target)) return false;
  pCBDataCopy.SetChecked(true);
  return true;
}

// ---- logos -----------------------------------------------------------------

bool TpMainfrm::CopyLogos() {
  IniMandant reg;
  FenStrings strings;
  for (size_t c = 0; c < ClientList.size(); ++c) {
    const std::string client = ClientList[c];
    std::string path = strings.NormalisePath(reg.ReadEntry(client, "VoroIniPfad"));
    if (!path.empty()) path[0] = 'p';
    if (strings.CountChar(path, '\\') == 0) {
      ShowStepError(A("Bei Data-Ordner stimmt L\xC3\xA4nge nicht") + "\n\n" + client);
      pCBpCloud.SetChecked(false);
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

bool TpMainfrm::TransferLogoFiles(const std::string& client, const std::string& targetFolder) {
  FenStrings strings;
  pLMDIniCtrl1.SetFile(strings.NormalisePath(FenPfade().SettingsFolder(true) + "\\VoroAppData_" +
                                             client + ".fen"));
  for (const LogoEntry& entry : kLogoEntries) {
    std::string value = strings.NormalisePath(pLMDIniCtrl1.ReadString(entry.section, entry.key, ""));
    size_t cut = value.rfind('\\');
    if (cut == std::string::npos) {
      // Nothing to copy: the setting stays as it was.
      pLMDIniCtrl1.WriteString(entry.section, entry.key, value);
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
      ShowStepError(A("Datei konnte nicht kopiert werden: ") + Reason(error) + "\n\n" + value +
                    " -> " + copy + "\n\nMandant " + client);
      return false;
    }
    pLMDIniCtrl1.WriteString(entry.section, entry.key, copy);
  }
  pCBKopiereLogos.SetChecked(true);
  return true;
}

// ---- client register -------------------------------------------------------

bool TpMainfrm::PublishClientRegister() {
  MakeFolder("p:\\Temp");
  std::string local = FenPfade().ProgramFolder() + "\\Mandanten.ini";
  if (!CopyFileW(W(local).c_str(), W(kPublished).c_str(), FALSE)) {
    DWORD error = GetLastError();
    ShowStepError(A("Mandanten.ini konnte nicht nach p:\\Temp kopiert werden: ") + Reason(error) +
                  "\n\n" + local);
    return false;
  }
  pCBMandIniToP.SetChecked(true);
  return true;
}

bool TpMainfrm::AdjustClientRegister() {
  FenStrings strings;
  pLMDIniCtrl1.SetFile(kPublished);
  const std::string user = UserName();
  for (size_t c = 0; c < ClientList.size(); ++c) {
    const std::string client = ClientList[c];
    std::string value = strings.NormalisePath(pLMDIniCtrl1.ReadString(client, "VoroIniPfad", ""));
    if (!value.empty() && value.back() == '\\') value.pop_back();
    if (value.compare(0, 2, "\\\\") == 0) {
      // \\server\share\x was copied to p:\server\share\x.
      value = "p:" + value.substr(1);
    } else if (!value.empty()) {
      value[0] = 'p';
    }
    pLMDIniCtrl1.WriteString(client, "VoroIniPfad", value);
    pLMDIniCtrl1.WriteString(client, "UserAPName", user);
    pLMDIniCtrl1.WriteString(client, "pCloud", "1");
  }
  pCBMandIni.SetChecked(true);
  return true;
}

bool TpMainfrm::FetchClientRegister(bool /*follow*/) {
  MakeFolder("p:\\Temp");
  if (!IsFile(kPublished)) {
    ShowStepError(A("p:\\Temp\\Mandanten.ini ist nicht vorhanden: zuerst den MASTER PC umstellen"));
    return false;
  }
  std::string local = FenPfade().ProgramFolder() + "\\Mandanten.ini";
  std::string backup = local + ".bak";
  // The first fetch keeps the machine's own register; later ones keep that copy.
  if (IsFile(local) && GetFileAttributesW(W(backup).c_str()) == INVALID_FILE_ATTRIBUTES &&
      !CopyFileW(W(local).c_str(), W(backup).c_str(), TRUE)) {
    DWORD error = GetLastError();
    ShowStepError(A("Sicherung der Mandanten.ini nicht m\xC3\xB6glich: ") + Reason(error) + "\n\n" +
                  backup);
    return false;
  }
  if (!CopyFileW(W(kPublished).c_str(), W(local).c_str(), FALSE)) {
    DWORD error = GetLastError();
    ShowStepError(A("Mandanten.ini konnte nicht von p:\\Temp geholt werden: ") + Reason(error) +
                  "\n\n" + local);
    return false;
  }
  pCBMandIniToCF.SetChecked(true);
  return true;
}

// ---- settings folder -------------------------------------------------------

bool TpMainfrm::CopySettingsToCloud() {
  std::string settings = FenPfade().AppDataFolder() + "\\Voro";
  MakeFolder("p:\\Temp");
  MakeFolder("p:\\Temp\\Voro");
  if (!RunCopy(settings, "p:\\Temp\\Voro")) return false;
  pCBAppdata.SetChecked(true);
  return true;
}

bool TpMainfrm::FetchSettings() {
  if (ShowMessageBox(L"Einstellungen nach %AppData% kopieren?", MB_YESNO | MB_ICONQUESTION) == IDNO) {
    pCBAppDatap2CFL.SetChecked(true);
    return true;
  }
  std::string settings = FenPfade().AppDataFolder() + "\\Voro";
  MakeFolder(settings);
  if (!RunCopy("p:\\Temp\\Voro", settings)) return false;
  pCBAppDatap2CFL.SetChecked(true);
  return true;
}

// ---- sync folders and databases --------------------------------------------

bool TpMainfrm::CreateSyncFolders(bool follow) {
  std::vector<std::string> folders = {"c:\\pTarvosSynch", "c:\\pTarvosSynch\\SQL_DB"};
  IniMandant reg;
  for (size_t c = 0; c < ClientList.size(); ++c)
    folders.push_back("c:\\pTarvosSynch\\SQL_DB\\" + reg.ClientFolderName(ClientList[c]));
  folders.push_back("p:\\pTarvosSynch");
  folders.push_back("p:\\pTarvosSynch\\" + UserName());
  // An existing folder is fine; one that is not there afterwards (drive gone,
  // a file in its place) would leave the synchronisation without its place.
  for (const std::string& folder : folders) {
    if (MakeFolder(folder)) continue;
    DWORD error = GetLastError();
    ShowStepError(A("Ordner konnte nicht angelegt werden: ") + Reason(error) + "\n\n" + folder);
    return false;
  }
  (follow ? pCBpSynchCFL : pCBTarvosSynch).SetChecked(true);
  return true;
}

bool TpMainfrm::CopyDatabase(const std::string& client, const char* file) {
  IniMandant reg;
  std::string folder = "c:\\pTarvosSynch\\SQL_DB\\" + reg.ClientFolderName(client);
  MakeFolder(folder);
  std::string source = reg.ClientDataFolder(client) + "\\Stammdaten\\" + file;
  std::string target = folder + "\\" + file;
  // A client without this database is skipped; one that has it must arrive.
  if (IsFile(source) && !CopyFileW(W(source).c_str(), W(target).c_str(), FALSE)) {
    DWORD error = GetLastError();
    ShowStepError(A("Datenbank konnte nicht kopiert werden: ") + Reason(error) + "\n\n" + source +
                  " -> " + target + "\n\nMandant " + client);
    return false;
  }
  return true;
}

bool TpMainfrm::CopyLocalDatabases(bool follow) {
  IniMandant().ListClients(ClientList);
  if (!CreateSyncFolders(false)) return false;
  for (size_t c = 0; c < ClientList.size(); ++c)
    if (!CopyDatabase(ClientList[c], "Doku.3db")) return false;
  for (size_t c = 0; c < ClientList.size(); ++c) {
    if (!CopyDatabase(ClientList[c], "Projekt.3db")) return false;
    (follow ? pCBTarvosSynchFL : pCB3DB).SetChecked(true);
  }
  return true;
}
