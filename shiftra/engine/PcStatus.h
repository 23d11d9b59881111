// Where every PC stands: each run replaces one file per PC on P:,
// p:\Temp\Shiftra\PCs\<PC>.txt, so that no two PCs ever write the same file
// (on the cloud drive the last writer wins). Any PC reads them all.
#pragma once
#include <string>
#include <vector>

namespace shiftra {

// This PC's name, fit for a file name.
std::string PcName();

struct PcStatus {
  std::wstring pc;
  std::wstring windowsUser;
  std::wstring userName;
  bool master = false;
  bool undo = false;        // an undo of this PC's last run
  std::wstring start, end;  // "2026-12-17 08:15:02"; no end while it runs
  int code = -1;            // the run's exit code (0, 1, 2); -1 while it runs
  std::wstring outcome;     // the message that ended it, in one line
  std::wstring report;      // the report's path
};

// A run of this PC that begins now, under way.
PcStatus StartedRun(bool master, const std::wstring& userName);
// The same run, ended now: `code` as its exit code, `message` what it said.
void EndedRun(PcStatus& status, int code, const std::wstring& message, const std::wstring& report);

extern const wchar_t kStatusFolder[];
// Replaces the PC's file under a temporary name and a rename; false when P:
// does not take it.
bool WriteStatus(const PcStatus& status);
// Every PC's file of the folder; a file that cannot be read is left out.
std::vector<PcStatus> ReadStatuses(const std::wstring& folder = kStatusFolder);

// The list of every PC: its columns, their texts, its order.
enum class StatusColumn { Pc, Sequence, LastRun, Outcome, UserName, WindowsUser, Report, Count };
const wchar_t* ColumnTitle(StatusColumn column);
std::wstring CellText(const PcStatus& status, StatusColumn column);
// The master PC first, then by PC; or by a column's text (ties by PC).
void SortStatuses(std::vector<PcStatus>& statuses);
void SortStatuses(std::vector<PcStatus>& statuses, StatusColumn column, bool descending);
// The table as text: a title line, a line per PC, cells separated by tabs.
std::wstring TableText(const std::vector<PcStatus>& statuses);

}  // namespace shiftra
