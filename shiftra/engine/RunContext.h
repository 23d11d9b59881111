// What the steps of one run share: the view they report to, the report, the
// record of local changes, the manifest of what went onto P:, and what the
// run has read once and reads again. The engine's own; the window never sees it.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fenbase/Iniaccessor.h"
#include "shiftra/engine/Migration.h"
#include "shiftra/engine/Profile.h"
#include "shiftra/engine/Proof.h"
#include "shiftra/engine/Report.h"
#include "shiftra/engine/RunRecord.h"

namespace shiftra {

// What a run reads more than once, kept while it cannot have changed.
struct CachedReads {
  std::string dataFolder;  // the data folder as CheckSpace walked it
  FileSizes dataFiles;
  FileTimes dataTimes;
  std::string settingsFolder;  // the settings folder, as CheckSpace listed it
  FileSizes settingsFiles;
  std::map<std::string, Profile> settings;  // settings files CheckSpace read, by path
  // Each client's sync folder and data folder, as CreateSyncFolders asked
  // them, and the register's stamp after it asked.
  struct ClientFolders {
    std::string sync, data;
  };
  std::map<std::string, ClientFolders> clientFolders;
  std::string registerStamp;
};

struct RunContext {
  explicit RunContext(MigrationView& shownOn) : view(shownOn) {}

  // Back to the state before a run; the view and the settings answer stay.
  void Reset();

  // How a step stops the run: the message is recorded, then shown with the
  // report's path (before the report has begun, alone). A message that does
  // not say what to do (it names no start again) gets the way out that
  // holds for every stop: remove the cause, start again.
  void StepFailed(const std::wstring& text);
  void Inform(const std::wstring& text);
  void Stop(Note kind, const std::wstring& text);
  // Drive P: is there; else the run stops with the drive's message.
  bool DriveThere();
  // The settings question, answered by the view or beforehand; the report
  // keeps question and answer.
  bool SettingsWanted(const std::wstring& question);

  // The source of the data folder copy and its place on P:; false when the
  // first client's data folder is too short to have one.
  bool DataFolders(std::string& source, std::string& target);
  // robocopy SOURCE TARGET; a run that cannot start or fails is told.
  // With `onlyNew`, robocopy copies only what is not on the target yet.
  // With `shown` and `totals` (what the caller's plan leaves robocopy), the
  // copy's progress goes under that row while it runs.
  struct CopyTotals {
    std::uint64_t files = 0, bytes = 0;
  };
  bool RunCopy(const std::string& source, const std::string& target, bool onlyNew = false,
               const Box* shown = nullptr, const CopyTotals* totals = nullptr);
  // A folder of the master's onto P:, each file judged against what the last
  // run left there (CopyToP.h), then proven: by size, or `byContent`. What
  // arrived, or stays as the office left it, goes into the manifest.
  bool CopyFolderToP(const std::string& source, const std::string& target, bool byContent, const wchar_t* what,
                     Box row);
  // The last finished master run's manifest, read once.
  const Manifest& LastManifest();
  // This master run's files on P: so far, with its earlier attempts' (read
  // once), and what it is about to write; kept on P: as it goes.
  Manifest& Journal();
  bool WriteJournal();
  std::wstring JournalHead() const;
  // Which part of a single file's copy failed, with the system's error of a
  // failed copy or rename.
  struct CopyFault {
    enum Part { None, Copying, Proof, Renaming } part = None;
    unsigned long error = 0;
    explicit operator bool() const { return part != None; }
  };
  // Copies one file over `target` and proves the copy: byte for byte (its
  // size to `size`), or by size; a full cloud drive can take a copy and keep
  // only part of it. With `passing`, the copy arrives under that name and
  // takes the target's only once proven (MoveFileEx with `renameFlags`), so
  // a copy cut short never holds the target's name; a failed one is removed.
  // `written` gets the copy's write time from the proof's read. With
  // `sourceReadOnly` the caller knows from a listing that the copy's name
  // holds no read-only file, and the target's attributes are not asked.
  CopyFault CopyProven(const std::string& source, const std::string& target, bool byContent,
                       const std::string& passing = {}, unsigned long renameFlags = 0,
                       std::uint64_t* size = nullptr, std::uint64_t* written = nullptr,
                       const bool* sourceReadOnly = nullptr);
  // One copy against its source, byte for byte or by size; timed as proof.
  bool ProvenSame(const std::string& source, const std::string& copy, std::uint64_t* size = nullptr,
                  std::uint64_t* written = nullptr);
  bool ProvenSameSize(const std::string& source, const std::string& copy);
  // The files of the master's manifest that `taken` picks are on P: (a file
  // of another size older than the manifest is not yet the master's); else
  // the run stops, saying to wait for the upload. `gone` gets the others
  // that are not there, `listed` the manifest.
  bool MasterFilesThere(const std::function<bool(const std::wstring&)>& taken,
                        std::vector<std::wstring>* gone = nullptr, Manifest* listed = nullptr);

  // The user asked the run to stop (the window closed while it runs): it
  // stops before its next step or file, and a copy under way is ended.
  bool StopRequested() const { return stopRequested.load(); }
  // Stops the run when asked to; true: it goes on.
  bool GoOn();

  MigrationView& view;
  std::atomic<bool> stopRequested{false};  // set from the window's thread
  RunReport report;
  RunRecord record;                // what this run changed locally, for undo
  Manifest manifest;               // what this run put on P:
  Manifest lastManifest, journal;  // see LastManifest, Journal
  bool lastManifestRead = false, journalRead = false;
  std::vector<std::wstring> changedOnBoth;  // P:'s versions kept beside the source's
  std::wstring lastMessage;                 // the message that stopped the run
  std::optional<bool> settingsAnswer;       // given beforehand: the view is not asked
  std::optional<bool> fetchSettings;        // this run's answer, once given
  std::wstring masterRun;                   // the master run on P: a follow run sets this PC up from
  std::wstring alreadySetUp;                // set: this PC is set up from it already; the run ends, done
  bool checkOnly = false;                   // only the checks, without a trace
  bool changing = false;                    // a step that changes something has begun
  std::string userName;                     // ANSI, as the register and the folders take it
  std::vector<std::string> clients;         // section names of the register, in file order
  IniAccessor ini;                          // re-pointed by the logo and register steps
  std::vector<std::string> missingLogos;    // logo files an entry names but that are not there
  std::string backupStamp;                  // the name of the run's settings backup; kept databases share it
  std::string databaseBackup;               // where this run keeps the databases it replaces
  CachedReads reads;
};

}  // namespace shiftra
