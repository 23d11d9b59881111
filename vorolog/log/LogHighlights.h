// Which of the log's lines carry a word to highlight, and in which colour:
// errors and warnings always, and the user's own words. What the log holds
// is scanned on a worker thread, lines that arrive on the window's thread,
// as a search is. A highlighted line costs one entry; the others nothing.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "vorolog/log/LogText.h"
#include "vorolog/log/WindowNotice.h"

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
constexpr uint8_t kRed = 0, kAmber = 1;
constexpr uint8_t kNoHighlight = 0xFF;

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

  void NotifyTo(const WindowNotice& notice) { notice_ = notice; }
  // The user's words (after the built-in ones); the lines are scanned anew.
  void SetUserWords(const std::vector<HighlightWord>& words, const LogLines& lines);
  const std::vector<HighlightWord>& UserWords() const { return user_; }
  // Scans `lines` from the start on the worker.
  void Start(const LogLines& lines);
  // On `message`: takes the worker's result and scans what came since.
  bool Finished(const LogLines& lines);
  // The lines from `firstChanged` on are new or changed.
  void Appended(const LogLines& lines, size_t firstChanged);
  bool Scanning() const { return running_ != nullptr; }
  // What the highlighted lines take, in bytes.
  size_t Bytes() const {
    return found_.lines.capacity() * sizeof(uint32_t) + found_.colours.capacity() + found_.strongest.capacity();
  }

  // The colour of a line, or kNoHighlight.
  uint8_t ColourOf(size_t line) const;
  // The highlighted lines in line order, and their colours.
  const std::vector<uint32_t>& Lines() const { return found_.lines; }
  const std::vector<uint8_t>& Colours() const { return found_.colours; }
  // The strongest colour (the lowest) of the lines in [first, end), or kNoHighlight.
  uint8_t StrongestIn(size_t first, size_t end) const;
  // The first word that `text` (as shown, any case) holds decides its colour.
  static uint8_t Classify(const LogString& text, const std::vector<HighlightWord>& folded);

 private:
  // 5 bytes a highlighted line: a log of 4 billion pieces would not fit in memory anyway.
  struct Found {
    std::vector<uint32_t> lines;
    std::vector<uint8_t> colours;
    // The strongest colour of each block of kBlock entries, so that a range
    // of many highlighted lines is answered without walking each.
    static constexpr size_t kBlock = 64;
    std::vector<uint8_t> strongest;
    void Add(size_t line, uint8_t colour);
    void TruncateFrom(size_t line);
  };
  struct Run {
    LogLines lines;
    std::vector<HighlightWord> words;
    Found found;
    std::atomic<bool> cancel{false};
    std::atomic<bool> finished{false};
  };
  void Scan(const LogLines& lines, size_t from, size_t to, const std::vector<HighlightWord>& words, Found& found,
            const Run* run) const;
  void Cancel();

  const AnsiTable& ansi_;
  std::vector<HighlightWord> user_;
  std::vector<HighlightWord> words_;  // all, folded
  Found found_;
  size_t scanned_ = 0;
  std::shared_ptr<Run> running_;
  std::thread worker_;
  WindowNotice notice_;
};

}  // namespace vorolog
