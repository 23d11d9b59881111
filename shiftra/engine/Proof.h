// What proves a copy: the files below a folder with their sizes, the
// differences between a source and its copy, free space, and the manifest a
// finished master leaves of what it put on P:.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fenbase/Fentext.h"
#include "shiftra/engine/Manifest.h"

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

// Size and last write time of a file; false when it is not a file.
bool FileFactsOf(const std::wstring& file, std::uint64_t& size, std::uint64_t& written);

// The files of `source` that are missing below `target`, or differ there in
// size (and, with `byContent`, in their bytes). Relative paths, in order.
std::vector<std::wstring> Differences(const std::string& source, const std::string& target, bool byContent);
// A German line for a list of paths: "3 Dateien, zuerst:\n  a\n  b\n  c".
std::wstring FirstOf(const std::vector<std::wstring>& paths);

// What the caller may write on the drive of this root ("p:\\"); false when
// the drive does not say.
bool FreeBytes(const std::string& root, std::uint64_t& free);
// "1,2 GB", "340 MB", "12 KB": the wizard's sizes, a tenth where it helps.
inline std::wstring Amount(std::uint64_t bytes) { return fen::SizeText(bytes, fen::Tenths::Below100); }

// The manifest's files by their sizes alone, as earlier versions kept it.
bool WriteManifest(const FileSizes& onP);
bool ReadManifest(FileSizes& onP);

}  // namespace shiftra
