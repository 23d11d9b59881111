#include "RunLock.h"

namespace shiftra {

RunLock::RunLock() : mutex_(CreateMutexW(nullptr, FALSE, L"Global\\Shiftra-Umstellung")) {}

bool RunLock::Take() {
  // Without a mutex (no rights, the name taken by another kind of object)
  // runs go unguarded, as they did before there was one.
  if (!mutex_) return true;
  const DWORD got = WaitForSingleObject(mutex_.get(), 0);
  if (got != WAIT_OBJECT_0 && got != WAIT_ABANDONED) return false;
  ++held_;
  return true;
}

void RunLock::Release() {
  if (held_ == 0) return;
  --held_;
  ReleaseMutex(mutex_.get());
}

RunLock::~RunLock() {
  while (held_ > 0) Release();
}

}  // namespace shiftra
