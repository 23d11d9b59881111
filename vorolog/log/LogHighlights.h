// Which of the log's lines carry a word to highlight, and in which colour:
// errors and warnings always, and the user's own words. What the log holds
// is scanned on a worker thread, lines that arrive on the window's thread,
// as a search is. A highlighted line costs one entry; the others nothing.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "fenbase/Fenjob.h"
#include "vorolog/log/LogRows.h"
#include "vorolog/log/LogText.h"

namespace vorolog {

// The small fixed set of colours a highlight can take.
struct HighlightColour {
  const wchar_t* name;
  COLORREF tint;  // the line's background
  COLORREF mark;  // its mark beside the scroll bar
};
constexpr HighlightColour kHighlightColours[] = {
    {L"Rot", RGB(255, 208, 208), RGB(220, 30, 30)},      {L"Bernstein", RGB(255, 230, 170), RGB(235, 160, 0)},
    {L"Grün", RGB(205, 240, 205), RGB(40, 160, 60)},     {L"Blau", RGB(210, 225, 255), RGB(40, 90, 220)},
    {L"Violett", RGB(235, 215, 250), RGB(140, 60, 200)}, {L"Grau", RGB(225, 225, 225), RGB(120, 120, 120)},
};
constexpr uint8_t kColourCount = sizeof kHighlightColours / sizeof kHighlightColours[0];

struct HighlightWord {
  LogString word;
  uint8_t colour = kRed;
  bool operator==(const HighlightWord& o) const { return word == o.word && colour == o.colour; }
};

// Errors red, then warnings amber; they come before the user's words.
const std::vector<HighlightWord>& BuiltInHighlights();

class LogHighlights {
 public:
  explicit LogHighlights(const AnsiTable& ansi);
  ~LogHighlights();
  LogHighlights(const LogHighlights&) = delete;
  LogHighlights& operator=(const LogHighlights&) = delete;

  void NotifyTo(const fen::WindowNotice& notice) { notice_ = notice; }
  // The user's words (after the built-in ones); the lines are scanned anew.
  void SetUserWords(const std::vector<HighlightWord>& words, const LogLines& lines);
  const std::vector<HighlightWord>& UserWords() const { return user_; }
  // Scans `lines` from the start on the worker.
  void Start(const LogLines& lines);
  // On `message`: takes the worker's result and scans what came since.
  bool Finished(const LogLines& lines);
  // The lines from `firstChanged` on are new or changed.
  void Appended(const LogLines& lines, size_t firstChanged);
  bool Scanning() const { return job_.Running(); }
  // What the highlighted lines take, in bytes.
  size_t Bytes() const { return found_.Bytes(); }

  // The highlighted lines in line order, their colours, the strongest of a range.
  const HighlightIndex& Found() const { return found_; }
  uint8_t ColourOf(size_t line) const { return found_.ColourOf(line); }
  const std::vector<uint32_t>& Lines() const { return found_.Lines(); }
  const std::vector<uint8_t>& Colours() const { return found_.Colours(); }
  // The first word that `text` (as shown, any case) holds decides its colour.
  static uint8_t Classify(const LogString& text, const std::vector<HighlightWord>& folded);

 private:
  struct Run {
    LogLines lines;
    std::vector<HighlightWord> words;
    HighlightIndex found;
  };
  // False when `cancel` was set.
  bool Scan(const LogLines& lines, size_t from, size_t to, const std::vector<HighlightWord>& words,
            HighlightIndex& found, const fen::CancelToken* cancel) const;

  const AnsiTable& ansi_;
  std::vector<HighlightWord> user_;
  std::vector<HighlightWord> words_;  // all, folded
  HighlightIndex found_;
  size_t scanned_ = 0;
  fen::BackgroundJob<Run> job_;
  fen::WindowNotice notice_;
};

}  // namespace vorolog
