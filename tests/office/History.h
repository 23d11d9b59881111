// One history: a fresh office, its actions one by one with the invariants
// checked after each run, then the settling of every PC.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "tests/office/Actions.h"
#include "tests/office/Invariants.h"
#include "tests/office/World.h"

namespace office {

struct HistoryResult {
  std::vector<Violation> violations;
  int runs = 0;
  int lost = 0;            // tokens
  int blocked = 0;         // PCs whose command does not get through, runs that never end
  int exitOneChanged = 0;  // runs
  int notIdempotent = 0;   // PCs
  int other = 0;           // follow differences, processes left running
  void Count(const Violation& v);
  bool Failed() const { return !violations.empty(); }
};

class HistoryRunner {
 public:
  // `out` gets each action as it happens and each violation; quiet: only
  // the violations (the shrinker's replays).
  HistoryRunner(World& world, std::ostream& out) : world_(world), out_(out) {}
  HistoryResult Run(std::uint64_t seed, const std::vector<Action>& actions, bool quiet = false);

 private:
  struct Step {
    RunOutcome outcome;
    Observation before, after;
  };
  enum class Command { Master, Follow, Check, Undo };
  Step RunChecked(int pcNumber, Command command, const Action& action, const std::string& label);
  void DoAction(const Action& action);
  // Each PC's own command until it gets through (at most three times,
  // doing what a stop says a person must do), then once more to see that
  // it changes nothing.
  void Settle();
  bool Drive(int pcNumber, bool master);
  void Violated(Invariant invariant, const std::string& evidence, int count = 1, const std::string& cause = {});
  void Say(const std::string& line);

  World& world_;
  std::ostream& out_;
  bool quiet_ = false;
  std::uint64_t seed_ = 0;
  HistoryResult result_;
  int place_ = 0;  // the action's place; 0 while settling
  std::string label_;
  bool masterFinished_ = false;  // PC1's master got through once in this history
  bool fetch_[4] = {true, true, true, true};
};

}  // namespace office
