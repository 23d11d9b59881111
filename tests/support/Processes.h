// The processes a test can see (under Wine: those of its own prefix), for
// checks that a program left no helper process behind.
#pragma once
#include <windows.h>

#include <vector>

namespace fentest {

// Ids of the running processes with this executable name (no folder, any
// case) that `parent` started.
std::vector<DWORD> ChildrenNamed(DWORD parent, const wchar_t* exeName);
// Polls until `parent` has no such child left; false when one still runs
// after the time. A killed process's children end a few seconds late under
// Wine, when its handles are closed.
bool WaitChildrenGone(DWORD parent, const wchar_t* exeName, DWORD timeoutMs);
// Ends a process the test caused, by its id (cleanup after a failed check).
void EndProcess(DWORD pid);

}  // namespace fentest
