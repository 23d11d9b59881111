// Drive P: as the cloud drive keeps file times: a time set on a file there
// is dropped, and a file written there keeps the time of its writing in
// whole seconds. Preloaded into Wine (LD_PRELOAD), it turns the calls Wine
// makes for SetFileTime (futimens, and the other time-setting calls) into
// no-ops below the folder FENTEST_PTIMES_FOLDER names, and cuts a written
// file's time to the second when a writable descriptor of it is closed.
// Everything else passes through.
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>
#include <utime.h>

#include "tests/pdrive-times/FdPath.h"

#include <atomic>
#include <mutex>

namespace {

// The folder, resolved once it is there (a test may take P: away for a
// while); none named: the library does nothing.
const char* Folder() {
  static char folder[PATH_MAX];
  static std::atomic<bool> known{false};
  static std::mutex resolving;
  if (known.load(std::memory_order_acquire)) return folder;
  const char* named = getenv("FENTEST_PTIMES_FOLDER");
  if (!named || !*named) return nullptr;
  std::lock_guard<std::mutex> lock(resolving);
  if (!known.load(std::memory_order_relaxed)) {
    if (!realpath(named, folder)) return nullptr;
    known.store(true, std::memory_order_release);
  }
  return folder;
}

bool Below(const char* path) {
  const char* folder = Folder();
  if (!folder || !path) return false;
  const size_t n = strlen(folder);
  return strncmp(path, folder, n) == 0 && (path[n] == '\0' || path[n] == '/');
}

bool FdBelow(int fd) {
  char path[PATH_MAX];
  return Folder() && FdPath(fd, path) && Below(path);
}

// A path as the call would find it: relative to the directory descriptor
// or the working folder, links resolved.
bool PathBelow(int dirfd, const char* path) {
  if (!Folder()) return false;
  char base[PATH_MAX], whole[2 * PATH_MAX], real[PATH_MAX];
  if (!path) return FdBelow(dirfd);
  if (path[0] == '/') {
    snprintf(whole, sizeof whole, "%s", path);
  } else {
    if (dirfd == AT_FDCWD ? getcwd(base, sizeof base) == nullptr : !FdPath(dirfd, base)) return false;
    snprintf(whole, sizeof whole, "%s/%s", base, path);
  }
  return realpath(whole, real) != nullptr && Below(real);
}

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int utimensat(int dirfd, const char* path, const struct timespec times[2], int flags) {
  if (PathBelow(dirfd, path)) return 0;
  static auto next = Next<int (*)(int, const char*, const struct timespec*, int)>("utimensat");
  return next(dirfd, path, times, flags);
}

int futimens(int fd, const struct timespec times[2]) {
  if (FdBelow(fd)) return 0;
  static auto next = Next<int (*)(int, const struct timespec*)>("futimens");
  return next(fd, times);
}

int futimes(int fd, const struct timeval times[2]) {
  if (FdBelow(fd)) return 0;
  static auto next = Next<int (*)(int, const struct timeval*)>("futimes");
  return next(fd, times);
}

int futimesat(int dirfd, const char* path, const struct timeval times[2]) {
  if (PathBelow(dirfd, path)) return 0;
  static auto next = Next<int (*)(int, const char*, const struct timeval*)>("futimesat");
  return next(dirfd, path, times);
}

int utimes(const char* path, const struct timeval times[2]) {
  if (PathBelow(AT_FDCWD, path)) return 0;
  static auto next = Next<int (*)(const char*, const struct timeval*)>("utimes");
  return next(path, times);
}

int lutimes(const char* path, const struct timeval times[2]) {
  if (PathBelow(AT_FDCWD, path)) return 0;
  static auto next = Next<int (*)(const char*, const struct timeval*)>("lutimes");
  return next(path, times);
}

int utime(const char* path, const struct utimbuf* times) {
  if (PathBelow(AT_FDCWD, path)) return 0;
  static auto next = Next<int (*)(const char*, const struct utimbuf*)>("utime");
  return next(path, times);
}

// A file written on the drive gets the time of its writing, to the second.
int close(int fd) {
  const int mode = fcntl(fd, F_GETFL);
  struct stat written;
  if (mode != -1 && (mode & O_ACCMODE) != O_RDONLY && FdBelow(fd) && fstat(fd, &written) == 0 &&
      S_ISREG(written.st_mode) && written.st_mtim.tv_nsec != 0) {
    const struct timespec whole[2] = {{0, UTIME_OMIT}, {written.st_mtim.tv_sec, 0}};
    syscall(SYS_utimensat, fd, nullptr, whole, 0);
  }
  return static_cast<int>(syscall(SYS_close, fd));
}

}  // extern "C"
