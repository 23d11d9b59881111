// The migration itself, apart from any window: the run state, the master and
// the follow sequence with their steps, and the stop rule. It talks to the
// outside only through MigrationView; a window, or a test, is one.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fenbase/Iniaccessor.h"
#include "fenbase/Initexte.h"
#include "shiftra/engine/Profile.h"
#include "shiftra/engine/Progress.h"
#include "shiftra/engine/Proof.h"
#include "shiftra/engine/Report.h"
#include "shiftra/engine/RunRecord.h"

namespace shiftra {

struct RunContext;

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
  explicit Migration(MigrationView& view);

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
  void AnswerSettingsQuestion(std::optional<bool> fetch);
  // From another thread, while a run is under way: it stops before its next
  // step or file, ending a copy under way, and says so (it ends Stopped).
  void RequestStop();
  // Only the checks that come before the first change, and these without a
  // trace: no probe, no report file, no record of this PC on P:.
  void SetCheckOnly(bool checkOnly);
  bool CheckOnly() const;
  // The last run's report as text (a run stopped before its report began:
  // the message that stopped it).
  std::string ReportText() const;

  // Tests act between steps: the hook gets each step's name just before it runs.
  using StepHook = std::function<void(const char* step)>;
  void SetStepHook(StepHook hook) { stepHook_ = std::move(hook); }

  // Seconds the last run spent proving what it copied.
  double ProofSeconds() const;

  Migration(const Migration&) = delete;
  Migration& operator=(const Migration&) = delete;
  ~Migration();

 private:
  // For tests only: reaches the run state to drive a single step on it.
  friend struct StepSeam;

  Outcome Run(bool master, const std::wstring& userName);
  Outcome RunChecked(bool master, const std::wstring& userName);
  bool RunSteps(bool master);
  void ResetProgress();
  bool UserNameUsable(const std::wstring& name);
  // What the final message says after "Verarbeitung OK".
  std::wstring ClosingNotes(bool master) const;

  std::unique_ptr<RunContext> run_;
  StepHook stepHook_;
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
