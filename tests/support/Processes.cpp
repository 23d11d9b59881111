/*
 * Finds a program's child processes in a system snapshot by parent id and executable name, waits
 * for them to go by taking new snapshots, and ends single ones by id.
 */
#include "tests/support/Processes.h"

#include <tlhelp32.h>

#include "fenbase/Fenhandles.h"

namespace fentest {

namespace {
// Some systems name the image with its folder.
const wchar_t* BaseName(const wchar_t* path) {
  const wchar_t* name = path;
  for (const wchar_t* c = path; *c; ++c)
    if (*c == L'\\' || *c == L'/') name = c + 1;
  return name;
}
}  // namespace

std::vector<DWORD> ChildrenNamed(DWORD parent, const wchar_t* exeName) {
  std::vector<DWORD> found;
  fen::UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return found;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless the size is set beforehand.
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry))
    if (entry.th32ParentProcessID == parent && lstrcmpiW(BaseName(entry.szExeFile), exeName) == 0)
      found.push_back(entry.th32ProcessID);
  return found;
}

bool WaitChildrenGone(DWORD parent, const wchar_t* exeName, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (!ChildrenNamed(parent, exeName).empty()) {
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(100);
  }
  return true;
}

void EndProcess(DWORD pid) {
  // SYNCHRONIZE is needed for the wait below, which gives the process up to five seconds to be
  // gone.
  fen::UniqueHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
  if (!process) return;
  TerminateProcess(process.get(), 99);
  WaitForSingleObject(process.get(), 5000);
}

}  // namespace fentest
