// What must never happen, checked against what the world looked like before
// and after each run.
#pragma once
#include <string>
#include <vector>

#include "tests/office/World.h"

namespace office {

enum class Invariant {
  Lost,            // a token the office wrote is gone after a run
  Blocked,         // a PC's own command does not get through, or a run never ends
  ExitOneChanged,  // a run that says it did not start (exit 1), or /pruefen, changed something
  NotIdempotent,   // the follow command again, right after it got through, changed something
  FollowDiffers,   // a follow run said "Verarbeitung OK" but the PC does not hold what P: holds
  RobocopyLeft,    // a killed run left its robocopy (or itself) running
};

const char* NameOf(Invariant invariant);
bool InvariantNamed(const std::string& name, Invariant& invariant);

struct Violation {
  Invariant invariant = Invariant::Lost;
  int action = 0;          // 1-based place in the history; 0: while settling
  std::string actionText;  // the action, or the settling run
  std::string evidence;
  std::string
      cause;      // tells faults apart: what stopped a blocked PC (without its figures), where a lost token was
  int count = 1;  // tokens lost, files changed
};

// Nothing destroyed: every token that was in a file the office works with
// before the run is still there after it: in a live file or a backup on
// the PC that held it or on the run's PC (anything below its drive_c), or
// on P:. A copy another PC took along (a follow PC's databases) does not
// count.
struct LostToken {
  std::string token;
  std::string place;  // where it was, to its first folder: "P:\Voro4000Data", "PC1 C:\pTarvosSynch"
  std::string text;   // the token, where it was, and where it is now if anywhere
};
std::vector<LostToken> LostTokens(const World& world, const Pc& run, const Observation& before,
                                  const Observation& after);

// The run's own traces, which even a run that did not start leaves: its
// report and robocopy log on P: (or locally), its line in the list of PCs,
// its run record, and the drive check's probe file p:\Test.txt.
bool OwnTraceOfRun(const World& world, const Pc& pc, const std::string& key);

// What changed between the two observations, within `scope` (keys that
// start with one of its prefixes; empty: everywhere), but for the run's own
// traces (with `ownOf`; without: nothing is excused). One line per change.
std::vector<std::string> Changes(const World& world, const Observation& before, const Observation& after,
                                 const std::vector<std::string>& scope, const Pc* ownOf);

// A follow run that got through: the PC's databases are P:'s for every
// client of the register it took, its register is P:'s, and its settings
// are P:'s (fetched) or its own, unchanged (not fetched). One line per
// difference.
std::vector<std::string> FollowDifferences(const World& world, const Pc& pc, bool fetched,
                                           const Observation& before, const Observation& after);

}  // namespace office
