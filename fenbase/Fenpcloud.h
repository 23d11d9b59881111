#pragma once
#include <string>

// Standard folders of this machine and user, worked out from the process
// environment at every call.
class FenPfade {
 public:
  std::string ProgramFolder() const;
  // %APPDATA%\Voro (roaming) or %LOCALAPPDATA%\Voro; creates that one level.
  std::string SettingsFolder(bool roaming) const;
  std::string TempFolder() const;
  std::string AppDataFolder() const;
};

namespace fen {
std::string EnvironmentValue(const wchar_t* name);
std::wstring ExecutablePath();
// Folder part of the executable's path, up to and including its last "\" or ":".
std::string ExecutableFolder();
}  // namespace fen
