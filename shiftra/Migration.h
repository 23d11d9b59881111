// The migration itself, apart from any window: the run state, the master and
// the follow sequence with their steps, and the stop rule. It talks to the
// outside only through MigrationView; a window, or a test, is one.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Iniaccessor.h"
#include "Initexte.h"
#include "Profile.h"
#include "Progress.h"
#include "Proof.h"
#include "Report.h"
#include "RunRecord.h"

namespace shiftra {

// The progress rows' boxes, by what they stand for.
enum class Box {
  // master panel
  ClientCount,
  MasterDrive,
  DataCopy,
  RegisterToP,
  Logos,
  RegisterAdjusted,
  SettingsToP,
  RegisterToC,
  MasterSyncFolders,
  MasterDatabases,
  // follow panel
  FollowDrive,
  FollowRegisterToC,
  SettingsToC,
  FollowDatabases,
  FollowSyncFolders,
  // beneath the follow panel, never seen
  RegisterFetched,
};

// How a message reaches the user.
enum class Note {
  StepFailed,   // the message window: one OK button, the error picture
  Information,  // the standard message box, style 64
  Error,        // the standard error box of an error that left a step
};

// What the engine tells its view. Calls come from the thread the sequence
// runs on; Tell and Ask return when the user has answered. A message that
// ends a run comes with the path of the run's report, to be shown with it.
class MigrationView {
 public:
  virtual ~MigrationView() = default;
  virtual void Tick(Box box, bool ticked) = 0;
  virtual void ShowClientCount(int count) = 0;
  virtual void Tell(Note kind, const std::wstring& text, const std::wstring& report) = 0;
  virtual bool Ask(const std::wstring& question) = 0;  // true: Yes
  // What a long step under the box's row has done and what is left; an
  // empty text: the step is over, nothing to show. A view without a place
  // for it lets it pass.
  virtual void ShowProgress(Box /*box*/, const StepProgress& /*progress*/) {}
};

class Migration {
 public:
  explicit Migration(MigrationView& view) : view_(view) {}

  // NotStarted: a check before the first change stopped it (nothing
  // changed); Stopped: it stopped after changes (the same run again
  // finishes). With CheckOnly, Completed means the run would go through.
  enum class Outcome { Completed, NotStarted, Stopped };
  // The whole sequence with the user name as it was when START was clicked.
  // A completed run has told "Verarbeitung OK".
  Outcome RunMaster(const std::wstring& userName);
  Outcome RunFollow(const std::wstring& userName);

  // For a run nobody attends: the answer to the settings question, given
  // beforehand, so that the view is never asked; the follow check then
  // waits for the settings too.
  void AnswerSettingsQuestion(std::optional<bool> fetch) { settingsAnswer_ = fetch; }
  // Only the checks that come before the first change, and these without a
  // trace: no probe, no report file, no record of this PC on P:.
  void SetCheckOnly(bool checkOnly) { checkOnly_ = checkOnly; }
  bool CheckOnly() const { return checkOnly_; }
  // The last run's report as text (a run stopped before its report began:
  // the message that stopped it).
  std::string ReportText() const;

  // Tests act between steps: the hook gets each step's name just before it runs.
  using StepHook = std::function<void(const char* step)>;
  void SetStepHook(StepHook hook) { stepHook_ = std::move(hook); }

  // Single steps, for tests. Each ticks its box and returns true to go on
  // (IsAlreadyMigrated: true = stop); a failure is told through the view.
  void ResetProgress();
  bool CountClients();
  // The register the product reads is the one the run hands over: not a
  // Mandanten.fxt, which the product would go on reading.
  bool CheckRegisterInUse();
  // Master: every client's data folder lies in the folder the run copies.
  bool CheckDataFolders();
  bool CheckCloudDrive(bool follow);
  bool IsAlreadyMigrated();
  // Master, before its first copy: P: is this PC's, or becomes so; another
  // PC's claim stops the run.
  bool ClaimCloudDrive();
  bool CopyDataFolder();
  bool SplitPath(std::string path);
  bool CopyLogos();
  bool TransferLogoFiles(const std::string& client, const std::string& targetFolder);
  bool PublishClientRegister();
  bool AdjustClientRegister();
  bool FetchClientRegister(bool follow);
  bool CopySettingsToCloud();
  bool FetchSettings();
  bool CreateSyncFolders(bool follow);
  bool CopyLocalDatabases(bool follow);
  // The clients' names become file and folder names: each must be one, and
  // the paths built from them must stay in their folders.
  bool CheckClientNames();
  // Before the first local file changes: the register and the settings
  // folder are kept under names no later run overwrites.
  bool KeepLocalFiles();
  // Master, before the first copy: P: has room for everything and takes a
  // file, renames and deletes it. Follow: C: has room for the databases.
  bool CheckSpace(bool follow);
  // Master, last: the manifest of what it put on P:, then the adjusted
  // register as p:\Temp\Mandanten.ini, which marks the migration finished.
  bool PublishFinishedRegister();
  // Follow, before anything changes: what the run takes of the master's
  // manifest has arrived on P: (other PCs see files only once pCloud
  // uploaded them); what it does not take need not be there.
  bool CheckMasterData();
  // Follow, before anything changes: P: holds a finished master run.
  bool CheckMasterFinished();

  // The run state.
  std::vector<std::string> ClientList;  // section names of the register, in file order
  std::vector<std::string> PathParts;   // components of the last split path
  void SetUserName(const std::string& ansiName) { userName_ = ansiName; }
  const std::string& UserName() const { return userName_; }
  // Seconds the last run spent proving what it copied.
  double ProofSeconds() const { return report_.ProofSeconds(); }

 private:
  Outcome Run(bool master, const std::wstring& userName);
  Outcome RunChecked(bool master, const std::wstring& userName);
  bool RunSteps(bool master);
  // The settings question, answered by the view or beforehand; the report
  // keeps question and answer.
  bool SettingsWanted(const std::wstring& question);
  // Each client's name and data folder name can name its files and folders.
  bool ClientsUsable(const IniMandant& reg, const std::vector<std::string>& clients);
  bool UserNameUsable(const std::wstring& name);
  void StepFailed(const std::string& ansiText);
  void StepFailed(const std::wstring& text);
  // Drive P: is there; else the run stops with the drive's message.
  bool DriveThere();
  void Inform(const std::wstring& text);
  // A message that ends the run: recorded, then shown with the report's path
  // (before the report has begun, alone).
  void Stop(Note kind, const std::wstring& text);
  // The source of the data folder copy and its place on P:; false when the
  // first client's data folder is too short to have one.
  bool DataFolders(std::string& source, std::string& target);
  // The proof of a copy onto P:: files missing or different stop the run;
  // what arrived goes into the manifest.
  // With `newerKept`, a file on P: newer than its source (which the copy
  // left there) counts as it is there, and the report names it.
  bool Proven(const std::string& source, const std::string& target, bool byContent, const char* what,
              bool newerKept = false);
  // The client's settings file as the profile reader returns it, when that is
  // all the file holds but blank lines (it can then be written back whole);
  // taken from what CheckSpace read while the file is unchanged.
  bool SettingsAsRead(const std::string& file, Profile& settings);
  // One copy against its source, byte for byte or by size; timed as proof.
  bool ProvenSame(const std::string& source, const std::string& copy, std::uint64_t* size = nullptr);
  bool ProvenSameSize(const std::string& source, const std::string& copy);
  // robocopy SOURCE TARGET; a run that cannot start or fails is told.
  // With `shown`, the copy's progress goes under that row while it runs.
  bool RunCopy(const std::string& source, const std::string& target, bool keepNewer = false,
               const Box* shown = nullptr);
  // The files of the master's manifest that `taken` picks are on P:; else
  // the run stops, saying to wait for the upload. `gone` gets the others
  // that are not there, `listed` the manifest.
  bool MasterFilesThere(const std::function<bool(const std::wstring&)>& taken,
                        std::vector<std::wstring>* gone = nullptr, FileSizes* listed = nullptr);
  // One database file of one client from its data folder into its sync
  // folder; `copies` gets what arrived there.
  // A database that would be replaced is kept first when `keep` is set.
  bool CopyDatabase(const std::string& client, const std::string& syncFolder, const std::string& dataFolder,
                    const char* file, FileSizes& copies, bool keep);
  // Keeps a local database before a run replaces it, below the run's backup
  // folder; false when it could not be kept (told).
  bool KeepDatabase(const std::string& database);
  // What the final message says after "Verarbeitung OK".
  std::wstring ClosingNotes(bool master) const;

  MigrationView& view_;
  StepHook stepHook_;
  std::string userName_;
  RunReport report_;
  RunRecord record_;          // what this run changed locally, for undo
  FileSizes manifest_;        // path below p:\ -> size, of what this run put there
  std::wstring lastMessage_;  // the message that stopped the run
  std::optional<bool> settingsAnswer_;
  bool checkOnly_ = false;
  bool changing_ = false;                  // a step that changes something has begun
  IniAccessor ini_;                        // re-pointed by the logo and register steps
  std::vector<std::string> missingLogos_;  // logo files an entry names but that are not there
  std::string backupStamp_;                // the name of the run's settings backup; kept databases share it
  std::string databaseBackup_;             // where this run keeps the databases it replaces
  // What a run reads more than once, kept while it cannot have changed.
  struct Reads {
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
  Reads reads_;
};

// What a run's outcome says as an exit code (0, 1 or 2; see Invocation.h).
inline int ExitCodeOf(Migration::Outcome outcome) {
  switch (outcome) {
    case Migration::Outcome::Completed:
      return 0;
    case Migration::Outcome::NotStarted:
      return 1;
    case Migration::Outcome::Stopped:
      break;
  }
  return 2;
}

}  // namespace shiftra
