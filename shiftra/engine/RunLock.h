// One run per PC: a second Shiftra, from the window or the command line,
// refuses while a run is under way. The lock is a named mutex in the global
// namespace (Global\Shiftra-Umstellung): the run works on what every session of the PC shares (the
// program folder's register, c:\pTarvosSynch), so a second user logged on to
// the same PC (fast user switching, remote desktop) must wait as well.
#pragma once
#include <windows.h>

#include "fenbase/Fenhandles.h"

namespace shiftra {

class RunLock {
 public:
  RunLock();
  // False when another process runs (also one of another Windows user whose
  // lock this user may not open); a run that was killed left the lock
  // abandoned, which counts as free. Take and Release on the same thread.
  bool Take();
  void Release();
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

 private:
  DWORD error_ = 0;  // why there is no lock
  fen::UniqueHandle mutex_;
  int held_ = 0;
};

}  // namespace shiftra
