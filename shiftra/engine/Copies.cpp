// The steps that copy the data folder and the databases, and keep what
// they replace.
#include <windows.h>

#include "fenbase/Fenappdata.h"
#include "fenbase/Fennames.h"
#include "fenbase/Fenpcloud.h"
#include "fenbase/Fenstrings.h"
#include "fenbase/Fentext.h"
#include "fenbase/Iniaccessor.h"
#include "fenbase/Initexte.h"
#include "shiftra/engine/Files.h"
#include "shiftra/engine/Profile.h"
#include "shiftra/engine/RunContext.h"
#include "shiftra/engine/StepTools.h"
#include "shiftra/engine/Steps.h"
#include "shiftra/engine/Texts.h"

namespace shiftra {
namespace steps {

namespace {

const char kUserFolders[] = "p:\\pTarvosSynch";

bool OnDriveP(const std::string& path) {
  return path.size() >= 2 && (path[0] == 'p' || path[0] == 'P') && path[1] == ':';
}

bool KeepDatabase(RunContext& run, const std::string& database) {
  // Beside the settings' backup of this run, in the tree of c:\pTarvosSynch,
  // so that it can be put back where it was.
  if (run.databaseBackup.empty()) {
    if (run.backupStamp.empty()) run.backupStamp = TimeForFileName();
    const std::string backups = FenPfade().AppDataFolder() + "\\Voro Sicherung";
    MakeFolder(backups);
    run.databaseBackup = FreeName(backups + "\\" + run.backupStamp + " pTarvosSynch", "");
  }
  const std::string below = database.substr(sizeof "c:\\pTarvosSynch" - 1);
  const std::string backup = run.databaseBackup + below;
  bool made = MakeFolder(run.databaseBackup);
  for (size_t at = run.databaseBackup.size(); made && (at = backup.find('\\', at + 1)) != std::string::npos;)
    made = MakeFolder(backup.substr(0, at));
  if (!made || !CopyFileW(fen::ToWide(database).c_str(), fen::ToWide(backup).c_str(), FALSE)) {
    run.StepFailed(text::NoBackup(Reason(GetLastError()), fen::ToWide(database), fen::ToWide(backup)));
    return false;
  }
  run.record.Kept(fen::ToWide(database), fen::ToWide(backup));
  run.report.Detail(text::KeptAs(fen::ToWide(database), fen::ToWide(backup)));
  return true;
}

bool CopyDatabase(RunContext& run, const std::string& client, const std::string& folder,
                  const std::string& dataFolder, const char* file, FileSizes& copies) {
  MakeFolder(folder);
  const std::string source = dataFolder + "\\Stammdaten\\" + file;
  const std::string target = folder + "\\" + file;
  // A client without this database is skipped; one that has it must arrive.
  if (!IsFile(source)) return true;
  // A copy of this very source is there already (same size and time, or,
  // from a drive that keeps no time a copy sets, the same bytes): nothing
  // to do. What this PC worked on is kept before it is replaced.
  const std::string sourceStamp = StampOf(source), targetStamp = StampOf(target);
  if (!targetStamp.empty() &&
      (targetStamp == sourceStamp || (SizeOf(target) == SizeOf(source) && SameContent(source, target)))) {
    copies[fen::ToWide(target)] = SizeOf(target);
    return true;
  }
  if (!targetStamp.empty() && !KeepDatabase(run, target)) return false;
  run.record.Changing(fen::ToWide(target));
  const RunContext::CopyFault fault = run.CopyProven(source, target, false);
  run.record.Wrote(fen::ToWide(target));
  if (fault.part == RunContext::CopyFault::Copying) {
    run.StepFailed(text::DatabaseNotCopied(Reason(fault.error), fen::ToWide(source), fen::ToWide(target),
                                           fen::ToWide(client)));
    return false;
  }
  if (fault) {
    run.StepFailed(text::DatabaseIncomplete(fen::ToWide(source), fen::ToWide(target), fen::ToWide(client)));
    return false;
  }
  copies[fen::ToWide(target)] = SizeOf(target);
  return true;
}

}  // namespace

// ---- data folder -----------------------------------------------------------

bool CopyDataFolder(RunContext& run) {
  std::string source, target;
  if (!run.DataFolders(source, target)) {
    run.StepFailed(text::DataFolderLength(fen::ToWide(run.clients.empty() ? "" : run.clients.front())));
    run.view.Tick(Box::MasterDrive, false);
    return false;
  }
  // What the office changed on P: since the last run (the mark deleted to
  // redo a migration) stays, or is kept beside when it changed here too.
  if (!run.CopyFolderToP(source, target, false, text::kDataCopy, Box::DataCopy)) return false;
  run.view.Tick(Box::DataCopy, true);
  return true;
}

// ---- local backups ---------------------------------------------------------

bool KeepLocalFiles(RunContext& run) {
  // The register: the first backup stays; a later, different state is kept
  // beside it under the time of this run.
  const std::string stamp = TimeForFileName();
  run.backupStamp = stamp;
  for (const char* name : {"\\Mandanten.ini", "\\Mandanten.fxt"}) {
    const std::string file = FenPfade().ProgramFolder() + name, first = file + ".bak";
    if (!IsFile(file)) continue;
    if (SameContent(file, first)) {
      run.record.Kept(fen::ToWide(file), fen::ToWide(first));
      continue;
    }
    const std::string backup = IsFile(first) ? FreeName(file + "." + stamp, ".bak") : first;
    if (!CopyFileW(fen::ToWide(file).c_str(), fen::ToWide(backup).c_str(), TRUE)) {
      run.StepFailed(text::NoBackup(Reason(GetLastError()), fen::ToWide(file), fen::ToWide(backup)));
      return false;
    }
    run.record.Kept(fen::ToWide(file), fen::ToWide(backup));
    run.report.Detail(text::KeptAs(fen::ToWide(file), fen::ToWide(backup)));
  }
  // The settings folder, beside it: inside, it would travel to P: with it.
  const std::string settings = FenPfade().AppDataFolder() + "\\Voro";
  if (!IsFolder(settings)) return true;
  const std::string backups = FenPfade().AppDataFolder() + "\\Voro Sicherung";
  const std::string backup = FreeName(backups + "\\" + stamp, "");
  run.backupStamp = backup.substr(backups.size() + 1);  // a database kept later goes beside it
  if (!MakeFolder(backups) || !CopyFolderFiles(settings, backup)) {
    run.StepFailed(text::NoBackup(Reason(GetLastError()), fen::ToWide(settings), fen::ToWide(backup)));
    return false;
  }
  run.record.KeptFolder(fen::ToWide(settings), fen::ToWide(backup));
  run.report.Detail(text::KeptAs(fen::ToWide(settings), fen::ToWide(backup)));
  return true;
}

// ---- sync folders and databases --------------------------------------------

bool CreateSyncFolders(RunContext& run, bool follow) {
  std::vector<std::string> folders = {"c:\\pTarvosSynch", kDatabaseFolder};
  IniMandant reg;
  // Asking a client's data folder opens the user's settings first, which
  // records the active client when none is: once, whether asked or read.
  if (!run.clients.empty()) {
    const std::wstring active = fen::ToWide(reg.ActiveClientFile());
    run.record.Changing(active);
    FenAppData settled;
    run.record.Wrote(active);
  }
  // Asking a client's data folder may record its fallback in the register.
  ClearReadOnly(reg.RegisterFile());
  // Called again by CopyLocalDatabases: what was asked then serves while the
  // register is unchanged. Its stamp is taken before asking, so that a
  // fallback written meanwhile makes the next call ask again.
  const std::string stamp = StampOf(reg.RegisterFile());
  run.record.Changing(fen::ToWide(reg.RegisterFile()));
  std::map<std::string, CachedReads::ClientFolders> asked;
  if (!stamp.empty() && stamp == run.reads.registerStamp) asked = std::move(run.reads.clientFolders);
  run.reads.clientFolders.clear();
  run.reads.registerStamp.clear();
  // The register read once for all clients; a client without its data folder
  // there is asked (which records the fallback).
  const std::string file = reg.RegisterFile();
  Profile read;
  const bool whole = asked.empty() && read.Load(file) && Readable(read);
  for (const std::string& client : run.clients) {
    auto known = asked.find(client);
    std::string data;
    if (known != asked.end()) {
      data = known->second.data;
    } else {
      if (whole) data = FenStrings().NormalisePath(ValueOf(read, file, client, "VoroIniPfad"));
      if (data.empty()) data = reg.ClientDataFolder(client);
    }
    const std::string folder = SyncFolderOf(IniMandant::FolderNameOf(data));
    if (!fen::LiesInside(kDatabaseFolder, folder)) {
      run.StepFailed(fen::ToWide(fen::ClientFolderMessage(client, {folder, fen::NameProblem::LeavesFolder})));
      return false;
    }
    folders.push_back(folder);
    run.reads.clientFolders[client] = {folder, data};
  }
  run.reads.registerStamp = stamp;
  run.record.Wrote(fen::ToWide(reg.RegisterFile()));
  const std::string userFolder = kUserFolders + ("\\" + run.userName);
  if (!fen::LiesInside(kUserFolders, userFolder)) {
    run.StepFailed(text::UserFolderRefused(fen::ToWide(userFolder)));
    return false;
  }
  folders.push_back(kUserFolders);
  folders.push_back(userFolder);
  // An existing folder is fine; one that is not there afterwards (drive gone,
  // a file in its place) would leave the synchronisation without its place.
  for (const std::string& folder : folders) {
    if (!OnDriveP(folder)) run.record.MakingFolder(fen::ToWide(folder));
    if (MakeFolder(folder)) continue;
    DWORD error = GetLastError();
    run.StepFailed(text::FolderNotMade(Reason(error), fen::ToWide(folder)));
    return false;
  }
  run.view.Tick(follow ? Box::FollowSyncFolders : Box::MasterSyncFolders, true);
  return true;
}

bool CopyLocalDatabases(RunContext& run, bool follow) {
  IniMandant().ListClients(run.clients);
  if (!CreateSyncFolders(run, false)) return false;
  // Every Doku.3db before the first Projekt.3db. Each client's folders were
  // asked just now, by CreateSyncFolders.
  FileSizes copies;
  ProgressShown progress(run.view, follow ? Box::FollowDatabases : Box::MasterDatabases);
  const size_t files = 2 * run.clients.size();
  auto shown = [&] {
    progress.Show(
        {text::DatabasesDone(std::to_wstring(copies.size()), std::to_wstring(files)), copies.size(), files});
  };
  for (const std::string& client : run.clients) {
    const CachedReads::ClientFolders& folders = run.reads.clientFolders[client];
    if (!run.GoOn() || !CopyDatabase(run, client, folders.sync, folders.data, "Doku.3db", copies)) return false;
    shown();
  }
  for (const std::string& client : run.clients) {
    const CachedReads::ClientFolders& folders = run.reads.clientFolders[client];
    if (!run.GoOn() || !CopyDatabase(run, client, folders.sync, folders.data, "Projekt.3db", copies)) return false;
    shown();
    run.view.Tick(follow ? Box::FollowDatabases : Box::MasterDatabases, true);
  }
  run.report.Detail(text::DatabasesCopied(fen::ToWide(kDatabaseFolder), std::to_wstring(copies.size()),
                                          Amount(TotalSize(copies))));
  return true;
}

}  // namespace steps
}  // namespace shiftra
