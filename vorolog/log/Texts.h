// Every text the viewer shows a user, in one place. Fixed texts are wide
// constants, texts that take values are functions of wide text. The log
// layer holds it, so that both the log and the window take their texts here.
#pragma once
#include <string>

namespace vorolog {
namespace text {

// ---- the window ----
inline constexpr wchar_t kCaption[] = L"Log Messages";
// Message boxes, when the program set no title of its own.
inline constexpr wchar_t kBoxTitle[] = L"Tarvos Log";
inline constexpr wchar_t kClearButton[] = L"Clear";
inline constexpr wchar_t kSaveButton[] = L"Speichern unter\u2026";
inline constexpr wchar_t kMarkerButton[] = L"Markierung";
inline constexpr wchar_t kHighlightsButton[] = L"Hervorhebungen\u2026";

// The status line.
inline std::wstring FileLines(const std::wstring& count, bool one) {
  return count + (one ? L" Zeile" : L" Zeilen");
}
inline constexpr wchar_t kReadAtFormat[] = L"Stand %02u:%02u:%02u";
inline constexpr wchar_t kReadingLog[] = L"Lese Protokoll\u2026";
inline constexpr wchar_t kLoggingOn[] = L"Protokollierung ein";
inline constexpr wchar_t kLoggingOff[] = L"Protokollierung aus";
inline std::wstring LogNotDeleted(const std::wstring& reason) {
  return L"VoroLog.txt kann nicht gelöscht werden: " + reason;
}

// The find field.
inline constexpr wchar_t kMatchCase[] = L"Groß/klein";
inline constexpr wchar_t kOnlyMatches[] = L"Nur Treffer";
inline constexpr wchar_t kSearching[] = L"Suche\u2026";
inline constexpr wchar_t kNoMatch[] = L"kein Treffer";
inline std::wstring MatchOf(const std::wstring& current, const std::wstring& total) {
  return current + L" von " + total;
}

// Saving a copy.
inline constexpr wchar_t kSaveTimesQuestion[] = L"Die Eingangszeit jeder Zeile mitspeichern?";
inline constexpr wchar_t kNothingToSave[] =
    L"Es gibt kein Protokoll zum Speichern: VoroLog.txt ist nicht vorhanden.";
inline constexpr wchar_t kSaveFilter[] = L"Textdateien (*.txt)\0*.txt\0Alle Dateien (*.*)\0*.*\0";
inline std::wstring SaveDialogFailed(const std::wstring& code) {
  return L"Der Dialog zum Speichern kann nicht geöffnet werden (Fehler " + code + L").";
}
inline std::wstring NotSaved(const std::wstring& file, const std::wstring& reason) {
  return L"Das Protokoll konnte nicht als \u201E" + file + L"\u201C gespeichert werden: " + reason + L".";
}

// The highlight words.
inline constexpr wchar_t kHighlightsTitle[] = L"Hervorhebungen";
inline constexpr wchar_t kWordLabel[] = L"Wort:";
inline constexpr wchar_t kAddButton[] = L"Hinzufügen";
inline constexpr wchar_t kRemoveButton[] = L"Entfernen";
inline constexpr wchar_t kCancelButton[] = L"Abbrechen";
inline constexpr wchar_t kHighlightsNotSaved[] =
    L"Die Hervorhebungen gelten jetzt, können aber nicht für den nächsten Start gespeichert werden "
    L"(HKEY_CURRENT_USER\\Software\\Tarvos\\VoroLog ist nicht beschreibbar).";

// ---- the log ----
// A marker line, shown and saved with a copy: "──── 10:32:15 ────".
inline std::wstring MarkerLine(const std::wstring& time) {
  return L"\u2500\u2500\u2500\u2500 " + time + L" \u2500\u2500\u2500\u2500";
}

}  // namespace text
}  // namespace vorolog
