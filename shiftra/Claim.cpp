/*
 * Keeps a master's claim as a small UTF-8 text file on P: and reads it back. ThisMaster collects
 * the names and the time, Text lays them out as lines, and WriteClaim stores those bytes and
 * compares them with what ReadText then returns. ReadClaim takes the lines apart by the same three
 * key constants that Text writes, so a changed key no longer matches claims already on the drive.
 */
#include "Claim.h"

#include <windows.h>

#include <cstdio>

#include "Fenerrortext.h"
#include "Fenhandles.h"
#include "Fentext.h"
#include "Texts.h"

namespace shiftra {

const wchar_t kClaimFile[] = L"p:\\Temp\\Shiftra\\MASTER PC.txt";

namespace {

const char kPc[] = "MASTER PC: ", kUser[] = "Windows-Benutzer: ", kSince[] = "seit: ";

std::string Utf8(const std::wstring& wide) {
  // WideCharToMultiByte fails on a length of 0, so empty text returns early.
  if (wide.empty()) return {};
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::string Text(const Claim& claim) {
  return kPc + Utf8(claim.pc) + "\r\n" + kUser + Utf8(claim.user) + "\r\n" + kSince + Utf8(claim.since) + "\r\n";
}

// The whole file, small as it is; false when it cannot be read.
bool ReadText(std::string& text, DWORD& error) {
  fen::UniqueFile file(CreateFileW(kClaimFile, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
  error = file ? 0 : GetLastError();
  if (!file) return false;
  char buffer[4096];
  DWORD read = 0;
  if (!ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) {
    error = GetLastError();
    return false;
  }
  text.assign(buffer, read);
  return true;
}

}  // namespace

// The time is left out: a later run by the same user on this PC carries a new `since` and must
// still match. Case is ignored.
bool Claim::SameMaster(const Claim& other) const {
  return CompareStringOrdinal(pc.c_str(), -1, other.pc.c_str(), -1, TRUE) == CSTR_EQUAL &&
         CompareStringOrdinal(user.c_str(), -1, other.user.c_str(), -1, TRUE) == CSTR_EQUAL;
}

Claim ThisMaster() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  wchar_t since[32];
  std::swprintf(since, 32, L"%02u.%02u.%04u %02u:%02u:%02u", t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute,
                t.wSecond);
  wchar_t pc[MAX_COMPUTERNAME_LENGTH + 1], user[257];
  DWORD pcSize = MAX_COMPUTERNAME_LENGTH + 1, userSize = 257;
  // The "?" keeps pc non-empty when Windows gives no name; ReadClaim would take an empty one for
  // no claim.
  return {GetComputerNameW(pc, &pcSize) ? pc : L"?", GetUserNameW(user, &userSize) ? user : L"?", since};
}

bool ReadClaim(Claim& claim, std::wstring* unreadable) {
  std::string text;
  DWORD error = 0;
  const bool read = ReadText(text, error);
  if (unreadable) unreadable->clear();
  if (!read) {
    if (unreadable && error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
      *unreadable = fen::SystemMessage(error);
    return false;
  }
  // Drops old values, so a key missing from the file leaves its field empty.
  claim = Claim();
  // "MASTER PC: A\r\n" has its line feed at 13, so `at` becomes 14, the size, and the loop ends. A
  // last line without a line feed ends it too.
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    for (auto [key, value] : {std::make_pair(kPc, &claim.pc), std::make_pair(kUser, &claim.user),
                              std::make_pair(kSince, &claim.since)})
      if (line.compare(0, std::char_traits<char>::length(key), key) == 0)
        *value = fen::Utf8ToWide(line.substr(std::char_traits<char>::length(key)));
    at = end + 1;
  }
  // An empty file: a drive that ran full, or pCloud still fetching it.
  if (claim.pc.empty() && unreadable) *unreadable = text::kClaimEmpty;
  return !claim.pc.empty();
}

std::wstring WriteClaim(const Claim& claim) {
  // The results go unchecked: an existing folder fails here too, and a missing one makes
  // CreateFileW fail below.
  CreateDirectoryW(L"p:\\Temp", nullptr);
  CreateDirectoryW(L"p:\\Temp\\Shiftra", nullptr);
  const std::string text = Text(claim);
  {
    // Share mode 0 keeps readers out of a half-written claim. The block must end before ReadText
    // opens the file, which this handle would prevent.
    fen::UniqueFile file(
        CreateFileW(kClaimFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file || !WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size() || !FlushFileBuffers(file.get()))
      return fen::SystemMessage(GetLastError());
  }
  // A drive that ran full can keep an empty file and report success.
  std::string back;
  DWORD error = 0;
  if (!ReadText(back, error)) return fen::SystemMessage(error);
  if (back != text) return text::kClaimReadsOtherwise;
  return {};
}

}  // namespace shiftra
