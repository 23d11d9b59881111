// What proves a copy: the files below a folder with their sizes, the
// differences between a source and its copy, free space, and the manifest a
// finished master leaves of what it put on P:.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace shiftra {

// Relative path (below the folder, no leading "\") -> size in bytes.
using FileSizes = std::map<std::string, std::uint64_t>;
FileSizes FilesBelow(const std::string& folder);
std::uint64_t TotalSize(const FileSizes& files);
std::uint64_t SizeOf(const std::string& file);  // 0 when it is not there
// False when it is not there (or is a folder).
bool SizeIfFile(const std::string& file, std::uint64_t& size);

// The files of `source` that are missing below `target`, or differ there in
// size (and, with `byContent`, in their bytes). Relative paths, in order.
std::vector<std::string> Differences(const std::string& source, const std::string& target, bool byContent);
// The same against a listing of `source` taken earlier: a file that differs
// is looked at again in the source, where it may have changed since, and
// counts with its size there.
std::vector<std::string> Differences(const std::string& source, FileSizes& listed, const std::string& target,
                                     bool byContent);

// A German line for a list of paths: "3 Dateien, zuerst:\n  a\n  b\n  c".
std::string FirstOf(const std::vector<std::string>& paths);

// What the caller may write on the drive of this root ("p:\\"); false when
// the drive does not say.
bool FreeBytes(const std::string& root, std::uint64_t& free);
// "1,2 GB", "340 MB", "12 KB": German, one decimal where it helps.
std::string Amount(std::uint64_t bytes);

// The manifest of a finished master run: every file it put on P:, by its
// path below p:\ and its size.
extern const char kManifest[];
bool WriteManifest(const FileSizes& onP);
// False when there is no readable manifest.
bool ReadManifest(FileSizes& onP);

}  // namespace shiftra
