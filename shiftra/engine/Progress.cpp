/*
 * Turns a step's counts into lines for the user and limits how often they reach the view.
 * CopyWatch takes the log's end and the clock when it is built; Poll and Ended bring its counts
 * forward, and Now formats them as they stand, so its figures are as old as the last Poll.
 */
#include "shiftra/engine/Progress.h"

#include <windows.h>

#include <cstdio>

#include "fenbase/Fentext.h"
#include "shiftra/engine/Migration.h"
#include "shiftra/engine/Proof.h"
#include "shiftra/engine/Texts.h"

namespace shiftra {

namespace {

// Often enough to look alive, seldom enough to cost nothing.
constexpr unsigned long long kPaceMs = 200;

std::wstring Count(std::uint64_t n) { return std::to_wstring(n); }

}  // namespace

StepProgress ClientsDone(const wchar_t* what, size_t done, size_t total) {
  return {text::ClientsDone(what, Count(done), Count(total)), done, total};
}

ProgressShown::ProgressShown(MigrationView& view, Box box) : view_(view), box_(box) {}

ProgressShown::~ProgressShown() {
  if (shown_) view_.ShowProgress(box_, {});
}

void ProgressShown::Show(const StepProgress& progress, bool last) {
  const unsigned long long now = GetTickCount64();
  // A dropped figure leaves shownAt_ alone, so the pace runs from the last one shown: after one at
  // 1000 ms, 1150 is dropped and 1200 goes through.
  if (shown_ && !last && now - shownAt_ < kPaceMs) return;
  shown_ = true;
  shownAt_ = now;
  view_.ShowProgress(box_, progress);
}

// Build it before robocopy starts, or what the log has gained by then is not counted.
CopyWatch::CopyWatch(std::wstring log, std::uint64_t files, std::uint64_t bytes)
    : log_(log, LogEnd(log)), totalFiles_(files), totalBytes_(bytes), started_(GetTickCount64()) {}

void CopyWatch::Poll() { log_.Poll(); }

void CopyWatch::Ended() { log_.Ended(); }

StepProgress CopyWatch::Now() const {
  const CopyCounts& counts = log_.Log().Counts();
  std::wstring line = text::FilesDone(Count(counts.files), totalFiles_ ? Count(totalFiles_) : L"",
                                      Amount(counts.bytes), totalBytes_ ? Amount(totalBytes_) : L"");
  const double seconds = static_cast<double>(GetTickCount64() - started_) / 1000.0;
  // What failed will not come: the time left is for the rest.
  const std::uint64_t handled = counts.bytes + counts.failedBytes;
  if (counts.bytes > 0 && seconds > 0) {
    const double rate = static_cast<double>(counts.bytes) / seconds;
    line += L", " + text::Rate(Amount(static_cast<std::uint64_t>(rate)));
    // The comparison keeps the unsigned subtraction from wrapping, also when the total is unknown
    // (0). Of 1000 MB, 600 copied and 100 failed in 60 s leave 300 MB at 10 MB/s: 30 s.
    if (totalBytes_ > handled) line += L", " + TimeLeft(static_cast<double>(totalBytes_ - handled) / rate);
  }
  if (counts.failed) line += L", " + text::FilesFailed(Count(counts.failed));
  return {line, counts.bytes, totalBytes_};
}

std::wstring TimeLeft(double seconds) {
  // Rounded to whole seconds first, then to the nearest minute: 89 s gives 1 min, 90 s gives 2.
  const long long s = static_cast<long long>(seconds + 0.5);
  if (s < 60) return text::SecondsLeft(s);
  if (s < 3600) return text::MinutesLeft((s + 30) / 60);
  wchar_t left[32];
  std::swprintf(left, 32, text::kHoursLeftFormat, s / 3600, s % 3600 / 60);
  return left;
}

}  // namespace shiftra
