// What a start of Shiftra asks for, read from its arguments in Windows'
// conventions: switches start with "/" or "-", any case, a value follows a
// colon. No Windows API, so it builds natively too.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace shiftra {

// What an unattended run says with its exit code; /? lists them.
enum ExitCode : int {
  kExitDone = 0,        // "Verarbeitung OK"; with /pruefen: the run would go through
  kExitNotStarted = 1,  // a check before any change failed: nothing changed
  kExitStopped = 2,     // stopped after changes: the same command again finishes
  kExitUsage = 3,       // the command line is wrong: nothing done
  kExitBusy = 4,        // another run is under way on this PC
};

struct Invocation {
  enum class Mode {
    Window,  // no arguments: the wizard as a person uses it
    Run,     // a sequence, nobody there to answer
    Check,   // the checks of a sequence only: nothing changes
    Help,    // /?
    Status,  // /stand: where every PC stands
    Undo,    // /rueckgaengig: the last run on this PC undone
    Usage,   // a wrong command line; `error` says what is wrong
  };
  Mode mode = Mode::Window;
  bool master = false;
  std::wstring userName;
  std::optional<bool> fetchSettings;  // the answer to the settings question (follow only)
  bool silent = false;                // no window at all
  // With /rueckgaengig: a file changed since the run gets its original back
  // (the current one kept beside it); by default it stays.
  bool changedBack = false;
  std::wstring reportCopy;  // where the report goes as well; empty: nowhere
  std::wstring error;       // German, for Mode::Usage
};

// `arguments` without the program's name, as CommandLineToArgvW splits them.
Invocation ParseInvocation(const std::vector<std::wstring>& arguments);

}  // namespace shiftra
