// Drive P: as a drive served by a client process: every metadata call on
// it (open or create, attributes, listing, folder create, rename, delete,
// flush) waits a fixed time before it runs, as a round trip to the drive's
// client would. Preloaded into Wine and its server (LD_PRELOAD); the calls
// below the folders FENTEST_PCLOUD_FOLDERS names (separated by '|', e.g.
// P:'s folder and the dosdevices link to it) wait FENTEST_PCLOUD_DELAY_MS
// milliseconds (0: none). With FENTEST_PCLOUD_FLUSHES=1 it also writes a
// line to standard error for every flush ("pcloud:flush:P <path>" or
// "pcloud:flush:local <path>"), which the benchmark's operation count reads
// beside Wine's file trace: that trace names no flush.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "tests/pdrive-times/FdPath.h"

#include <string>
#include <vector>

namespace {

struct Settings {
  std::vector<std::string> folders;
  long delayMs = 0;
  bool flushes = false;
};

const Settings& Get() {
  static const Settings settings = [] {
    Settings s;
    if (const char* named = getenv("FENTEST_PCLOUD_FOLDERS")) {
      const std::string all = named;
      for (size_t from = 0; from <= all.size();) {
        const size_t cut = all.find('|', from);
        std::string folder = all.substr(from, cut == std::string::npos ? std::string::npos : cut - from);
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        if (!folder.empty()) s.folders.push_back(folder);
        if (cut == std::string::npos) break;
        from = cut + 1;
      }
    }
    if (const char* delay = getenv("FENTEST_PCLOUD_DELAY_MS")) s.delayMs = atol(delay);
    const char* flushes = getenv("FENTEST_PCLOUD_FLUSHES");
    s.flushes = flushes && strcmp(flushes, "1") == 0;
    return s;
  }();
  return settings;
}

bool Below(const char* path) {
  if (!path) return false;
  for (const std::string& folder : Get().folders)
    if (strncmp(path, folder.c_str(), folder.size()) == 0 &&
        (path[folder.size()] == '\0' || path[folder.size()] == '/'))
      return true;
  return false;
}

// A path as the call finds it: relative ones against the directory
// descriptor or the working folder. No links resolved: Wine names P:
// through its dosdevices link, and the folders list both forms.
bool PathBelow(int dirfd, const char* path) {
  if (!path || Get().folders.empty()) return false;
  if (path[0] == '/') return Below(path);
  char base[PATH_MAX];
  if (dirfd == AT_FDCWD) {
    if (!getcwd(base, sizeof base)) return false;
  } else if (!FdPath(dirfd, base)) {
    return false;
  }
  const std::string whole = std::string(base) + "/" + path;
  return Below(whole.c_str());
}

void Wait() {
  const long ms = Get().delayMs;
  if (ms <= 0) return;
  struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0) {
  }
}

void WaitIfBelow(int dirfd, const char* path) {
  if (Get().delayMs > 0 && PathBelow(dirfd, path)) Wait();
}

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

mode_t ModeOf(int flags, va_list args) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

void Flushing(int fd) {
  const Settings& s = Get();
  if (s.delayMs <= 0 && !s.flushes) return;
  char path[PATH_MAX];
  if (!FdPath(fd, path)) return;
  const bool onP = Below(path);
  if (onP) Wait();
  if (s.flushes) {
    char line[PATH_MAX + 64];
    const int n = snprintf(line, sizeof line, "pcloud:flush:%s %s\n", onP ? "P" : "local", path);
    if (n > 0) {
      const ssize_t written = write(2, line, static_cast<size_t>(n) < sizeof line ? n : sizeof line - 1);
      (void)written;
    }
  }
}

}  // namespace

extern "C" {

#define FEN_OPEN(name)                                              \
  int name(const char* path, int flags, ...) {                      \
    va_list args;                                                   \
    va_start(args, flags);                                          \
    const mode_t mode = ModeOf(flags, args);                        \
    va_end(args);                                                   \
    WaitIfBelow(AT_FDCWD, path);                                    \
    static auto next = Next<int (*)(const char*, int, ...)>(#name); \
    return next(path, flags, mode);                                 \
  }
FEN_OPEN(open)
FEN_OPEN(open64)
#undef FEN_OPEN

#define FEN_OPENAT(name)                                                 \
  int name(int dirfd, const char* path, int flags, ...) {                \
    va_list args;                                                        \
    va_start(args, flags);                                               \
    const mode_t mode = ModeOf(flags, args);                             \
    va_end(args);                                                        \
    WaitIfBelow(dirfd, path);                                            \
    static auto next = Next<int (*)(int, const char*, int, ...)>(#name); \
    return next(dirfd, path, flags, mode);                               \
  }
FEN_OPENAT(openat)
FEN_OPENAT(openat64)
#undef FEN_OPENAT

int creat(const char* path, mode_t mode) {
  WaitIfBelow(AT_FDCWD, path);
  static auto next = Next<int (*)(const char*, mode_t)>("creat");
  return next(path, mode);
}

int stat(const char* path, struct stat* buf) {
  WaitIfBelow(AT_FDCWD, path);
  static auto next = Next<int (*)(const char*, struct stat*)>("stat");
  return next(path, buf);
}

int lstat(const char* path, struct stat* buf) {
  WaitIfBelow(AT_FDCWD, path);
  static auto next = Next<int (*)(const char*, struct stat*)>("lstat");
  return next(path, buf);
}

int fstatat(int dirfd, const char* path, struct stat* buf, int flags) {
  WaitIfBelow(dirfd, path);
  static auto next = Next<int (*)(int, const char*, struct stat*, int)>("fstatat");
  return next(dirfd, path, buf, flags);
}

int access(const char* path, int mode) {
  WaitIfBelow(AT_FDCWD, path);
  static auto next = Next<int (*)(const char*, int)>("access");
  return next(path, mode);
}

int mkdir(const char* path, mode_t mode) {
  WaitIfBelow(AT_FDCWD, path);
  static auto next = Next<int (*)(const char*, mode_t)>("mkdir");
  return next(path, mode);
}

int rmdir(const char* path) {
  WaitIfBelow(AT_FDCWD, path);
  static auto next = Next<int (*)(const char*)>("rmdir");
  return next(path);
}

int unlink(const char* path) {
  WaitIfBelow(AT_FDCWD, path);
  static auto next = Next<int (*)(const char*)>("unlink");
  return next(path);
}

int rename(const char* from, const char* to) {
  if (Get().delayMs > 0 && (PathBelow(AT_FDCWD, from) || PathBelow(AT_FDCWD, to))) Wait();
  static auto next = Next<int (*)(const char*, const char*)>("rename");
  return next(from, to);
}

int link(const char* from, const char* to) {
  if (Get().delayMs > 0 && (PathBelow(AT_FDCWD, from) || PathBelow(AT_FDCWD, to))) Wait();
  static auto next = Next<int (*)(const char*, const char*)>("link");
  return next(from, to);
}

DIR* opendir(const char* path) {
  WaitIfBelow(AT_FDCWD, path);
  static auto next = Next<DIR* (*)(const char*)>("opendir");
  return next(path);
}

int fsync(int fd) {
  Flushing(fd);
  static auto next = Next<int (*)(int)>("fsync");
  return next(fd);
}

int fdatasync(int fd) {
  Flushing(fd);
  static auto next = Next<int (*)(int)>("fdatasync");
  return next(fd);
}

}  // extern "C"
