// What a long step has done and what is left: a line under its row and a
// share for the task-bar button. The data copy's figures come from the log
// robocopy writes while it copies.
#pragma once
#include <cstdint>
#include <string>

#include "shiftra/engine/RobocopyLog.h"

namespace shiftra {

enum class Box;
class MigrationView;

struct StepProgress {
  std::wstring text;  // empty: nothing to show
  std::uint64_t done = 0, total = 0;
};

// "Logos 120 von 400 Mandanten".
StepProgress ClientsDone(const wchar_t* what, size_t done, size_t total);

// A step's progress on its way to the view: at most a few times a second, so
// that thousands of clients do not flood the window; taken away when the
// step ends, whichever way it ends.
class ProgressShown {
 public:
  ProgressShown(MigrationView& view, Box box);
  ~ProgressShown();
  ProgressShown(const ProgressShown&) = delete;
  ProgressShown& operator=(const ProgressShown&) = delete;
  // `last`: shown whatever the pace (the step's final figure).
  void Show(const StepProgress& progress, bool last = false);

 private:
  MigrationView& view_;
  Box box_;
  unsigned long long shownAt_ = 0;
  bool shown_ = false;
};

// Follows a running robocopy through what it appends to its log (see
// RobocopyLog): files and bytes of the copies that finished, the files that
// failed, the rate and the time left.
class CopyWatch {
 public:
  // `files` and `bytes`: what the copy has to do (0: unknown). What the log
  // holds already belongs to earlier copies.
  CopyWatch(std::wstring log, std::uint64_t files, std::uint64_t bytes);
  // Reads what robocopy added since the last look.
  void Poll();
  // robocopy has ended: its last file is done too.
  void Ended();
  // "1234 von 20000 Dateien, 60 MB von 1,0 GB, 12,0 MB/s, noch 1 min, 1 fehlgeschlagen".
  StepProgress Now() const;
  std::uint64_t FilesCopied() const { return log_.Log().Counts().files; }
  std::uint64_t BytesCopied() const { return log_.Log().Counts().bytes; }
  std::uint64_t FilesFailed() const { return log_.Log().Counts().failed; }

 private:
  LogFollower log_;
  std::uint64_t totalFiles_, totalBytes_;
  unsigned long long started_;
};

// "noch 45 s", "noch 12 min", "noch 1 h 05 min".
std::wstring TimeLeft(double seconds);

}  // namespace shiftra
