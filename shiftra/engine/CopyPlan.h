// Which files robocopy will copy, by its own rules: what a copy's progress
// counts towards. A repeat run copies only what changed since, so its totals
// are that, not the whole source.
#pragma once
#include "shiftra/engine/Proof.h"

namespace shiftra {

// The switches that decide which files robocopy copies.
struct CopyRules {
  bool excludeOlder = false;    // /XO: a source older than its target stays behind
  bool excludeNewer = false;    // /XN: a source newer than its target stays behind
  bool excludeChanged = false;  // /XC: same time, another size
  bool fatTimes = false;        // /FFT: times up to 2 s apart are the same; else only equal ones
};

// The files of `source` that robocopy copies onto a target that holds
// `target`: each one the target lacks, and each one whose size or last
// write time differs there, unless the rules exclude its kind (newer,
// older, changed). A file of the same size and time is skipped. Listings
// as FilesBelow gives them (relative path -> size, and -> time); paths are
// compared as Windows compares names, without regard to case; a file
// without a time counts as changed.
FileSizes FilesToCopy(const FileSizes& source, const FileTimes& sourceTimes, const FileSizes& target,
                      const FileTimes& targetTimes, const CopyRules& rules);

}  // namespace shiftra
