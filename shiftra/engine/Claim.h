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
  bool whole = true;   // read to its last line; a claim cut short may end anywhere
  // The same PC and Windows user: a run of this master again.
  bool SameMaster(const Claim& other) const;
  // Whose the drive is, seen by `self`: a claim naming nobody (empty, the
  // drive gone while it was written), or naming this PC and user (as far as
  // it got), is this master's.
  bool Mine(const Claim& self) const;
};

// This PC and user now.
Claim ThisMaster();
// False when there is no claim or it cannot be read; `unreadable` then gets
// why a claim that is there cannot be read (empty when there is none). A
// claim that names no PC (an empty file) is read as one, with `pc` empty.
bool ReadClaim(Claim& claim, std::wstring* unreadable = nullptr);
// Writes the claim under a passing name, reads it back and renames it into
// place, so that no claim is ever cut short; the failure's words, or empty.
std::wstring WriteClaim(const Claim& claim);
// What WriteClaim would meet first without writing: a passing file left
// there that does not open for writing; its failure's words, or empty.
std::wstring ClaimWriteRefused();

}  // namespace shiftra
