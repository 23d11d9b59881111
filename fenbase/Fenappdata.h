#pragma once
#include <string>

#include "fenbase/Fennames.h"

class IniAccessor;

// The active client's settings file %APPDATA%\Voro\VoroAppData_<client>.fen.
// Every object works on the file chosen by the most recent construction.
// No operation reports a failure: refused writes leave the file as it was.
//
// When the active client's name cannot name a file (IniMandant::ActiveClient
// refuses it) or the path built from it would leave the settings folder, the
// construction chooses no file: SettingsFile() is empty, RefusedClient() says
// why, reads give their defaults, writes write nothing, and DataPath answers
// c:\Voro4000Data without recording it.
class FenAppData {
 public:
  FenAppData();

  std::string ReadString(const std::string& section, const std::string& key, const std::string& defaultValue);
  bool ReadBool(const std::string& section, const std::string& key, bool defaultValue);
  // Stored inside double quotes.
  void WriteString(const std::string& section, const std::string& key, bool overwrite, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, bool overwrite, int value);
  std::string DataPath();

  static std::string SettingsFile();
  // The active client the most recent construction refused; ok() when it chose a file.
  static fen::NameCheck RefusedClient();

  // "VoroAppData_" + client + ".fen"
  static std::string SettingsFileName(const std::string& client);
  // The client's file in the settings folder, or empty when that path would
  // leave the folder. Creates nothing.
  static std::string SettingsFileOf(const std::string& client);
  // What DataPath answers for that file, without recording the default.
  static std::string StoredDataPath(const std::string& settingsFile);

 private:
  static IniAccessor& Accessor();
};
