// The log viewer on large logs. Prints figures; judges nothing, except that
// a tick which should read only the new lines (or nothing) but took another
// path ends the run with an error, so a regression cannot look cheap.
// Each measurement runs in a child process of its own so that peak memory
// belongs to it alone.
//   reload  a whole read (read + cut into lines) against a raw read of the file
//   tick    the window's work per tick: the timer handler, the worker's whole
//           read when there is one, and every paint it causes
//   latency a line written by another program, until it is painted
//   close   closing the window while a whole read of the log is under way
//   search  a search of the whole log: the keystroke, the worker, the result
//   filter  "Nur Treffer" on the whole log: until the first lines with
//           matches are on screen, and the window thread's longest stretch
//   marks   what arrival times and highlights cost per line, every line highlighted
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/Timing.h"
#include "tests/support/Sandbox.h"
#include "vorolog/log/LogFile.h"
#include "vorolog/log/LogText.h"
#include "vorolog/log/ViewerSettings.h"
#include "vorolog/window/LogViewerWindow.h"

using namespace fentest;
using bench::Median;
using bench::Now;

namespace {

constexpr double kMB = 1024.0 * 1024.0;

PROCESS_MEMORY_COUNTERS Memory() {
  PROCESS_MEMORY_COUNTERS pmc{};
  pmc.cb = sizeof pmc;
  GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
  return pmc;
}
double PeakPagefileMB() { return static_cast<double>(Memory().PeakPagefileUsage) / kMB; }
double PagefileMB() { return static_cast<double>(Memory().PagefileUsage) / kMB; }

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

// Appends as a writer does: open, write, close.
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

// Writes a log of about `mb` megabytes, its lines numbered from `first`;
// returns its number of file lines.
size_t MakeLog(const std::wstring& path, int mb, size_t first = 0) {
  DeleteFileW(path.c_str());
  size_t lines = static_cast<size_t>(mb * kMB / static_cast<double>(LogLine(12345).size()));
  AppendLines(path, first, lines);
  // In the file cache, as a log just written is; read and dropped.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  std::vector<char> chunk(1u << 20);
  DWORD n = 0;
  while (ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &n, nullptr) && n > 0) {
  }
  CloseHandle(file);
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
         ReadFile(file, all.data() + at, static_cast<DWORD>(std::min<size_t>(1u << 20, all.size() - at)), &n,
                  nullptr) &&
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

// A sandbox of its own: settings and the log in the benchmark's work folder.
std::wstring PrepareSandbox(const std::wstring& name) {
  std::wstring work = ExeFolder() + L"benchwork\\" + name;
  RemoveTree(work);
  MakeFolders(work + L"\\temp");
  MakeFolders(work + L"\\appdata");
  SetEnvironmentVariableW(L"APPDATA", (work + L"\\appdata").c_str());
  SetEnvironmentVariableW(L"TEMP", (work + L"\\temp").c_str());
  SetEnvironmentVariableW(L"TMP", (work + L"\\temp").c_str());
  // A place or font kept by an earlier run would change what is painted.
  RegDeleteTreeW(HKEY_CURRENT_USER, vorolog::kSettingsKey);
  return work + L"\\temp\\VoroLog.txt";
}

// Paints the window and its children that wait for it.
void PaintNow(const LogViewerWindow& form) {
  RedrawWindow(form.hwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void PumpAll() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

const char* PathName(vorolog::LogFileReader::Outcome o) {
  switch (o) {
    case vorolog::LogFileReader::Outcome::Unchanged:
      return "unchanged";
    case vorolog::LogFileReader::Outcome::Tail:
      return "tail";
    case vorolog::LogFileReader::Outcome::NeedsWhole:
      return "whole read";
    case vorolog::LogFileReader::Outcome::Missing:
      return "missing";
    default:
      return "other";
  }
}

// Waits while a worker is `busy` for its `message`; returns the window
// thread's time for taking the result, paints included.
double AwaitWorker(LogViewerWindow& form, UINT message, const std::function<bool()>& busy) {
  double ui = 0;
  while (busy()) {
    MSG msg;
    if (!PeekMessageW(&msg, form.hwnd(), message, message, PM_REMOVE)) {
      Sleep(1);
      continue;
    }
    double t0 = Now();
    DispatchMessageW(&msg);
    PaintNow(form);
    ui += Now() - t0;
  }
  return ui;
}

// One tick and all it causes: the handler, every paint, and when it handed
// the log to the worker, the wait for the worker and the taking over of its
// lines. `ui` gets the window thread's share, the result is the wall time
// until the lines are on screen.
struct TickTime {
  double ui = 0, shown = 0;
  vorolog::LogFileReader::Outcome path = vorolog::LogFileReader::Outcome::Missing;
};
TickTime Tick(LogViewerWindow& form) {
  TickTime t;
  double t0 = Now();
  form.Reload();
  PaintNow(form);
  t.ui = Now() - t0;
  t.path = form.Session().LastTick();
  t.ui += AwaitWorker(form, LogViewerWindow::kMsgLoaded, [&] { return form.Loading(); });
  t.shown = Now() - t0;
  return t;
}

bool Expect(const TickTime& t, vorolog::LogFileReader::Outcome path, const char* what) {
  if (t.path == path) return true;
  std::fprintf(stderr, "%s: the tick took the %s path, not the %s path\n", what, PathName(t.path), PathName(path));
  return false;
}

// Waits until `form`'s workers are idle, dispatching their messages.
void AwaitIdle(LogViewerWindow& form) {
  while (form.Loading() || form.Searching() || form.Highlighting()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    PumpAll();
  }
  PumpAll();
}

// A window on a log of `mb` MB, read and scanned; the log's lines, 0 on failure.
size_t OpenWithLog(LogViewerWindow& form, const wchar_t* name, int mb, std::wstring& log) {
  log = PrepareSandbox(name);
  if (!form.Create()) return 0;
  size_t lines = MakeLog(log, mb);
  Tick(form);
  AwaitIdle(form);  // the highlight scan of the first read
  return lines;
}

int ChildTick(int mb) {
  std::wstring log = PrepareSandbox(L"tick");
  LogViewerWindow form;
  if (!form.Create()) return 1;
  size_t lines = MakeLog(log, mb);
  const double before = PagefileMB();
  TickTime first = Tick(form);
  const double peakFirst = PeakPagefileMB();
  const double fileMB = static_cast<double>(form.Session().Size()) / kMB;
  // The highlight scan of the first read ends beside the window before appends are timed.
  AwaitIdle(form);
  std::vector<double> unchanged, grownUi, grownShown;
  bool right = Expect(first, vorolog::LogFileReader::Outcome::NeedsWhole, "first log");
  for (int r = 0; r < 9; ++r) {
    AppendLines(log, lines, 100);
    lines += 100;
    TickTime grown = Tick(form);
    right = Expect(grown, vorolog::LogFileReader::Outcome::Tail, "100 lines") && right;
    grownUi.push_back(grown.ui);
    grownShown.push_back(grown.shown);
    unsigned paints = form.View().PaintCount();
    TickTime same = Tick(form);
    right = Expect(same, vorolog::LogFileReader::Outcome::Unchanged, "unchanged") && right;
    if (form.View().PaintCount() != paints) {
      std::fprintf(stderr, "unchanged: the tick painted the view\n");
      right = false;
    }
    unchanged.push_back(same.shown);
  }
  // Another log in its place: a whole read again, in a window already painted.
  std::vector<double> replacedUi, replacedShown;
  for (int r = 0; r < 3; ++r) {
    lines = MakeLog(log, mb, 1000000 * (r + 1));
    TickTime replaced = Tick(form);
    right = Expect(replaced, vorolog::LogFileReader::Outcome::NeedsWhole, "replaced log") && right;
    replacedUi.push_back(replaced.ui);
    replacedShown.push_back(replaced.shown);
  }
  std::printf("%.4f %.4f %.4f %.4f %.4f %.4f %.4f %.1f %.1f %.1f %.1f %zu\n", first.ui, first.shown,
              Median(unchanged), Median(grownUi), Median(grownShown), Median(replacedUi), Median(replacedShown),
              fileMB, peakFirst, peakFirst - before, PeakPagefileMB(), form.LineCount());
  form.View().SetSource(nullptr);
  return right ? 0 : 2;
}

// Another program writes a line now and then; the time from the close of
// its file until the line is painted, with the window's own message loop.
int ChildLatency(int mb) {
  std::wstring log = PrepareSandbox(L"latency");
  LogViewerWindow form;
  if (!form.Create()) return 1;
  size_t lines = MakeLog(log, mb);
  Tick(form);
  std::mt19937 random(7);
  std::vector<double> latency;
  for (int r = 0; r < 15; ++r) {
    // Pump for a while: the line comes at no particular moment.
    for (double until = Now() + 0.05 + (random() % 400) / 1000.0; Now() < until;) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
      PumpAll();
    }
    const size_t want = form.LineCount() + 1;
    const unsigned paints = form.View().PaintCount();
    AppendLines(log, lines++, 1);
    const double closed = Now();
    while (form.LineCount() < want || form.View().PaintCount() == paints) {
      if (Now() - closed > 10) return 1;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
      PumpAll();
    }
    latency.push_back(Now() - closed);
  }
  std::printf("%.4f %.4f\n", Median(latency), *std::max_element(latency.begin(), latency.end()));
  form.View().SetSource(nullptr);
  return 0;
}

// WM_CLOSE while the worker reads the whole log, until the window is gone.
int ChildClose(int mb) {
  std::wstring log = PrepareSandbox(L"close");
  std::vector<double> times;
  double read = 0;
  for (int r = 0; r < 3; ++r) {
    LogViewerWindow form;
    if (!form.Create()) return 1;
    MakeLog(log, mb);
    form.Reload();
    // Well into the read.
    while (form.Loading() && form.Session().LoadingDone() < form.Session().LoadingTotal() / 4) Sleep(1);
    if (!form.Loading()) return 1;
    read += static_cast<double>(form.Session().LoadingDone()) / kMB;
    double t0 = Now();
    SendMessageW(form.hwnd(), WM_CLOSE, 0, 0);
    times.push_back(Now() - t0);
    if (IsWindow(form.hwnd()) || GetFileAttributesW(log.c_str()) != INVALID_FILE_ATTRIBUTES) return 1;
    PumpAll();
  }
  std::printf("%.4f %.1f\n", Median(times), read / 3);
  return 0;
}

// Typing a query into the find field of a window holding the whole log.
int ChildSearch(int mb) {
  LogViewerWindow form;
  std::wstring log;
  if (!OpenWithLog(form, L"search", mb, log)) return 1;
  form.OpenFind();
  std::vector<double> keystroke, total, result;
  for (const wchar_t* query : {L"M\u00FCller 4711", L"ok 99", L"schritt 12345 "}) {
    double t0 = Now();
    SetWindowTextW(form.FindField().Edit(), query);  // as one keystroke: the field's text changes
    PaintNow(form);
    keystroke.push_back(Now() - t0);
    double ui = AwaitWorker(form, LogViewerWindow::kMsgSearched, [&] { return form.Searching(); });
    total.push_back(Now() - t0);
    result.push_back(ui);
  }
  std::printf("%.4f %.4f %.4f %zu\n", Median(keystroke), Median(total), Median(result), form.Search().Total());
  form.View().SetSource(nullptr);
  return 0;
}

int ChildFilter(int mb) {
  LogViewerWindow form;
  std::wstring log;
  if (!OpenWithLog(form, L"filter", mb, log)) return 1;
  form.OpenFind();
  form.FindField().SetFilterOnly(true);
  PaintNow(form);  // the find field's first paint is no part of filtering
  std::vector<double> first, total, stretch;
  size_t shown = 0;
  UINT longestMessage = 0;
  double longestOfAll = 0;
  for (const wchar_t* query : {L"ok 99", L"ok 12", L"ok 4"}) {
    SetWindowTextW(form.FindField().Edit(), L"");
    AwaitIdle(form);
    double t0 = Now();
    SetWindowTextW(form.FindField().Edit(), query);  // as one keystroke
    PaintNow(form);
    double longest = Now() - t0, firstShown = 0;
    // Every message the window takes while the worker filters, with its paint.
    while (form.Searching()) {
      MSG msg;
      if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        continue;
      }
      double t1 = Now();
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      PaintNow(form);
      const double took = Now() - t1;
      longest = std::max(longest, took);
      if (took > longestOfAll) longestOfAll = took, longestMessage = msg.message;
      if (firstShown == 0 && form.LineCount() > 0) firstShown = Now() - t0;
    }
    total.push_back(Now() - t0);
    first.push_back(firstShown > 0 ? firstShown : total.back());
    stretch.push_back(longest);
    shown = form.LineCount();
  }
  std::printf("%.4f %.4f %.4f %.4f %zu %u\n", Median(first), Median(total), Median(stretch),
              *std::max_element(stretch.begin(), stretch.end()), shown, longestMessage);
  form.View().SetSource(nullptr);
  return 0;
}

int ChildMarks(int mb) {
  LogViewerWindow form;
  std::wstring log;
  size_t lines = OpenWithLog(form, L"marks", mb, log);
  if (!lines) return 1;
  // The worst case: every line highlighted ("Mandant" is in each), and a
  // writer's lines arriving in many small reads.
  const double scan0 = Now();
  form.Highlights().SetUserWords({{vorolog::LogString(L"mandant"), 2}}, form.Session().Lines());
  AwaitIdle(form);
  const double scan = Now() - scan0;
  // The window thread's share of each append: the strip beside the scroll
  // bar is drawn anew on each, so its cost shows here.
  std::vector<double> appendUi;
  for (int r = 0; r < 200; ++r) {
    AppendLines(log, lines, 5);
    lines += 5;
    appendUi.push_back(Tick(form).ui);
  }
  AwaitIdle(form);
  const double pieces = static_cast<double>(form.Session().Lines().Count());
  std::printf("%.2f %.2f %.0f %.0f %.4f %.4f %.4f\n", static_cast<double>(form.Session().ArrivalBytes()) / pieces,
              static_cast<double>(form.Highlights().Bytes()) / pieces, pieces,
              static_cast<double>(form.Highlights().Lines().size()), scan, Median(appendUi),
              *std::max_element(appendUi.begin(), appendUi.end()));
  form.View().SetSource(nullptr);
  return 0;
}

// Runs this program with arguments and reads the figures it prints; an
// error of the child ends the benchmark.
std::vector<double> Child(const std::wstring& args, bool& failed) {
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
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    failed = true;
    return out;
  }
  CloseHandle(writeEnd);
  std::string text;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0) text.append(buffer, n);
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  if (code != 0) failed = true;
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
std::vector<double> Runs(const std::wstring& args, int runs, size_t columns, bool& failed) {
  std::vector<std::vector<double>> all;
  for (int r = 0; r < runs; ++r) {
    all.push_back(Child(args, failed));
    if (all.back().size() < columns) failed = true;
    if (failed) return {};
  }
  std::vector<double> medians;
  for (size_t c = 0; c < columns; ++c) {
    std::vector<double> column;
    for (const auto& row : all) column.push_back(row[c]);
    medians.push_back(Median(column));
  }
  return medians;
}

int Fail(const char* what) {
  std::fprintf(stderr, "the %s run failed\n", what);
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3) {
    std::wstring mode = argv[1];
    if (mode == L"raw") return ChildRaw(argv[2]);
    if (mode == L"reload") return ChildReload(argv[2]);
    if (mode == L"tick") return ChildTick(_wtoi(argv[2]));
    if (mode == L"latency") return ChildLatency(_wtoi(argv[2]));
    if (mode == L"close") return ChildClose(_wtoi(argv[2]));
    if (mode == L"search") return ChildSearch(_wtoi(argv[2]));
    if (mode == L"filter") return ChildFilter(_wtoi(argv[2]));
    if (mode == L"marks") return ChildMarks(_wtoi(argv[2]));
  }

  const int runs = 5;
  bool failed = false;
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
    std::wstring quoted = L" \"" + path + L"\"";
    std::vector<double> raw = Runs(L"raw" + quoted, runs, 4, failed),
                        reload = Runs(L"reload" + quoted, runs, 5, failed);
    if (failed) return Fail("reload");
    std::printf("%6d %10.0f %10.1f %10.1f %7.2f %9.1f %12.1f %12.1f %8.2f %10.1f\n", mb, reload[3], raw[0] * 1000,
                reload[0] * 1000, reload[0] / raw[0], reload[4] * 1000, reload[1], reload[2], reload[2] / mb,
                raw[2]);
  }

  std::printf(
      "\nwork per tick in the window (timer handler, worker, every paint it causes), median of 9 ticks;\n");
  std::printf("UI: the window thread's share; shown: until the lines are on screen. Memory: peak private\n");
  std::printf("memory of the whole process after the first read, the same less what the process held\n");
  std::printf("before it, and the peak at the end (a replaced log is read while the old one is shown).\n");
  std::printf("%6s %9s %9s %10s %9s %9s %9s %9s %8s %9s %9s %9s\n", "MB", "first UI", "shown", "unchanged",
              "100 UI", "shown", "repl UI", "shown", "file MB", "peak/file", "net/file", "end/file");
  for (int mb : {10, 100}) {
    std::vector<double> t = Runs(L"tick " + std::to_wstring(mb), 1, 12, failed);
    if (failed) return Fail("tick");
    std::printf("%6d %9.2f %9.1f %10.3f %9.2f %9.2f %9.2f %9.1f %8.1f %9.2f %9.2f %9.2f\n", mb, t[0] * 1000,
                t[1] * 1000, t[2] * 1000, t[3] * 1000, t[4] * 1000, t[5] * 1000, t[6] * 1000, t[7], t[8] / t[7],
                t[9] / t[7], t[10] / t[7]);
  }

  std::vector<double> latency = Runs(L"latency 10", 1, 2, failed);
  if (failed) return Fail("latency");
  std::printf(
      "\na line written by another program until it is painted (10 MB log, 15 lines): median %.0f ms, "
      "max %.0f ms\n",
      latency[0] * 1000, latency[1] * 1000);

  std::vector<double> closing = Runs(L"close 100", 1, 2, failed);
  if (failed) return Fail("close");
  std::printf("closing the window during a whole read of 100 MB (%.0f MB read): median %.1f ms of 3\n", closing[1],
              closing[0] * 1000);

  std::vector<double> search = Runs(L"search 100", 1, 4, failed);
  if (failed) return Fail("search");
  std::printf(
      "search of a 100 MB log, median of 3 queries: keystroke %.2f ms on the window thread, results after "
      "%.0f ms, taking them %.2f ms\n",
      search[0] * 1000, search[1] * 1000, search[2] * 1000);

  std::vector<double> filter = Runs(L"filter 100", 1, 6, failed);
  if (failed) return Fail("filter");
  std::printf(
      "filter (\"Nur Treffer\") of a 100 MB log, median of 3 queries: first results after %.0f ms (goal <= 1000), "
      "all after %.0f ms; the window thread's longest stretch while it runs %.1f ms (median; max %.1f ms, "
      "message 0x%04X; goal <= 16)\n",
      filter[0] * 1000, filter[1] * 1000, filter[2] * 1000, filter[3] * 1000, static_cast<unsigned>(filter[5]));

  std::vector<double> marks = Runs(L"marks 100", 1, 7, failed);
  if (failed) return Fail("marks");
  std::printf(
      "arrival times and highlight marks of a 100 MB log (%.0f lines, all highlighted, 200 reads of new lines): "
      "%.2f + %.2f bytes per line (goal <= 16); the scan for a new word took %.0f ms beside the window; "
      "an append took the window thread %.1f ms (median; max %.1f ms)\n",
      marks[2], marks[0], marks[1], marks[4] * 1000, marks[5] * 1000, marks[6] * 1000);
  std::printf("landed figures to keep: unchanged tick <= 1 ms, 100 appended lines <= 5 ms (table above)\n");
  RemoveTree(work);
  return 0;
}
