// One viewer per session: a second start only brings the open window to the
// front. It must not touch the logging switch nor delete the log, or closing
// it would switch logging off under the first window.
#pragma once
#include <windows.h>

#include "fenbase/Fenhandles.h"

namespace vorolog {

class SingleInstance {
 public:
  explicit SingleInstance(const wchar_t* name);
  // False when another process of this session holds the name.
  bool First() const { return first_; }

 private:
  fen::UniqueHandle mutex_;
  bool first_ = true;
};

// Restores and activates the top-level window of this class, waiting up to
// `waitMs` for it while the first instance is still starting. False when none
// appeared.
bool BringToFront(const wchar_t* windowClass, DWORD waitMs);

}  // namespace vorolog
