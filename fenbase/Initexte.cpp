/*
 * Finds the clients in the register, an INI file with one section per client, and works out the
 * active client and each client's data folder. RegisterPath is fixed at construction and serves
 * the register lookups, while the active client is stored in a file of its own in the roaming
 * settings folder. ClientDataFolder may write a fallback into the register; CheckClientFolderName
 * follows the same order of sources but leaves that write out.
 */
#include "fenbase/Initexte.h"

#include <windows.h>

#include "fenbase/Fenappdata.h"
#include "fenbase/Fenerror.h"
#include "fenbase/Fenlogfile.h"
#include "fenbase/Fenpcloud.h"
#include "fenbase/Fenstrings.h"
#include "fenbase/Fentext.h"
#include "fenbase/Iniaccessor.h"

IniMandant::IniMandant() {
  std::string folder = fen::ExecutableFolder();
  // A folder that happens to be called Mandanten.fxt is not a register.
  DWORD attributes = GetFileAttributesW(fen::ToWide(folder + "\\Mandanten.fxt").c_str());
  bool fxt = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  // The folder already ends in a backslash, and the doubled one is collapsed here.
  RegisterPath = FenStrings().NormalisePath(folder + (fxt ? "\\Mandanten.fxt" : "\\Mandanten.ini"));
}

IniMandant::IniMandant(std::string registerFile)
    : RegisterPath(FenStrings().NormalisePath(std::move(registerFile))) {}

std::string IniMandant::ReadEntry(const std::string& client, const std::string& key) const {
  // A missing entry and an empty one both read as empty, which sends the callers on to their next
  // source.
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

// Asking for this path also creates the settings folder if it is missing, so that the file can be
// written.
std::string IniMandant::ActiveClientFile() const { return FenPfade().SettingsFolder(true) + "\\AktMandant.fen"; }

std::string IniMandant::ActiveClient(fen::NameCheck* refused) const { return ActiveClientName(true, refused); }

// A name that cannot name its settings file is neither returned nor recorded.
std::string IniMandant::ActiveClientName(bool record, fen::NameCheck* refused) const {
  auto usable = [&](const std::string& name) {
    fen::NameProblem problem = ClientNameProblem(name);
    if (problem == fen::NameProblem::None) return true;
    // Set on refusal only: the caller should pass a fresh NameCheck, whose problem starts as None.
    if (refused) *refused = {name, problem};
    return false;
  };
  IniAccessor file(ActiveClientFile());
  std::string active = file.ReadString("Mandant", "aktiv", std::string());
  // A stored name that is refused gives an empty result; the first client of the register does not
  // take its place.
  if (!active.empty()) return usable(active) ? active : std::string();
  std::vector<std::string> clients;
  ListClients(clients);
  if (clients.empty() || !usable(clients.front())) return {};
  if (!record) return clients.front();
  try {
    file.WriteString("Mandant", "aktiv", clients.front());
  } catch (const FenError&) {
    // A client that could not be recorded is not reported as active, and refused stays untouched.
    return {};
  }
  return clients.front();
}

fen::NameProblem IniMandant::ClientNameProblem(const std::string& client) {
  fen::NameProblem problem = fen::SingleNameProblem(client);
  if (problem != fen::NameProblem::None) return problem;
  // The built file name is tested too: a client name of 255 characters passes alone but is too
  // long once anything is added.
  return fen::SingleNameProblem(FenAppData::SettingsFileName(client));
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
    // Throws IniWriteError if the register cannot be written, and DataFolder then keeps its
    // earlier value. A folder found under MandPfadInt is used without being copied to VoroIniPfad.
    IniAccessor(RegisterPath).WriteString(client, "VoroIniPfad", folder);
    FenLogfile().Write("IniMandanten: schreibe VoroIniPfad c)", folder, std::string());
  }
  DataFolder = FenStrings().NormalisePath(folder);
  return DataFolder;
}

namespace {
std::string LastName(const std::string& path) {
  // Expects a normalised path: "D:\Daten\Nord" gives "Nord", and a path ending in a backslash
  // gives an empty name.
  size_t cut = path.rfind('\\');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}
}  // namespace

std::string IniMandant::ClientFolderName(const std::string& client) {
  return FolderNameOf(ClientDataFolder(client));
}

std::string IniMandant::FolderNameOf(const std::string& dataFolder) {
  std::string name = LastName(FenStrings().NormalisePath(dataFolder));
  // Empty can mean no last name or a refused one; CheckFolderNameOf tells them apart.
  return name.empty() || fen::IsSingleName(name) ? name : std::string();
}

fen::NameCheck IniMandant::CheckClientFolderName(const std::string& client) const {
  std::string folder = ReadEntry(client, "VoroIniPfad");
  if (folder.empty()) folder = ReadEntry(client, "MandPfadInt");
  if (folder.empty()) {
    fen::NameCheck refused;
    // Passing false keeps this check from recording a client as active. After a refusal no
    // settings file name is built from the name.
    std::string active = ActiveClientName(false, &refused);
    folder = FenAppData::StoredDataPath(refused.ok() ? FenAppData::SettingsFileOf(active) : std::string());
  }
  return CheckFolderNameOf(folder);
}

fen::NameCheck IniMandant::CheckFolderNameOf(const std::string& dataFolder) {
  std::string name = LastName(FenStrings().NormalisePath(dataFolder));
  // A path without a last name, such as "D:\", counts as usable here, although SingleNameProblem
  // would answer Empty.
  return {name, name.empty() ? fen::NameProblem::None : fen::SingleNameProblem(name)};
}
