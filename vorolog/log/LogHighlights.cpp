/*
 * Builds the list of highlighted lines by testing the folded text of each line against one folded
 * word list. SetUserWords puts that list together and calls Start, which hands a share of the
 * settled lines to the job; Finished takes over the job's index and scans the lines after that
 * share itself. Later arrivals go through Appended, which cuts the index back first. This keeps
 * the index in line order, which its binary searches need.
 */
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

LogHighlights::LogHighlights(const AnsiTable& ansi) : ansi_(ansi) { SetUserWords({}, LogLines()); }

LogHighlights::~LogHighlights() = default;

void LogHighlights::SetUserWords(const std::vector<HighlightWord>& words, const LogLines& lines) {
  user_ = words;
  words_ = BuiltInHighlights();
  // An empty word would be found in every line, and a colour past the table has no entry, so both
  // are left out here; user_ still holds them.
  for (const HighlightWord& w : user_)
    if (!w.word.empty() && w.colour < kColourCount) words_.push_back(w);
  for (HighlightWord& w : words_) w.word = FoldCase(w.word);
  Start(lines);
}

uint8_t LogHighlights::Classify(const LogString& text, const std::vector<HighlightWord>& folded) {
  const LogString line = FoldCase(text);
  // The order of the list decides: a line with both Warning and Error is red, because the red
  // words come first.
  for (const HighlightWord& w : folded)
    if (line.find(w.word) != LogString::npos) return w.colour;
  return kNoHighlight;
}

bool LogHighlights::Scan(const LogLines& lines, size_t from, size_t to, const std::vector<HighlightWord>& words,
                         HighlightIndex& found, const fen::CancelToken* cancel) const {
  for (size_t line = from; line < to; ++line) {
    if (cancel && (line - from) % 4096 == 0 && *cancel) return false;
    LogString text = DecodePiece(lines, line, ansi_);
    uint8_t colour = Classify(text, words);
    if (colour == kNoHighlight) continue;
    found.Add(line, colour);
  }
  return true;
}

void LogHighlights::Start(const LogLines& lines) {
  job_.Cancel();
  found_ = HighlightIndex();
  scanned_ = 0;
  if (lines.Empty()) return;
  auto run = std::make_unique<Run>();
  run->lines = lines.ShareSettled();
  // The worker gets its own copy, because SetUserWords changes words_ before Start cancels the
  // job.
  run->words = words_;
  // Out of memory: no highlights rather than wrong ones.
  job_.Start(std::move(run), notice_, [this](Run& scan, const fen::CancelToken& cancel) {
    return Scan(scan.lines, 0, scan.lines.Count(), scan.words, scan.found, &cancel);
  });
}

bool LogHighlights::Finished(const LogLines& lines) {
  std::unique_ptr<Run> run = job_.Take();
  if (!run) return false;
  found_ = std::move(run->found);
  Scan(lines, run->lines.Count(), lines.Count(), words_, found_, nullptr);
  scanned_ = lines.Count();
  return true;
}

void LogHighlights::Appended(const LogLines& lines, size_t firstChanged) {
  // A scan under way takes the new lines when it has finished.
  if (Scanning()) return;
  found_.TruncateFrom(firstChanged);
  // Starts at the lower of the two, so lines not scanned yet are not skipped.
  Scan(lines, std::min(scanned_, firstChanged), lines.Count(), words_, found_, nullptr);
  scanned_ = lines.Count();
}

}  // namespace vorolog
