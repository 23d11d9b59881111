// A run started from the command line: nobody is there. No question, no
// message box; what a window run would show goes into the report, and the
// outcome into the exit code.
#pragma once
#include <string>

#include "shiftra/command/Invocation.h"
#include "shiftra/engine/Migration.h"

namespace shiftra {

// Gives the engine the answers and the mode of the command line.
void PrepareUnattended(Migration& migration, const Invocation& invocation);
// After the run: the report also to /bericht; the exit code.
int FinishUnattended(const Migration& migration, Migration::Outcome outcome, const Invocation& invocation);

// The run with no window at all. A hidden top-level window still refuses
// the end of the session while it is under way.
int RunSilently(const Invocation& invocation);

// /rueckgaengig: the undo of this PC's last run, nobody asked; files
// changed since the run stay unless /geaenderte:zurueck. No window with or
// without /still (it takes seconds); the message goes to the report.
int UndoUnattended(const Invocation& invocation);

// For a command line that cannot run: to the console or the error output
// the starter gave, if any (a GUI program has none of its own).
void TellStarter(const std::wstring& text);

}  // namespace shiftra
