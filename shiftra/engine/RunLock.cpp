#include "shiftra/engine/RunLock.h"

#include <sddl.h>

namespace shiftra {

namespace {

const wchar_t kLockName[] = L"Global\\Shiftra-Umstellung";

// Every user of the PC may wait on the lock and take it (SYNCHRONIZE and
// MUTEX_MODIFY_STATE for everyone); its owner and the system may do all.
// Created with the default rights, a second user's open would be refused.
fen::UniqueHandle CreateLock(DWORD& error) {
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, FALSE};
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;0x00100001;;;WD)(A;;GA;;;SY)(A;;GA;;;OW)",
                                                           SDDL_REVISION_1, &descriptor, nullptr))
    attributes.lpSecurityDescriptor = descriptor;
  fen::UniqueHandle mutex(CreateMutexW(&attributes, FALSE, kLockName));
  error = mutex ? 0 : GetLastError();
  // Created by an older version, or another user's with fewer rights for
  // us: enough to wait on it and to take it.
  if (!mutex && error == ERROR_ACCESS_DENIED) {
    mutex.reset(OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, kLockName));
    error = mutex ? 0 : GetLastError();
  }
  if (descriptor) LocalFree(descriptor);
  return mutex;
}

}  // namespace

RunLock::RunLock() : mutex_(CreateLock(error_)) {}

bool RunLock::Take() {
  // A lock that another run holds and that this user may not even open is
  // busy all the same; one that cannot be made for another reason (the name
  // taken by another kind of object) leaves runs unguarded, as before.
  if (!mutex_) return error_ != ERROR_ACCESS_DENIED;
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
