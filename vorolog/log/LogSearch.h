// Finds a text in the log's lines as the view shows them: counts every
// match, steps through them and tells the view where they are. What the log
// holds when a search starts is searched on a worker thread; lines that
// arrive later are searched as they come, on the window's thread.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "fenbase/Fenjob.h"
#include "vorolog/log/LogText.h"

namespace vorolog {

class LogSearch {
 public:
  struct Match {
    size_t line = 0;
    size_t column = 0;  // in the line as shown (tabs expanded)
  };

  explicit LogSearch(const AnsiTable& ansi) : ansi_(ansi) {}
  // Cancels a search under way; waits for the line it searches, not for the search.
  ~LogSearch();
  LogSearch(const LogSearch&) = delete;
  LogSearch& operator=(const LogSearch&) = delete;

  // The window gets this when a search on the worker has ended, and with
  // wParam kPartial when it has matches to show before it ends.
  static constexpr WPARAM kPartial = 1;
  void NotifyTo(const fen::WindowNotice& notice) { notice_ = notice; }
  // Searches `lines` for `query` (empty: no search), ignoring case unless asked.
  void Start(const LogString& query, bool matchCase, const LogLines& lines);
  // The same query anew, after the lines were replaced or emptied.
  void Restart(const LogLines& lines) { Start(query_, matchCase_, lines); }
  void Stop() { Start(LogString(), matchCase_, emptyLines_); }
  // On `message`: takes the worker's matches and searches what came since.
  // False when they belong to a search that was replaced meanwhile.
  bool Finished(const LogLines& lines);
  // On `message` with kPartial: the matches the worker found so far join
  // the lines with matches. False when there were none new.
  bool TakePartial();
  // The lines from `firstChanged` on are new or changed.
  void Appended(const LogLines& lines, size_t firstChanged);

  bool Active() const { return !query_.empty(); }
  bool Searching() const { return job_.Running(); }
  size_t QueryLength() const { return query_.size(); }
  size_t Total() const { return hits_.total; }
  // The lines with matches, in line order (while searching: those found so far).
  const std::vector<size_t>& MatchLines() const { return hits_.lines; }
  // The current match's place among all, from 1; 0 when there is none.
  size_t CurrentOrdinal() const;
  bool Current(const LogLines& lines, Match& match) const;
  // Makes the first match at or after `from` current (wrapping to the first).
  bool SelectFrom(size_t line);
  // The next or previous match becomes current, wrapping around.
  bool Step(bool forward);
  // Start columns of the matches in one line, given its text as shown.
  void MatchesIn(const std::wstring& text, std::vector<size_t>& starts) const;

  // Tests hold a search under way with this; called after each block of lines.
  void SetProbe(std::function<void(const std::atomic<bool>&)> probe) { probe_ = std::move(probe); }

 private:
  // Lines with matches in line order, and how many matches come before each.
  struct Hits {
    std::vector<size_t> lines;
    std::vector<size_t> before;
    size_t total = 0;
    void Add(size_t line, size_t count);
    void TruncateFrom(size_t line);
  };
  struct Run {
    LogLines lines;  // a share of the settled lines
    Hits hits;
    const fen::CancelToken* cancel = nullptr;
    std::function<void(const std::atomic<bool>&)> probe;
    fen::WindowNotice notice;
    // Matches handed to the window before the end, and when.
    std::mutex lock;
    Hits pending;
    size_t published = 0;
    uint64_t lastPublished = 0;
  };
  // Searches lines [from, to) into `hits`; false when cancelled.
  bool Search(const LogLines& lines, size_t from, size_t to, Hits& hits, Run* run) const;
  // The first matches soon, then more every while: a filter shows them at once.
  static void Publish(Run& run);

  const AnsiTable& ansi_;
  LogString query_;  // folded unless matchCase_
  bool matchCase_ = false;
  Hits hits_;
  size_t searched_ = 0;        // lines searched from the start
  size_t current_ = SIZE_MAX;  // index into all matches
  fen::BackgroundJob<Run> job_;
  fen::WindowNotice notice_;
  std::function<void(const std::atomic<bool>&)> probe_;
  const LogLines emptyLines_;
};

}  // namespace vorolog
