// The steps of both sequences, each on the run it belongs to. Each ticks its
// box and returns true to go on (IsAlreadyMigrated: true = stop); a failure
// is told through the run's view. Only the sequences call them (and tests,
// to drive a single step).
#pragma once
#include <string>

#include "shiftra/engine/Files.h"
#include "shiftra/engine/RunContext.h"

namespace shiftra {
namespace steps {

// ---- checks: before the first change, changing nothing --------------------
bool CountClients(RunContext& run);
// The register the product reads is the one the run hands over: not a
// Mandanten.fxt, which the product would go on reading.
bool CheckRegisterInUse(RunContext& run);
// The files the product reads through Windows' profile reader are not
// saved as UTF-8 (with its byte-order mark), which that reader misreads:
// the register in use and the active-client file, on a master also every
// client's settings file.
bool CheckTextEncoding(RunContext& run, bool follow);
// The clients' names become file and folder names: each must be one, and
// the paths built from them must stay in their folders.
bool CheckClientNames(RunContext& run);
// Master: every client's data folder lies in the folder the run copies.
bool CheckDataFolders(RunContext& run);
bool CheckCloudDrive(RunContext& run, bool follow);
bool IsAlreadyMigrated(RunContext& run);
// Master, before the first copy: P: has room for everything and takes a
// file, renames and deletes it. Follow: C: has room for the databases.
bool CheckSpace(RunContext& run, bool follow);
// Follow, before anything changes: what the run takes of the master's
// manifest has arrived on P: (other PCs see files only once pCloud
// uploaded them); what it does not take need not be there.
bool CheckMasterData(RunContext& run);
// Follow, before anything changes: P: holds a finished master run.
bool CheckMasterFinished(RunContext& run);
// Master, before its first copy: P: is this PC's, or becomes so; another
// PC's claim stops the run.
bool ClaimCloudDrive(RunContext& run);
// Follow, before anything changes: the settings question, so that the check
// of the master's files waits for the settings when they are wanted.
bool AskSettings(RunContext& run);
// Follow: this PC and Windows user finished a follow run of this very master
// run, with this user name and no fewer settings: the run ends here, done,
// having changed nothing (a logon task starts it again and again).
bool CheckAlreadySetUp(RunContext& run);

// ---- register and settings -------------------------------------------------
bool PublishClientRegister(RunContext& run);
bool AdjustClientRegister(RunContext& run);
bool FetchClientRegister(RunContext& run, bool follow);
// Master, last: the manifest of what it put on P:, then the adjusted
// register as p:\Temp\Mandanten.ini, which marks the migration finished.
bool PublishFinishedRegister(RunContext& run);
bool CopySettingsToCloud(RunContext& run);
bool FetchSettings(RunContext& run);
bool CopyLogos(RunContext& run);
bool TransferLogoFiles(RunContext& run, const std::string& client, const std::string& targetFolder,
                       FolderListing& listed);

// ---- copies ----------------------------------------------------------------
bool CopyDataFolder(RunContext& run);
bool CreateSyncFolders(RunContext& run, bool follow);
bool CopyLocalDatabases(RunContext& run, bool follow);
// Before the first local file changes: the register and the settings
// folder are kept under names no later run overwrites.
bool KeepLocalFiles(RunContext& run);

}  // namespace steps
}  // namespace shiftra
