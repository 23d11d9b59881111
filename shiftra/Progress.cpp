/*
 * Turns the counts of a long step into a line of text with done and total numbers, and limits how
 * often the view gets them. CopyWatch takes its counts from a copy's log: Poll reads what was
 * added since the last call, Take counts the file lines, and Now words the totals. It has to be
 * built before the copy writes to the log, since it skips what is already there. ProgressShown
 * hands the result to the view and clears the row when it goes out of scope.
 */
#include "Progress.h"

#include <windows.h>

#include <cstdio>
#include <vector>

#include "Fenhandles.h"
#include "Fentext.h"
#include "Migration.h"
#include "Proof.h"
#include "Texts.h"

namespace shiftra {

namespace {

// Often enough to look alive, seldom enough to cost nothing.
constexpr unsigned long long kPaceMs = 200;

std::wstring Count(std::uint64_t n) { return std::to_wstring(n); }

std::wstring Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \r");
  if (first == std::string::npos) return {};
  return fen::ToWide(text.substr(first, text.find_last_not_of(" \r") - first + 1));
}

bool IsNumber(const std::wstring& text) {
  if (text.empty()) return false;
  for (wchar_t c : text)
    if (c < L'0' || c > L'9') return false;
  return true;
}

}  // namespace

StepProgress ClientsDone(const wchar_t* what, size_t done, size_t total) {
  return {text::ClientsDone(what, Count(done), Count(total)), done, total};
}

ProgressShown::ProgressShown(MigrationView& view, Box box) : view_(view), box_(box) {}

ProgressShown::~ProgressShown() {
  if (shown_) view_.ShowProgress(box_, {});
}

void ProgressShown::Show(const StepProgress& progress, bool last) {
  const unsigned long long now = GetTickCount64();
  // The first call and one with `last` get through at once. Anything dropped here is not shown
  // later, so the final state needs `last`.
  if (shown_ && !last && now - shownAt_ < kPaceMs) return;
  shown_ = true;
  shownAt_ = now;
  view_.ShowProgress(box_, progress);
}

CopyWatch::CopyWatch(std::wstring log, std::uint64_t files, std::uint64_t bytes)
    : log_(std::move(log)), totalFiles_(files), totalBytes_(bytes), started_(GetTickCount64()) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (GetFileAttributesExW(log_.c_str(), GetFileExInfoStandard, &data))
    read_ = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

void CopyWatch::Poll() {
  // robocopy holds the log open for writing while it copies.
  fen::UniqueFile file(CreateFileW(log_.c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   0, nullptr));
  if (!file) return;
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(read_);
  if (!SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN)) return;
  std::vector<char> buffer(64 << 10);
  DWORD got = 0;
  while (ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) && got > 0) {
    read_ += got;
    partial_.append(buffer.data(), got);
    size_t start = 0;
    for (size_t end; (end = partial_.find('\n', start)) != std::string::npos; start = end + 1)
      Take(partial_.substr(start, end - start));
    // A read can end in the middle of a line; the rest stays in partial_ until a later read brings
    // its newline.
    partial_.erase(0, start);
  }
}

void CopyWatch::Take(const std::string& line) {
  // The last two fields between tabs that hold anything: size and name.
  std::vector<std::wstring> fields;
  size_t start = 0;
  for (size_t tab; start <= line.size(); start = tab + 1) {
    tab = line.find('\t', start);
    if (tab == std::string::npos) tab = line.size();
    std::wstring field = Trimmed(line.substr(start, tab - start));
    if (!field.empty()) fields.push_back(field);
  }
  // With the fields "New File", "1234" and "a.txt", one file and 1234 bytes are added; a name
  // ending in a backslash is a folder and does not count.
  if (fields.size() < 2 || fields.back().back() == L'\\' || !IsNumber(fields[fields.size() - 2])) return;
  ++files_;
  bytes_ += _wcstoui64(fields[fields.size() - 2].c_str(), nullptr, 10);
}

StepProgress CopyWatch::Now() const {
  std::wstring line =
      text::FilesDone(Count(files_), totalFiles_ ? Count(totalFiles_) : L"", fen::ToWide(Amount(bytes_)),
                      totalBytes_ ? fen::ToWide(Amount(totalBytes_)) : L"");
  const double seconds = static_cast<double>(GetTickCount64() - started_) / 1000.0;
  // The rate is the average since construction: 50 MB of 200 MB after 10 s gives 5 MB/s and 30 s
  // left. Without bytes or elapsed time there is nothing to divide by.
  if (bytes_ > 0 && seconds > 0) {
    const double rate = static_cast<double>(bytes_) / seconds;
    line += L", " + text::Rate(fen::ToWide(Amount(static_cast<std::uint64_t>(rate))));
    // The numbers are unsigned, so a difference below zero would wrap to a huge time.
    if (totalBytes_ > bytes_) line += L", " + TimeLeft(static_cast<double>(totalBytes_ - bytes_) / rate);
  }
  return {line, bytes_, totalBytes_};
}

std::wstring TimeLeft(double seconds) {
  // Rounding comes before the choice of unit: 59.6 s becomes 60 and reads as 1 minute, 90 s as 2.
  const long long s = static_cast<long long>(seconds + 0.5);
  if (s < 60) return text::SecondsLeft(s);
  if (s < 3600) return text::MinutesLeft((s + 30) / 60);
  wchar_t left[32];
  std::swprintf(left, 32, text::kHoursLeftFormat, s / 3600, s % 3600 / 60);
  return left;
}

}  // namespace shiftra
