// The office's work between runs, as the product would do it on each PC:
// every write carries the action's token, so that a later check can tell
// whether a run destroyed it. Work that finds nothing to work on (no data
// on P: before a master, a PC that has no databases yet) does nothing.
#pragma once
#include <cstdint>
#include <string>

#include "tests/office/Actions.h"
#include "tests/office/World.h"

namespace office {

// "TOKEN-<seed>-<n>"
std::string TokenText(std::uint64_t seed, int token);

struct WorkDone {
  bool done = false;
  std::string what;  // "P:\Voro4000Data\Firma\Stammdaten\Doku.3db grown", or why nothing was done
};

WorkDone DoOfficeWork(World& world, const Action& action, std::uint64_t seed);

}  // namespace office
