#include "vorolog/log/LogHighlights.h"

#include <algorithm>

namespace vorolog {

namespace {
LogString Text(const wchar_t* text) { return LogString(text, text + wcslen(text)); }
}  // namespace

const std::vector<HighlightWord>& BuiltInHighlights() {
  static const std::vector<HighlightWord> words = {
      {Text(L"Fehler"), kRed},    {Text(L"Error"), kRed},     {Text(L"Exception"), kRed},
      {Text(L"Warnung"), kAmber}, {Text(L"Warning"), kAmber},
  };
  return words;
}

void LogHighlights::Found::Add(size_t line, uint8_t colour) {
  if (lines.size() % kBlock == 0)
    strongest.push_back(colour);
  else
    strongest.back() = std::min(strongest.back(), colour);
  lines.push_back(static_cast<uint32_t>(line));
  colours.push_back(colour);
}

void LogHighlights::Found::TruncateFrom(size_t line) {
  size_t keep = static_cast<size_t>(std::lower_bound(lines.begin(), lines.end(), line) - lines.begin());
  lines.resize(keep);
  colours.resize(keep);
  strongest.resize((keep + kBlock - 1) / kBlock);
  if (keep % kBlock != 0)
    strongest.back() =
        *std::min_element(colours.begin() + static_cast<std::ptrdiff_t>(keep - keep % kBlock), colours.end());
}

LogHighlights::LogHighlights(const AnsiTable& ansi) : ansi_(ansi) { SetUserWords({}, LogLines()); }

LogHighlights::~LogHighlights() { Cancel(); }

void LogHighlights::Cancel() {
  if (running_) running_->cancel = true;
  if (worker_.joinable()) worker_.join();
  running_.reset();
}

void LogHighlights::SetUserWords(const std::vector<HighlightWord>& words, const LogLines& lines) {
  user_ = words;
  words_ = BuiltInHighlights();
  for (const HighlightWord& w : user_)
    if (!w.word.empty() && w.colour < kColourCount) words_.push_back(w);
  for (HighlightWord& w : words_) w.word = FoldCase(w.word);
  Start(lines);
}

uint8_t LogHighlights::Classify(const LogString& text, const std::vector<HighlightWord>& folded) {
  const LogString line = FoldCase(text);
  for (const HighlightWord& w : folded)
    if (line.find(w.word) != LogString::npos) return w.colour;
  return kNoHighlight;
}

void LogHighlights::Scan(const LogLines& lines, size_t from, size_t to, const std::vector<HighlightWord>& words,
                         Found& found, const Run* run) const {
  for (size_t line = from; line < to; ++line) {
    if (run && (line - from) % 4096 == 0 && run->cancel) return;
    LogString text = DecodePiece(lines, line, ansi_);
    uint8_t colour = Classify(text, words);
    if (colour == kNoHighlight) continue;
    found.Add(line, colour);
  }
}

void LogHighlights::Start(const LogLines& lines) {
  Cancel();
  found_ = Found();
  scanned_ = 0;
  if (lines.Empty()) return;
  auto run = std::make_shared<Run>();
  run->lines = lines.ShareSettled();
  run->words = words_;
  running_ = run;
  worker_ = std::thread([this, run, notice = notice_] {
    try {
      Scan(run->lines, 0, run->lines.Count(), run->words, run->found, run.get());
    } catch (...) {
      run->cancel = true;  // out of memory: no highlights rather than wrong ones
    }
    run->finished = true;
    notice.Post();
  });
}

bool LogHighlights::Finished(const LogLines& lines) {
  if (!running_ || !running_->finished) return false;
  std::shared_ptr<Run> run = std::move(running_);
  if (worker_.joinable()) worker_.join();
  if (run->cancel) return false;
  found_ = std::move(run->found);
  Scan(lines, run->lines.Count(), lines.Count(), words_, found_, nullptr);
  scanned_ = lines.Count();
  return true;
}

void LogHighlights::Appended(const LogLines& lines, size_t firstChanged) {
  // A scan under way takes the new lines when it has finished.
  if (Scanning()) return;
  found_.TruncateFrom(firstChanged);
  Scan(lines, std::min(scanned_, firstChanged), lines.Count(), words_, found_, nullptr);
  scanned_ = lines.Count();
}

uint8_t LogHighlights::ColourOf(size_t line) const {
  auto at = std::lower_bound(found_.lines.begin(), found_.lines.end(), line);
  if (at == found_.lines.end() || *at != line) return kNoHighlight;
  return found_.colours[static_cast<size_t>(at - found_.lines.begin())];
}

uint8_t LogHighlights::StrongestIn(size_t first, size_t end) const {
  const std::vector<uint32_t>& lines = found_.lines;
  size_t at = static_cast<size_t>(std::lower_bound(lines.begin(), lines.end(), first) - lines.begin());
  const size_t stop = static_cast<size_t>(std::lower_bound(lines.begin(), lines.end(), end) - lines.begin());
  uint8_t best = kNoHighlight;
  // Whole blocks by their summary, the ends one by one; red cannot be beaten.
  while (at < stop && best != kRed) {
    if (at % Found::kBlock == 0 && at + Found::kBlock <= stop) {
      best = std::min(best, found_.strongest[at / Found::kBlock]);
      at += Found::kBlock;
    } else {
      best = std::min(best, found_.colours[at++]);
    }
  }
  return best;
}

}  // namespace vorolog
