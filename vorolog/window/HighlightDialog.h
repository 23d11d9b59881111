// "Hervorhebungen…": the user's own words to highlight, each with a colour
// from the fixed set. A small modal dialog.
#pragma once
#include <windows.h>

#include <vector>

#include "vorolog/log/LogHighlights.h"
#include "vorolog/log/Texts.h"

namespace vorolog {

struct HighlightDialog {
  static constexpr const wchar_t* kTitle = text::kHighlightsTitle;
  enum Control { kWordId = 101, kColourId, kAddId, kListId, kRemoveId };
  // True when the user confirmed with OK; `words` then holds the new list.
  static bool Edit(HWND owner, std::vector<HighlightWord>& words);
};

}  // namespace vorolog
