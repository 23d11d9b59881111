#include "Fenappdata.h"

#include <memory>

#include "Fenerror.h"
#include "Fenpcloud.h"
#include "Fenstrings.h"
#include "Initexte.h"
#include "Iniaccessor.h"

namespace {
// One accessor for the whole program; each construction re-points it.
std::unique_ptr<IniAccessor> SettingsAccessor;
}  // namespace

FenAppData::FenAppData() {
  IniMandant reg;
  auto fresh = std::make_unique<IniAccessor>();
  std::string client = reg.ActiveClient();
  std::string folder = FenPfade().SettingsFolder(true);
  fresh->SetFile(FenStrings().NormalisePath(folder + "/VoroAppData_" + client + ".fen"));
  SettingsAccessor = std::move(fresh);
}

IniAccessor& FenAppData::Accessor() {
  if (!SettingsAccessor) SettingsAccessor = std::make_unique<IniAccessor>();
  return *SettingsAccessor;
}

std::string FenAppData::SettingsFile() { return Accessor().File(); }

std::string FenAppData::ReadString(const std::string& section, const std::string& key,
                                   const std::string& defaultValue) {
  std::string value = Accessor().ReadString(section, key, defaultValue);
  return value.empty() ? defaultValue : value;
}

bool FenAppData::ReadBool(const std::string& section, const std::string& key, bool defaultValue) {
  return Accessor().ReadBool(section, key, defaultValue);
}

void FenAppData::WriteString(const std::string& section, const std::string& key, bool overwrite,
                             const std::string& value) {
  try {
    if (overwrite || !Accessor().ValueExists(section, key))
      Accessor().WriteString(section, key, "\"" + value + "\"");
  } catch (const FenError&) {
  }
}

void FenAppData::WriteInteger(const std::string& section, const std::string& key, bool overwrite,
                              int value) {
  try {
    if (overwrite || !Accessor().ValueExists(section, key))
      Accessor().WriteInteger(section, key, value);
  } catch (const FenError&) {
  }
}

std::string FenAppData::DataPath() {
  std::string value = ReadString("Daten", "DatenPfad", std::string());
  if (value.empty()) {
    value = FenStrings().NormalisePath("c:/Voro4000Data");
    WriteString("Daten", "DatenPfad", true, value);
    return value;
  }
  return FenStrings().NormalisePath(value);
}
