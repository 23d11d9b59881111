/*
 * Records how a run on this PC stands in a small text file of "key: value" lines, and reads such
 * files back as rows for a list. StartedRun fills a record, EndedRun completes the same record,
 * and WriteStatus can save it in either state, replacing the earlier file. ReadStatuses goes the
 * other way through Parse and returns the rows sorted. CellText alone decides what a row shows, so
 * sorting by a column and TableText work on the same words.
 */
#include "shiftra/engine/PcStatus.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "fenbase/Fenhandles.h"
#include "fenbase/Fennames.h"
#include "fenbase/Fentext.h"
#include "shiftra/engine/Files.h"
#include "shiftra/engine/Texts.h"

namespace shiftra {

const wchar_t kStatusFolder[] = L"p:\\Temp\\Shiftra\\PCs";

namespace {

// The file's keys, in the order it lists them.
const wchar_t* const kKeys[] = {L"PC",   L"Windows-Benutzer", L"User-Name", L"Ablauf", L"Beginn", L"Ende",
                                L"Code", L"Ergebnis",         L"Bericht"};

std::wstring WindowsUserName() {
  wchar_t name[256];
  DWORD size = 256;
  return GetUserNameW(name, &size) ? std::wstring(name) : std::wstring();
}

// One line of the file holds one value: a message's lines are joined.
std::wstring OneLine(std::wstring text) {
  // Every line break character becomes a space, then runs of spaces shrink to one: "A\r\n\r\nB"
  // passes through four spaces to "A B".
  for (wchar_t& c : text)
    if (c == L'\r' || c == L'\n') c = L' ';
  std::wstring out;
  for (wchar_t c : text)
    if (c != L' ' || out.empty() || out.back() != L' ') out += c;
  return out;
}

// Gives Parse a place to store any value without a check: a key that needs converting, or is
// unknown, lands in scratch and goes no further from there.
std::wstring* Field(PcStatus& status, const std::wstring& key, std::wstring& scratch) {
  if (key == L"PC") return &status.pc;
  if (key == L"Windows-Benutzer") return &status.windowsUser;
  if (key == L"User-Name") return &status.userName;
  if (key == L"Beginn") return &status.start;
  if (key == L"Ende") return &status.end;
  if (key == L"Ergebnis") return &status.outcome;
  if (key == L"Bericht") return &status.report;
  return &scratch;  // Ablauf, Code: converted by the caller
}

// Undo outranks master, so an undo's file carries just the undo text and reads back with master
// false. Parse compares with these same constants.
const wchar_t* SequenceOf(const PcStatus& status) {
  return status.undo ? text::kUndoSequence : status.master ? text::kMasterPc : text::kFollowPc;
}

std::wstring Text(const PcStatus& status) {
  // Paired with kKeys by position: a new key needs its value at the same place here, and a branch
  // in Field to be read back. A negative code is written as an empty value, which Parse turns into
  // -1 again.
  const std::wstring values[] = {status.pc,
                                 status.windowsUser,
                                 status.userName,
                                 SequenceOf(status),
                                 status.start,
                                 status.end,
                                 status.code < 0 ? std::wstring() : std::to_wstring(status.code),
                                 OneLine(status.outcome),
                                 status.report};
  std::wstring text;
  for (size_t i = 0; i < std::size(kKeys); ++i) text += std::wstring(kKeys[i]) + L": " + values[i] + L"\r\n";
  return text;
}

bool Parse(const std::string& utf8, PcStatus& status) {
  const std::wstring text = fen::Utf8ToWide(utf8);
  bool any = false;
  for (const std::wstring& line : LinesOf(text)) {
    // The first ": " splits the line, so a value may hold more colons: "Beginn: 2026-12-17
    // 08:15:02" splits at 6 and its value starts at 8.
    const size_t colon = line.find(L": ");
    if (colon == std::wstring::npos) continue;
    const std::wstring key = line.substr(0, colon), value = line.substr(colon + 2);
    std::wstring scratch;
    *Field(status, key, scratch) = value;
    if (key == L"Ablauf") status.master = value == text::kMasterPc, status.undo = value == text::kUndoSequence;
    if (key == L"Code") status.code = value.empty() ? -1 : _wtoi(value.c_str());
    any = true;
  }
  // False when no line had the separator; ReadStatuses then drops the file.
  return any;
}

}  // namespace

std::string PcName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  // On success size holds the length without the closing zero, so it bounds the string.
  std::string ansi = GetComputerNameW(name, &size) ? fen::ToAnsi(std::wstring(name, size)) : "PC";
  // It names a file: nothing of it may lead elsewhere.
  for (char& c : ansi)
    if (!fen::IsSingleName(std::string(1, c))) c = '_';
  return ansi.empty() ? "PC" : ansi;
}

PcStatus StartedRun(bool master, const std::wstring& userName) {
  PcStatus status;
  // WriteStatus builds the file's name from this field, hence the cleaned name. The end stays
  // empty and the code -1, which marks the run as under way.
  status.pc = fen::ToWide(PcName());
  status.windowsUser = WindowsUserName();
  status.userName = userName;
  status.master = master;
  status.start = TimeForText();
  status.outcome = text::kRunUnderWay;
  return status;
}

void EndedRun(PcStatus& status, int code, const std::wstring& message, const std::wstring& report) {
  status.end = TimeForText();
  status.code = code;
  status.outcome = message;
  status.report = report;
}

bool WriteStatus(const PcStatus& status) {
  const std::string folder = fen::ToAnsi(kStatusFolder);
  // Parents come first, from the top down; the last folder's result decides, since the file goes
  // there.
  MakeFolder("p:\\Temp");
  MakeFolder("p:\\Temp\\Shiftra");
  if (!MakeFolder(folder)) return false;
  const std::wstring file = std::wstring(kStatusFolder) + L"\\" + status.pc + L".txt";
  // The ending .tmp keeps a half-written file out of the *.txt search in ReadStatuses.
  const std::wstring work = file + L".tmp";
  // UTF-8: PCs with other code pages read the files alike.
  const std::string bytes = fen::ToUtf8(Text(status));
  {
    // CREATE_ALWAYS empties a leftover of an interrupted write. The block closes the handle before
    // the rename, which would fail while the file is open here without sharing.
    fen::UniqueFile out(
        CreateFileW(work.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!out || !WriteFile(out.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size()) {
      // Closed first, because an open handle without delete sharing would block the deletion.
      out.reset();
      DeleteFileW(work.c_str());
      return false;
    }
  }
  // Readers on other PCs see the old file or the new one, never a part.
  if (MoveFileExW(work.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  DeleteFileW(work.c_str());
  return false;
}

std::vector<PcStatus> ReadStatuses(const std::wstring& folder) {
  std::vector<PcStatus> statuses;
  WIN32_FIND_DATAW found;
  fen::UniqueFind search(FindFirstFileW((folder + L"\\*.txt").c_str(), &found));
  if (!search) return statuses;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::string bytes;
    PcStatus status;
    if (!ReadWhole(fen::ToAnsi(folder + L"\\" + found.cFileName), bytes) || !Parse(bytes, status)) continue;
    // A file without a PC line takes its name from the file: "PC07.txt" less four characters gives
    // "PC07".
    if (status.pc.empty()) {
      const std::wstring name = found.cFileName;
      status.pc = name.substr(0, name.size() - 4);
    }
    statuses.push_back(status);
  } while (FindNextFileW(search.get(), &found));
  search.reset();
  SortStatuses(statuses);
  return statuses;
}

// The titles must stand in the order of StatusColumn; Count is no valid argument.
const wchar_t* ColumnTitle(StatusColumn column) { return text::kStatusColumns[static_cast<size_t>(column)]; }

std::wstring CellText(const PcStatus& status, StatusColumn column) {
  switch (column) {
    case StatusColumn::Pc:
      return status.pc;
    case StatusColumn::Sequence:
      return SequenceOf(status);
    // An end of "2026-12-17 08:21:40" adds its part from position 11, "08:21:40". The length test
    // also keeps substr from throwing on a shorter text.
    case StatusColumn::LastRun:
      // The end's date is the start's but for runs over midnight.
      return status.start + (status.end.size() > 11 ? L" – " + status.end.substr(11) : L"");
    case StatusColumn::Outcome:
      // A killed run never reaches EndedRun, so its file keeps code -1 and looks like one still
      // under way; the default text names both.
      switch (status.code) {
        case 0:
          return OneLine(status.outcome);
        case 1:
          return text::NotStartedCell(OneLine(status.outcome));
        case 2:
          return text::StoppedCell(OneLine(status.outcome));
        default:
          return text::kRunUnderWayOrKilled;
      }
    case StatusColumn::UserName:
      return status.userName;
    case StatusColumn::WindowsUser:
      return status.windowsUser;
    case StatusColumn::Report:
      return status.report;
    case StatusColumn::Count:
      break;
  }
  return {};
}

void SortStatuses(std::vector<PcStatus>& statuses) {
  std::stable_sort(statuses.begin(), statuses.end(), [](const PcStatus& a, const PcStatus& b) {
    if (a.master != b.master) return a.master;
    return lstrcmpiW(a.pc.c_str(), b.pc.c_str()) < 0;
  });
}

void SortStatuses(std::vector<PcStatus>& statuses, StatusColumn column, bool descending) {
  SortStatuses(statuses);
  // The stable sort keeps the order made just before for equal cells. Descending swaps the
  // comparison instead of reversing the list, so ties still run upwards by PC.
  std::stable_sort(statuses.begin(), statuses.end(), [&](const PcStatus& a, const PcStatus& b) {
    const int order = lstrcmpiW(CellText(a, column).c_str(), CellText(b, column).c_str());
    return descending ? order > 0 : order < 0;
  });
}

std::wstring TableText(const std::vector<PcStatus>& statuses) {
  std::wstring text;
  for (size_t c = 0; c < static_cast<size_t>(StatusColumn::Count); ++c)
    text += std::wstring(c ? L"\t" : L"") + ColumnTitle(static_cast<StatusColumn>(c));
  text += L"\r\n";
  for (const PcStatus& status : statuses) {
    for (size_t c = 0; c < static_cast<size_t>(StatusColumn::Count); ++c)
      text += std::wstring(c ? L"\t" : L"") + CellText(status, static_cast<StatusColumn>(c));
    text += L"\r\n";
  }
  return text;
}

}  // namespace shiftra
