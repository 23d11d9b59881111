/*
 * Converts the path to ANSI and asks the C runtime for its status.
 */
#include "fenbase/Fenfiles.h"

#include <sys/stat.h>
#include <sys/types.h>

#include "fenbase/Fentext.h"

bool FenFiles::Exists(std::wstring path) const {
  std::string narrow = fen::ToAnsi(path);
  struct _stat64 status;
  return _stat64(narrow.c_str(), &status) == 0;
}
