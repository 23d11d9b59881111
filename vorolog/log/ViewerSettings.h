// What the viewer keeps per Windows user under HKCU\Software\Tarvos\VoroLog:
// the window's place and size, the font size, and the user's highlights.
#pragma once
#include <windows.h>

#include <optional>
#include <vector>

#include "vorolog/log/LogHighlights.h"

namespace vorolog {

constexpr const wchar_t* kSettingsKey = L"Software\\Tarvos\\VoroLog";

struct WindowPlace {
  RECT rect{};     // the window's normal (not maximised) rectangle, screen coordinates
  int fontPx = 0;  // 0: none kept
};

std::optional<WindowPlace> LoadWindowPlace();
// False when the key cannot be written.
bool SaveWindowPlace(const WindowPlace& place);
std::vector<HighlightWord> LoadHighlightWords();
bool SaveHighlightWords(const std::vector<HighlightWord>& words);

// A rectangle that no monitor shows any longer moves onto the nearest one,
// kept within its work area.
RECT OnVisibleMonitor(const RECT& rect);

}  // namespace vorolog
