// What a master run does with each file of a folder it puts on P: (the data
// folder, the settings), judged against what the last run left there — the
// manifest — and never by which side looks newer alone: the cloud drive may
// keep no time that a copy sets, and the office works on P: meanwhile.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "shiftra/engine/Manifest.h"

namespace shiftra {

enum class Verdict {
  New,        // not on P:: copied
  Same,       // on P: as its source is: nothing to do
  Unchanged,  // as a run left it, from a source unchanged since: nothing to do
  Replace,    // as a run left it (the last one, or this one before a stop), source changed: replaced
  Kept,       // changed on P: since the last run, its source not: the office's stays
  KeptNewer,  // nothing known of it, newer on P: than its source: stays
  Conflict,   // changed on both sides since the last run: P:'s kept beside, the source's copied
};

// A file's size and last write time (a FILETIME as one number).
struct FileState {
  std::uint64_t size = 0;
  std::uint64_t written = 0;
};

// `last`: the file in the last finished run's manifest; `journal`: in the
// record of this run's earlier attempts. `sameContent` is asked only where
// the sizes agree and nothing else decides.
Verdict Judge(const FileState& source, const FileState* onP, const ManifestEntry* last,
              const ManifestEntry* journal, const std::function<bool()>& sameContent);

// Whether P: holds the file as an entry says a run left it (for an entry of
// an earlier version, which kept no times: of its size).
bool AsLeft(const FileState& onP, const ManifestEntry& entry);

// Where P:'s version of a file changed on both sides goes: beside it, named
// by when it was last changed there: "Doku (P 17.12.2026 08.15).3db" (a
// file name holds no colon). `taken` says whether a name is in use.
std::wstring BesideName(const std::wstring& path, std::uint64_t written,
                        const std::function<bool(const std::wstring&)>& taken);

}  // namespace shiftra
