// What proves a copy: the files below a folder with their sizes, the
// differences between a source and its copy, free space, and the manifest a
// finished master leaves of what it put on P:.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace shiftra {

// Relative path (below the folder, no leading "\"), every name as Windows
// has it -> size in bytes.
using FileSizes = std::map<std::wstring, std::uint64_t>;
// The same paths -> last write time (a FILETIME as one number).
using FileTimes = std::map<std::wstring, std::uint64_t>;
// Also below paths longer than MAX_PATH; `written` gets the files' times.
FileSizes FilesBelow(const std::string& folder, FileTimes* written = nullptr);
std::uint64_t TotalSize(const FileSizes& files);
std::uint64_t SizeOf(const std::string& file);  // 0 when it is not there
// False when it is not there (or is a folder).
bool SizeIfFile(const std::string& file, std::uint64_t& size);
bool SizeIfFile(const std::wstring& file, std::uint64_t& size);

// What a copy that replaces no newer file (robocopy /XO) left as it was: the
// files on the target written more than 2 s (the cloud drive's granularity)
// after their source.
struct NewerKept {
  const FileTimes* sourceTimes = nullptr;  // the source listing's times; else each is asked
  std::vector<std::wstring> paths;
};

// The files of `source` that are missing below `target`, or differ there in
// size (and, with `byContent`, in their bytes). Relative paths, in order.
std::vector<std::wstring> Differences(const std::string& source, const std::string& target, bool byContent);
// The same against a listing of `source` taken earlier: a file that differs
// is looked at again in the source, where it may have changed since, and
// counts with its size there. With `kept`, a newer file on the target is no
// difference: it goes into `kept` and counts with its size on the target.
std::vector<std::wstring> Differences(const std::string& source, FileSizes& listed, const std::string& target,
                                      bool byContent, NewerKept* kept = nullptr);

// A German line for a list of paths: "3 Dateien, zuerst:\n  a\n  b\n  c".
std::wstring FirstOf(const std::vector<std::wstring>& paths);

// What the caller may write on the drive of this root ("p:\\"); false when
// the drive does not say.
bool FreeBytes(const std::string& root, std::uint64_t& free);
// "1,2 GB", "340 MB", "12 KB": German, one decimal where it helps.
std::string Amount(std::uint64_t bytes);

// The manifest of a finished master run: every file it put on P:, by its
// path below p:\ and its size. Stored as UTF-8.
extern const char kManifest[];
bool WriteManifest(const FileSizes& onP);
// False when there is no readable manifest (also one of an earlier version,
// in the ANSI code page).
bool ReadManifest(FileSizes& onP);
// When the manifest was written, in local time ("16.12.2026 07:45"); empty
// when it is not there.
std::wstring ManifestTime();

}  // namespace shiftra
