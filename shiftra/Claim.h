// Which PC is the master of the migration on P:. A master writes its claim
// before its first copy; another PC that finds it does not start a second
// master run over the first one's files.
#pragma once
#include <string>

namespace shiftra {

// p:\Temp\Shiftra\MASTER PC.txt, UTF-8, one "key: value" line each.
extern const wchar_t kClaimFile[];

struct Claim {
  std::wstring pc;     // the computer name
  std::wstring user;   // the Windows user who ran the master
  std::wstring since;  // local time of the claim, "17.12.2026 01:45:12"
  // The same PC and Windows user: a run of this master again.
  bool SameMaster(const Claim& other) const;
};

// This PC and user now.
Claim ThisMaster();
// False when there is no claim or it cannot be read; `unreadable` then gets
// why a claim that is there cannot be read (empty when there is none).
bool ReadClaim(Claim& claim, std::wstring* unreadable = nullptr);
// Writes the claim and reads it back; the failure's words, or empty.
std::wstring WriteClaim(const Claim& claim);

}  // namespace shiftra
