/*
 * Runs work on a background job and carries the function it returns back to the calling thread.
 * Start stores that function as the job's result; finishing takes it out and calls it, at once or
 * on the window's notice.
 */
#include "winui/OffWindowThread.h"

#include <utility>

#include "winui/Window.h"

namespace winui {

void RunOffWindowThread(OffWindowJob& job, const fen::WindowNotice& notice,
                        std::function<WindowThreadEnd()> work) {
  job.Start(notice, [work = std::move(work)](WindowThreadEnd& end, const fen::CancelToken&) {
    end = work();
    return true;
  });
  if (notice.window) return;
  WaitOffWindowThread(job);
  FinishOffWindowThread(job);
}

bool FinishOffWindowThread(OffWindowJob& job) {
  std::unique_ptr<WindowThreadEnd> end = job.Take();
  if (!end) return false;
  // The work may return an empty function, and calling that would throw.
  if (*end) (*end)();
  return true;
}

void WaitOffWindowThread(const OffWindowJob& job) {
  if (HANDLE ended = job.EndedEvent()) WaitPumping(ended);
}

}  // namespace winui
