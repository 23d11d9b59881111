// Work off the window thread, in one shape: a job runs on a thread of its
// own with a cancel token, fills its result and posts a notice to a window;
// the window takes the result on its own thread. Starting again, Cancel and
// destruction cancel the work under way and join its thread, so a window
// outlives the work it started.
#pragma once
#include <windows.h>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>

#include "fenbase/Fenhandles.h"

namespace fen {

// How a job tells a window that its result is ready: a message posted to
// it, taken on the window's thread. No window: nobody is told.
struct WindowNotice {
  HWND window = nullptr;
  UINT message = 0;
  void Post(WPARAM detail = 0) const {
    if (window) PostMessageW(window, message, detail, 0);
  }
};

// Set when the job's result is no longer wanted; the work looks at it
// between pieces of its work and ends early.
using CancelToken = std::atomic<bool>;

template <typename Result>
class BackgroundJob {
 public:
  BackgroundJob() = default;
  ~BackgroundJob() { Cancel(); }
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;

  // Cancels the job under way, then runs `work(Result&, const CancelToken&)`
  // on a thread of its own, on `result` (made and given its inputs by the
  // caller). The work returns false, or throws, when its result is not to
  // be taken. `notice` is posted when it has ended.
  template <typename Work>
  void Start(std::unique_ptr<Result> result, const WindowNotice& notice, Work work) {
    Cancel();
    auto state = std::make_shared<State>(std::move(result));
    state_ = state;
    thread_ = std::thread([state, notice, work = std::move(work)]() mutable {
      bool good = false;
      try {
        good = work(*state->result, static_cast<const CancelToken&>(state->cancel));
      } catch (...) {
        // Out of memory, or work that gave up: no result rather than a wrong one.
      }
      state->good = good;
      state->ended = true;
      SetEvent(state->endedEvent.get());
      notice.Post();
    });
  }
  template <typename Work>
  void Start(const WindowNotice& notice, Work work) {
    Start(std::make_unique<Result>(), notice, std::move(work));
  }

  // Started, and neither taken nor cancelled.
  bool Running() const { return state_ != nullptr; }
  // The work has ended; its result waits to be taken.
  bool Ended() const { return state_ && state_->ended; }
  // Signalled when the work has ended, for a thread that waits while it
  // serves its queue; null when no job runs.
  HANDLE EndedEvent() const { return state_ ? state_->endedEvent.get() : nullptr; }
  // The result the work fills, for the parts it shares under a lock or in
  // atomics (progress, results so far); null when no job runs.
  Result* UnderWay() { return state_ ? state_->result.get() : nullptr; }
  const Result* UnderWay() const { return state_ ? state_->result.get() : nullptr; }

  // On the window thread: the result of work that has ended with one, else
  // null; the job is free again once its work has ended. The thread only
  // posts its notice after that: it is joined at the next start or at the
  // end, so the window does not wait for its exit.
  std::unique_ptr<Result> Take() {
    if (!Ended()) return nullptr;
    std::shared_ptr<State> state = std::move(state_);
    if (!state->good) return nullptr;
    return std::move(state->result);
  }

  // Tells the work to stop, waits for its thread and drops its result.
  void Cancel() {
    if (state_) state_->cancel = true;
    if (thread_.joinable()) thread_.join();
    state_.reset();
  }

 private:
  struct State {
    explicit State(std::unique_ptr<Result> r) : result(std::move(r)) {}
    std::unique_ptr<Result> result;
    std::atomic<bool> cancel{false};
    std::atomic<bool> ended{false};
    bool good = false;  // written before `ended`
    UniqueHandle endedEvent{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  };
  std::shared_ptr<State> state_;  // shared with the work
  std::thread thread_;
};

}  // namespace fen
