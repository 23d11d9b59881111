/*
 * Keeps the lines with matches together with a running count, so that one number, current_, can
 * name a match in the whole log. Start gives the settled lines to the job; while it runs, Search
 * collects hits and Publish passes batches through `pending`, which TakePartial adds to hits_.
 * Finished puts the full result in their place and searches the lines after the share, and
 * Appended does the same for later arrivals. Lines are decoded again when a column is needed, as
 * columns are not stored.
 */
#include "vorolog/log/LogSearch.h"

#include <algorithm>

namespace vorolog {

void LogSearch::Hits::Add(size_t line, size_t count) {
  lines.push_back(line);
  before.push_back(total);
  total += count;
}

void LogSearch::Hits::TruncateFrom(size_t line) {
  size_t keep = static_cast<size_t>(std::lower_bound(lines.begin(), lines.end(), line) - lines.begin());
  if (keep == lines.size()) return;
  total = before[keep];
  lines.resize(keep);
  before.resize(keep);
}

LogSearch::~LogSearch() = default;

void LogSearch::Start(const LogString& query, bool matchCase, const LogLines& lines) {
  // Comes first because the worker's Search reads query_ and matchCase_ through `this`.
  job_.Cancel();
  query_ = matchCase ? query : FoldCase(query);
  matchCase_ = matchCase;
  hits_ = Hits();
  searched_ = 0;
  current_ = SIZE_MAX;
  if (query_.empty()) return;
  // The lines that can no longer change are searched beside the window.
  auto run = std::make_unique<Run>();
  run->lines = lines.ShareSettled();
  run->probe = probe_;
  run->notice = notice_;
  run->lastPublished = GetTickCount64();
  // Out of memory: no matches rather than wrong ones.
  job_.Start(std::move(run), notice_, [this](Run& search, const fen::CancelToken& cancel) {
    search.cancel = &cancel;
    return Search(search.lines, 0, search.lines.Count(), search.hits, &search);
  });
}

void LogSearch::Publish(Run& run) {
  constexpr size_t kScreen = 100;  // lines with matches that fill a view
  constexpr uint64_t kFirstMs = 100, kNextMs = 250;
  const size_t found = run.hits.lines.size();
  if (found == run.published) return;
  const uint64_t now = GetTickCount64(), since = now - run.lastPublished;
  // The first batch goes out at 100 lines with matches or after 100 ms, later ones at least 250 ms
  // apart. Search asks once per 4096 lines, so a batch can also come later.
  if (!(run.published == 0 ? found >= kScreen || since >= kFirstMs : since >= kNextMs)) return;
  {
    // Only `pending` is shared with TakePartial; the worker alone uses `hits` and `published`
    // while it runs.
    std::lock_guard<std::mutex> hold(run.lock);
    for (size_t i = run.published; i < found; ++i) {
      run.pending.lines.push_back(run.hits.lines[i]);
      run.pending.before.push_back(run.hits.before[i]);
    }
    run.pending.total = run.hits.total;
  }
  run.published = found;
  run.lastPublished = now;
  run.notice.Post(kPartial);
}

bool LogSearch::TakePartial() {
  Run* run = job_.UnderWay();
  if (!run) return false;
  Hits taken;
  {
    std::lock_guard<std::mutex> hold(run->lock);
    std::swap(taken, run->pending);
  }
  if (taken.lines.empty()) return false;
  // `before` and `total` count from the start of the search, so batches are joined without adding
  // an offset.
  hits_.lines.insert(hits_.lines.end(), taken.lines.begin(), taken.lines.end());
  hits_.before.insert(hits_.before.end(), taken.before.begin(), taken.before.end());
  hits_.total = taken.total;
  return true;
}

bool LogSearch::Search(const LogLines& lines, size_t from, size_t to, Hits& hits, Run* run) const {
  std::vector<size_t> starts;
  for (size_t line = from; line < to; ++line) {
    if (run && (line - from) % 4096 == 0) {
      if (run->probe) run->probe(*run->cancel);
      if (*run->cancel) return false;
      Publish(*run);
    }
    LogString text = DecodePiece(lines, line, ansi_);
    ExpandTabs(text);
    FindMatches(text, query_, !matchCase_, starts);
    if (!starts.empty()) hits.Add(line, starts.size());
  }
  return true;
}

bool LogSearch::Finished(const LogLines& lines) {
  std::unique_ptr<Run> run = job_.Take();
  if (!run) return false;
  // The partial matches are the beginning of this result, so current_ still names the same match.
  hits_ = std::move(run->hits);
  searched_ = run->lines.Count();
  Search(lines, searched_, lines.Count(), hits_, nullptr);
  searched_ = lines.Count();
  return true;
}

void LogSearch::Appended(const LogLines& lines, size_t firstChanged) {
  // A search under way takes the new lines when it has finished.
  if (!Active() || Searching()) return;
  hits_.TruncateFrom(firstChanged);
  searched_ = std::min(searched_, firstChanged);
  Search(lines, searched_, lines.Count(), hits_, nullptr);
  searched_ = lines.Count();
  // The current match may have been on a line that was cut off and no longer has it.
  if (current_ != SIZE_MAX && current_ >= hits_.total) current_ = SIZE_MAX;
}

size_t LogSearch::CurrentOrdinal() const { return current_ == SIZE_MAX ? 0 : current_ + 1; }

bool LogSearch::Current(const LogLines& lines, Match& match) const {
  if (current_ == SIZE_MAX || current_ >= hits_.total) return false;
  size_t hit = static_cast<size_t>(std::upper_bound(hits_.before.begin(), hits_.before.end(), current_) -
                                   hits_.before.begin()) -
               1;
  match.line = hits_.lines[hit];
  LogString text = DecodePiece(lines, match.line, ansi_);
  ExpandTabs(text);
  std::vector<size_t> starts;
  FindMatches(text, query_, !matchCase_, starts);
  size_t k = current_ - hits_.before[hit];
  if (k >= starts.size()) return false;
  match.column = starts[k];
  return true;
}

bool LogSearch::SelectFrom(size_t line) {
  if (hits_.total == 0) return false;
  size_t hit =
      static_cast<size_t>(std::lower_bound(hits_.lines.begin(), hits_.lines.end(), line) - hits_.lines.begin());
  current_ = hit < hits_.lines.size() ? hits_.before[hit] : 0;
  return true;
}

bool LogSearch::Step(bool forward) {
  const size_t total = hits_.total;
  if (total == 0) return false;
  // Stepping back adds total - 1 rather than subtracting 1, which would wrap the unsigned index at
  // the first match.
  if (current_ == SIZE_MAX)
    current_ = forward ? 0 : total - 1;
  else
    current_ = forward ? (current_ + 1) % total : (current_ + total - 1) % total;
  return true;
}

void LogSearch::MatchesIn(const std::wstring& text, std::vector<size_t>& starts) const {
  starts.clear();
  if (Active()) FindMatches(LogString(text.begin(), text.end()), query_, !matchCase_, starts);
}

}  // namespace vorolog
