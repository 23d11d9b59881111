// The path a descriptor names, as /proc shows it; for the preloaded P:
// libraries.
#pragma once
#include <limits.h>
#include <stdio.h>
#include <unistd.h>

inline bool FdPath(int fd, char (&path)[PATH_MAX]) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return false;
  path[n] = '\0';
  return true;
}
