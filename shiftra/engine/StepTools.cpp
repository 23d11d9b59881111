/*
 * Maps local folders to their places on P: and below the database folder, reads single entries
 * from registers and profiles, and words failures for the steps. A RegisterRead answers from the
 * profile it loaded once if that read was whole, and otherwise asks the register for each entry.
 * The functions keep no state between calls, and a missing value or mark comes back as empty text.
 */
#include "shiftra/engine/StepTools.h"

#include <cctype>
#include <cwchar>

#include "fenbase/Fenerrortext.h"
#include "fenbase/Fentext.h"
#include "shiftra/engine/Files.h"
#include "shiftra/engine/Manifest.h"
#include "shiftra/engine/Proof.h"
#include "shiftra/engine/Texts.h"

namespace shiftra {

std::string SyncFolderOf(const std::string& folderName) {
  return folderName.empty() ? std::string(kDatabaseFolder) : kDatabaseFolder + ("\\" + folderName);
}

std::string CloudFolderOf(std::string folder) {
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  // A share keeps one of its two backslashes: \\server\x becomes p:\server\x. On a shorter folder
  // compare is simply unequal.
  if (folder.compare(0, 2, "\\\\") == 0) return "p:" + folder.substr(1);
  if (!folder.empty()) folder[0] = 'p';
  return folder;
}

std::wstring Reason(DWORD error) { return fen::SystemMessage(error); }

std::wstring SpaceLeft(const std::string& target) {
  std::uint64_t free = 0;
  if (target.size() < 2 || target[1] != ':' || !FreeBytes(target.substr(0, 2) + "\\", free)) return {};
  return text::SpaceLeftOn(
      std::wstring(1, static_cast<wchar_t>(std::toupper(static_cast<unsigned char>(target[0])))), Amount(free));
}

std::string ValueOf(const Profile& profile, const std::string& /*file*/, const std::string& section,
                    const std::string& key) {
  std::wstring value;
  return profile.Find(fen::ToWide(section), fen::ToWide(key), value) ? fen::ToAnsi(value) : std::string();
}

bool Readable(const Profile& profile) { return profile.TextEncoding() != Profile::Encoding::Other; }

std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  for (size_t from = 0;;) {
    const size_t cut = path.find('\\', from);
    parts.push_back(path.substr(from, cut == std::string::npos ? std::string::npos : cut - from));
    // The second test keeps a final backslash from adding an empty part: "a\b\" gives a and b. An
    // empty path gives one empty part.
    if (cut == std::string::npos || cut + 1 == path.size()) return parts;
    from = cut + 1;
  }
}

std::string RegisterRead::Entry(const std::string& client, const char* key) const {
  return whole_ ? ValueOf(read_, file_, client, key) : reg_.ReadEntry(client, key);
}

bool SameText(const std::string& a, const std::string& b) {
  return CompareStringOrdinal(fen::ToWide(a).c_str(), -1, fen::ToWide(b).c_str(), -1, TRUE) == CSTR_EQUAL;
}

std::wstring MasterRunOnP() {
  const std::uint64_t mark = FileHash(fen::ToWide(kPublished)), manifest = FileHash(fen::ToWide(kManifest));
  if (!mark || !manifest) return {};
  wchar_t text[40];
  // Two hashes of 16 digits, the hyphen and the terminator take 34 of the 40 places.
  std::swprintf(text, 40, L"%016llx-%016llx", static_cast<unsigned long long>(mark),
                static_cast<unsigned long long>(manifest));
  return text;
}

bool IsSettingsOnP(const std::wstring& path) {
  // The prefix is 10 characters long; asking for more leaves out the folder itself.
  return path.size() > 10 && CompareStringOrdinal(path.c_str(), 10, L"Temp\\Voro\\", 10, TRUE) == CSTR_EQUAL;
}

}  // namespace shiftra
