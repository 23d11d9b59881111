#pragma once
#include <string>
#include <vector>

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

// A folder or file path for the library's ANSI text: exactly as given when
// the code page holds it; otherwise its short (8.3) form, which Windows gives
// in ASCII; where there is none, the text with "?" for what the code page
// lacks, which names no file, so that nothing lands in a best-fit look-alike
// ("C:\Users\Lukasz" for "C:\Users\Łukasz"). usable tells which.
std::string AnsiPath(const std::wstring& path, bool* usable = nullptr);

// The variable's value as AnsiPath gives it; unset reads as empty.
std::string EnvironmentValue(const wchar_t* name);
std::wstring ExecutablePath();
// Folder part of the executable's path, up to and including its last "\" or ":".
std::string ExecutableFolder();

// What FenPfade::SettingsFolder answers, without creating anything.
std::string SettingsFolderPath(bool roaming);

// A folder the library uses whose path has no ANSI form (see AnsiPath).
struct UnreachableFolder {
  std::wstring variable;  // "APPDATA", "TEMP", "TMP", "LOCALAPPDATA"; empty for the program folder
  std::wstring path;      // as the environment or the system gives it
};
// The settings folder's APPDATA, the variable the temporary folder comes
// from, and the program folder, where they have no ANSI form.
std::vector<UnreachableFolder> UnreachableFolders();
// German, one clause per folder joined by "; ", no closing full stop.
std::wstring UnreachableFoldersMessage(const std::vector<UnreachableFolder>& folders);

}  // namespace fen
