#pragma once
#include <string>

class IniAccessor;

// The active client's settings file %APPDATA%\Voro\VoroAppData_<client>.fen.
// Every object works on the file chosen by the most recent construction.
// No operation reports a failure: refused writes leave the file as it was.
class FenAppData {
 public:
  FenAppData();

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue);
  bool ReadBool(const std::string& section, const std::string& key, bool defaultValue);
  // Stored inside double quotes.
  void WriteString(const std::string& section, const std::string& key, bool overwrite,
                   const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, bool overwrite, int value);
  std::string DataPath();

  static std::string SettingsFile();

 private:
  static IniAccessor& Accessor();
};
