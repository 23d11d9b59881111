// The messages that stop a run, as the user reads them: what went wrong,
// then what to do. Written out here, not taken from the program, so that a
// changed text shows.
#pragma once
#include <string>

namespace fentest {

inline const std::wstring kDriveInactiveText =
    L"pCloud Laufwerk P: nicht aktiv\n\npCloud Drive starten und anmelden, bis P: im Explorer erscheint und sich "
    L"beschreiben l\u00E4sst; dann erneut START";

inline std::wstring NoRegisterText(const std::wstring& programFolder) {
  return L"Keine Mandanten.ini vorhanden\n\nShiftra sucht die Mandanten.ini in seinem eigenen Ordner (" +
         programFolder +
         L"). Shiftra.exe in den Programmordner von Tarvos Voro kopieren, dort starten, dann erneut START";
}

inline const std::wstring kSecondMigrationFixText =
    L"\n\nP: ist schon umgestellt: die weiteren PCs mit START unter \"FOLGE PC\" einrichten. Um die Umstellung zu "
    L"wiederholen: p:\\Temp\\Mandanten.ini l\u00F6schen, dann erneut START (Kurzanleitung, \"Umstellung "
    L"wiederholen\").";

// The way out that every other stop names.
inline const std::wstring kNothingChangedWayOut =
    L"\n\nNichts wurde ge\u00E4ndert. Die Ursache beheben, dann erneut START (oder derselbe Aufruf)";

// As the message window shows a text: its line ends as CR LF, a full stop after it.
inline std::wstring InMessageWindow(const std::wstring& text) {
  std::wstring shown;
  for (wchar_t c : text) {
    if (c == L'\n') shown += L'\r';
    shown += c;
  }
  return shown + L".";
}

}  // namespace fentest
