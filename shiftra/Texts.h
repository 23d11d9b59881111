// Every text the wizard shows a user, in one place, written as UTF-8.
#pragma once

namespace shiftra {
namespace text {

// ---- the engine's steps ----
// What the steps and the sequences tell the user and write into the run's
// report. A text that takes values is a function of them; each is a template
// over the text type (std::wstring) so that this header needs no include.

// -- checks
inline constexpr wchar_t kNoRegister[] = L"Keine Mandanten.ini vorhanden";
inline constexpr wchar_t kDriveInactive[] = L"pCloud Laufwerk P: nicht aktiv";
// Every parameter is the same deduced Text, so a call must pass std::wstring for both; a bare
// literal beside a std::wstring would not deduce. The number comes in already written out, since
// nothing here formats values.
template <class Text>
Text ClientsIn(const Text& count, const Text& registerFile) {
  return count + L" Mandanten in " + registerFile;
}
template <class Text>
Text RegisterIsFxt(const Text& inUse) {
  // The neighbouring literals are joined before any + is applied, so each + has a Text on one
  // side. Splitting one of these literals with a + of its own would add two pointers and not
  // compile.
  return L"Tarvos Voro liest die Mandanten auf diesem PC aus der Mandanten.fxt, nicht aus der Mandanten.ini: " +
         inUse +
         L"\n\nShiftra stellt nur die Mandanten.ini um; Tarvos Voro bliebe mit der Mandanten.fxt auf dem alten "
         L"Stand. Mandanten.fxt mit der Mandanten.ini vergleichen, die gültigen Mandanten in die Mandanten.ini "
         L"übernehmen und Mandanten.fxt umbenennen (etwa in Mandanten.fxt.alt), dann erneut START.";
}
// `outside`: a line "\n<client>: <folder>" for each.
template <class Text>
Text DataFoldersOutside(const Text& source, const Text& outside) {
  // `outside` follows the colon directly because each of its lines brings its own leading line
  // break. `source` appears twice: as the place the folders are missing from and as the place to
  // move them to.
  return L"Die Datenordner dieser Mandanten liegen nicht im Ordner, den die Umstellung kopiert (" + source +
         L"):" + outside +
         L"\n\nSie würden auf P: umgestellt, ihre Daten aber nicht kopiert. Ihre Datenordner nach " + source +
         L" verlegen und VoroIniPfad in der Mandanten.ini anpassen, oder die Mandanten aus der Mandanten.ini "
         L"nehmen; dann erneut START.";
}
template <class Text>
Text FolderNameFor(const Text& message, const Text& folder) {
  return message + L" für " + folder;
}
inline constexpr wchar_t kSecondMigration[] = L"Eine zweite Umstellung ist nicht möglich!";
// "MASTER PC BUERO1 (Windows-Benutzer anna)"
template <class Text>
Text MasterPc(const Text& pc, const Text& user) {
  return L"MASTER PC " + pc + L" (Windows-Benutzer " + user + L")";
}
// Starts with a blank line because it is a tail for another message. `master` must read on after
// "hat der", as the result of MasterPc does: "Umgestellt hat der MASTER PC BUERO1
// (Windows-Benutzer anna), begonnen am ...".
template <class Text>
Text MigratedBy(const Text& master, const Text& since) {
  return L"\n\nUmgestellt hat der " + master + L", begonnen am " + since + L".";
}
// `drive` is printed as given, so it has to carry its colon ("P:"), unlike in SpaceLeftOn, which
// adds one. `free` and `need` must include their units.
template <class Text>
Text NoRoom(const Text& drive, const Text& free, const Text& need) {
  return L"Auf " + drive + L" sind nur " + free + L" frei, benötigt werden " + need + L".";
}
// Takes its values in the same order as NoRoom, free before needed. Both are plain Text, so the
// compiler would not notice a swap.
template <class Text>
Text Room(const Text& drive, const Text& free, const Text& need) {
  return L"Platz auf " + drive + L" " + free + L" frei, benötigt " + need;
}
// A fragment without capital or full stop, worded to stand after a colon, as the failure in
// ProbeFailed does.
inline constexpr wchar_t kProbeReadsOther[] = L"gelesen wird etwas anderes";
template <class Text>
Text ProbeFailed(const Text& failure) {
  return L"Schreibprobe auf P: misslungen: " + failure;
}
// The master's run is not finished: `why`, and what to do.
template <class Text>
Text MasterNotFinished(const Text& why) {
  // `why` is a whole sentence or clause such as kPublishedMissing or the result of
  // PublishedUnreadable. The blank line after it separates the cause from the instruction, and the
  // text ends without a full stop.
  return L"Die Umstellung des MASTER PC ist nicht abgeschlossen: " + why +
         L"\n\nZuerst auf dem MASTER PC die Umstellung zu Ende führen (dort START erneut klicken), dann diesen PC "
         L"umstellen";
}
inline constexpr wchar_t kPublishedMissing[] = L"p:\\Temp\\Mandanten.ini fehlt.";
inline constexpr wchar_t kPublishedWithoutClients[] = L"p:\\Temp\\Mandanten.ini nennt keinen Mandanten.";
// Names a single client, so a caller that finds several has to choose one. Like the two constants
// above it ends in a full stop, which lets it stand as the reason in MasterNotFinished.
template <class Text>
Text PublishedNotAdjusted(const Text& client) {
  return L"p:\\Temp\\Mandanten.ini ist nicht angepasst (Mandant " + client + L").";
}
template <class Text>
Text PublishedUnreadable(const Text& reason) {
  return L"p:\\Temp\\Mandanten.ini kann nicht gelesen werden: " + reason;
}
template <class Text>
Text ManifestTaken(const Text& since, const Text& files, const Text& amount) {
  return L"Verzeichnis der Dateien vom " + since + L": " + files + L" Dateien, " + amount +
         L", was dieser Lauf holt, ist da";
}
// `files` needs its noun, since this text adds none: "3 Dateien", as CountOfFiles builds it, gives
// "3 Dateien seit der Umstellung gelöscht ...". The closing colon expects a list to follow.
template <class Text>
Text GoneSince(const Text& files) {
  return files + L" seit der Umstellung gelöscht oder noch nicht hochgeladen:";
}
template <class Text>
Text DriveIsThisPcs(const Text& since) {
  return L"P: gehört diesem PC seit " + since;
}
// Here `since` comes before `master`, while MigratedBy takes them the other way round; both are
// Text, so a mix-up compiles. `master` has to fit after "vom", as "MASTER PC BUERO1 (...)" does.
template <class Text>
Text DriveClaimed(const Text& since, const Text& master) {
  return L"Eine zweite Umstellung ist nicht möglich: P: wird seit " + since + L" vom " + master +
         L" umgestellt.\n\nDie Umstellung dort zu Ende führen (START unter \"MASTER PC\" erneut klicken), danach "
         L"auf diesem PC \"FOLGE PC\" verwenden. Soll stattdessen dieser PC der MASTER PC sein: siehe "
         L"Kurzanleitung, \"Umstellung wiederholen\".";
}
template <class Text>
Text ClaimUnreadable(const Text& claimFile, const Text& why) {
  return claimFile + L" kann nicht gelesen werden: " + why;
}
// `spaceLeft` is joined to the file name with no separator, so it must be empty or begin with its
// own line break, as SpaceLeftOn does. The same holds for the other texts that take a `spaceLeft`.
template <class Text>
Text ClaimNotWritten(const Text& failure, const Text& claimFile, const Text& spaceLeft) {
  return L"P: konnte nicht für diesen MASTER PC belegt werden: " + failure + L"\n\n" + claimFile + spaceLeft;
}
template <class Text>
Text DriveClaimedNow(const Text& claimFile, const Text& pc, const Text& user, const Text& since) {
  return L"P: belegt: " + claimFile + L" (" + pc + L", " + user + L", " + since + L")";
}

// -- register, settings and logos
template <class Text>
Text RegisterNotStaged(const Text& reason, const Text& local, const Text& staged) {
  return L"Mandanten.ini konnte nicht für p:\\Temp vorbereitet werden: " + reason + L"\n\n" + local + L" -> " +
         staged;
}
template <class Text>
Text StagedReadsOther(const Text& staged) {
  return L"Die angepasste Mandanten.ini liest sich anders, als sie geschrieben wurde: " + staged;
}
template <class Text>
Text RegisterNotFetched(const Text& reason, const Text& local) {
  return L"Mandanten.ini konnte nicht von p:\\Temp geholt werden: " + reason + L"\n\n" + local;
}
template <class Text>
Text RegisterIncomplete(const Text& from, const Text& to) {
  return L"Mandanten.ini ist nicht vollständig angekommen: " + from + L" -> " + to;
}
// `dropped`: the clients, separated by ", "; empty: none.
template <class Text>
Text ClientsDropped(const Text& dropped) {
  // The parentheses are needed because ?: binds more loosely than +. Text(L"keine") gives both
  // branches the same type, and an empty list then reads as a clear "keine" and not as a line that
  // breaks off.
  return L"Mandanten, die die geholte Mandanten.ini nicht mehr nennt: " +
         (dropped.empty() ? Text(L"keine") : dropped);
}
template <class Text>
Text ManifestNotWritten(const Text& manifest, const Text& spaceLeft) {
  return L"Das Verzeichnis der Dateien auf P: konnte nicht geschrieben werden: " + manifest + spaceLeft;
}
template <class Text>
Text ManifestWritten(const Text& files, const Text& amount) {
  return L"Manifest: " + files + L" Dateien, " + amount;
}
// Worded as a fragment so that it can serve as `failure` in RegisterNotPublished, between a colon
// and the blank line before the paths.
inline constexpr wchar_t kPublishedCopyDiffers[] = L"die Kopie auf P: weicht ab";
template <class Text>
Text RegisterNotPublished(const Text& failure, const Text& staged, const Text& published, const Text& spaceLeft) {
  return L"Mandanten.ini konnte nicht nach p:\\Temp gestellt werden: " + failure + L"\n\n" + staged + L" -> " +
         published + spaceLeft;
}
// An array, not a std::wstring: Question deduces Text from its argument, so this must be turned
// into a std::wstring before it is passed there. The question mark belongs to the text, as
// Question adds none.
inline constexpr wchar_t kSettingsQuestion[] = L"Einstellungen nach %AppData% kopieren?";
// Narrow characters, unlike the texts around it, so it has to be widened before it can be the
// `what` of CopyDiffers. That is a plain step while the name stays ASCII.
inline constexpr char kSettingsCopy[] = "Einstellungen";  // names the settings copy in its proof's message
inline constexpr char kDataCopy[] = "Data";               // names the data folder copy
// The source side of the arrow is fixed in the text, so the wording has to change along with the
// folder if the settings are ever fetched from elsewhere.
template <class Text>
Text SettingsDiffer(const Text& first, const Text& settings) {
  return L"Einstellungen: hier fehlen oder weichen ab: " + first + L"\n\np:\\Temp\\Voro -> " + settings;
}
template <class Text>
Text DataFolderLength(const Text& client) {
  return L"Bei Data-Ordner stimmt Länge nicht\n\n" + client;
}
inline constexpr wchar_t kLogos[] = L"Logos";
template <class Text>
Text NoSettingsFile(const Text& client) {
  return L"Mandant " + client + L": keine Einstellungsdatei, keine Logos";
}
template <class Text>
Text LogoMissing(const Text& logo) {
  return L"Logo nicht gefunden: " + logo + L" (Eintrag unverändert)";
}
template <class Text>
Text LogoDiffers(const Text& logo, const Text& copy) {
  return L"Datei auf P: weicht von ihrer Quelle ab: " + logo + L" -> " + copy;
}
template <class Text>
Text FileNotCopied(const Text& reason, const Text& from, const Text& to) {
  return L"Datei konnte nicht kopiert werden: " + reason + L"\n\n" + from + L" -> " + to;
}
// Must stay above DatabaseNotCopied and DatabaseIncomplete, which call it. Inside a template, a
// later declaration would be found through the argument's namespace alone, and for std::wstring
// that is std, not this one.
template <class Text>
Text ForClient(const Text& client) {
  return L"\n\nMandant " + client;
}
template <class Text>
Text SameNameOtherFile(const Text& logo, const Text& copy) {
  return L"gleicher Name, andere Datei: " + logo + L" -> " + copy;
}
// States that the files were compared byte for byte. Nothing here checks that, so a caller may use
// it only after such a comparison of each counted file.
template <class Text>
Text LogosCopied(const Text& client, const Text& files, const Text& folder) {
  return L"Mandant " + client + L": " + files + L" Dateien kopiert und Byte für Byte geprüft nach " + folder;
}

// -- copies and backups
template <class Text>
Text NoBackup(const Text& reason, const Text& from, const Text& to) {
  return L"Sicherung nicht möglich: " + reason + L"\n\n" + from + L" -> " + to;
}
template <class Text>
Text KeptAs(const Text& from, const Text& to) {
  return L"gesichert: " + from + L" -> " + to;
}
template <class Text>
Text DatabaseNotCopied(const Text& reason, const Text& from, const Text& to, const Text& client) {
  return L"Datenbank konnte nicht kopiert werden: " + reason + L"\n\n" + from + L" -> " + to + ForClient(client);
}
template <class Text>
Text DatabaseIncomplete(const Text& from, const Text& to, const Text& client) {
  return L"Datenbank ist nicht vollständig angekommen: " + from + L" -> " + to + ForClient(client);
}
template <class Text>
Text UserFolderRefused(const Text& folder) {
  return L"User-Name ist als Ordnername nicht zulässig: " + folder;
}
template <class Text>
Text FolderNotMade(const Text& reason, const Text& folder) {
  return L"Ordner konnte nicht angelegt werden: " + reason + L"\n\n" + folder;
}
template <class Text>
Text DatabasesDone(const Text& done, const Text& total) {
  return L"Datenbanken " + done + L" von " + total;
}
// Claims equal size and no more, in contrast to LogosCopied, which claims equal bytes. Keep the
// wording in step with the check that the caller makes.
template <class Text>
Text DatabasesCopied(const Text& folder, const Text& count, const Text& amount) {
  return folder + L": " + count + L" Datenbanken, " + amount + L", jede so groß wie ihre Quelle";
}

// -- robocopy, proofs, the master's files
template <class Text>
Text Question(const Text& question, bool yes, bool givenBefore) {
  // With yes and givenBefore both true, the settings question becomes "Frage: Einstellungen nach
  // %AppData% kopieren? Ja (/einstellungen)". The two flags are neighbouring bools, so swapping
  // them compiles and reports a wrong answer.
  return L"Frage: " + question + (yes ? L" Ja" : L" Nein") + (givenBefore ? L" (/einstellungen)" : L"");
}
template <class Text>
Text Message(const Text& message) {
  return L"Meldung: " + message;
}
template <class Text>
Text RobocopyNotStarted(const Text& reason, const Text& source, const Text& target) {
  return L"robocopy konnte nicht gestartet werden: " + reason + L"\n\n" + source + L" -> " + target;
}
// The exit code arrives as text, and this function does not judge it. Robocopy also uses codes
// below 8 for runs without failed copies, so the decision that a code means failure has to be made
// before the call.
template <class Text>
Text RobocopyFailed(const Text& code, const Text& source, const Text& target, const Text& spaceLeft) {
  return L"Kopieren fehlgeschlagen (robocopy-Code " + code + L")\n\n" + source + L" -> " + target + spaceLeft;
}
template <class Text>
Text CopyDiffers(const Text& what, const Text& first, const Text& source, const Text& target,
                 const Text& spaceLeft) {
  return what + L": auf P: fehlen oder weichen ab: " + first + L"\n\n" + source + L" -> " + target + spaceLeft;
}
// Nothing follows the value, so `files` may be a count with its noun or a list of names; either
// reads correctly after the colon.
template <class Text>
Text NewerKept(const Text& files) {
  return L"nicht ersetzt, auf P: neuer als die Quelle: " + files;
}
// byContent picks the strength of the claim: 12 files with true read "geprüft: 12 Dateien,
// <amount>, Byte für Byte wie die Quelle", with false "nach Größe" instead. `files` is the bare
// number because the noun is fixed here in the plural.
template <class Text>
Text CopyProven(const Text& files, const Text& amount, bool byContent) {
  return L"geprüft: " + files + L" Dateien, " + amount + (byContent ? L", Byte für Byte" : L", nach Größe") +
         L" wie die Quelle";
}
// Shared opening of ManifestMissing and NotYetThere. It ends in a blank line, so each of them can
// append its detail directly.
inline constexpr wchar_t kWaitForUpload[] =
    L"Die Daten des MASTER PC sind noch nicht vollständig auf P: — pCloud-Synchronisation abwarten und erneut "
    L"starten.\n\n";
template <class Text>
Text ManifestMissing(const Text& manifest) {
  // The parentheses make L"..." + manifest a Text first. Without them kWaitForUpload + L"..."
  // would be evaluated first, which adds two pointers and does not compile.
  return kWaitForUpload + (L"Es fehlt das Verzeichnis der Dateien: " + manifest);
}
template <class Text>
Text NotYetThere(const Text& first, const Text& manifest, const Text& since) {
  // Parenthesised for the same reason as in ManifestMissing. `first` is one example of what is
  // still absent, and `since` lets the user judge how long the upload has been going on.
  return kWaitForUpload + (L"Noch nicht da: " + first + L"\n\nDas Verzeichnis der Dateien (" + manifest +
                           L") besteht seit " + since + L".");
}
// "\n\nAuf P: sind noch 1,2 GB frei."
template <class Text>
Text SpaceLeftOn(const Text& drive, const Text& free) {
  // The colon is added here, so `drive` is the bare letter: "P" gives "Auf P: sind noch ...",
  // while "P:" would print two colons. The leading blank line lets the result be appended to an
  // error text as `spaceLeft`.
  return L"\n\nAuf " + drive + L": sind noch " + free + L" frei.";
}
// The count is already text, so the caller has to say whether it is one. Zero takes the plural:
// `one` is false and the result is "0 Dateien".
template <class Text>
Text CountOfFiles(const Text& count, bool one) {
  return count + (one ? L" Datei" : L" Dateien");
}

// -- the sequences
inline constexpr wchar_t kMasterStillOnC[] =
    L"Dieser PC arbeitet weiter mit den Daten auf C:. Ein Lauf \"FOLGE PC\" stellt auch ihn auf P: um: "
    L"Shiftra hier erneut starten und START unter \"FOLGE PC\" klicken, danach die anderen PCs umstellen.";
inline constexpr wchar_t kCheckPassed[] = L"Prüfung OK: Die Umstellung kann beginnen.";
inline constexpr wchar_t kDone[] = L"Verarbeitung OK";
// `logos`: the logo files, separated by ", ".
template <class Text>
Text LogosNotFound(const Text& count, bool one, const Text& logos) {
  // `one` must agree with `count`, as it selects both the noun and the closing remark: "1 Logo
  // nicht gefunden: a.png (Eintrag unverändert)", but "2 Logos ... (Einträge unverändert)".
  return L"\n\n" + count + (one ? L" Logo" : L" Logos") + L" nicht gefunden: " + logos +
         (one ? L" (Eintrag unverändert)" : L" (Einträge unverändert)");
}
inline constexpr wchar_t kUserNameEmpty[] = L"User-Name ist leer.";
// Breaks off after "der Name " with its blank, so that kStartsWithBlank or kOutsideCodePage can
// complete the sentence. kUserNameEmpty and UserNameTooLong are whole sentences and must not be
// appended to it.
inline constexpr wchar_t kUserNameRefused[] = L"User-Name ist als Ordnername nicht zulässig: der Name ";
inline constexpr wchar_t kStartsWithBlank[] = L"beginnt mit einem Leerzeichen.";
inline constexpr wchar_t kOutsideCodePage[] =
    L"enthält Zeichen, die die Zeichentabelle von Windows hier nicht kennt.";
template <class Text>
Text UserNameTooLong(const Text& longest) {
  return L"User-Name ist zu lang: höchstens " + longest + L" Zeichen.";
}
// Narrow because it joins UTF-8 bytes directly; being ASCII, it is the same in both. The result's
// own text has to be converted to UTF-8 before it is added.
inline constexpr char kResultUtf8[] = "Ergebnis: ";  // the report's last line, UTF-8 as the report

}  // namespace text
}  // namespace shiftra
