/*
 * Works out the folders of this machine and user from environment variables and the executable's
 * path, and gives them as ANSI text. Values are read as UTF-16 and go through AnsiPath, which
 * tries the exact text, then the short form, then a text with "?". UnreachableFolders repeats that
 * conversion to collect the paths that ended in the last case, for UnreachableFoldersMessage to
 * word. No result is kept between calls.
 */
#include "fenbase/Fenpcloud.h"

#include <windows.h>

#include "fenbase/Fenstrings.h"
#include "fenbase/Fentext.h"

namespace fen {
namespace {

std::wstring RawEnvironment(const wchar_t* name) {
  std::wstring value(256, L'\0');
  for (;;) {
    DWORD n = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) return {};
    // On success the API returns the length without the terminator, on a short buffer the size
    // needed with it. A value of 300 characters first returns 301; the second round returns 300
    // and fits.
    if (n < value.size()) {
      value.resize(n);
      return value;
    }
    value.resize(n);
  }
}

// The variable the temporary folder comes from: the first one set.
const wchar_t* TempVariable() {
  for (const wchar_t* name : {L"TEMP", L"TMP"})
    if (!RawEnvironment(name).empty()) return name;
  return L"LOCALAPPDATA";
}

// Short form of the longest existing head of path, with the rest appended:
// a folder that is still to be created has no short name of its own.
std::wstring ShortForm(const std::wstring& path) {
  std::wstring head = path, tail;
  for (;;) {
    DWORD n = GetShortPathNameW(head.c_str(), nullptr, 0);
    if (n > 0) {
      std::wstring out(n, L'\0');
      n = GetShortPathNameW(head.c_str(), out.data(), n);
      if (n > 0 && n < out.size()) {
        out.resize(n);
        return out + tail;
      }
    }
    // Moves the last component from head to tail: if "C:\A\Neu" does not exist yet, head becomes
    // "C:\A" and tail "\Neu".
    size_t cut = head.find_last_of(L"\\/");
    if (cut == std::wstring::npos || cut == 0) return {};
    tail = head.substr(cut) + tail;
    head.erase(cut);
  }
}

}  // namespace

std::string AnsiPath(const std::wstring& path, bool* usable) {
  if (usable) *usable = true;
  if (FitsAnsi(path)) return ToAnsi(path);
  std::wstring shortForm = ShortForm(path);
  // Needs its own test: the tail is still in its long form, and a volume without short names gives
  // the long one back.
  if (!shortForm.empty() && FitsAnsi(shortForm)) return ToAnsi(shortForm);
  if (usable) *usable = false;
  return ToAnsiNoBestFit(path);
}

std::string EnvironmentValue(const wchar_t* name) { return AnsiPath(RawEnvironment(name)); }

std::wstring ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    // A cut path returns the full buffer size, so only a smaller count is complete; the buffer
    // grows 260, 520, 1040.
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::string ExecutableFolder() {
  std::string exe = AnsiPath(ExecutablePath());
  size_t cut = exe.find_last_of("\\:");
  return cut == std::string::npos ? std::string() : exe.substr(0, cut + 1);
}

std::string SettingsFolderPath(bool roaming) {
  return EnvironmentValue(roaming ? L"APPDATA" : L"LOCALAPPDATA") + "\\Voro";
}

std::vector<UnreachableFolder> UnreachableFolders() {
  std::vector<UnreachableFolder> out;
  for (const wchar_t* name : {L"APPDATA", TempVariable()}) {
    bool usable = true;
    std::wstring value = RawEnvironment(name);
    AnsiPath(value, &usable);
    if (!usable) out.push_back({name, value});
  }
  // The whole path is tested, file name included, because ExecutableFolder also converts it before
  // cutting off the name.
  std::wstring exe = ExecutablePath();
  bool usable = true;
  AnsiPath(exe, &usable);
  if (!usable) out.push_back({L"", exe.substr(0, exe.find_last_of(L"\\:") + 1)});
  return out;
}

std::wstring UnreachableFoldersMessage(const std::vector<UnreachableFolder>& folders) {
  std::wstring out;
  for (const UnreachableFolder& f : folders) {
    if (!out.empty()) out += L"; ";
    out += f.variable.empty() ? L"Der Programmordner \"" + f.path + L"\""
                              : L"Der Ordner \"" + f.path + L"\" (" + f.variable + L")";
    out += L" enthält Zeichen, die die Codepage " + std::to_wstring(GetACP()) +
           L" nicht kennt, und Windows gibt keinen kurzen Namen (8.3) dafür";
  }
  return out;
}

}  // namespace fen

std::string FenPfade::ProgramFolder() const {
  std::string folder = fen::ExecutableFolder();
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return FenStrings().NormalisePath(folder);
}

std::string FenPfade::SettingsFolder(bool roaming) const {
  std::string folder = fen::SettingsFolderPath(roaming);
  std::wstring wide = fen::ToWide(folder);
  // The result of the creation is not looked at: the path is returned either way, and a missing
  // parent is not created.
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    CreateDirectoryW(wide.c_str(), nullptr);
  return folder;
}

std::string FenPfade::TempFolder() const {
  return FenStrings().NormalisePath(fen::EnvironmentValue(fen::TempVariable()));
}

std::string FenPfade::AppDataFolder() const { return fen::EnvironmentValue(L"APPDATA"); }
