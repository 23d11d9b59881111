/*
 * Records on drive P: which PC and Windows user hold the master's role, and since when, in a
 * three-line text file. ThisMaster describes the present PC and user, ReadClaim parses what the
 * drive holds, and Claim::Mine decides whether a found claim belongs to the present master.
 * WriteClaim does not look at an existing claim, so the caller reads and judges first, as
 * ClaimCloudDrive does. Failures come back as text; an empty string means success.
 */
#include "shiftra/engine/Claim.h"

#include <windows.h>

#include <cstdio>

#include "fenbase/Fenerrortext.h"
#include "fenbase/Fenhandles.h"
#include "fenbase/Fentext.h"
#include "shiftra/engine/Files.h"
#include "shiftra/engine/Texts.h"

namespace shiftra {

const wchar_t kClaimFile[] = L"p:\\Temp\\Shiftra\\MASTER PC.txt";

namespace {

// Written and parsed with the same keys. With a changed kPc, claims already on P: would read with
// an empty pc, which Mine accepts for every PC.
const char kPc[] = "MASTER PC: ", kUser[] = "Windows-Benutzer: ", kSince[] = "seit: ";

std::string Text(const Claim& claim) {
  return kPc + fen::ToUtf8(claim.pc) + "\r\n" + kUser + fen::ToUtf8(claim.user) + "\r\n" + kSince +
         fen::ToUtf8(claim.since) + "\r\n";
}

// An earlier claim keeps its own name and content until the new text here has been read back.
const wchar_t kPassing[] = L"p:\\Temp\\Shiftra\\MASTER PC.txt.tmp";

// The whole file, small as it is; false when it cannot be read.
bool ReadText(const wchar_t* path, std::string& text, DWORD& error) {
  fen::UniqueFile file(
      CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  error = file ? 0 : GetLastError();
  if (!file) return false;
  // Enough for what ThisMaster yields: a user name of 256 characters takes at most 768 bytes in
  // UTF-8.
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

bool Claim::SameMaster(const Claim& other) const {
  return CompareStringOrdinal(pc.c_str(), -1, other.pc.c_str(), -1, TRUE) == CSTR_EQUAL &&
         CompareStringOrdinal(user.c_str(), -1, other.user.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// The length test comes first: a cut user "an" fits "anna", while "anna" does not fit "an".
bool Claim::Mine(const Claim& self) const {
  if (pc.empty()) return true;
  if (SameMaster(self)) return true;
  // Cut short after this PC's name: the user's name as far as it got.
  return !whole && CompareStringOrdinal(pc.c_str(), -1, self.pc.c_str(), -1, TRUE) == CSTR_EQUAL &&
         user.size() <= self.user.size() &&
         CompareStringOrdinal(user.c_str(), static_cast<int>(user.size()), self.user.c_str(),
                              static_cast<int>(user.size()), TRUE) == CSTR_EQUAL;
}

Claim ThisMaster() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  wchar_t since[32];
  std::swprintf(since, 32, L"%02u.%02u.%04u %02u:%02u:%02u", t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute,
                t.wSecond);
  wchar_t pc[MAX_COMPUTERNAME_LENGTH + 1], user[257];
  DWORD pcSize = MAX_COMPUTERNAME_LENGTH + 1, userSize = 257;
  // A name Windows does not give becomes "?" and not empty, since an empty pc would count as
  // anybody's claim.
  return {GetComputerNameW(pc, &pcSize) ? pc : L"?", GetUserNameW(user, &userSize) ? user : L"?", since};
}

// False with `unreadable` empty means there is no claim; false with text in it leaves the owner
// open. `claim` is changed only on success.
bool ReadClaim(Claim& claim, std::wstring* unreadable) {
  std::string text;
  DWORD error = 0;
  const bool read = ReadText(kClaimFile, text, error);
  if (unreadable) unreadable->clear();
  if (!read) {
    if (unreadable && error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
      *unreadable = fen::SystemMessage(error);
    return false;
  }
  claim = Claim();
  // A line counts only when it ended: the drive may have gone mid-line.
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    for (auto [key, value] : {std::make_pair(kPc, &claim.pc), std::make_pair(kUser, &claim.user),
                              std::make_pair(kSince, &claim.since)})
      if (line.compare(0, std::char_traits<char>::length(key), key) == 0)
        *value = fen::Utf8ToWide(line.substr(std::char_traits<char>::length(key)));
  }
  // `since` is the last line written, so its presence shows that the lines before it arrived too.
  claim.whole = !claim.since.empty();
  return true;
}

std::wstring ClaimWriteRefused() {
  const DWORD error = WriteRefused(kPassing);
  return error ? fen::SystemMessage(error) : std::wstring();
}

std::wstring WriteClaim(const Claim& claim) {
  CreateDirectoryW(L"p:\\Temp", nullptr);
  CreateDirectoryW(L"p:\\Temp\\Shiftra", nullptr);
  const std::string text = Text(claim);
  {
    // Opened without sharing, so the block must close it before ReadText can open the same file.
    fen::UniqueFile file(
        CreateFileW(kPassing, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file || !WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size() || !FlushFileBuffers(file.get()))
      return fen::SystemMessage(GetLastError());
  }
  // A drive that ran full can keep an empty file and report success.
  std::string back;
  DWORD error = 0;
  if (!ReadText(kPassing, back, error)) return fen::SystemMessage(error);
  if (back != text) {
    DeleteFileW(kPassing);
    return text::kReadsOtherwise;
  }
  if (!MoveFileExW(kPassing, kClaimFile, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = GetLastError();
    DeleteFileW(kPassing);
    return fen::SystemMessage(error);
  }
  if (!ReadText(kClaimFile, back, error)) return fen::SystemMessage(error);
  return back == text ? std::wstring() : std::wstring(text::kReadsOtherwise);
}

}  // namespace shiftra
