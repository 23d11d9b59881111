#include "tests/EndState.h"

#include <windows.h>

#include "tests/support/Sandbox.h"

namespace fentest {

namespace {

// Every run keeps the register and the settings as it found them, and may
// write a report of its own: a run started twice has more of these than a
// run that never stopped.
const char* const kEachRunsOwn[] = {
    "prog\\Mandanten.ini.",       // Mandanten.ini.bak, Mandanten.ini.<Datum Zeit>.bak
    "appdata\\Voro Sicherung\\",  // the settings folder, kept before it changes
    "p\\Temp\\Shiftra\\",         // run reports
};

}  // namespace

void ClearPcs(const std::vector<std::wstring>& folders) {
  DriveP::GiveBack();
  EmptyFolder(DriveP::Folder());
  RemoveTree(L"c:\\pTarvosSynch");
  for (const std::string& file : ListTree(ExeFolder()))
    if (file.rfind("Mandanten.", 0) == 0) RemoveTree(ExeFolder() + FromUtf8(file));
  for (const std::wstring& folder : folders) RemoveTree(folder);
}

void Pc::Use() const { SetEnvironmentVariableW(L"APPDATA", appData.c_str()); }

Snapshot EndState(const Pc& pc) {
  Snapshot all = TakeSnapshot({{"p", DriveP::Folder()}, {"sync", L"c:\\pTarvosSynch"}, {"appdata", pc.appData}});
  AddFlatFiles(all, "prog", pc.programFolder);
  Snapshot kept;
  for (auto& [path, bytes] : all) {
    bool own = false;
    for (const char* prefix : kEachRunsOwn) own = own || path.rfind(prefix, 0) == 0;
    if (!own) kept.emplace(path, std::move(bytes));
  }
  return kept;
}

}  // namespace fentest
