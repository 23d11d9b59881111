// What a run changed on this PC and where it kept each original, written
// beside the run's backups (%APPDATA%\Voro Sicherung\<Datum Zeit> Shiftra-Lauf.txt)
// as the run goes, so that a stopped or killed run has one too. Undo reads
// it and never guesses from file names. UTF-8, one fact a line, fields
// separated by tabs; undo appends what it put back.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace shiftra {

// A file's size and last write time, as text; empty when it is not there.
std::wstring StampOfFile(const std::wstring& path);

// The record a run writes. A run that changes nothing leaves none; a run
// after one that stopped goes on in that one's record, so that undo puts
// back what was there before the first of them.
class RunRecord {
 public:
  // Nothing is written before the first change.
  void Begin(bool master);
  void Off() { active_ = false; }
  // Where the run kept an original (its .bak, the settings folder's backup,
  // a kept database); in memory until the file is changed.
  void Kept(const std::wstring& file, const std::wstring& original);
  void KeptFolder(const std::wstring& folder, const std::wstring& copy);
  // Just before the run writes `file`: which original puts it back, or that
  // the run creates it. Until Wrote, the file counts as the run's.
  void Changing(const std::wstring& file);
  // Just after the run wrote it: how it looks now, to tell a later change.
  void Wrote(const std::wstring& file);
  // Before a folder is made: recorded when it is not there yet.
  void MakingFolder(const std::wstring& folder);
  // A follow run that finished: from which master run, for which user name,
  // with or without the settings; a run again of the same changes nothing.
  void SetUp(const std::wstring& masterRun, const std::wstring& userName, bool withSettings);
  void End(int exitCode);
  const std::wstring& Path() const { return path_; }

 private:
  void Append(const std::wstring& line);

  bool active_ = false;
  bool master_ = false;
  std::wstring path_;
  std::map<std::wstring, std::wstring> kept_;  // folded path -> original
  std::vector<std::pair<std::wstring, std::wstring>> keptFolders_;
  std::map<std::wstring, bool> recorded_;  // folded paths already in the record
};

// One file of a record, as undo finds it.
struct RecordedFile {
  enum Kind { Replaced, Created, Unkept };
  Kind kind = Replaced;
  std::wstring path;
  std::wstring original;  // Replaced: where the original lies
  std::wstring stamp;     // as the run left it; empty: the run was writing it when it stopped
  bool done = false;      // undo has dealt with it
};

struct Record {
  std::wstring file;
  bool master = false;
  std::vector<RecordedFile> files;    // in the order the run changed them
  std::vector<std::wstring> folders;  // made by the run, in the order made
  int exitCode = -1;                  // of the last run in it; -1: none ended
  std::wstring setUpFrom;             // a finished follow run: the master run it took (MasterRunOnP)
  std::wstring setUpUser;
  bool setUpWithSettings = false;
  bool undoBegun = false;
  bool undone = false;
  std::wstring undoneAt;
};

// The folder the records lie in, for this Windows user.
std::wstring RecordFolder();
// The newest record; empty when there is none.
std::wstring LastRecord();
bool ReadRecord(const std::wstring& file, Record& record);
// Undo's lines in the record.
bool AppendToRecord(const std::wstring& file, const std::wstring& line);
extern const wchar_t kUndoBegun[], kUndoEnded[], kFileDone[];

}  // namespace shiftra
