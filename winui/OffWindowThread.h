// A window's long work (a run, an undo) on a background job, so that its
// thread keeps painting and answering: the work returns what is to be done
// on the window thread once it has ended, and that runs there.
#pragma once
#include <functional>

#include "fenbase/Fenjob.h"

namespace winui {

using WindowThreadEnd = std::function<void()>;
using OffWindowJob = fen::BackgroundJob<WindowThreadEnd>;

// Runs `work` on `job`; what it returns runs on this thread when it has
// ended. With a window in `notice` the call returns at once and the window
// calls FinishOffWindowThread when the notice arrives; without one the call
// serves this thread's queue until the work has ended and runs its end.
void RunOffWindowThread(OffWindowJob& job, const fen::WindowNotice& notice, std::function<WindowThreadEnd()> work);
// On the notice: runs the end of the work. False when none has ended.
bool FinishOffWindowThread(OffWindowJob& job);
// Serves the queue until the work under way has ended, since it may wait
// for an answer from this thread; its end does not run. Before a window goes.
void WaitOffWindowThread(const OffWindowJob& job);

}  // namespace winui
