// The last message of a wizard run that finished, as the user reads it.
#pragma once
#include <regex>
#include <string>

namespace fentest {
// What the master PC is told at the end of its run about itself.
inline const std::wstring kMasterStillOnC =
    L"Dieser PC arbeitet weiter mit den Daten auf C:. Ein Lauf \"FOLGE PC\" stellt auch ihn auf P: um: "
    L"Shiftra hier erneut starten und START unter \"FOLGE PC\" klicken, danach die anderen PCs umstellen.";

// The last message of a run that finished: "Verarbeitung OK", the logos it
// did not find, and on the master PC what is left to do there.
inline std::wstring FinishedText(bool master, const std::wstring& missingLogos = L"") {
  std::wstring text = L"Verarbeitung OK";
  if (!missingLogos.empty()) text += L"\n\n" + missingLogos;
  if (master) text += L"\n\n" + kMasterStillOnC;
  return text;
}

// The text is the last message of a finished run, with or without logos
// that were not found.
inline bool IsFinishedText(const std::wstring& text, bool master) {
  if (text == FinishedText(master)) return true;
  // A follow PC set up from the same master run already: done, nothing to do.
  if (!master && text.rfind(L"Dieser PC ist schon eingerichtet: ", 0) == 0) return true;
  // Notes between: logos not found, files changed on P: and here.
  static const std::wregex kMissing(
      L"((1 Logo nicht gefunden: [^\n]+ \\(Eintrag unver\u00E4ndert\\)|"
      L"[0-9]+ Logos nicht gefunden: [^\n]+ \\(Eintr\u00E4ge unver\u00E4ndert\\)|"
      L"[0-9]+ Dateie?n? auf P: und hier seit der letzten Umstellung ge\u00E4ndert: [^\n]+(\n  [^\n]+)+"
      L"\nBitte vergleichen und, was fehlt, \u00FCbernehmen\\.)(\n\n)?)+");
  const std::wstring head = FinishedText(false) + L"\n\n", tail = FinishedText(master).substr(head.size() - 2);
  if (text.size() <= head.size() + tail.size() || text.compare(0, head.size(), head) != 0 ||
      text.compare(text.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  return std::regex_match(text.substr(head.size(), text.size() - head.size() - tail.size()), kMissing);
}

}  // namespace fentest
