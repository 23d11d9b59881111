/*
 * Keeps the window's place, the font size and the highlight words in the registry, and fits a kept
 * rectangle to the monitors there are now. Each load or save opens the key for itself through
 * OpenKey, and the UniqueKey closes it on every way out. The place is read and written by walking
 * one table, kPlaceValues, so both directions use the same names; the words share a single
 * multi-string value. A place loads whole or not at all, while a highlight entry that cannot be
 * read is skipped and the others stay.
 */
#include "vorolog/log/ViewerSettings.h"

#include <algorithm>
#include <string>

#include "fenbase/Fenhandles.h"

namespace vorolog {

namespace {

inline void CloseKey(HKEY key) { RegCloseKey(key); }
using UniqueKey = fen::Unique<fen::NullTraits<HKEY, CloseKey>>;

// Writing creates the key when it is missing and may set values; reading may query them and yields
// an empty handle when the key is absent. One handle therefore cannot do both.
UniqueKey OpenKey(bool write) {
  HKEY key = nullptr;
  LONG result = write ? RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                        &key, nullptr)
                      : RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_QUERY_VALUE, &key);
  return UniqueKey(result == ERROR_SUCCESS ? key : nullptr);
}

bool ReadNumber(HKEY key, const wchar_t* name, int& value) {
  DWORD data = 0, size = sizeof data, type = 0;
  // A value longer than four bytes fails the query, and a shorter or differently typed one must
  // still be a REG_DWORD; on failure `value` stays as it was.
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS ||
      type != REG_DWORD)
    return false;
  value = static_cast<int>(data);
  return true;
}

bool WriteNumber(HKEY key, const wchar_t* name, int value) {
  // Coordinates left of or above the primary monitor are negative: -8 is stored as 0xFFFFFFF8 and
  // ReadNumber's cast brings back -8.
  DWORD data = static_cast<DWORD>(value);
  return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data) ==
         ERROR_SUCCESS;
}

// The place's values, by name.
struct PlaceValue {
  // Exactly one of `field` and `side` is set per entry; SaveWindowPlace takes `side` whenever
  // `field` is null.
  const wchar_t* name;
  int WindowPlace::*field;
  LONG RECT::*side;
};
constexpr PlaceValue kPlaceValues[] = {
    {L"Links", nullptr, &RECT::left},
    {L"Oben", nullptr, &RECT::top},
    {L"Rechts", nullptr, &RECT::right},
    {L"Unten", nullptr, &RECT::bottom},
    {L"Schriftgroesse", &WindowPlace::fontPx, nullptr},
};

}  // namespace

std::optional<WindowPlace> LoadWindowPlace() {
  UniqueKey key = OpenKey(false);
  if (!key) return std::nullopt;
  WindowPlace place;
  for (const PlaceValue& v : kPlaceValues) {
    int value = 0;
    if (!ReadNumber(key.get(), v.name, value)) return std::nullopt;
    if (v.field) place.*v.field = value;
    if (v.side) place.rect.*v.side = value;
  }
  // An empty or inverted rectangle counts as no place; a font size of 0 passes.
  if (place.rect.right <= place.rect.left || place.rect.bottom <= place.rect.top) return std::nullopt;
  return place;
}

bool SaveWindowPlace(const WindowPlace& place) {
  UniqueKey key = OpenKey(true);
  if (!key) return false;
  bool written = true;
  // WriteNumber stands before `&& written`, so the remaining values are still written after one
  // has failed.
  for (const PlaceValue& v : kPlaceValues)
    written =
        WriteNumber(key.get(), v.name, v.field ? place.*v.field : static_cast<int>(place.rect.*v.side)) && written;
  return written;
}

// "Farbe=Wort" per entry: no colour's name holds "=".
std::vector<HighlightWord> LoadHighlightWords() {
  std::vector<HighlightWord> words;
  UniqueKey key = OpenKey(false);
  if (!key) return words;
  DWORD size = 0, type = 0;
  if (RegQueryValueExW(key.get(), L"Hervorhebungen", nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      type != REG_MULTI_SZ)
    return words;
  // `size` is in bytes. The two extra zeros end the list even if the stored data lacks its
  // terminators, so the loop below stops inside the buffer.
  std::wstring data(size / sizeof(wchar_t) + 2, L'\0');
  if (RegQueryValueExW(key.get(), L"Hervorhebungen", nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                       &size) != ERROR_SUCCESS)
    return words;
  // Strings lie one behind the other: "x=ab" has 4 characters, so the next starts 5 further on. An
  // empty string ends the list.
  for (const wchar_t* entry = data.c_str(); *entry; entry += wcslen(entry) + 1) {
    std::wstring text = entry;
    size_t equals = text.find(L'=');
    // The first "=" splits the entry, so the word itself may hold one: "x=a=b" gives the word
    // "a=b". An unknown colour name matches nothing below and drops the entry.
    if (equals == std::wstring::npos || equals + 1 == text.size()) continue;
    for (uint8_t c = 0; c < kColourCount; ++c)
      if (text.compare(0, equals, kHighlightColours[c].name) == 0)
        words.push_back({LogString(text.begin() + static_cast<std::ptrdiff_t>(equals) + 1, text.end()), c});
  }
  return words;
}

bool SaveHighlightWords(const std::vector<HighlightWord>& words) {
  UniqueKey key = OpenKey(true);
  if (!key) return false;
  std::wstring data;
  for (const HighlightWord& w : words)
    data +=
        std::wstring(kHighlightColours[w.colour].name) + L"=" + std::wstring(w.word.begin(), w.word.end()) + L'\0';
  // The extra zero closes the list; with no words it is all that is written, and loading finds an
  // empty list.
  data += L'\0';
  return RegSetValueExW(key.get(), L"Hervorhebungen", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                        static_cast<DWORD>(data.size() * sizeof(wchar_t))) == ERROR_SUCCESS;
}

RECT OnVisibleMonitor(const RECT& rect) {
  if (MonitorFromRect(&rect, MONITOR_DEFAULTTONULL)) return rect;
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &info)) return rect;
  const RECT& work = info.rcWork;
  // Capping the size first keeps the clamp's bounds in order. On a work area from 0 to 1920, a
  // window 800 wide at left 2500 moves to 1920 - 800 = 1120.
  const LONG width = std::min(rect.right - rect.left, work.right - work.left);
  const LONG height = std::min(rect.bottom - rect.top, work.bottom - work.top);
  const LONG left = std::clamp(rect.left, work.left, work.right - width);
  const LONG top = std::clamp(rect.top, work.top, work.bottom - height);
  return {left, top, left + width, top + height};
}

}  // namespace vorolog
