#include "Fenpcloud.h"

#include <windows.h>

#include "Fenstrings.h"
#include "Fentext.h"

namespace fen {

std::string EnvironmentValue(const wchar_t* name) {
  std::wstring value(256, L'\0');
  for (;;) {
    DWORD n = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) return {};
    if (n < value.size()) {
      value.resize(n);
      return ToAnsi(value);
    }
    value.resize(n);
  }
}

std::wstring ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::string ExecutableFolder() {
  std::string exe = ToAnsi(ExecutablePath());
  size_t cut = exe.find_last_of("\\:");
  return cut == std::string::npos ? std::string() : exe.substr(0, cut + 1);
}

}  // namespace fen

std::string FenPfade::ProgramFolder() const {
  std::string folder = fen::ExecutableFolder();
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return FenStrings().NormalisePath(folder);
}

std::string FenPfade::SettingsFolder(bool roaming) const {
  std::string folder = fen::EnvironmentValue(roaming ? L"APPDATA" : L"LOCALAPPDATA") + "\\Voro";
  std::wstring wide = fen::ToWide(folder);
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    CreateDirectoryW(wide.c_str(), nullptr);
  return folder;
}

std::string FenPfade::TempFolder() const {
  std::string folder = fen::EnvironmentValue(L"TEMP");
  if (folder.empty()) folder = fen::EnvironmentValue(L"TMP");
  if (folder.empty()) folder = fen::EnvironmentValue(L"LOCALAPPDATA");
  return FenStrings().NormalisePath(folder);
}

std::string FenPfade::AppDataFolder() const { return fen::EnvironmentValue(L"APPDATA"); }
