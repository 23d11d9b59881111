#include "fenbase/Fennames.h"

#include <windows.h>

#include "fenbase/Fentext.h"

namespace fen {
namespace {

constexpr size_t kMaxName = 255;  // one component on NTFS, FAT and the SMB share of a cloud client
constexpr size_t kShownName = 60;

wchar_t AsciiUpper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

bool IsDeviceName(std::wstring name) {
  // Windows drops trailing dots and blanks, and takes "CON.txt" or "CON .x"
  // for the device as well.
  while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.pop_back();
  name = name.substr(0, name.find(L'.'));
  while (!name.empty() && name.back() == L' ') name.pop_back();
  for (wchar_t& c : name) c = AsciiUpper(c);
  for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
    if (name == device) return true;
  if (name.size() != 4) return false;
  std::wstring port = name.substr(0, 3);
  wchar_t digit = name[3];
  // Superscript one, two and three count as digits to the device parser.
  bool number = (digit >= L'1' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3';
  return number && (port == L"COM" || port == L"LPT");
}

// The name as a message shows it: control characters visible, a very long
// name by its start and length.
std::string Shown(const std::string& name) {
  std::string out;
  for (char c : name) out += static_cast<unsigned char>(c) < 32 ? '?' : c;
  if (out.size() > kShownName)
    out = out.substr(0, kShownName - 20) + "... (" + std::to_string(name.size()) + " Zeichen)";
  return "\"" + out + "\"";
}

std::wstring FullPath(const std::wstring& path) {
  DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return {};
  std::wstring out(n, L'\0');
  n = GetFullPathNameW(path.c_str(), n, out.data(), nullptr);
  if (n == 0 || n >= out.size()) return {};
  out.resize(n);
  // "C:\" and "C:\x\" compare as "C:" and "C:\x".
  while (!out.empty() && out.back() == L'\\') out.pop_back();
  return out;
}

}  // namespace

NameProblem SingleNameProblem(const std::wstring& name) {
  if (name.empty()) return NameProblem::Empty;
  if (name == L"." || name == L"..") return NameProblem::DotName;
  if (name.size() > kMaxName) return NameProblem::TooLong;
  for (wchar_t c : name)
    if (c < 32 || std::wstring(L"\\/:*?\"<>|").find(c) != std::wstring::npos) return NameProblem::BadCharacter;
  if (IsDeviceName(name)) return NameProblem::ReservedDevice;
  if (name.back() == L'.' || name.back() == L' ') return NameProblem::TrailingDotOrBlank;
  return NameProblem::None;
}

// Checked in UTF-16: a trail byte of a double-byte code page may look like "\".
NameProblem SingleNameProblem(const std::string& name) { return SingleNameProblem(ToWide(name)); }

std::string NameProblemText(NameProblem problem) {
  switch (problem) {
    case NameProblem::None:
      return {};
    case NameProblem::Empty:
      return "ist leer";
    case NameProblem::DotName:
      return "ist \".\" oder \"..\"";
    case NameProblem::BadCharacter:
      return Utf8ToAnsi("enthält ein unzulässiges Zeichen (\\ / : * ? \" < > | oder ein Steuerzeichen)");
    case NameProblem::ReservedDevice:
      return Utf8ToAnsi("ist ein reservierter Gerätename (CON, PRN, AUX, NUL, COM1 bis COM9, LPT1 bis LPT9)");
    case NameProblem::TrailingDotOrBlank:
      return "endet mit einem Punkt oder Leerzeichen";
    case NameProblem::TooLong:
      return Utf8ToAnsi("ist zu lang für einen Datei- oder Ordnernamen");
    case NameProblem::LeavesFolder:
      return Utf8ToAnsi("führt aus seinem Ordner heraus");
  }
  return {};
}

std::string ClientNameMessage(const NameCheck& client) {
  return "Der Mandant " + Shown(client.name) + " kann nicht verwendet werden: sein Name " +
         NameProblemText(client.problem);
}

std::string ClientFolderMessage(const std::string& client, const NameCheck& folderName) {
  return "Der Mandant " + Shown(client) + " kann nicht verwendet werden: der Name seines Datenordners " +
         Shown(folderName.name) + " " + NameProblemText(folderName.problem);
}

bool LiesInside(const std::string& folder, const std::string& path) {
  if (folder.empty() || path.empty()) return false;
  const std::wstring base = FullPath(ToWide(folder)), full = FullPath(ToWide(path));
  if (base.empty() || full.size() < base.size()) return false;
  if (CompareStringOrdinal(full.c_str(), static_cast<int>(base.size()), base.c_str(),
                           static_cast<int>(base.size()), TRUE) != CSTR_EQUAL)
    return false;
  if (full.size() == base.size()) return true;
  if (full[base.size()] != L'\\') return false;
  // Below the folder: only plain names, so no stream ("a:b") and no device.
  for (size_t at = base.size() + 1; at <= full.size();) {
    size_t end = full.find(L'\\', at);
    if (end == std::wstring::npos) end = full.size();
    if (!IsSingleName(full.substr(at, end - at))) return false;
    at = end + 1;
  }
  return true;
}

}  // namespace fen
