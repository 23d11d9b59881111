// What a master run put on P:, file by file, so that a later run can tell
// what changed there since: a follow PC waits for what has not arrived, a
// master run again replaces only what is still as it left it.
//
// p:\Temp\Shiftra\Manifest.txt holds the last finished master run's files;
// p:\Temp\Shiftra\Manifest-Lauf.txt those of a master run under way (and of
// its earlier attempts, when one stopped), with the files it is about to
// write, so that a run started again after a kill knows what is its own.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace shiftra {

// One file on P:. Times are FILETIMEs as one number; 0: not known (written
// by an older version), or, for `written`, a file the run found changed by
// the office and left as it was: not the run's own.
struct ManifestEntry {
  std::wstring path;  // below p:\, as Windows has it
  std::uint64_t size = 0;
  std::uint64_t written = 0;        // its time on P: as the run left it
  std::uint64_t sourceWritten = 0;  // its source's time when the run copied it
  bool pending = false;             // the run under way is about to write it
};

// By the path folded as Windows compares names (ManifestKey).
using Manifest = std::map<std::wstring, ManifestEntry>;

// A path below p:\ in the one form every data folder comes to: no leading
// backslash, single separators, folded to upper case.
std::wstring ManifestKey(const std::wstring& belowP);
void Add(Manifest& manifest, const ManifestEntry& entry);
const ManifestEntry* Find(const Manifest& manifest, const std::wstring& belowP);
std::uint64_t TotalSize(const Manifest& manifest);

extern const char kManifest[];
extern const char kRunJournal[];

// Writes the manifest under a passing name, reads it back and renames it into
// place; false when it did not arrive whole. `head` is a line of the file's
// own ("" for the finished manifest; the journal names its master).
bool WriteManifest(const Manifest& onP, const char* file = kManifest, const std::wstring& head = L"");
// False when there is no readable manifest. Reads versions 1 (ANSI names,
// sizes), 2 (UTF-8 names, sizes) and 3 (times as well), in pieces: there is
// no limit to its size. `head` gets the file's own line.
bool ReadManifest(Manifest& onP, const char* file = kManifest, std::wstring* head = nullptr);

// When the manifest was written: its time on P: (0 when it is not there),
// and the same in local time for a message ("16.12.2026 07:45").
std::uint64_t ManifestWritten();
std::wstring ManifestTime();

// A number that changes whenever the file's bytes change; 0 when it cannot
// be read. Read in pieces.
std::uint64_t FileHash(const std::wstring& file);

// Every line of a text file, read in pieces; `last` is false for a last line
// without its line end. False when the file cannot be read (or `line`
// answered false).
bool ForEachLine(const std::wstring& file, const std::function<bool(const std::string& line, bool last)>& line);

}  // namespace shiftra
