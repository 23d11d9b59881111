/*
 * Reads folders into maps from labelled path to bytes, compares two such maps, and counts test
 * outcomes for a summary at the end of the executable. Keys are compared as text, so the snapshots
 * before and after have to be taken with the same labels. The counters sit in one shared object
 * that the tally functions raise and a gtest environment prints once the tests are over.
 */
#include "tests/FaultMatrix.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/Sandbox.h"

namespace fentest {

Snapshot TakeSnapshot(const std::vector<SnapshotRoot>& roots) {
  Snapshot out;
  for (const SnapshotRoot& root : roots)
    for (const std::string& relative : ListTree(root.folder)) {
      std::string key = root.label + "\\" + relative;
      // A folder's entry ends in a backslash and gets empty bytes; the key alone tells it from an
      // empty file.
      out[key] = relative.back() == '\\' ? std::string() : ReadBytes(root.folder + L"\\" + FromUtf8(relative));
    }
  return out;
}

// `folder` has to end in a backslash: the search pattern and the file paths are joined to it
// without a separator.
void AddFlatFiles(Snapshot& snapshot, const std::string& label, const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::string name = U8(found.cFileName);
    // "a.exe" is skipped; a file named just ".exe" would be kept.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0) continue;
    snapshot[label + "\\" + name] = ReadBytes(folder + found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

std::vector<std::string> UnexpectedChanges(const Snapshot& before, const Snapshot& after,
                                           const std::vector<std::string>& allowed) {
  std::vector<std::string> changed;
  auto note = [&](const std::string& path) {
    for (const std::string& prefix : allowed)
      if (path.compare(0, prefix.size(), prefix) == 0) return;
    changed.push_back(path);
  };
  for (const auto& [path, bytes] : before) {
    auto now = after.find(path);
    if (now == after.end() || now->second != bytes) note(path);
  }
  // The first pass found removed and changed paths, so this one adds only new ones and no path is
  // listed twice.
  for (const auto& entry : after)
    if (!before.count(entry.first)) note(entry.first);
  return changed;
}

namespace {

struct Tally {
  int cases = 0, falseOk = 0, changed = 0;
  int viewerCases = 0, viewWrong = 0, loggingLeftOn = 0, viewerChanged = 0;
};
Tally& Counts() {
  static Tally tally;
  return tally;
}

class TallyPrinter : public ::testing::Environment {
 public:
  void TearDown() override {
    const Tally& t = Counts();
    // The general line is left out only when viewer cases alone were counted; with no cases at all
    // it still prints its zeros.
    if (t.cases || !t.viewerCases)
      std::printf("fault matrix: %d cases, false 'Verarbeitung OK' %d, local files changed unexpectedly %d\n",
                  t.cases, t.falseOk, t.changed);
    if (t.viewerCases)
      std::printf(
          "fault matrix (viewer): %d cases, view differs from the log %d, logging left on %d, "
          "local files changed unexpectedly %d\n",
          t.viewerCases, t.viewWrong, t.loggingLeftOn, t.viewerChanged);
    std::fflush(stdout);
  }
};

// The initialiser runs the registration before main, as gtest needs it before the tests start;
// gtest then owns and deletes the object.
const bool registered = (::testing::AddGlobalTestEnvironment(new TallyPrinter), true);

}  // namespace

void TallyCase(bool falseOk, bool changedUnexpectedly) {
  Tally& t = Counts();
  ++t.cases;
  if (falseOk) ++t.falseOk;
  if (changedUnexpectedly) ++t.changed;
}

void TallyViewerCase(bool viewWrong, bool loggingLeftOn, bool changedUnexpectedly) {
  Tally& t = Counts();
  ++t.viewerCases;
  if (viewWrong) ++t.viewWrong;
  if (loggingLeftOn) ++t.loggingLeftOn;
  if (changedUnexpectedly) ++t.viewerChanged;
}

}  // namespace fentest
