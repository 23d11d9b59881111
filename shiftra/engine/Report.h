// The record of one run: who, where, when, each step with its outcome, what
// was copied and proven, and how the run ended. One file per run, on P: in
// p:\Temp\Shiftra when the drive takes it, else in the user's local
// application data. A step's lines reach the file together (one open and
// append) when the next step starts, when it ends and when the run says
// something to the user, so that a run that is cut off still leaves the
// steps it did and the one it was in. Stored as UTF-8, so that it names
// every file as Windows has it.
#pragma once
#include <string>
#include <vector>

namespace shiftra {

class RunReport {
 public:
  // Starts the record; the file name is the PC's name and the start time.
  // Without `onDisk` it stays in memory (a run that must leave no trace).
  void Begin(bool master, const std::wstring& userName, bool onDisk = true);
  // The same for a run of another kind (an undo).
  void BeginSequence(const std::wstring& sequence, const std::wstring& userName, bool onDisk = true);
  bool Started() const { return started_; }
  // `caption`: as the rows of the window say it.
  void StepStarted(const std::string& step, const wchar_t* caption);
  void StepEnded(bool goOn);
  // A fact of the step under way: what it copied, what it proved. Kept
  // until the next write.
  void Detail(const std::wstring& text);
  // Writes the lines not yet in the file (before a message the user reads).
  void Flush() { Write(); }
  // How the run ended (the final message) and when.
  void End(const std::wstring& message);
  // Where the record is now; empty before Begin.
  const std::string& Path() const { return path_; }
  // The whole record, lines ending in CR LF.
  std::string Text() const;
  // Beside the record: the copy tool's own log of this run.
  std::string CopyLogPath() const;
  // Time spent proving what arrived, summed over the run; the record ends
  // with it, so that a slow run shows where its time went.
  void AddProofTime(double seconds) { proofSeconds_ += seconds; }
  double ProofSeconds() const { return proofSeconds_; }

 private:
  // Appends the lines not yet in the file; where the file cannot take them,
  // the whole record goes on in the local one.
  void Write();

  std::vector<std::string> lines_;  // UTF-8
  size_t written_ = 0;              // lines already in the file at path_
  std::string path_;
  std::string localPath_;  // where it goes when P: does not take it
  bool started_ = false;
  std::string stepName_;
  unsigned long stepStarted_ = 0;
  double proofSeconds_ = 0;
};

// Adds the time of its scope to the run's proof time.
class ProofTimer {
 public:
  explicit ProofTimer(RunReport& report);
  ~ProofTimer();
  ProofTimer(const ProofTimer&) = delete;
  ProofTimer& operator=(const ProofTimer&) = delete;

 private:
  RunReport& report_;
  long long started_;
};

}  // namespace shiftra
