// File work of the steps, on the steps' ANSI paths (and, where a listing
// gave them, paths of wide names): existence, folders, copies that replace
// read-only targets, content comparison, backups.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace shiftra {

bool IsFile(const std::string& path);
bool IsFile(const std::wstring& path);
bool IsFolder(const std::string& path);
// Why a file that is there does not open for writing (its system error),
// changing nothing; 0 when it opens or is not there. A check-only run asks
// this of a file the run would write.
DWORD WriteRefused(const std::wstring& path);
// True when the folder is there afterwards; an existing one is fine. The
// creation's error stays the last error for the caller's message.
bool MakeFolder(const std::string& path);
// A read-only file would refuse the write that replaces it; clear that bit.
void ClearReadOnly(const std::string& path);
// CopyFile replacing the target, also a read-only one; the copy is left
// writable. False with the last error set on failure. A caller that knows
// from a listing that `to` holds no read-only file passes the source's
// read-only bit, and no attributes are asked that it already knows.
bool CopyReplacing(const std::string& from, const std::string& to, const bool* sourceReadOnly = nullptr);
// The whole file; false when it cannot be read (or is larger than 64 MB).
bool ReadWhole(const std::string& path, std::string& bytes);
// The same, but a file that is not there reads as empty; false only when it
// is there and cannot be read.
bool ReadIfThere(const std::string& path, std::string& bytes);
// Both files there and byte for byte the same; `size` gets their size,
// `writtenB` the last write time of `b` (from the handle the proof read).
bool SameContent(const std::string& a, const std::string& b, std::uint64_t* size = nullptr,
                 std::uint64_t* writtenB = nullptr);
bool SameContent(const std::wstring& a, const std::wstring& b, std::uint64_t* size = nullptr,
                 std::uint64_t* writtenB = nullptr);
// What a write of the file changes: its size and last write time; empty
// when it is not there.
std::string StampOf(const std::string& path);
// One file or folder a walk meets, with what its folder's listing says of it.
struct FolderEntry {
  const std::wstring& folder;  // the full path of the folder it lies in
  const std::wstring& name;
  const std::wstring& below;  // its path below the walked folder, no leading "\"
  const WIN32_FIND_DATAW& found;
  bool IsFolder() const { return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
  std::uint64_t Size() const { return (std::uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow; }
  std::uint64_t Written() const {
    return (std::uint64_t{found.ftLastWriteTime.dwHighDateTime} << 32) | found.ftLastWriteTime.dwLowDateTime;
  }
};
// What a walk does with a folder it cannot list (no access, the drive gone).
enum class Unreadable { Skip, Stop };
// Every file and folder below `folder`, at any path length, depth first: a
// folder's entries in the order of its listing, each folder's contents right
// after it. Sizes and times come from the listings, no file is opened.
// `visit` answers false to stop. Returns false when stopped (by `visit`, or
// by a folder it cannot list with Unreadable::Stop, its error the last one).
bool WalkFolder(const std::wstring& folder, Unreadable unreadable,
                const std::function<bool(const FolderEntry&)>& visit);
// A name or path in upper case, as the drive compares names.
std::wstring Folded(std::wstring path);
// One folder's entries (not below it) as one listing gives them, found by
// name without regard to case, as the drive finds them: a step that looks
// up many names in one folder asks the drive once.
struct ListedEntry {
  std::wstring name;
  std::uint64_t size = 0, written = 0;
  DWORD attributes = 0;
  bool IsFolder() const { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
};
class FolderListing {
 public:
  // False, with the listing's error the last one, when the folder cannot be
  // listed; an empty folder lists.
  bool Read(const std::wstring& folder);
  const ListedEntry* Find(const std::wstring& name) const;
  // What the caller has put there since.
  void Add(const ListedEntry& entry);

 private:
  std::map<std::wstring, ListedEntry> entries_;  // by the name in upper case
};
// Copies every file below `from` into `to`, creating the folders; false with
// the last error set at the first file or folder that fails.
bool CopyFolderFiles(const std::string& from, const std::string& to);
// "2026-12-16 07-45-12": the local time, fit for a file name.
std::string TimeForFileName();
// The lines of a text, without their line ends (LF or CR LF).
std::vector<std::wstring> LinesOf(const std::wstring& text);
// "2026-12-16 07:45:12": the local time as records show it.
std::wstring TimeForText();
// `stem` + `suffix`, or with " (2)", " (3)" … before the suffix if taken.
std::string FreeName(const std::string& stem, const std::string& suffix);
// The path as the W API takes it at any length: a full path longer than
// MAX_PATH allows gets the "\\?\" prefix.
std::wstring LongPath(const std::wstring& path);

}  // namespace shiftra
