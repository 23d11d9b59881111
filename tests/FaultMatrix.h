// Fault matrix: what a run under a fault did to the user's local files, and a
// tally of the cases that one test executable tried, printed when it ends.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fentest {

// Relative path (with the root's label in front) -> bytes; folders end in "\".
using Snapshot = std::map<std::string, std::string>;

struct SnapshotRoot {
  std::string label;    // e.g. "voro"
  std::wstring folder;  // walked completely
};
Snapshot TakeSnapshot(const std::vector<SnapshotRoot>& roots);
// The top-level files of a folder (no subfolders), for the program folder,
// which also holds the test executable and its sandbox.
void AddFlatFiles(Snapshot& snapshot, const std::string& label, const std::wstring& folder);

// Paths added, removed or changed, except those starting with one of `allowed`.
std::vector<std::string> UnexpectedChanges(const Snapshot& before, const Snapshot& after,
                                           const std::vector<std::string>& allowed);

// Counted per case; printed as one line when the executable ends.
void TallyCase(bool falseOk, bool changedUnexpectedly);
// The viewer never says "Verarbeitung OK"; its cases count what it shows
// and leaves: a view that differs from the log, logging left on after the
// window closed, local files changed unexpectedly.
void TallyViewerCase(bool viewWrong, bool loggingLeftOn, bool changedUnexpectedly);

}  // namespace fentest
