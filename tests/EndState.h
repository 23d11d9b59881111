// One PC of a wizard test and what a run leaves behind on it and on drive P:,
// for comparing a run with one that never stopped.
#pragma once
#include <string>
#include <vector>

#include "tests/FaultMatrix.h"

namespace fentest {

// A PC: the program folder with its client register, and the user's APPDATA.
struct Pc {
  std::wstring programFolder;  // ends in "\"
  std::wstring appData;
  std::wstring Register() const { return programFolder + L"Mandanten.ini"; }
  std::wstring Settings() const { return appData + L"\\Voro"; }
  // Runs started from now on in this process, or by it, are this PC's user.
  void Use() const;
};

// Both PCs as before any run: drive P: there and empty, no c:\pTarvosSynch,
// no register or backup of one in the test's program folder, and none of
// `folders` (the PCs' own).
void ClearPcs(const std::vector<std::wstring>& folders);

// Drive P:, c:\pTarvosSynch, the PC's APPDATA and the files of its program
// folder, bytes included, without what each run keeps for itself.
Snapshot EndState(const Pc& pc);

}  // namespace fentest
