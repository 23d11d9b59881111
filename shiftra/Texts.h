// Every text the wizard shows a user, in one place, written as UTF-8.
#pragma once

namespace shiftra {
namespace text {

// ---- the wizard window, the command line, the lists ----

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

}  // namespace text
}  // namespace shiftra
