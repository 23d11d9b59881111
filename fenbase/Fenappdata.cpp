/*
 * Picks the active client's settings file and reads and writes its entries through one accessor
 * shared by the whole process. Constructing an object replaces that accessor, so objects made
 * earlier and the static calls switch to the new file as well. Used before any construction, the
 * accessor is created on demand with no client chosen.
 */
#include "fenbase/Fenappdata.h"

#include <memory>

#include "fenbase/Fenerror.h"
#include "fenbase/Fenpcloud.h"
#include "fenbase/Fenstrings.h"
#include "fenbase/Iniaccessor.h"
#include "fenbase/Initexte.h"

namespace {
// One accessor for the whole program; each construction re-points it.
std::unique_ptr<IniAccessor> SettingsAccessor;
// Why the most recent construction chose no file.
fen::NameCheck Refused;

const char kDefaultDataPath[] = "c:/Voro4000Data";
}  // namespace

FenAppData::FenAppData() {
  IniMandant reg;
  auto fresh = std::make_unique<IniAccessor>();
  fen::NameCheck refused;
  std::string client = reg.ActiveClient(&refused);
  FenPfade().SettingsFolder(true);
  if (refused.ok()) {
    fresh->SetFile(SettingsFileOf(client));
    if (fresh->File().empty()) refused = {client, fen::NameProblem::LeavesFolder};
  }
  // Shared state changes only here: if a step above throws, the previous accessor and verdict stay
  // in force.
  SettingsAccessor = std::move(fresh);
  Refused = refused;
}

IniAccessor& FenAppData::Accessor() {
  if (!SettingsAccessor) SettingsAccessor = std::make_unique<IniAccessor>();
  return *SettingsAccessor;
}

std::string FenAppData::SettingsFile() { return Accessor().File(); }

fen::NameCheck FenAppData::RefusedClient() { return Refused; }

std::string FenAppData::SettingsFileName(const std::string& client) { return "VoroAppData_" + client + ".fen"; }

// The check runs on the joined path because a client name can carry path parts: "a/../../x" would
// lead to x.fen one level above the folder.
std::string FenAppData::SettingsFileOf(const std::string& client) {
  std::string folder = fen::SettingsFolderPath(true);
  std::string path = FenStrings().NormalisePath(folder + "/" + SettingsFileName(client));
  return fen::LiesInside(folder, path) ? path : std::string();
}

// Reads through a temporary accessor, so the shared one keeps its file.
std::string FenAppData::StoredDataPath(const std::string& settingsFile) {
  std::string value = IniAccessor(settingsFile).ReadString("Daten", "DatenPfad", std::string());
  return FenStrings().NormalisePath(value.empty() ? kDefaultDataPath : value);
}

std::string FenAppData::ReadString(const std::string& section, const std::string& key,
                                   const std::string& defaultValue) {
  std::string value = Accessor().ReadString(section, key, defaultValue);
  // An entry that is present but empty also gives the default.
  return value.empty() ? defaultValue : value;
}

bool FenAppData::ReadBool(const std::string& section, const std::string& key, bool defaultValue) {
  return Accessor().ReadBool(section, key, defaultValue);
}

void FenAppData::WriteString(const std::string& section, const std::string& key, bool overwrite,
                             const std::string& value) {
  try {
    // Without overwrite, a key that already exists keeps its value.
    if (overwrite || !Accessor().ValueExists(section, key))
      Accessor().WriteString(section, key, "\"" + value + "\"");
  } catch (const FenError&) {
  }
}

void FenAppData::WriteInteger(const std::string& section, const std::string& key, bool overwrite, int value) {
  try {
    if (overwrite || !Accessor().ValueExists(section, key)) Accessor().WriteInteger(section, key, value);
  } catch (const FenError&) {
  }
}

std::string FenAppData::DataPath() {
  std::string value = ReadString("Daten", "DatenPfad", std::string());
  // Empty means nothing usable is stored; the default is returned even when recording it fails.
  if (value.empty()) {
    value = FenStrings().NormalisePath(kDefaultDataPath);
    WriteString("Daten", "DatenPfad", true, value);
    return value;
  }
  return FenStrings().NormalisePath(value);
}
