// Starting robocopy: from the Windows system folder only, each path one
// argument, and a wait that keeps the calling window responsive.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "shiftra/engine/Cmdline.h"

namespace shiftra {

std::wstring RobocopyPath();

struct RunResult {
  bool started = false;
  DWORD error = 0;       // why it did not start
  DWORD exitCode = 0;    // when it did
  bool stopped = false;  // ended because `whileRunning` said so
};

// Runs program with the arguments in a minimised console of its own and
// waits for it; the program ends when the caller's process ends. While it
// runs, `whileRunning` is called a few times a second; when it answers
// false, the program is ended.
RunResult RunAndWait(const std::wstring& program, const std::vector<std::wstring>& arguments,
                     const std::function<bool()>& whileRunning = {});

// robocopy SOURCE TARGET /e, with bounded retries so that a vanished drive
// cannot hang the wizard for days. Exit codes 8 and above mean failure. With
// a log file, robocopy writes its own account there (appended, UTF-16LE,
// no percentages, sizes in bytes; see RobocopyLog). With `onlyNew` (/XC /XN
// /XO) it copies only files the target does not have: it replaces none,
// newer, older or changed.
RunResult RunRobocopy(const std::wstring& source, const std::wstring& target, const std::wstring& logFile = {},
                      bool onlyNew = false, const std::function<bool()>& whileRunning = {});
inline bool RobocopySucceeded(const RunResult& r) { return r.started && !r.stopped && r.exitCode < 8; }

}  // namespace shiftra
