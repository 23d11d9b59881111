/*
 * Builds the text record of a run in memory and mirrors it to disk as the run proceeds.
 * BeginSequence chooses the paths and fills in the header; StepStarted, StepEnded and Detail then
 * add to lines_, and End closes the record. Write normally appends just the entries from written_
 * on, but since lines_ keeps the whole record, it can start afresh in another file. ProofTimer
 * feeds the total that End prints, so a timer still alive at that point is not counted.
 */
#include "shiftra/engine/Report.h"

#include <windows.h>

#include <cstdio>

#include "fenbase/Fenhandles.h"
#include "fenbase/Fennames.h"
#include "fenbase/Fenpcloud.h"
#include "fenbase/Fentext.h"
#include "shiftra/engine/Files.h"
#include "shiftra/engine/PcStatus.h"
#include "shiftra/engine/Texts.h"

namespace shiftra {

namespace {

const char kOnP[] = "p:\\Temp\\Shiftra";

std::string Clock() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", t.wHour, t.wMinute, t.wSecond);
  return text;
}

// Appends the text (to a new file: creates it). False when the file did not
// take all of it.
bool Append(const std::string& path, const std::string& text) {
  // FILE_APPEND_DATA without general write access puts the text at the end of the file, so no seek
  // is needed.
  fen::UniqueFile file(CreateFileW(fen::ToWide(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                   OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  return file && WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}

// A record read from its start announces its encoding.
std::string Lines(const std::vector<std::string>& lines, size_t from) {
  std::string text = from == 0 ? "\xEF\xBB\xBF" : "";
  for (size_t i = from; i < lines.size(); ++i) {
    std::string line = lines[i];
    // Stepping by 2 passes the inserted pair; a step of 1 would find the same '\n' again and never
    // finish. "a\nb" matches at 1 and resumes at 3.
    for (size_t at = 0; (at = line.find('\n', at)) != std::string::npos; at += 2) line.replace(at, 1, "\r\n");
    text += line + "\r\n";
  }
  return text;
}

// "12,3 s": German, one decimal.
std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", seconds);
  std::string shown = text;
  for (char& c : shown)
    if (c == '.') c = ',';
  return shown;
}

long long Ticks() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

std::string LocalFolder() {
  std::string base = fen::EnvironmentValue(L"LOCALAPPDATA");
  if (base.empty()) base = fen::EnvironmentValue(L"TEMP");
  return base + "\\Shiftra";
}

}  // namespace

void RunReport::Begin(bool master, const std::wstring& userName, bool onDisk) {
  BeginSequence(master ? text::kMasterPc : text::kFollowPc, userName, onDisk);
}

void RunReport::BeginSequence(const std::wstring& sequence, const std::wstring& userName, bool onDisk) {
  started_ = true;
  if (onDisk) {
    const std::string stem = PcName() + " " + TimeForFileName();
    MakeFolder(LocalFolder());
    localPath_ = FreeName(LocalFolder() + "\\" + stem, ".txt");
    MakeFolder("p:\\Temp");
    // When P: refuses the folder, both paths are equal, which tells Write that there is no second
    // place to try.
    path_ = MakeFolder(kOnP) ? FreeName(std::string(kOnP) + "\\" + stem, ".txt") : localPath_;
  }
  lines_ = {text::file::kReportTitle,
            text::file::kReportSequence + fen::ToUtf8(sequence),
            text::file::kReportPc + fen::ToUtf8(fen::ToWide(PcName())),
            text::file::kReportUserName + fen::ToUtf8(userName),
            text::file::kReportStart + TimeForFileName().substr(0, 10) + " " + Clock(),
            "",
            text::file::kReportSteps};
  Write();
}

void RunReport::StepStarted(const std::string& step, const wchar_t* caption) {
  stepName_ = step;
  stepStarted_ = GetTickCount();
  lines_.push_back(Clock() + "  " + fen::ToUtf8(caption) + " (" + step + ")");
  Write();
}

void RunReport::StepEnded(bool goOn) {
  // Ten blanks match the eight characters of Clock() plus two, so this text lines up under the
  // caption. The unsigned tick subtraction stays right across a counter wrap: from 0xFFFFFF00 to
  // 0x100 is 512 ms, "0,5 s".
  lines_.push_back("          " + stepName_ + ": " +
                   (goOn ? text::file::kReportStepOk : text::file::kReportStepStopped) + ", " +
                   Seconds((GetTickCount() - stepStarted_) / 1000.0));
  Write();
}

void RunReport::Detail(const std::wstring& text) {
  if (!Started()) return;
  lines_.push_back("          " + fen::ToUtf8(text));
}

void RunReport::End(const std::wstring& message) {
  if (!Started()) return;
  lines_.push_back("");
  lines_.push_back(text::file::kReportEnd + TimeForFileName().substr(0, 10) + " " + Clock());
  lines_.push_back(text::file::kReportProofs + Seconds(proofSeconds_));
  std::string shown = fen::ToUtf8(message);
  // Indents continuation lines under the result: "A\nB" becomes "A\n  B". Lines adds the CR later.
  for (size_t at = 0; (at = shown.find('\n', at)) != std::string::npos; ++at) shown.insert(at + 1, "  ");
  lines_.push_back(text::file::kReportResult + shown);
  Write();
}

std::string RunReport::CopyLogPath() const {
  // Cuts the four characters of ".txt". The result follows path_, so it changes once Write has
  // moved to the local file.
  return path_.empty() ? std::string() : path_.substr(0, path_.size() - 4) + " robocopy.txt";
}

std::string RunReport::Text() const { return Lines(lines_, 0); }

void RunReport::Write() {
  if (path_.empty()) return;  // kept in memory
  // written_ advances only on success; if both files refuse, the lines stay due for the next call.
  if (Append(path_, Lines(lines_, written_))) {
    written_ = lines_.size();
    return;
  }
  // P: went away or ran full: the record goes on locally, whole.
  if (path_ != localPath_ && Append(localPath_, Lines(lines_, 0))) {
    path_ = localPath_;
    written_ = lines_.size();
  }
}

ProofTimer::ProofTimer(RunReport& report) : report_(report), started_(Ticks()) {}

ProofTimer::~ProofTimer() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  // Ticks over ticks per second: 5,000,000 at 10,000,000 adds 0.5 s. Overlapping timers would
  // count the shared time twice.
  report_.AddProofTime(static_cast<double>(Ticks() - started_) / static_cast<double>(frequency.QuadPart));
}

}  // namespace shiftra
