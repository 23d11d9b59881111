// Every text the wizard shows a user, in one place, written as UTF-8.
#pragma once

namespace shiftra {
namespace text {

// ---- the wizard window, the command line, the lists ----
// Texts that take values are functions, hence the string header.
}  // namespace text
}  // namespace shiftra

#include <string>

namespace shiftra {
namespace text {

// The captions of the window's rows; the report names each step by its
// row's caption, and the steps without a row by their own.
inline constexpr char kMasterPc[] = "MASTER PC";
inline constexpr char kFollowPc[] = "FOLGE PC";
inline constexpr char kUserNameRow[] = "User-Name";
inline constexpr char kClientCountRow[] = "Anzahl Mandanten";
inline constexpr char kDriveRow[] = "pCloud aktiv";
inline constexpr char kDataCopyRow[] = "Data kopieren";
inline constexpr char kRegisterToPRow[] = "Mandanten.ini -> p:";
inline constexpr char kLogosRow[] = "Logos kopieren";
inline constexpr char kRegisterAdjustedRow[] = "Mandanten.ini anpassen";
inline constexpr char kSettingsToPRow[] = "Appdata -> p:\\Temp\\Voro";
inline constexpr char kSettingsToPRowFor[] = "  für Folge AP";  // the window's row only
inline constexpr char kRegisterToCRow[] = "Mandanten.ini -> c:";
inline constexpr char kSyncFoldersRow[] = "c:\\pTarvosSynch";
inline constexpr char kDatabasesRow[] = "3DB -> pTarvosSynch";
inline constexpr char kSettingsToCRow[] = "Appdata P: -> C:";
inline constexpr char kRegisterInUseStep[] = "Mandanten.ini in Gebrauch";
inline constexpr char kClientNamesStep[] = "Namen der Mandanten";
inline constexpr char kDataFoldersStep[] = "Datenordner der Mandanten";
inline constexpr char kAlreadyMigratedStep[] = "Schon umgestellt?";
inline constexpr char kSpaceStep[] = "Platz und Schreibprobe";
inline constexpr char kClaimStep[] = "P: belegen";
inline constexpr char kKeepLocalStep[] = "Sicherung";
inline constexpr char kFinishStep[] = "Umstellung abschließen";
inline constexpr char kMasterFinishedStep[] = "MASTER PC fertig?";
inline constexpr char kMasterDataStep[] = "Daten des MASTER PC auf P:";

// The window.
inline constexpr wchar_t kStartMasterPicture[] = L"START MASTER PC";
inline constexpr wchar_t kStartFollowPicture[] = L"START FOLGE PC";
inline constexpr wchar_t kUndoMenuItem[] = L"Umstellung rückgängig…";
inline constexpr wchar_t kStatusMenuItem[] = L"Stand der PCs…";
inline constexpr wchar_t kMessageCaption[] = L"Message";
// What Windows shows when the session is to end during a run.
inline constexpr wchar_t kShutdownBlocked[] = L"Migration läuft";
inline constexpr wchar_t kAnotherRunAtStart[] =
    L"Auf diesem PC läuft schon eine Umstellung (ein anderes Shiftra). Warten, bis sie beendet ist, dann "
    L"erneut START.";
inline constexpr wchar_t kStillRunning[] =
    L"Die Umstellung läuft noch und kann nicht abgebrochen werden. Das Fenster lässt sich "
    L"schließen, sobald sie beendet ist.";
// The undo question's end: with files changed since the run, the choice.
inline constexpr wchar_t kUndoChoices[] =
    L"\n\nJa: rückgängig machen, die geänderten Dateien bleiben, wie sie sind.\n"
    L"Nein: rückgängig machen, auch die geänderten Dateien bekommen ihr Original "
    L"zurück (die geänderte Datei bleibt daneben).\nAbbrechen: nichts tun.";
inline constexpr wchar_t kUndoNow[] = L"\n\nJetzt rückgängig machen?";
inline std::wstring ReportLine(const std::wstring& path) { return L"Bericht: " + path; }

// The program, before any window.
inline constexpr wchar_t kAnotherRunAtLaunch[] =
    L"Auf diesem PC läuft schon eine Umstellung (ein anderes Shiftra). Erst starten, wenn sie beendet ist.";
inline std::wstring ReportNotWritten(const std::wstring& path) {
  return L"Der Bericht konnte nicht nach " + path + L" geschrieben werden.";
}

// The command line's mistakes and its usage.
inline std::wstring UnknownArgument(const std::wstring& argument) {
  return L"Unbekannte Angabe: \"" + argument + L"\"";
}
inline std::wstring UnknownSwitch(const std::wstring& argument) { return L"Unbekannter Schalter: " + argument; }
inline std::wstring SwitchTwice(const std::wstring& shown) { return shown + L" ist doppelt angegeben."; }
inline std::wstring SwitchTakesNoValue(const std::wstring& shown) { return shown + L" nimmt keinen Wert."; }
inline std::wstring SwitchValueMissing(const std::wstring& shown) {
  return L"Bei " + shown + L" fehlt der Wert nach dem Doppelpunkt.";
}
inline std::wstring NotOneOfTwo(const wchar_t* name, const wchar_t* yes, const wchar_t* no,
                                const std::wstring& value) {
  return std::wstring(name) + L" nimmt " + yes + L" oder " + no + L", nicht \"" + value + L"\".";
}
inline constexpr wchar_t kStatusAlone[] = L"/stand steht allein.";
inline constexpr wchar_t kUndoAlone[] =
    L"/rueckgaengig steht ohne /master, /folge, /benutzer, /einstellungen und /pruefen.";
inline constexpr wchar_t kChangedOnlyWithUndo[] = L"/geaenderte gilt nur mit /rueckgaengig.";
inline constexpr wchar_t kMasterAndFollow[] = L"/master und /folge schließen sich aus.";
inline constexpr wchar_t kMasterOrFollow[] = L"Es fehlt /master oder /folge.";
inline constexpr wchar_t kUserMissing[] = L"Es fehlt /benutzer:NAME.";
inline constexpr wchar_t kSettingsOnlyFollow[] =
    L"/einstellungen gilt nur mit /folge: der MASTER PC fragt nichts.";
inline constexpr wchar_t kSettingsNeeded[] = L"Mit /folge ist /einstellungen:ja oder /einstellungen:nein nötig.";
inline constexpr wchar_t kUsage[] =
    L"Shiftra – Umstellung auf das pCloud-Laufwerk P:\n"
    L"\n"
    L"Ohne Angaben öffnet sich das Fenster. Ohne Fenster und ohne Fragen:\n"
    L"\n"
    L"Shiftra.exe /master /benutzer:NAME [/still] [/bericht:DATEI]\n"
    L"Shiftra.exe /folge /benutzer:NAME /einstellungen:ja|nein [/still] [/bericht:DATEI]\n"
    L"Shiftra.exe /pruefen /master ... oder /pruefen /folge ... (wie oben)\n"
    L"Shiftra.exe /stand\n"
    L"Shiftra.exe /rueckgaengig [/geaenderte:behalten|zurueck] [/still] [/bericht:DATEI]\n"
    L"\n"
    L"/master\t\tAblauf MASTER PC (einmal, auf dem ersten PC)\n"
    L"/folge\t\tAblauf FOLGE PC (auf jedem weiteren PC)\n"
    L"/benutzer:NAME\tder User-Name, mit Leerzeichen in Anführungszeichen:\n"
    L"\t\t/benutzer:\"Anna Muster\"\n"
    L"/einstellungen:ja|nein\n"
    L"\t\tdie Antwort auf \"Einstellungen nach %AppData% kopieren?\"\n"
    L"\t\t(nur mit /folge, dort nötig)\n"
    L"/still\t\tkein Fenster; sonst zeigt das Fenster den Lauf und schließt sich\n"
    L"/bericht:DATEI\tden Bericht auch in DATEI schreiben\n"
    L"/pruefen\t\tnur die Prüfungen: ändert nichts auf C: und P:\n"
    L"/stand\t\tzeigt, wo jeder PC steht\n"
    L"/rueckgaengig\tmacht die letzte Umstellung dieses PCs für diesen Windows-Benutzer\n"
    L"\t\trückgängig (aus ihren Sicherungen; P: bleibt, wie es ist)\n"
    L"/geaenderte:behalten|zurueck\n"
    L"\t\tseit der Umstellung geänderte Dateien: behalten (so ohne Angabe) oder\n"
    L"\t\tdas Original zurück, die geänderte Datei daneben behalten\n"
    L"/?\t\tdiese Hilfe\n"
    L"Statt / geht auch -, Groß- und Kleinschreibung gilt gleich.\n"
    L"\n"
    L"Rückgabewert (ERRORLEVEL):\n"
    L"0\tfertig (\"Verarbeitung OK\"); mit /pruefen: der Lauf ginge durch\n"
    L"1\tnicht begonnen: eine Prüfung vor jeder Änderung schlug fehl\n"
    L"\t(nichts geändert, später erneut versuchen); mit /pruefen: ginge nicht durch\n"
    L"2\tnach Änderungen angehalten: derselbe Aufruf noch einmal führt zu Ende\n"
    L"3\tfalscher Aufruf, nichts getan\n"
    L"4\tauf diesem PC läuft schon eine Umstellung\n"
    L"\n"
    L"Mit /rueckgaengig:\n"
    L"0\trückgängig gemacht\n"
    L"1\tnichts geändert: nichts rückgängig zu machen (keine Aufzeichnung, oder schon\n"
    L"\trückgängig gemacht), oder ein Original fehlt oder lässt sich nicht kopieren\n"
    L"2\tangehalten, ein Teil ist zurück: derselbe Aufruf noch einmal führt zu Ende\n"
    L"3, 4\twie oben\n";

// The list of every PC ("Stand der PCs"): its window, columns and cells.
inline constexpr wchar_t kStatusCaption[] = L"Shiftra – Stand der PCs";
inline constexpr wchar_t kCopyButton[] = L"Kopieren";
inline constexpr wchar_t kRefreshButton[] = L"Aktualisieren";
inline constexpr wchar_t kStatusDriveMissing[] =
    L"Laufwerk P: ist nicht da: pCloud Drive starten, dann \"Aktualisieren\".";
inline std::wstring NoPcReported(const std::wstring& folder) {
  return L"Noch kein PC hat einen Lauf gemeldet (" + folder + L").";
}
inline std::wstring PcsReported(size_t count, const std::wstring& folder) {
  return std::to_wstring(count) + L" PCs, aus " + folder;
}
inline constexpr const wchar_t* kStatusColumns[] = {
    L"PC", L"Ablauf", L"Letzter Lauf", L"Ergebnis", L"User-Name", L"Windows-Benutzer", L"Bericht"};
// A PC's sequence as its file and the list name it.
inline constexpr wchar_t kMasterSequence[] = L"MASTER PC";
inline constexpr wchar_t kFollowSequence[] = L"FOLGE PC";
inline constexpr wchar_t kUndoSequence[] = L"RÜCKGÄNGIG";
inline constexpr wchar_t kRunUnderWay[] = L"läuft";
inline constexpr wchar_t kRunUnderWayOrKilled[] = L"läuft oder abgebrochen";
inline std::wstring NotStartedCell(const std::wstring& outcome) { return L"nicht begonnen: " + outcome; }
inline std::wstring StoppedCell(const std::wstring& outcome) { return L"angehalten nach Änderungen: " + outcome; }

// The report of a run (UTF-8).
inline constexpr char kReportTitle[] = "Shiftra – Bericht der Umstellung";
inline constexpr char kReportSequence[] = "Ablauf: ";
inline constexpr char kReportPc[] = "PC: ";
inline constexpr char kReportUserName[] = "User-Name: ";
inline constexpr char kReportStart[] = "Beginn: ";
inline constexpr char kReportSteps[] = "Schritte:";
inline constexpr char kReportStepOk[] = "ok";
inline constexpr char kReportStepStopped[] = "gestoppt";
inline constexpr char kReportEnd[] = "Ende: ";
inline constexpr char kReportProofs[] = "Prüfungen: ";
inline constexpr char kReportResult[] = "Ergebnis: ";

// The claim of P: by a master.
inline constexpr wchar_t kClaimEmpty[] = L"kein MASTER PC eingetragen";
inline constexpr wchar_t kClaimReadsOtherwise[] = L"gelesen wird etwas anderes";

// Undo of a PC's last run.
// The message of an undo that found nothing, or did its work, says this too.
inline constexpr wchar_t kUndoLeavesP[] =
    L"P: bleibt, wie es ist: was der MASTER PC dorthin gestellt hat, bleibt dort. Wie eine Umstellung wiederholt "
    L"wird, sagt die Kurzanleitung im Abschnitt \"Umstellung wiederholen\".";
inline constexpr wchar_t kNothingRecorded[] =
    L"Nichts rückgängig zu machen: Auf diesem PC gibt es für diesen Windows-Benutzer keine "
    L"Umstellung, deren Änderungen Shiftra festgehalten hat.";
inline std::wstring AlreadyUndone(const std::wstring& when, const std::wstring& record) {
  return L"Nichts rückgängig zu machen: Die letzte Umstellung auf diesem PC ist schon "
         L"rückgängig gemacht (" +
         when + L").\n\n" + record;
}
inline std::wstring UndoPlanHead(const std::wstring& when, bool master) {
  return L"Die Umstellung vom " + when + (master ? L" (MASTER PC)" : L" (FOLGE PC)") +
         L" wird rückgängig gemacht.";
}
inline constexpr wchar_t kPlanRestored[] = L"\n\nZurück auf den Stand vor der Umstellung:";
inline constexpr wchar_t kPlanRemoved[] = L"\n\nEntfernt (von der Umstellung angelegt):";
inline constexpr wchar_t kPlanChanged[] =
    L"\n\nSeit der Umstellung geändert (bleiben, wenn nicht anders gewählt):";
inline constexpr wchar_t kPlanUnkept[] = L"\n\nOhne Sicherung ersetzt, bleiben wie sie sind:";
inline constexpr wchar_t kPlanAllSame[] = L"\n\nAlle Dateien sind schon wie vor der Umstellung.";
inline constexpr wchar_t kActionRestore[] = L"zurück";
inline constexpr wchar_t kActionRemove[] = L"entfernen";
inline constexpr wchar_t kActionChanged[] = L"seit der Umstellung geändert";
inline constexpr wchar_t kActionUnkept[] = L"ohne Sicherung ersetzt, bleibt";
inline constexpr wchar_t kActionSame[] = L"wie vor der Umstellung";
inline constexpr wchar_t kChangedBesideSuffix[] = L" (geändert nach der Umstellung)";
inline constexpr wchar_t kCopyDiffers[] = L"die Kopie weicht vom Original ab";
inline std::wstring OriginalMissing(const std::wstring& original) { return L"das Original fehlt: " + original; }
inline std::wstring UndoImpossible(const std::wstring& failure) {
  return L"Rückgängig nicht möglich, nichts geändert: " + failure;
}
inline std::wstring UndoStopped(const std::wstring& failure) {
  return L"Rückgängig angehalten: " + failure +
         L"\n\nDie Dateien davor sind zurück, die danach wie vorher. Ursache beheben und "
         L"\"Umstellung rückgängig\" erneut wählen: es führt zu Ende.";
}
inline std::wstring UndoDone(int restored, int removed, int kept) {
  std::wstring done = L"Umstellung rückgängig gemacht: " + std::to_wstring(restored) + L" Dateien zurück, " +
                      std::to_wstring(removed) + L" entfernt.";
  if (kept) done += L" " + std::to_wstring(kept) + L" seit der Umstellung geänderte Dateien blieben.";
  return done;
}
inline constexpr wchar_t kUndoMessageDetail[] = L"Meldung: ";
inline constexpr wchar_t kUndoRecordDetail[] = L"Aufzeichnung: ";
inline constexpr wchar_t kChangedGoBack[] = L"Geänderte Dateien: Original zurück, die geänderte daneben";
inline constexpr wchar_t kChangedStay[] = L"Geänderte Dateien: bleiben";
inline constexpr wchar_t kChangedKept[] = L"bleibt (seit der Umstellung geändert): ";
inline constexpr wchar_t kChangedKeptBeside[] = L"geänderte Datei daneben behalten: ";
inline constexpr wchar_t kRemovedDetail[] = L"entfernt: ";
inline constexpr wchar_t kRestoredDetail[] = L"zurück: ";
inline constexpr wchar_t kFolderRemovedDetail[] = L"Ordner entfernt: ";

}  // namespace text
}  // namespace shiftra
