#include "Initexte.h"

#include <windows.h>

#include "Fenappdata.h"
#include "Fenerror.h"
#include "Fenlogfile.h"
#include "Fenpcloud.h"
#include "Fenstrings.h"
#include "Fentext.h"
#include "Iniaccessor.h"

IniMandant::IniMandant() {
  std::string folder = fen::ExecutableFolder();
  // A folder that happens to be called Mandanten.fxt is not a register.
  DWORD attributes = GetFileAttributesW(fen::ToWide(folder + "\\Mandanten.fxt").c_str());
  bool fxt = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  RegisterPath = FenStrings().NormalisePath(folder + (fxt ? "\\Mandanten.fxt" : "\\Mandanten.ini"));
}

std::string IniMandant::ReadEntry(const std::string& client, const std::string& key) const {
  return IniAccessor(RegisterPath).ReadString(client, key, std::string());
}

int IniMandant::ClientCount() const {
  std::vector<std::string> clients;
  ListClients(clients);
  return static_cast<int>(clients.size());
}

void IniMandant::ListClients(std::vector<std::string>& list) const {
  list = IniAccessor(RegisterPath).ReadSections();
}

std::string IniMandant::ActiveClientFile() const {
  return FenPfade().SettingsFolder(true) + "\\AktMandant.fen";
}

std::string IniMandant::ActiveClient() const {
  IniAccessor file(ActiveClientFile());
  std::string active = file.ReadString("Mandant", "aktiv", std::string());
  if (!active.empty()) return active;
  std::vector<std::string> clients;
  ListClients(clients);
  if (clients.empty()) return {};
  try {
    file.WriteString("Mandant", "aktiv", clients.front());
  } catch (const FenError&) {
    return {};
  }
  return clients.front();
}

std::string IniMandant::ClientDataFolder(const std::string& client) {
  FenAppData settings;
  std::string folder = ReadEntry(client, "VoroIniPfad");
  if (folder.empty()) {
    folder = ReadEntry(client, "MandPfadInt");
    FenLogfile().Write("IniMandanten: lesen VoroIniPfad b)", folder, std::string());
  }
  if (folder.empty()) {
    folder = settings.DataPath();
    IniAccessor(RegisterPath).WriteString(client, "VoroIniPfad", folder);
    FenLogfile().Write("IniMandanten: schreibe VoroIniPfad c)", folder, std::string());
  }
  DataFolder = FenStrings().NormalisePath(folder);
  return DataFolder;
}

std::string IniMandant::ClientFolderName(const std::string& client) {
  std::string path = FenStrings().NormalisePath(ClientDataFolder(client));
  size_t cut = path.rfind('\\');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}
