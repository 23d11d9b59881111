// The log viewer on large logs: reload time and peak memory against a raw
// read of the same file, and the UI thread's work per timer tick. Prints
// figures; judges nothing. Each measurement runs in a child process of its
// own so that peak memory belongs to it alone.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "LogFile.h"
#include "LogText.h"
#include "Main.h"
#include "Sandbox.h"
#include "Timing.h"

using namespace fentest;
using bench::Median;
using bench::Now;

namespace {

constexpr double kMB = 1024.0 * 1024.0;

void PrintPeak() {
  PROCESS_MEMORY_COUNTERS pmc{};
  pmc.cb = sizeof pmc;
  GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
  std::printf(" %.1f %.1f", static_cast<double>(pmc.PeakWorkingSetSize) / kMB,
              static_cast<double>(pmc.PeakPagefileUsage) / kMB);
}

// Lines as the log writer makes them: 35 + 35 columns and a third text; now
// and then an umlaut in UTF-8 and a line longer than one piece.
std::string LogLine(size_t i) {
  std::string first = "Schritt " + std::to_string(i), second = "Mandant M\xC3\xBCller";
  std::string third = i % 97 == 0 ? std::string(200, 'l') : "OK " + std::to_string(i * 7919 % 100000);
  first.resize(35, ' ');
  second.resize(35, ' ');
  return first + second + third + "\r\n";
}

void AppendLines(const std::wstring& path, size_t from, size_t count) {
  HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  std::string block;
  for (size_t i = from; i < from + count; ++i) {
    block += LogLine(i);
    if (block.size() > (1u << 20) || i + 1 == from + count) {
      DWORD written = 0;
      WriteFile(file, block.data(), static_cast<DWORD>(block.size()), &written, nullptr);
      block.clear();
    }
  }
  CloseHandle(file);
}

// Writes a log of about `mb` megabytes; returns its number of file lines.
size_t MakeLog(const std::wstring& path, int mb) {
  DeleteFileW(path.c_str());
  size_t lines = static_cast<size_t>(mb * kMB / static_cast<double>(LogLine(12345).size()));
  AppendLines(path, 0, lines);
  return lines;
}

int ChildRaw(const std::wstring& path) {
  double t0 = Now();
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  LARGE_INTEGER size{};
  GetFileSizeEx(file, &size);
  std::vector<char> all(static_cast<size_t>(size.QuadPart));
  size_t at = 0;
  DWORD n = 0;
  while (at < all.size() &&
         ReadFile(file, all.data() + at, static_cast<DWORD>(std::min<size_t>(1u << 20, all.size() - at)), &n, nullptr) &&
         n > 0)
    at += n;
  CloseHandle(file);
  std::printf("%.4f", Now() - t0);
  PrintPeak();
  std::printf(" %zu\n", at);
  return 0;
}

int ChildReload(const std::wstring& path) {
  vorolog::LogLines lines;
  vorolog::LogFileReader reader;
  double t0 = Now();
  reader.ReadWhole(path, lines);
  std::printf("%.4f", Now() - t0);
  PrintPeak();
  std::printf(" %zu", lines.Count());
  vorolog::LogFileReader again;
  t0 = Now();
  again.ReadWhole(path, lines);
  std::printf(" %.4f\n", Now() - t0);
  return 0;
}

// The window itself: a tick on a log that is new to it, ticks after the
// writers appended 100 lines, ticks on an unchanged log, ticks on a log put in
// its place. Work = the timer handler plus the repaint it causes.
int ChildTick(int mb) {
  std::wstring work = ExeFolder() + L"benchwork\\tick";
  RemoveTree(work);
  MakeFolders(work + L"\\temp");
  MakeFolders(work + L"\\appdata");
  SetEnvironmentVariableW(L"APPDATA", (work + L"\\appdata").c_str());
  SetEnvironmentVariableW(L"TEMP", (work + L"\\temp").c_str());
  SetEnvironmentVariableW(L"TMP", (work + L"\\temp").c_str());
  std::wstring log = work + L"\\temp\\VoroLog.txt";
  TpMainfrm form;
  if (!form.Create()) return 1;
  // A whole read runs on a worker: only the handing over counts as UI work.
  auto tick = [&] {
    double t0 = Now();
    form.pTimer1Timer();
    UpdateWindow(form.pAdvMemo1.hwnd());
    double ui = Now() - t0;
    while (form.Loading()) {
      MSG msg;
      if (!PeekMessageW(&msg, form.hwnd(), TpMainfrm::kMsgLoaded, TpMainfrm::kMsgLoaded, PM_REMOVE)) {
        Sleep(1);
        continue;
      }
      double t1 = Now();
      DispatchMessageW(&msg);
      UpdateWindow(form.pAdvMemo1.hwnd());
      ui += Now() - t1;
    }
    return ui;
  };
  size_t lines = MakeLog(log, mb);
  ReadBytes(log);  // in the file cache, as a log just written is
  double first = tick();
  std::vector<double> grown, same;
  for (int r = 0; r < 9; ++r) {
    AppendLines(log, lines, 100);
    lines += 100;
    grown.push_back(tick());
    same.push_back(tick());
  }
  // Another log in its place: a whole read again, in a window already painted.
  std::vector<double> replaced;
  for (int r = 0; r < 3; ++r) {
    DeleteFileW(log.c_str());
    lines = MakeLog(log, mb);
    ReadBytes(log);
    replaced.push_back(tick());
  }
  std::printf("%.4f %.4f %.4f %.4f", first, Median(grown), Median(same), Median(replaced));
  PrintPeak();
  std::printf(" %zu\n", form.LineCount());
  form.pAdvMemo1.SetSource(nullptr);
  return 0;
}

// Runs this program with arguments and reads the figures it prints.
std::vector<double> Child(const std::wstring& args) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\" " + args;
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE readEnd, writeEnd;
  CreatePipe(&readEnd, &writeEnd, &sa, 0);
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = writeEnd;
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi{};
  std::vector<double> out;
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) return out;
  CloseHandle(writeEnd);
  std::string text;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0) text.append(buffer, n);
  WaitForSingleObject(pi.hProcess, INFINITE);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  CloseHandle(readEnd);
  const char* p = text.c_str();
  char* end = nullptr;
  for (double v = std::strtod(p, &end); end != p; v = std::strtod(p, &end)) {
    out.push_back(v);
    p = end;
  }
  return out;
}

// Median of each column over several child runs.
std::vector<double> Runs(const std::wstring& args, int runs) {
  std::vector<std::vector<double>> all;
  for (int r = 0; r < runs; ++r) all.push_back(Child(args));
  std::vector<double> medians;
  for (size_t c = 0; !all.empty() && c < all[0].size(); ++c) {
    std::vector<double> column;
    for (const auto& row : all)
      if (c < row.size()) column.push_back(row[c]);
    medians.push_back(Median(column));
  }
  return medians;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wstring(argv[1]) == L"raw") return ChildRaw(argv[2]);
  if (argc == 3 && std::wstring(argv[1]) == L"reload") return ChildReload(argv[2]);
  if (argc == 3 && std::wstring(argv[1]) == L"tick") return ChildTick(_wtoi(argv[2]));

  const int runs = 5;
  std::wstring work = ExeFolder() + L"benchwork";
  RemoveTree(work);
  MakeFolders(work);
  std::printf("reload of the whole log (read + cut into lines) against a raw read, median of %d runs\n", runs);
  std::printf("(warm: a second reload in the same process, whose memory is already paged in)\n");
  std::printf("%6s %10s %10s %10s %7s %9s %12s %12s %8s %10s\n", "MB", "lines", "raw ms", "reload ms", "ratio",
              "warm ms", "peak WS MB", "peak PF MB", "PF/file", "raw PF MB");
  for (int mb : {1, 10, 100}) {
    std::wstring path = work + L"\\log" + std::to_wstring(mb) + L".txt";
    MakeLog(path, mb);
    ReadBytes(path);
    std::wstring quoted = L" \"" + path + L"\"";
    std::vector<double> raw = Runs(L"raw" + quoted, runs), reload = Runs(L"reload" + quoted, runs);
    if (raw.size() < 4 || reload.size() < 5) {
      std::fprintf(stderr, "a child run failed\n");
      return 1;
    }
    std::printf("%6d %10.0f %10.1f %10.1f %7.2f %9.1f %12.1f %12.1f %8.2f %10.1f\n", mb, reload[3], raw[0] * 1000,
                reload[0] * 1000, reload[0] / raw[0], reload[4] * 1000, reload[1], reload[2], reload[2] / mb, raw[2]);
  }
  std::printf("\nUI-thread work per tick in the window (timer handler + repaint), median of %d ticks\n", 9);
  std::printf("%6s %14s %16s %16s %16s %12s %12s\n", "MB", "first log ms", "100 lines ms", "unchanged ms",
              "replaced log ms", "peak WS MB", "peak PF MB");
  for (int mb : {10, 100}) {
    std::vector<double> t = Runs(L"tick " + std::to_wstring(mb), 1);
    if (t.size() < 6) {
      std::fprintf(stderr, "the tick run failed\n");
      return 1;
    }
    std::printf("%6d %14.1f %16.2f %16.2f %16.2f %12.1f %12.1f\n", mb, t[0] * 1000, t[1] * 1000, t[2] * 1000,
                t[3] * 1000, t[4], t[5]);
  }
  RemoveTree(work);
  return 0;
}
