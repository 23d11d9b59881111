// Every text the wizard shows a user, in one place. Fixed texts are wide
// constants, texts that take values are functions of wide text; the bytes
// the engine writes into its files are UTF-8, under text::file.
#pragma once
#include <cstddef>
#include <string>

namespace shiftra {
namespace text {

// ---- the wizard window, the command line, the lists ----
// The captions of the window's rows; the report names each step by its
// row's caption, and the steps without a row by their own.
inline constexpr wchar_t kMasterPc[] = L"MASTER PC";
inline constexpr wchar_t kFollowPc[] = L"FOLGE PC";
inline constexpr wchar_t kUserNameRow[] = L"User-Name";
inline constexpr wchar_t kClientCountRow[] = L"Anzahl Mandanten";
inline constexpr wchar_t kDriveRow[] = L"pCloud aktiv";
inline constexpr wchar_t kDataCopyRow[] = L"Data kopieren";
inline constexpr wchar_t kRegisterToPRow[] = L"Mandanten.ini -> p:";
inline constexpr wchar_t kLogosRow[] = L"Logos kopieren";
inline constexpr wchar_t kRegisterAdjustedRow[] = L"Mandanten.ini anpassen";
inline constexpr wchar_t kSettingsToPRow[] = L"Appdata -> p:\\Temp\\Voro";
inline constexpr wchar_t kSettingsToPRowFor[] = L"  für Folge AP";  // the window's row only
inline constexpr wchar_t kRegisterToCRow[] = L"Mandanten.ini -> c:";
inline constexpr wchar_t kSyncFoldersRow[] = L"c:\\pTarvosSynch";
inline constexpr wchar_t kDatabasesRow[] = L"3DB -> pTarvosSynch";
inline constexpr wchar_t kSettingsToCRow[] = L"Appdata P: -> C:";
// Captions whose names end in Step belong to steps without a row in the window; the report needs
// them to name such a step.
inline constexpr wchar_t kRegisterInUseStep[] = L"Mandanten.ini in Gebrauch";
inline constexpr wchar_t kTextEncodingStep[] = L"Codierung der Mandanten.ini und Einstellungen";
inline constexpr wchar_t kClientNamesStep[] = L"Namen der Mandanten";
inline constexpr wchar_t kDataFoldersStep[] = L"Datenordner der Mandanten";
inline constexpr wchar_t kAlreadyMigratedStep[] = L"Schon umgestellt?";
inline constexpr wchar_t kSpaceStep[] = L"Platz und Schreibprobe";
inline constexpr wchar_t kClaimStep[] = L"P: belegen";
inline constexpr wchar_t kKeepLocalStep[] = L"Sicherung";
inline constexpr wchar_t kFinishStep[] = L"Umstellung abschließen";
inline constexpr wchar_t kMasterFinishedStep[] = L"MASTER PC fertig?";
inline constexpr wchar_t kMasterDataStep[] = L"Daten des MASTER PC auf P:";
inline constexpr wchar_t kAlreadySetUpStep[] = L"Schon eingerichtet?";

// The window.
inline constexpr wchar_t kStartMasterPicture[] = L"START MASTER PC";
inline constexpr wchar_t kStartFollowPicture[] = L"START FOLGE PC";
inline constexpr wchar_t kUndoMenuItem[] = L"Umstellung rückgängig…";
inline constexpr wchar_t kStatusMenuItem[] = L"Stand der PCs…";
inline constexpr wchar_t kMessageCaption[] = L"Message";
// What Windows shows when the session is to end during a run.
inline constexpr wchar_t kShutdownBlocked[] = L"Migration läuft";
// Shown while the window is open, so it can tell the user to press START again.
// kAnotherRunAtLaunch is for the moment before a window exists, when there is no START to press.
inline constexpr wchar_t kAnotherRunAtStart[] =
    L"Auf diesem PC läuft schon eine Umstellung (ein anderes Shiftra). Warten, bis sie beendet ist, dann "
    L"erneut START.";
// The text makes promises the stopping code has to keep: the file being copied is finished first,
// a robocopy run is broken off, what was copied stays, and a later START carries on from there.
inline constexpr wchar_t kStopQuestion[] =
    L"Umstellung anhalten?\n\nShiftra hält nach der Datei an, die gerade kopiert wird; eine Kopie mit robocopy "
    L"wird abgebrochen. Was schon kopiert ist, bleibt. START (oder derselbe Aufruf) führt die Umstellung später "
    L"zu Ende.\n\nNein: die Umstellung läuft weiter.";
// The undo question's end: with files changed since the run, the choice.
inline constexpr wchar_t kUndoChoices[] =
    L"\n\nJa: rückgängig machen, die geänderten Dateien bleiben, wie sie sind.\n"
    L"Nein: rückgängig machen, auch die geänderten Dateien bekommen ihr Original "
    L"zurück (die geänderte Datei bleibt daneben).\nAbbrechen: nichts tun.";
// Ends the undo question when no file has changed since the run. A plain yes or no is enough then,
// while kUndoChoices has to explain three answers.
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
  // The quotation marks show where the argument begins and ends, so that an empty one, or one with
  // blanks in it, can be seen in the message.
  return L"Unbekannte Angabe: \"" + argument + L"\"";
}
inline std::wstring UnknownSwitch(const std::wstring& argument) { return L"Unbekannter Schalter: " + argument; }
// Adds no slash of its own, and neither do the next two functions: `shown` has to arrive as the
// user should read it, for example "/still".
inline std::wstring SwitchTwice(const std::wstring& shown) { return shown + L" ist doppelt angegeben."; }
inline std::wstring SwitchTakesNoValue(const std::wstring& shown) { return shown + L" nimmt keinen Wert."; }
inline std::wstring SwitchValueMissing(const std::wstring& shown) {
  return L"Bei " + shown + L" fehlt der Wert nach dem Doppelpunkt.";
}
// Both permitted words are passed in, so one text serves different switches. With
// "/einstellungen", "ja", "nein" and "x" it reads: /einstellungen nimmt ja oder nein, nicht "x".
inline std::wstring NotOneOfTwo(const std::wstring& name, const std::wstring& yes, const std::wstring& no,
                                const std::wstring& value) {
  return name + L" nimmt " + yes + L" oder " + no + L", nicht \"" + value + L"\".";
}
inline constexpr wchar_t kStatusAlone[] = L"/stand steht allein.";
// Names the switches an undo refuses. /still, /bericht and /geaenderte are left out because the
// usage allows them with /rueckgaengig; a new switch has to be sorted into one group or the other
// here and in kUsage.
inline constexpr wchar_t kUndoAlone[] =
    L"/rueckgaengig steht ohne /master, /folge, /benutzer, /einstellungen und /pruefen.";
inline constexpr wchar_t kChangedOnlyWithUndo[] = L"/geaenderte gilt nur mit /rueckgaengig.";
inline constexpr wchar_t kMasterAndFollow[] = L"/master und /folge schließen sich aus.";
inline constexpr wchar_t kMasterOrFollow[] = L"Es fehlt /master oder /folge.";
inline constexpr wchar_t kUserMissing[] = L"Es fehlt /benutzer:NAME.";
inline constexpr wchar_t kSettingsOnlyFollow[] =
    L"/einstellungen gilt nur mit /folge: der MASTER PC fragt nichts.";
// A run from the command line asks no questions, so the answer to the settings question has to
// come with the call. The program cannot choose for the user, hence a message and no default.
inline constexpr wchar_t kSettingsNeeded[] = L"Mit /folge ist /einstellungen:ja oder /einstellungen:nein nötig.";
// Scripts rely on what is written here, so the switches and return values must stay in step with
// what the program accepts and returns. The line between 1 and 2 matters most: 1 says that nothing
// was changed, 2 that changes were made and the same call again completes them. With
// /rueckgaengig, 1 also covers having nothing to undo.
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
// Quotes the label of kRefreshButton. If the button is renamed, this text has to follow, or it
// sends the user to a button that does not exist.
inline constexpr wchar_t kStatusDriveMissing[] =
    L"Laufwerk P: ist nicht da: pCloud Drive starten, dann \"Aktualisieren\".";
inline std::wstring NoPcReported(const std::wstring& folder) {
  return L"Noch kein PC hat einen Lauf gemeldet (" + folder + L").";
}
inline std::wstring PcsReported(size_t count, const std::wstring& folder) {
  return std::to_wstring(count) + L" PCs, aus " + folder;
}
// Fixes the order of the seven columns. A row's cells have to be filled in the same order, or
// values end up under the wrong heading.
inline constexpr const wchar_t* kStatusColumns[] = {
    L"PC", L"Ablauf", L"Letzter Lauf", L"Ergebnis", L"User-Name", L"Windows-Benutzer", L"Bericht"};
// A PC's sequence as its file and the list name it: the panels' captions,
// kMasterPc and kFollowPc, or an undo.
inline constexpr wchar_t kUndoSequence[] = L"RÜCKGÄNGIG";
inline constexpr wchar_t kRunUnderWay[] = L"läuft";
// A run that was killed cannot record its own end, so from its last entry it looks just like one
// still going. The wording leaves open which of the two it is, where kRunUnderWay commits itself.
inline constexpr wchar_t kRunUnderWayOrKilled[] = L"läuft oder abgebrochen";
// This cell and StoppedCell keep apart the two bad endings that the usage numbers 1 and 2: refused
// before a change, and stopped after changes. `outcome` supplies the run's message after the
// colon.
inline std::wstring NotStartedCell(const std::wstring& outcome) { return L"nicht begonnen: " + outcome; }
inline std::wstring StoppedCell(const std::wstring& outcome) { return L"angehalten nach Änderungen: " + outcome; }

// Undo of a PC's last run.
// The message of an undo that found nothing, or did its work, says this too.
inline constexpr wchar_t kUndoLeavesP[] =
    L"P: bleibt, wie es ist: was der MASTER PC dorthin gestellt hat, bleibt dort. Wie eine Umstellung wiederholt "
    L"wird, sagt die Kurzanleitung im Abschnitt \"Umstellung wiederholen\".";
// What can be undone is recorded per PC and per Windows user. Someone else signed in on the same
// PC therefore gets this text even though a run took place there.
inline constexpr wchar_t kNothingRecorded[] =
    L"Nichts rückgängig zu machen: Auf diesem PC gibt es für diesen Windows-Benutzer keine "
    L"Umstellung, deren Änderungen Shiftra festgehalten hat.";
// `record` becomes a paragraph of its own after a blank line, and nothing is added behind it, so
// it has to bring its own punctuation.
inline std::wstring AlreadyUndone(const std::wstring& when, const std::wstring& record) {
  return L"Nichts rückgängig zu machen: Die letzte Umstellung auf diesem PC ist schon "
         L"rückgängig gemacht (" +
         when + L").\n\n" + record;
}
// The first sentence of the undo plan. The headings below are appended to it, which is why it ends
// with a full stop and no line break.
inline std::wstring UndoPlanHead(const std::wstring& when, bool master) {
  return L"Die Umstellung vom " + when + (master ? L" (MASTER PC)" : L" (FOLGE PC)") +
         L" wird rückgängig gemacht.";
}
// This heading and the next three start with a blank line and end with a colon. The plan can
// therefore be put together from just those groups that have files, in sequence, without
// separators between them.
inline constexpr wchar_t kPlanRestored[] = L"\n\nZurück auf den Stand vor der Umstellung:";
inline constexpr wchar_t kPlanRemoved[] = L"\n\nEntfernt (von der Umstellung angelegt):";
// The words in brackets state the default: changed files stay unless the user chooses otherwise,
// just as /geaenderte does when it is left out. A different default would have to change here, in
// kUndoChoices and in kUsage.
inline constexpr wchar_t kPlanChanged[] =
    L"\n\nSeit der Umstellung geändert (bleiben, wenn nicht anders gewählt):";
// For these files no earlier content was kept, so an undo has nothing to put back and leaves them
// alone. They are listed so that the user knows the undo is not complete for them.
inline constexpr wchar_t kPlanUnkept[] = L"\n\nOhne Sicherung ersetzt, bleiben wie sie sind:";
inline constexpr wchar_t kPlanAllSame[] = L"\n\nAlle Dateien sind schon wie vor der Umstellung.";
// The five kAction texts say what happens to a single file, while the kPlan headings speak of
// groups. They cover the same five cases: restore, remove, changed since, replaced without a
// backup, and already as before.
inline constexpr wchar_t kActionRestore[] = L"zurück";
inline constexpr wchar_t kActionRemove[] = L"entfernen";
inline constexpr wchar_t kActionChanged[] = L"seit der Umstellung geändert";
inline constexpr wchar_t kActionUnkept[] = L"ohne Sicherung ersetzt, bleibt";
inline constexpr wchar_t kActionSame[] = L"wie vor der Umstellung";
// The leading blank belongs to the suffix and sets it off from the name before it. It holds no
// character that Windows refuses in a file name; keep both when rewording.
inline constexpr wchar_t kChangedBesideSuffix[] = L" (geändert nach der Umstellung)";
// In lower case and without a full stop because it is a reason to be set into a longer message,
// where the system's words for an error could also stand.
inline constexpr wchar_t kCopyDiffers[] = L"die Kopie weicht vom Original ab";
// What failed, then the file it failed on, or the copy or rename: the form
// of every failure on a file.
inline std::wstring FailedOn(const std::wstring& why, const std::wstring& path) { return why + L"\n\n" + path; }
// Picked by the third argument, for a copy or a rename. "x", "a" and "b" give x, a blank line,
// then a -> b. `why` should not name the paths itself, or they appear twice.
inline std::wstring FailedOn(const std::wstring& why, const std::wstring& from, const std::wstring& to) {
  return why + L"\n\n" + from + L" -> " + to;
}
inline std::wstring OriginalMissing(const std::wstring& original) { return L"das Original fehlt: " + original; }
// For a failure found before the undo has touched a file, since it says outright that nothing was
// changed. After the first file is back, UndoStopped is the text to use.
inline std::wstring UndoImpossible(const std::wstring& failure) {
  return L"Rückgängig nicht möglich, nichts geändert: " + failure;
}
inline std::wstring UndoStopped(const std::wstring& failure) {
  // Holds true only if the undo goes through the files one after another and leaves none half
  // done. The advice to choose undo again also needs files already put back to be accepted as
  // finished.
  return L"Rückgängig angehalten: " + failure +
         L"\n\nDie Dateien davor sind zurück, die danach wie vorher. Ursache beheben und "
         L"\"Umstellung rückgängig\" erneut wählen: es führt zu Ende.";
}
inline std::wstring UndoDone(int restored, int removed, int kept) {
  std::wstring done = L"Umstellung rückgängig gemacht: " + std::to_wstring(restored) + L" Dateien zurück, " +
                      std::to_wstring(removed) + L" entfernt.";
  // The sentence about changed files appears just when some were kept. With 3, 2 and 0 the message
  // ends after "3 Dateien zurück, 2 entfernt."; with 4 as the last number a second sentence names
  // those 4.
  if (kept) done += L" " + std::to_wstring(kept) + L" seit der Umstellung geänderte Dateien blieben.";
  return done;
}
// The details that end in a colon and a blank expect a path directly behind them. kChangedGoBack
// and kChangedStay have neither, because they state the choice for the whole undo and stand alone.
inline constexpr wchar_t kUndoRecordDetail[] = L"Aufzeichnung: ";
inline constexpr wchar_t kChangedGoBack[] = L"Geänderte Dateien: Original zurück, die geänderte daneben";
inline constexpr wchar_t kChangedStay[] = L"Geänderte Dateien: bleiben";
// A changed file ends in one of two ways. Here it stays in its place and its original is not put
// back; with kChangedKeptBeside the original returns and the changed file is kept next to it.
inline constexpr wchar_t kChangedKept[] = L"bleibt (seit der Umstellung geändert): ";
inline constexpr wchar_t kChangedKeptBeside[] = L"geänderte Datei daneben behalten: ";
inline constexpr wchar_t kRemovedDetail[] = L"entfernt: ";
inline constexpr wchar_t kRestoredDetail[] = L"zurück: ";
inline constexpr wchar_t kFolderRemovedDetail[] = L"Ordner entfernt: ";

// ---- the engine's steps ----
// What the steps and the sequences tell the user and write into the run's
// report.

// -- what to do: every message that stops a run says it. Messages of the
// message window get their full stop from it.
inline constexpr const wchar_t* kWaysOut[] = {L"erneut START", L"START erneut", L"erneut starten"};
// Only for a stop before the first change, as it promises that nothing was altered. It has to keep
// one of the wordings in kWaysOut, here "erneut START", and has no full stop because the message
// window adds it.
inline constexpr wchar_t kWayOutUnchanged[] =
    L"\n\nNichts wurde geändert. Die Ursache beheben, dann erneut START (oder derselbe Aufruf)";
// The counterpart once files have been copied. It does not claim an unchanged PC but promises that
// starting again completes the work, so the steps have to cope with files that are already in
// place.
inline constexpr wchar_t kWayOutAfterChanges[] =
    L"\n\nWas schon kopiert ist, bleibt. Die Ursache beheben (etwa Platz schaffen, das Programm schließen, das "
    L"eine Datei offen hält, oder warten, bis P: wieder da ist), dann erneut START (oder derselbe Aufruf): die "
    L"Umstellung führt zu Ende";

// A file another program holds, or one pCloud has not brought yet.
inline constexpr wchar_t kUnreadableFix[] =
    L"\n\nDas Programm schließen, das die Datei offen hält, oder warten, bis pCloud sie geladen hat; dann erneut "
    L"START";
// A file P: did not take.
inline constexpr wchar_t kNotTakenFix[] =
    L"\n\nDas Programm schließen, das die Datei offen hält; ist P: voll, dort Platz schaffen; sonst pCloud Drive "
    L"neu starten und anmelden. Dann erneut START";

// -- checks
inline constexpr wchar_t kNoRegister[] = L"Keine Mandanten.ini vorhanden";
// Missing, or there and unreadable: the register the product reads holds it open.
inline std::wstring NoRegisterFix(const std::wstring& programFolder) {
  // A missing register and a locked one lead to the same message, so the advice covers both.
  // Showing the folder that was searched lets the user look there and see which case it is.
  return L"\n\nShiftra sucht die Mandanten.ini in seinem eigenen Ordner (" + programFolder +
         L"). Fehlt sie dort: Shiftra.exe in den Programmordner von Tarvos Voro kopieren und dort starten. Liegt "
         L"sie "
         L"dort: das Programm schließen, das die Datei offen hält (etwa Tarvos Voro). Dann erneut START";
}
inline constexpr wchar_t kDriveInactive[] = L"pCloud Laufwerk P: nicht aktiv";
// Kept apart from kDriveInactive so that the short text can be used without the advice. Like the
// other advice texts it begins with a blank line and can be put straight behind the message.
inline constexpr wchar_t kDriveInactiveFix[] =
    L"\n\npCloud Drive starten und anmelden, bis P: im Explorer erscheint und sich beschreiben lässt; dann "
    L"erneut START";
inline std::wstring ClientsIn(const std::wstring& count, const std::wstring& registerFile) {
  return count + L" Mandanten in " + registerFile;
}
inline std::wstring RegisterIsFxt(const std::wstring& inUse) {
  // The order of the advice matters. The valid clients go into the .ini before the .fxt is
  // renamed; the other way round, the product would start reading an .ini that lacks them.
  return L"Tarvos Voro liest die Mandanten auf diesem PC aus der Mandanten.fxt, nicht aus der Mandanten.ini: " +
         inUse +
         L"\n\nShiftra stellt nur die Mandanten.ini um; Tarvos Voro bliebe mit der Mandanten.fxt auf dem alten "
         L"Stand. Mandanten.fxt mit der Mandanten.ini vergleichen, die gültigen Mandanten in die Mandanten.ini "
         L"übernehmen und Mandanten.fxt umbenennen (etwa in Mandanten.fxt.alt), dann erneut START";
}
// Windows' profile reader takes a UTF-8 file's byte-order mark for text
// (the message window gives these texts their full stop):
// the first section is lost, the rest read as ANSI. `others`: further such
// files, a line "\n<path>" for each.
inline std::wstring SavedAsUtf8(const std::wstring& name, const std::wstring& path, bool clientRegister,
                                const std::wstring& others) {
  // In the register each section is a client, so losing the first section means losing the first
  // client. In other files it is just a section, and the text says so.
  const std::wstring lost = clientRegister ? L"der erste Mandant" : L"der erste Abschnitt";
  // `others` begins with a line break, so it can follow the colon directly. When it is empty the
  // heading is dropped too, and no heading without a list is left behind.
  const std::wstring also = others.empty() ? std::wstring() : L"\n\nEbenso als UTF-8 gespeichert:" + others;
  return (clientRegister ? std::wstring(L"Die ") : L"Die Datei ") + name +
         L" ist als UTF-8 gespeichert; Tarvos Voro liest sie so nicht richtig (" + lost + L" ginge verloren): " +
         path + also +
         L"\n\nDie Datei im Editor öffnen und als ANSI speichern (Speichern unter…, Codierung ANSI), dann "
         L"erneut START";
}
// `outside`: a line "\n<client>: <folder>" for each.
inline std::wstring DataFoldersOutside(const std::wstring& source, const std::wstring& outside) {
  // Refusing here prevents a register that points to P: for clients whose data stayed behind. The
  // list in `outside` brings a line break before each client, hence the bare colon in front of it.
  return L"Die Datenordner dieser Mandanten liegen nicht im Ordner, den die Umstellung kopiert (" + source +
         L"):" + outside +
         L"\n\nSie würden auf P: umgestellt, ihre Daten aber nicht kopiert. Ihre Datenordner nach " + source +
         L" verlegen und VoroIniPfad in der Mandanten.ini anpassen, oder die Mandanten aus der Mandanten.ini "
         L"nehmen; dann erneut START";
}
inline std::wstring FolderNameFor(const std::wstring& message, const std::wstring& folder) {
  return message + L" für " + folder;
}
// After a client's name or data folder that cannot be used; `registerFile`:
// the register it comes from (on a follow PC, the one on P:).
inline std::wstring ClientFix(const std::wstring& registerFile) {
  // Offers deletion beside correction, because a section left over from a former client stops the
  // run just as a wrong one does. The register is named since a follow PC's trouble comes from the
  // one on P:.
  return L"\n\nDiesen Mandanten in " + registerFile +
         L" im Editor berichtigen oder seinen Abschnitt löschen, dann erneut START";
}
// The folder above the first client's data folder, which the master copies.
inline std::wstring CopiedFolderMissing(const std::wstring& source, const std::wstring& client,
                                        const std::wstring& registerFile) {
  // An unconnected network drive looks the same as a wrong path. Connecting it is therefore
  // suggested first, before the user edits a register entry that may well be right. The client is
  // named to show which entry the folder was derived from.
  return L"Der Ordner, den die Umstellung kopiert, ist nicht da: " + source +
         L" (der Ordner über dem Datenordner von " + client +
         L")\n\nLiegt er auf einem Netzlaufwerk: es verbinden. Sonst VoroIniPfad dieses Mandanten in der "
         L"Mandanten.ini (" +
         registerFile + L") im Editor berichtigen. Dann erneut START";
}
inline constexpr wchar_t kSecondMigration[] = L"Eine zweite Umstellung ist nicht möglich!";
// Deleting p:\Temp\Mandanten.ini permits a repeat because that file is the mark of a finished
// master run. The usual case comes first: the user wanted a follow run and pressed the wrong
// START.
inline constexpr wchar_t kSecondMigrationFix[] =
    L"\n\nP: ist schon umgestellt: die weiteren PCs mit START unter \"FOLGE PC\" einrichten. Um die Umstellung "
    L"zu wiederholen: p:\\Temp\\Mandanten.ini löschen, dann erneut START (Kurzanleitung, \"Umstellung "
    L"wiederholen\").";
// "MASTER PC BUERO1 (Windows-Benutzer anna)"
inline std::wstring MasterPc(const std::wstring& pc, const std::wstring& user) {
  // Yields a noun phrase, not a sentence. It is built to go into MigratedBy and DriveClaimed,
  // which put "der" and "vom" in front of it.
  return L"MASTER PC " + pc + L" (Windows-Benutzer " + user + L")";
}
inline std::wstring MigratedBy(const std::wstring& master, const std::wstring& since) {
  return L"\n\nUmgestellt hat der " + master + L", begonnen am " + since + L".";
}
// `cloud`: the drive is P:, whose room is the account's.
inline std::wstring NoRoom(const std::wstring& drive, const std::wstring& free, const std::wstring& need,
                           bool cloud) {
  // `drive` has to bring its colon, as in "P:", because none is added here; SpaceLeftOn takes the
  // bare letter and adds its own. With `cloud` set, the advice also offers a larger pCloud
  // account, which would not help a full local disk.
  return L"Auf " + drive + L" sind nur " + free + L" frei, benötigt werden " + need + L".\n\nAuf " + drive +
         L" Platz schaffen (" +
         (cloud ? std::wstring(L"Dateien löschen oder den pCloud-Speicher erweitern")
                : std::wstring(L"Dateien löschen")) +
         L"), dann erneut START";
}
inline std::wstring Room(const std::wstring& drive, const std::wstring& free, const std::wstring& need) {
  return L"Platz auf " + drive + L" " + free + L" frei, benötigt " + need;
}
// A file written to P: (a probe, the claim) reads back otherwise.
inline constexpr wchar_t kReadsOtherwise[] = L"gelesen wird etwas anderes";
inline std::wstring ProbeFailed(const std::wstring& failure, const std::wstring& probe) {
  // Ends with the advice for a file that P: did not take, so the message already says what to do
  // and nothing of the kind needs to follow it.
  return L"Schreibprobe auf P: misslungen: " + failure + L"\n\n" + probe + kNotTakenFix;
}
// The master's run is not finished: `why`, and what to do. `markThere`: a
// register is on P:, but no finished master run put it there. (A report
// that holds the words of success must be one of success: they are not
// quoted here.)
inline std::wstring MasterNotFinished(const std::wstring& why, bool markThere) {
  // The flag decides between opposite advice. Without a register on P:, the master has to finish
  // or pCloud has to deliver the file, so waiting can help. A register that no finished run put
  // there will not change by waiting, so it has to be deleted and the master run again. `why` ends
  // with its own full stop.
  return L"Die Umstellung des MASTER PC ist nicht abgeschlossen: " + why +
         (markThere ? std::wstring(
                          L"\n\nDie Datei stammt nicht vom Ende einer Umstellung: p:\\Temp\\Mandanten.ini "
                          L"löschen und auf dem MASTER PC START erneut klicken; ist er fertig, hier erneut START")
                    : std::wstring(
                          L"\n\nAuf dem MASTER PC die Umstellung zu Ende führen (dort START erneut klicken). Ist "
                          L"er schon fertig: warten, bis pCloud p:\\Temp\\Mandanten.ini auf diesen PC gebracht "
                          L"hat. Dann hier erneut START"));
}
// These texts spell out the path, while kPublished in StepTools.h holds it as narrow text for file
// calls. If the file moves, both have to change.
inline constexpr wchar_t kPublishedMissing[] = L"p:\\Temp\\Mandanten.ini fehlt.";
inline constexpr wchar_t kPublishedWithoutClients[] = L"p:\\Temp\\Mandanten.ini nennt keinen Mandanten.";
inline std::wstring PublishedNotAdjusted(const std::wstring& client) {
  // Names one client as evidence. One entry that is not adjusted is enough to show that the
  // register did not come from the end of a master run.
  return L"p:\\Temp\\Mandanten.ini ist nicht angepasst (Mandant " + client + L").";
}
inline std::wstring PublishedUnreadable(const std::wstring& reason) {
  // Kept separate from MasterNotFinished: a file that is locked or still loading says nothing
  // about the master's run. The advice is to close the other program or wait, not to delete the
  // register.
  return L"p:\\Temp\\Mandanten.ini kann nicht gelesen werden: " + reason + kUnreadableFix;
}
inline std::wstring ManifestTaken(const std::wstring& since, const std::wstring& files,
                                  const std::wstring& amount) {
  // The last words claim no more than was looked at, the files this run fetches. Others in the
  // manifest may still be absent, and GoneSince reports such files.
  return L"Verzeichnis der Dateien vom " + since + L": " + files + L" Dateien, " + amount +
         L", was dieser Lauf holt, ist da";
}
// A deleted file and one not yet uploaded look alike from this PC, so both causes are named.
// `files` is a worded count such as "3 Dateien", and the names follow the colon.
inline std::wstring GoneSince(const std::wstring& files) {
  return files + L" seit der Umstellung gelöscht oder noch nicht hochgeladen:";
}
inline std::wstring DriveIsThisPcs(const std::wstring& since) { return L"P: gehört diesem PC seit " + since; }
inline std::wstring DriveClaimed(const std::wstring& since, const std::wstring& master,
                                 const std::wstring& claimFile) {
  // Deleting the claim is tied to a condition: if the other PC were still running, two masters
  // would write to P: at the same time. The harmless way, finishing there and using "FOLGE PC"
  // here, therefore comes first.
  return L"Eine zweite Umstellung ist nicht möglich: P: wird seit " + since + L" vom " + master +
         L" umgestellt.\n\nDie Umstellung dort zu Ende führen (START unter \"MASTER PC\" erneut klicken), danach "
         L"auf diesem PC \"FOLGE PC\" verwenden. Soll stattdessen dieser PC der MASTER PC sein (nur wenn auf dem "
         L"anderen keine Umstellung mehr läuft): " +
         claimFile + L" löschen, dann hier erneut START (Kurzanleitung, \"Umstellung wiederholen\").";
}
inline std::wstring ClaimUnreadable(const std::wstring& claimFile, const std::wstring& why) {
  // A claim that cannot be read may still be another PC's. So the user is told to wait or to close
  // the program holding it, and not to delete it.
  return claimFile + L" kann nicht gelesen werden: " + why + kUnreadableFix;
}
inline std::wstring ClaimNotWritten(const std::wstring& failure, const std::wstring& claimFile,
                                    const std::wstring& spaceLeft) {
  // `spaceLeft` follows the path without a separator. It is either empty, when no free space could
  // be found out, or it starts with its own blank line, as SpaceLeftOn builds it. The same holds
  // for the other texts that take it.
  return L"P: konnte nicht für diesen MASTER PC belegt werden: " + failure + L"\n\n" + claimFile + spaceLeft +
         kNotTakenFix;
}
inline std::wstring DriveClaimedNow(const std::wstring& claimFile, const std::wstring& pc,
                                    const std::wstring& user, const std::wstring& since) {
  return L"P: belegt: " + claimFile + L" (" + pc + L", " + user + L", " + since + L")";
}

// -- register, settings and logos
inline std::wstring RegisterNotStaged(const std::wstring& reason, const std::wstring& local,
                                      const std::wstring& staged) {
  return FailedOn(L"Mandanten.ini konnte nicht für p:\\Temp vorbereitet werden: " + reason, local, staged);
}
inline std::wstring StagedReadsOther(const std::wstring& staged) {
  // No reason is passed because no call to Windows failed: the file was written, but reading it
  // back gave something else. The register must not be published in this state.
  return L"Die angepasste Mandanten.ini liest sich anders, als sie geschrieben wurde: " + staged;
}
inline std::wstring RegisterNotFetched(const std::wstring& reason, const std::wstring& local) {
  // Gives only the local path after the reason, since the source is fixed and already named in the
  // sentence.
  return FailedOn(L"Mandanten.ini konnte nicht von p:\\Temp geholt werden: " + reason, local);
}
inline std::wstring RegisterIncomplete(const std::wstring& from, const std::wstring& to) {
  return L"Mandanten.ini ist nicht vollständig angekommen: " + from + L" -> " + to;
}
// `dropped`: the clients, separated by ", "; empty: none.
inline std::wstring ClientsDropped(const std::wstring& dropped) {
  // An empty list is written as "keine". The report then shows that the clients were compared and
  // none was lost, which a missing line would leave open.
  return L"Mandanten, die die geholte Mandanten.ini nicht mehr nennt: " +
         (dropped.empty() ? std::wstring(L"keine") : dropped);
}
inline std::wstring ManifestNotWritten(const std::wstring& manifest, const std::wstring& spaceLeft) {
  return L"Das Verzeichnis der Dateien auf P: konnte nicht geschrieben werden: " + manifest + spaceLeft;
}
inline std::wstring ManifestWritten(const std::wstring& files, const std::wstring& amount) {
  return L"Manifest: " + files + L" Dateien, " + amount;
}
// A fragment in lower case that fits the place of `failure` in RegisterNotPublished, after the
// colon, for a copy that was made but does not match.
inline constexpr wchar_t kPublishedCopyDiffers[] = L"die Kopie auf P: weicht ab";
inline std::wstring RegisterNotPublished(const std::wstring& failure, const std::wstring& staged,
                                         const std::wstring& published, const std::wstring& spaceLeft) {
  return L"Mandanten.ini konnte nicht nach p:\\Temp gestellt werden: " + failure + L"\n\n" + staged + L" -> " +
         published + spaceLeft;
}
// kUsage quotes this question word for word, so the two have to change together. %AppData% is
// meant to be read as it stands; because of its percent signs the text must not be used as a
// printf format.
inline constexpr wchar_t kSettingsQuestion[] = L"Einstellungen nach %AppData% kopieren?";
inline constexpr wchar_t kSettingsCopy[] = L"Einstellungen";  // names the settings copy in its proof's message
inline constexpr wchar_t kDataCopy[] = L"Data";               // names the data folder copy
inline std::wstring SettingsDiffer(const std::wstring& first, const std::wstring& settings) {
  // "hier" is this PC: the settings were copied from P: to the local folder, and the local side is
  // the one found wanting. CopyDiffers words the opposite direction.
  return L"Einstellungen: hier fehlen oder weichen ab: " + first + L"\n\np:\\Temp\\Voro -> " + settings;
}
inline std::wstring DataFolderLength(const std::wstring& client) {
  return L"Bei Data-Ordner stimmt Länge nicht\n\n" + client;
}
// What to do about it; `older`: the client's MandPfadInt, when it has one.
inline std::wstring DataFolderFix(const std::wstring& registerFile, const std::wstring& older) {
  // An entry missing under one key may exist under the older one. If `older` is C:\Daten\Firma,
  // the user is told to add the line VoroIniPfad=C:\Daten\Firma; if it is empty, there is no value
  // to offer and an example path is shown.
  return (older.empty() ? L"\n\nVoroIniPfad muss den Datenordner des Mandanten mit vollem Pfad nennen, etwa "
                          L"C:\\Voro4000Data\\Firma."
                        : L"\n\nIn seinem Abschnitt fehlt VoroIniPfad; eingetragen ist nur MandPfadInt=" + older +
                              L". VoroIniPfad=" + older + L" dazuschreiben.") +
         L" Die Mandanten.ini (" + registerFile + L") im Editor berichtigen, dann erneut START";
}
inline constexpr wchar_t kLogos[] = L"Logos";
inline std::wstring NoSettingsFile(const std::wstring& client) {
  // A note for the report, not a failure: without a settings file there are no logo entries to
  // follow, so the client simply has nothing to copy.
  return L"Mandant " + client + L": keine Einstellungsdatei, keine Logos";
}
inline std::wstring LogoMissing(const std::wstring& logo) {
  // The entry keeps its old path, since pointing it to P: would name a file that was not copied
  // there.
  return L"Logo nicht gefunden: " + logo + L" (Eintrag unverändert)";
}
inline std::wstring LogoDiffers(const std::wstring& logo, const std::wstring& copy) {
  return L"Datei auf P: weicht von ihrer Quelle ab: " + logo + L" -> " + copy;
}
inline std::wstring FileNotCopied(const std::wstring& reason, const std::wstring& from, const std::wstring& to) {
  return FailedOn(L"Datei konnte nicht kopiert werden: " + reason, from, to);
}
// Begins with a blank line so that it can be put behind a finished failure text, as
// DatabaseNotCopied and DatabaseIncomplete do.
inline std::wstring ForClient(const std::wstring& client) { return L"\n\nMandant " + client; }
inline std::wstring SameNameOtherFile(const std::wstring& logo, const std::wstring& copy) {
  // Logos from different folders can share a file name without being the same picture. The arrow
  // shows which source went to which copy, so the report can be followed.
  return L"gleicher Name, andere Datei: " + logo + L" -> " + copy;
}
inline std::wstring LogosCopied(const std::wstring& client, const std::wstring& files,
                                const std::wstring& folder) {
  // Claims a comparison byte for byte, so it may be used only after the contents were compared. A
  // check by size would not justify it.
  return L"Mandant " + client + L": " + files + L" Dateien kopiert und Byte für Byte geprüft nach " + folder;
}

// -- copies and backups
inline std::wstring NoBackup(const std::wstring& reason, const std::wstring& from, const std::wstring& to) {
  return FailedOn(L"Sicherung nicht möglich: " + reason, from, to);
}
inline std::wstring KeptAs(const std::wstring& from, const std::wstring& to) {
  return L"gesichert: " + from + L" -> " + to;
}
inline std::wstring DatabaseNotCopied(const std::wstring& reason, const std::wstring& from, const std::wstring& to,
                                      const std::wstring& client) {
  return FailedOn(L"Datenbank konnte nicht kopiert werden: " + reason, from, to) + ForClient(client);
}
// Takes no reason, unlike DatabaseNotCopied: the copy itself reported no error, and the shortfall
// came to light when the result was checked.
inline std::wstring DatabaseIncomplete(const std::wstring& from, const std::wstring& to,
                                       const std::wstring& client) {
  return L"Datenbank ist nicht vollständig angekommen: " + from + L" -> " + to + ForClient(client);
}
inline std::wstring UserFolderRefused(const std::wstring& folder) {
  return L"User-Name ist als Ordnername nicht zulässig: " + folder;
}
inline std::wstring FolderNotMade(const std::wstring& reason, const std::wstring& folder) {
  return FailedOn(L"Ordner konnte nicht angelegt werden: " + reason, folder);
}
inline std::wstring DatabasesDone(const std::wstring& done, const std::wstring& total) {
  return L"Datenbanken " + done + L" von " + total;
}
inline std::wstring DatabasesCopied(const std::wstring& folder, const std::wstring& count,
                                    const std::wstring& amount) {
  // Claims equal sizes and no more. Databases with the same size but different contents would not
  // contradict it, so it must not be read as proof by content.
  return folder + L": " + count + L" Datenbanken, " + amount + L", jede so groß wie ihre Quelle";
}

// -- robocopy, proofs, the master's files
inline std::wstring Question(const std::wstring& question, bool yes, bool givenBefore) {
  // `givenBefore` marks an answer that came from the command line. A yes given that way is
  // reported as "Frage: Einstellungen nach %AppData% kopieren? Ja (/einstellungen)", so the report
  // shows that nobody was asked during the run.
  return L"Frage: " + question + (yes ? L" Ja" : L" Nein") + (givenBefore ? L" (/einstellungen)" : L"");
}
inline std::wstring Message(const std::wstring& message) { return L"Meldung: " + message; }
inline std::wstring RobocopyNotStarted(const std::wstring& reason, const std::wstring& source,
                                       const std::wstring& target, const std::wstring& robocopy) {
  // For the case where the process did not start, so there is neither a return code nor a log. It
  // carries its own advice because freeing space or closing programs would not help; the path
  // shows where Windows keeps the tool.
  return L"robocopy konnte nicht gestartet werden: " + reason + L"\n\n" + source + L" -> " + target +
         L"\n\nrobocopy.exe gehört zu Windows (" + robocopy +
         L"). Fehlt es dort, es wiederherstellen (etwa aus dem Virenscanner freigeben); dann erneut START (oder "
         L"derselbe Aufruf)";
}
// `log`: robocopy's log, which names the files it could not copy.
inline std::wstring RobocopyFailed(const std::wstring& code, const std::wstring& source,
                                   const std::wstring& target, const std::wstring& spaceLeft,
                                   const std::wstring& log) {
  // robocopy's exit code is a sum of flags, in which values below 8 are not failures, 8 means that
  // files could not be copied and 16 a serious error. The number is shown as it came, for looking
  // up.
  return L"Kopieren fehlgeschlagen (robocopy-Code " + code + L")\n\n" + source + L" -> " + target + spaceLeft +
         (log.empty() ? std::wstring()
                      : L"\n\nWelche Dateien robocopy nicht kopieren konnte, steht in seinem Protokoll: " + log);
}
inline std::wstring CopyDiffers(const std::wstring& what, const std::wstring& first, const std::wstring& source,
                                const std::wstring& target, const std::wstring& spaceLeft) {
  // `what` tells the copies apart and is a short name such as kDataCopy, giving "Data: auf P:
  // fehlen oder weichen ab: ...".
  return what + L": auf P: fehlen oder weichen ab: " + first + L"\n\n" + source + L" -> " + target + spaceLeft;
}
// This and the next two texts cover files that a repeated master run finds different on P:. A
// newer file on P: stays, and so does one changed only there. One changed on both sides is
// replaced by this PC's version, and the one from P: is kept beside it.
inline std::wstring NewerKept(const std::wstring& files) {
  return L"nicht ersetzt, auf P: neuer als die Quelle: " + files;
}
inline std::wstring KeptOnP(const std::wstring& files) {
  return L"nicht ersetzt, auf P: seit der letzten Umstellung geändert (hier nicht): " + files;
}
inline std::wstring ChangedOnBothSides(const std::wstring& files) {
  return L"auf P: und hier seit der letzten Umstellung geändert, die Fassung von P: liegt daneben: " + files;
}
// The final message's note on them; `names`: a line "\n  <path>" each.
inline std::wstring ChangedOnBothNote(const std::wstring& files, const std::wstring& names) {
  // Goes to the user and not just into the report, because someone has to compare the two versions
  // by hand. `names` starts with a line break, so it follows the colon directly.
  return L"\n\n" + files +
         L" auf P: und hier seit der letzten Umstellung geändert: auf P: gilt jetzt die Fassung von hier, die "
         L"von P: liegt daneben (Name mit \"(P Datum Zeit)\"):" +
         names + L"\nBitte vergleichen und, was fehlt, übernehmen.";
}
inline std::wstring CopyProven(const std::wstring& files, const std::wstring& amount, bool byContent) {
  // `byContent` has to say how the files were really compared: true claims every byte, false only
  // equal sizes. The wrong value would make the report promise more than was checked.
  return L"geprüft: " + files + L" Dateien, " + amount + (byContent ? L", Byte für Byte" : L", nach Größe") +
         L" wie die Quelle";
}
// Goes in front of the detail and so ends with a blank line. The words "erneut starten" run across
// the two literals, so a search for them misses this place, yet they are one of the kWaysOut and
// have to survive rewording.
inline constexpr wchar_t kWaitForUpload[] =
    L"Die Daten des MASTER PC sind noch nicht vollständig auf P: — pCloud-Synchronisation abwarten und erneut "
    L"starten.\n\n";
inline std::wstring ManifestMissing(const std::wstring& manifest) {
  // The brackets are needed: they make the right side a std::wstring first. Without them two
  // character arrays would be added, which does not compile.
  return kWaitForUpload + (L"Es fehlt das Verzeichnis der Dateien: " + manifest);
}
inline std::wstring NotYetThere(const std::wstring& first, const std::wstring& manifest,
                                const std::wstring& since) {
  // The time tells the user how long the master's manifest has existed. Files still missing long
  // after that suggest that the upload is stuck and not merely slow.
  return kWaitForUpload + (L"Noch nicht da: " + first + L"\n\nDas Verzeichnis der Dateien (" + manifest +
                           L") besteht seit " + since);
}
// "\n\nAuf P: sind noch 1,2 GB frei."
inline std::wstring SpaceLeftOn(const std::wstring& drive, const std::wstring& free) {
  // `drive` is the letter alone, as SpaceLeft in StepTools.cpp passes it; the colon is added here.
  // The blank line in front lets the text follow a path directly.
  return L"\n\nAuf " + drive + L": sind noch " + free + L" frei.";
}
// "1 Datei", "3 Dateien".
inline std::wstring CountOfFiles(std::size_t count) {
  // Zero takes the plural as well: "0 Dateien".
  return std::to_wstring(count) + (count == 1 ? L" Datei" : L" Dateien");
}
// The first files of a list; `names`: a line "\n  <path>" each.
inline std::wstring FirstOf(std::size_t count, const std::wstring& names) {
  // `count` is the size of the whole list, while `names` may hold just its beginning. That is why
  // the number is passed and not counted from the names.
  return CountOfFiles(count) + L", zuerst:" + names;
}

// -- the sequences
inline constexpr wchar_t kMasterStillOnC[] =
    L"Dieser PC arbeitet weiter mit den Daten auf C:. Ein Lauf \"FOLGE PC\" stellt auch ihn auf P: um: "
    L"Shiftra hier erneut starten und START unter \"FOLGE PC\" klicken, danach die anderen PCs umstellen.";
// A follow run on a PC that a follow run set up from the same master run.
inline std::wstring AlreadySetUp(const std::wstring& when, const std::wstring& masterSince) {
  // Not a failure, so it gives no advice and ends by saying that nothing was changed. The two
  // times belong to different runs: `when` to this PC's own, `masterSince` to the master run it
  // was set up from.
  return L"Dieser PC ist schon eingerichtet: Der Lauf \"FOLGE PC\" vom " + when +
         L" hat ihn von der Umstellung des MASTER PC eingerichtet, die seit " + masterSince +
         L" auf P: steht. Nichts geändert.";
}
// A stop the user asked for has no cause to remove, so unlike kWayOutAfterChanges it only says how
// to go on. It ends without a full stop, which the message window adds.
inline constexpr wchar_t kStoppedOnRequest[] =
    L"Umstellung auf Wunsch angehalten. Was schon kopiert ist, bleibt. Später erneut START (oder derselbe "
    L"Aufruf): die Umstellung führt zu Ende";
// Worded differently from kDone on purpose of meaning: a check that passed has migrated nothing,
// and its report must not contain the words of success.
inline constexpr wchar_t kCheckPassed[] = L"Prüfung OK: Die Umstellung kann beginnen.";
// These words mark a report as one of success, so no text for a stop or a failure may contain
// them. kUsage quotes them beside the return value 0 and has to follow if they change.
inline constexpr wchar_t kDone[] = L"Verarbeitung OK";
// `logos`: the logo files, separated by ", ".
inline std::wstring LogosNotFound(const std::wstring& count, bool one, const std::wstring& logos) {
  // `count` is already text, so `one` has to say whether it means a single logo; it selects the
  // singular in both places. "1" with true gives "1 Logo nicht gefunden: ... (Eintrag
  // unverändert)". The two arguments have to agree.
  return L"\n\n" + count + (one ? L" Logo" : L" Logos") + L" nicht gefunden: " + logos +
         (one ? L" (Eintrag unverändert)" : L" (Einträge unverändert)");
}
inline constexpr wchar_t kUserNameEmpty[] = L"User-Name ist leer. Einen Namen eintragen, dann erneut START.";
// The first part of a message made of three. It ends in "der Name " with a blank, one of the two
// reasons below completes the sentence, and kOtherUserName adds the advice with its own leading
// blank.
inline constexpr wchar_t kUserNameRefused[] = L"User-Name ist als Ordnername nicht zulässig: der Name ";
inline constexpr wchar_t kStartsWithBlank[] = L"beginnt mit einem Leerzeichen.";
// The engine keeps its paths as narrow text in the Windows code page. A letter missing from that
// table cannot be carried over, and the folder would get a name other than the one entered.
inline constexpr wchar_t kOutsideCodePage[] =
    L"enthält Zeichen, die die Zeichentabelle von Windows hier nicht kennt.";
// After a name refused as a folder name.
inline constexpr wchar_t kOtherUserName[] = L" Einen anderen Namen eintragen, dann erneut START.";
inline std::wstring UserNameTooLong(const std::wstring& longest) {
  return L"User-Name ist zu lang: höchstens " + longest +
         L" Zeichen. Einen kürzeren Namen eintragen, dann erneut START.";
}
// After the folders the program cannot reach, each with the code page's
// letters only or a short name.
inline constexpr wchar_t kUnreachableFix[] =
    L"\n\nTEMP oder TMP auf einen Ordner mit einfachem Namen setzen (etwa C:\\Temp); einem anderen Ordner als "
    L"Administrator einen kurzen Namen geben (fsutil file setshortname). Dann erneut START.";
// After a write that Windows refused (the error box).
inline constexpr wchar_t kWriteRefusedFix[] =
    L"\n\nDas Programm schließen, das die Datei offen hält (etwa Tarvos Voro), oder dem Benutzer Schreibrechte "
    L"darauf geben; dann erneut START (oder derselbe Aufruf).";

// ---- progress under a row ----
inline std::wstring ClientsDone(const std::wstring& what, const std::wstring& done, const std::wstring& total) {
  // With kLogos, "3" and "12" this gives "Logos 3 von 12 Mandanten". The numbers arrive as
  // finished text, so their format is the caller's affair.
  return what + L" " + done + L" von " + total + L" Mandanten";
}
// "120 von 400 Dateien, 1,2 GB von 3,4 GB": a total not known is left out.
inline std::wstring FilesDone(const std::wstring& files, const std::wstring& totalFiles, const std::wstring& bytes,
                              const std::wstring& totalBytes) {
  // Each total is left out on its own when it is empty. Without both, the line shrinks to "120
  // Dateien, 1,2 GB", so progress can be shown before the full amount is known.
  return files + (totalFiles.empty() ? L"" : L" von " + totalFiles) + L" Dateien, " + bytes +
         (totalBytes.empty() ? L"" : L" von " + totalBytes);
}
inline std::wstring Rate(const std::wstring& amount) { return amount + L"/s"; }
// Files a master run again replaces on P:, one by one after robocopy.
inline std::wstring FilesReplaced(const std::wstring& done, const std::wstring& total) {
  return done + L" von " + total + L" geänderten Dateien ersetzt";
}
inline std::wstring FilesFailed(const std::wstring& files) { return files + L" fehlgeschlagen"; }
// Neither this nor MinutesLeft converts or rounds. The caller picks the unit and passes the number
// in it: 90 seconds would appear here as "noch 90 s".
inline std::wstring SecondsLeft(long long s) { return L"noch " + std::to_wstring(s) + L" s"; }
inline std::wstring MinutesLeft(long long m) { return L"noch " + std::to_wstring(m) + L" min"; }
// A format for the wide printf functions, which need exactly two long long values, hours and then
// the remaining minutes. 1 and 5 give "noch 1 h 05 min"; a narrower integer type would not match
// %lld.
inline constexpr wchar_t kHoursLeftFormat[] = L"noch %lld h %02lld min";

// ---- bytes the engine writes into its files (UTF-8) ----
namespace file {

// The report of a run.
inline constexpr char kReportTitle[] = "Shiftra – Bericht der Umstellung";
// The labels with a value on the same line end in a colon and a blank. kReportSteps has only the
// colon, as it is a heading for the list of steps.
inline constexpr char kReportSequence[] = "Ablauf: ";
inline constexpr char kReportPc[] = "PC: ";
inline constexpr char kReportUserName[] = "User-Name: ";
inline constexpr char kReportStart[] = "Beginn: ";
inline constexpr char kReportSteps[] = "Schritte:";
inline constexpr char kReportStepOk[] = "ok";
inline constexpr char kReportStepStopped[] = "gestoppt";
inline constexpr char kReportEnd[] = "Ende: ";
// The ü takes two bytes in UTF-8, so the array is longer than its letters suggest. A narrow
// literal gets these bytes only if the compiler is set to UTF-8 for the source and for the
// characters it produces; otherwise the report would mix encodings.
inline constexpr char kReportProofs[] = "Prüfungen: ";
inline constexpr char kReportResult[] = "Ergebnis: ";

}  // namespace file

}  // namespace text
}  // namespace shiftra
