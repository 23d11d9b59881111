// Master run of the wizard on a large installation against a raw copy of the
// same files, and against that copy followed by a raw proof of it. Prints
// figures; judges nothing.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bench/Timing.h"
#include "fenbase/Fentext.h"
#include "shiftra/engine/Migration.h"
#include "shiftra/engine/Robocopy.h"
#include "tests/support/Installation.h"
#include "tests/support/Sandbox.h"

using namespace fentest;
using bench::Median;
using bench::Now;

namespace {

struct Setup {
  InstallationPlan plan;
  std::wstring work;
};

// The size of the data folder's files; the scale mode sets it.
size_t fileBytes = 512;

Setup Prepare(int clients, int dataFiles) {
  Setup s;
  s.work = ExeFolder() + L"benchwork";
  RemoveTree(s.work);
  EmptyFolder(DriveP::Folder());
  RemoveTree(L"c:\\pTarvosSynch");
  for (const wchar_t* f : {L"Mandanten.ini", L"Mandanten.ini.bak"}) RemoveTree(ExeFolder() + f);
  MakeFolders(s.work + L"\\temp");
  SetEnvironmentVariableW(L"APPDATA", (s.work + L"\\appdata").c_str());
  SetEnvironmentVariableW(L"LOCALAPPDATA", (s.work + L"\\local").c_str());
  SetEnvironmentVariableW(L"TEMP", (s.work + L"\\temp").c_str());
  SetEnvironmentVariableW(L"TMP", (s.work + L"\\temp").c_str());
  s.plan.programFolder = ExeFolder();
  s.plan.appData = s.work + L"\\appdata";
  s.plan.dataRoot = s.work + L"\\Voro4000Data";
  s.plan.imageRoot = s.work + L"\\Bilder";
  for (int c = 0; c < clients; ++c) s.plan.clients.push_back("Mandant " + std::to_string(c));
  s.plan.extraDataFiles = dataFiles;
  s.plan.extraFileBytes = fileBytes;
  MakeInstallation(s.plan);
  return s;
}

// The files a run leaves on P: and in the local sync folder: both sides must
// copy these. The wizard's own records are left out (the drive probe, its
// report with robocopy's log, the manifest): they are part of its cost.
std::vector<std::string> CopiedFiles() {
  std::vector<std::string> files;
  for (const auto& [prefix, folder] : {std::pair<std::string, std::wstring>{"p:\\", DriveP::Folder()},
                                       {"c:\\pTarvosSynch\\", L"c:\\pTarvosSynch"}})
    for (const std::string& path : ListTree(folder)) {
      const std::string file = prefix + path;
      if (file.back() != '\\' && file != "p:\\Test.txt" && file.rfind("p:\\Temp\\Shiftra\\", 0) != 0)
        files.push_back(file);
    }
  return files;
}

// Says nothing, answers Yes; keeps what the run said.
class SilentView : public shiftra::MigrationView {
 public:
  void Tick(shiftra::Box, bool) override {}
  void ShowClientCount(int) override {}
  void Tell(shiftra::Note, const std::wstring& text, const std::wstring&) override { said.push_back(text); }
  bool Ask(const std::wstring&) override { return true; }
  std::vector<std::wstring> said;
};

// Marks in Wine's file trace (WINEDEBUG=+file) where a side and its parts
// begin, for the operation count (scripts/opcount.awk): the attributes of a
// name no drive has, which the trace names and which touches no drive.
bool marking = false;
void Mark(const std::string& text) {
  if (marking) GetFileAttributesW(fen::ToWide("::ops " + text).c_str());
}

// The parts of a run, one after the other: each lasts until the next begins.
struct Phases {
  std::vector<std::pair<std::string, double>> times;
  double started = 0;
  void Next(const std::string& name) {
    const double now = Now();
    Mark("part " + name);
    End(now);
    times.push_back({name, 0});
    started = now;
  }
  void End(double now) {
    if (!times.empty()) times.back().second = now - started;
  }
};

// A run's time, its parts (the wizard's steps) and the files it left behind;
// the time it spent proving: for the wizard within its run, for the raw copy
// the raw proof that followed it.
struct Run {
  double seconds = 0;
  std::vector<std::string> files;
  double proof = 0;
  std::vector<std::pair<std::string, double>> steps;
  double peakPrivateMB = 0, privateBeforeMB = 0;  // the process's, at the end and before the run
};

constexpr double kMB = 1024.0 * 1024.0;

PROCESS_MEMORY_COUNTERS_EX Memory() {
  PROCESS_MEMORY_COUNTERS_EX pmc{};
  pmc.cb = sizeof pmc;
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc);
  return pmc;
}

Run WizardRun(int clients, int dataFiles) {
  Setup s = Prepare(clients, dataFiles);
  SilentView view;
  shiftra::Migration migration(view);
  Run run;
  Phases steps;
  migration.SetStepHook([&](const char* step) { steps.Next(step); });
  run.privateBeforeMB = static_cast<double>(Memory().PagefileUsage) / kMB;
  Mark("begin wizard");
  const double t0 = Now();
  const bool completed = migration.RunMaster(L"Bench") == shiftra::Migration::Outcome::Completed;
  const double t1 = Now();
  Mark("end");
  steps.End(t1);
  run.steps = steps.times;
  run.seconds = t1 - t0;
  run.proof = migration.ProofSeconds();
  run.peakPrivateMB = static_cast<double>(Memory().PeakPagefileUsage) / kMB;
  if (!completed || view.said.size() != 1 || view.said[0].rfind(L"Verarbeitung OK\n\n", 0) != 0) {
    std::fwprintf(stderr, L"wizard run did not complete: %ls\n", view.said.empty() ? L"" : view.said[0].c_str());
    std::exit(1);
  }
  run.files = CopiedFiles();
  Mark("files " + std::to_string(run.files.size()) + " clients " + std::to_string(clients));
  return run;
}

using Sizes = std::map<std::wstring, ULONGLONG>;

// Every file below the folder with its size, by its path below it: one walk.
void Walk(const std::wstring& folder, const std::wstring& below, Sizes& sizes) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      Walk(folder + L"\\" + name, below + name + L"\\", sizes);
    else
      sizes[below + name] = static_cast<ULONGLONG>(found.nFileSizeHigh) << 32 | found.nFileSizeLow;
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

std::string Bytes(const std::wstring& path) {
  std::string bytes;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<fehlt>";
  LARGE_INTEGER size;
  GetFileSizeEx(file, &size);
  bytes.resize(static_cast<size_t>(size.QuadPart));
  DWORD got = 0;
  if (!bytes.empty() && !ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr))
    bytes.clear();
  CloseHandle(file);
  return bytes;
}

[[noreturn]] void ProofFailed(const std::wstring& what) {
  std::fwprintf(stderr, L"raw proof: %ls differs\n", what.c_str());
  std::exit(1);
}

// What the wizard proves, proven by hand: the data folder and the databases
// by size (a walk of each side), logos, register and settings byte for byte.
void RawProof(const Setup& s, Phases& phases) {
  phases.Next("proof: data folder by size");
  Sizes source, copy;
  Walk(s.plan.dataRoot, L"", source);
  Walk(L"p" + s.plan.dataRoot.substr(1), L"", copy);
  for (const auto& [path, size] : source) {
    auto there = copy.find(path);
    if (there == copy.end() || there->second != size) ProofFailed(path);
  }
  phases.Next("proof: register, logos");
  if (Bytes(ExeFolder() + L"Mandanten.ini") != Bytes(L"p:\\Temp\\Mandanten.ini")) ProofFailed(L"Mandanten.ini");
  for (const std::string& client : s.plan.clients) {
    const std::wstring images = s.plan.imageRoot + L"\\" + ClientFolder(client);
    const std::wstring target = L"p" + s.plan.dataRoot.substr(1) + L"\\" + ClientFolder(client);
    for (const FileEntry& e : kFileEntries) {
      const std::wstring name = L"\\" + fen::ToWide(std::string(e.section) + e.key) + L".png";
      if (Bytes(images + name) != Bytes(target + name)) ProofFailed(target + name);
    }
  }
  phases.Next("proof: settings");
  Sizes settings;
  Walk(s.plan.appData + L"\\Voro", L"", settings);
  for (const auto& [path, size] : settings)
    if (Bytes(s.plan.appData + L"\\Voro\\" + path) != Bytes(L"p:\\Temp\\Voro\\" + path)) ProofFailed(path);
  phases.Next("proof: databases by size");
  Sizes databases, local;
  for (const std::string& client : s.plan.clients) {
    const std::wstring folder = L"\\" + ClientFolder(client);
    Walk(s.plan.dataRoot + folder + L"\\Stammdaten", folder + L"\\", databases);
    Walk(L"c:\\pTarvosSynch\\SQL_DB" + folder, folder + L"\\", local);
  }
  if (databases != local) ProofFailed(L"c:\\pTarvosSynch\\SQL_DB");
}

// The same files moved by hand: one robocopy of the data folder (replacing no
// newer file, as the wizard's) and of the settings, one CopyFile per logo,
// register and database; then, timed apart, the raw proof of them. robocopy
// writes its account to a file, as the wizard has it do (a console would be
// slower).
Run RawCopy(int clients, int dataFiles) {
  Setup s = Prepare(clients, dataFiles);
  const std::wstring log = s.work + L"\\robocopy.txt";
  Phases phases;
  Mark("begin raw");
  const double t0 = Now();
  phases.Next("robocopy data folder");
  shiftra::RunRobocopy(s.plan.dataRoot, L"p" + s.plan.dataRoot.substr(1), log, true);
  phases.Next("register, logos");
  CreateDirectoryW(L"p:\\Temp", nullptr);
  CopyFileW((ExeFolder() + L"Mandanten.ini").c_str(), L"p:\\Temp\\Mandanten.ini", FALSE);
  for (const std::string& client : s.plan.clients) {
    std::wstring images = s.plan.imageRoot + L"\\" + ClientFolder(client);
    std::wstring target = L"p" + s.plan.dataRoot.substr(1) + L"\\" + ClientFolder(client);
    for (const FileEntry& e : kFileEntries) {
      std::wstring name = fen::ToWide(std::string(e.section) + e.key) + L".png";
      CopyFileW((images + L"\\" + name).c_str(), (target + L"\\" + name).c_str(), FALSE);
    }
  }
  phases.Next("robocopy settings");
  shiftra::RunRobocopy(s.plan.appData + L"\\Voro", L"p:\\Temp\\Voro", log);
  phases.Next("databases");
  CreateDirectoryW(L"c:\\pTarvosSynch", nullptr);
  CreateDirectoryW(L"c:\\pTarvosSynch\\SQL_DB", nullptr);
  for (const std::string& client : s.plan.clients) {
    std::wstring data = s.plan.dataRoot + L"\\" + ClientFolder(client) + L"\\Stammdaten\\";
    std::wstring sync = L"c:\\pTarvosSynch\\SQL_DB\\" + ClientFolder(client);
    CreateDirectoryW(sync.c_str(), nullptr);
    for (const wchar_t* db : {L"Doku.3db", L"Projekt.3db"})
      CopyFileW((data + db).c_str(), (sync + L"\\" + db).c_str(), FALSE);
  }
  Run run;
  const double t1 = Now();
  run.seconds = t1 - t0;
  RawProof(s, phases);
  const double t2 = Now();
  Mark("end");
  phases.End(t2);
  run.proof = t2 - t1;
  run.steps = phases.times;
  run.files = CopiedFiles();
  Mark("files " + std::to_string(run.files.size()) + " clients " + std::to_string(clients));
  return run;
}

// A raw copy that missed files would make the wizard look slow, one that
// copied more would flatter it: the ratio holds only for the same files.
void RequireSameFiles(const Run& wizard, const Run& raw, int clients) {
  if (wizard.files == raw.files) return;
  std::vector<std::string> onlyWizard, onlyRaw;
  std::set_difference(wizard.files.begin(), wizard.files.end(), raw.files.begin(), raw.files.end(),
                      std::back_inserter(onlyWizard));
  std::set_difference(raw.files.begin(), raw.files.end(), wizard.files.begin(), wizard.files.end(),
                      std::back_inserter(onlyRaw));
  std::fprintf(stderr,
               "%d clients: the wizard left %zu files, the raw copy %zu; first only in the wizard's: %s; "
               "first only in the raw copy's: %s\n",
               clients, wizard.files.size(), raw.files.size(), onlyWizard.empty() ? "-" : onlyWizard[0].c_str(),
               onlyRaw.empty() ? "-" : onlyRaw[0].c_str());
  std::exit(1);
}

void CleanUp() {
  RemoveTree(ExeFolder() + L"benchwork");
  EmptyFolder(DriveP::Folder());
  RemoveTree(L"c:\\pTarvosSynch");
  RemoveTree(ExeFolder() + L"Mandanten.ini");
}

void PrintSteps(const Run& run, bool wizard) {
  for (const auto& [step, seconds] : run.steps) std::printf("%28s %9.3f s\n", step.c_str(), seconds);
  if (wizard) std::printf("%28s %9.3f s\n", "(proof, within the steps)", run.proof);
}

double StepSeconds(const Run& run, const std::string& name) {
  for (const auto& [step, seconds] : run.steps)
    if (step == name) return seconds;
  return 0;
}

// The run whose time is the median.
const Run& MedianRun(std::vector<Run>& runs) {
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
  return runs[runs.size() / 2];
}

struct Spread {
  double median, min, max;
};
Spread SpreadOf(const std::vector<double>& values) {
  return {Median(values), *std::min_element(values.begin(), values.end()),
          *std::max_element(values.begin(), values.end())};
}

// Wizard and raw copy in pairs, the side that goes first alternating, so that
// a busy moment of the machine hits both sides of a pair; each ratio is the
// median of the pairs' ratios. The raw copy's run gives two sides: the copy
// alone, and the copy followed by its raw proof.
void Compare(int pairs, int dataFiles) {
  std::printf(
      "master run against a raw copy of the same files (and that copy with a raw proof): 9 logo files per "
      "client, %d files in the data folder, %d pairs; seconds as median (min-max); ratios as medians of the "
      "pairs':\n"
      "  wiz/raw = wizard / raw copy, wiz/raw+pr = wizard / (raw copy + raw proof),\n"
      "  wiz-pr/raw = wizard without its proof / raw copy\n\n",
      dataFiles, pairs);
  std::printf("%7s %6s %20s %20s %18s %18s %8s %11s %10s\n", "clients", "files", "wizard s", "raw copy s",
              "raw proof s", "wizard proof s", "wiz/raw", "wiz/raw+pr", "wiz-pr/raw");
  struct Sides {
    int clients;
    std::vector<Run> wizard, raw;
  };
  std::vector<Sides> sides;
  for (int clients : {200, 400}) {
    std::vector<double> wizard, raw, rawProof, proof, overRaw, overProven, unprovenOverRaw;
    Sides runs{clients, {}, {}};
    size_t files = 0;
    for (int p = 0; p < pairs; ++p) {
      Run w, c;
      if (p % 2 == 0) {
        w = WizardRun(clients, dataFiles);
        c = RawCopy(clients, dataFiles);
      } else {
        c = RawCopy(clients, dataFiles);
        w = WizardRun(clients, dataFiles);
      }
      RequireSameFiles(w, c, clients);
      files = w.files.size();
      wizard.push_back(w.seconds);
      raw.push_back(c.seconds);
      rawProof.push_back(c.proof);
      proof.push_back(w.proof);
      overRaw.push_back(w.seconds / c.seconds);
      overProven.push_back(w.seconds / (c.seconds + c.proof));
      unprovenOverRaw.push_back((w.seconds - w.proof) / c.seconds);
      runs.wizard.push_back(std::move(w));
      runs.raw.push_back(std::move(c));
    }
    const Spread sw = SpreadOf(wizard), sr = SpreadOf(raw), srp = SpreadOf(rawProof), sp = SpreadOf(proof);
    std::printf(
        "%7d %6zu %6.2f (%5.2f-%5.2f) %6.2f (%5.2f-%5.2f) %5.2f (%4.2f-%4.2f) %5.2f (%4.2f-%4.2f) %8.2f %11.2f "
        "%10.2f\n",
        clients, files, sw.median, sw.min, sw.max, sr.median, sr.min, sr.max, srp.median, srp.min, srp.max,
        sp.median, sp.min, sp.max, Median(overRaw), Median(overProven), Median(unprovenOverRaw));
    std::fflush(stdout);
    sides.push_back(std::move(runs));
  }
  for (Sides& runs : sides) {
    std::printf("\nsteps of the median wizard run, %d clients:\n", runs.clients);
    PrintSteps(MedianRun(runs.wizard), true);
    std::printf("parts of the median raw copy, %d clients (the proof's after the copy, not in its time):\n",
                runs.clients);
    PrintSteps(MedianRun(runs.raw), false);
  }
}

// One master run at a size: its time per client (all but the data copy) and
// per file of the data folder (the data copy), and the process's peak
// private memory.
struct ScaleFigures {
  int clients, files;
  double seconds, perClientMs, perFileMs, peakMB, beforeMB;
  Run run;
};
ScaleFigures ScaleRun(int clients, int dataFiles) {
  Run run = WizardRun(clients, dataFiles);
  const int files = dataFiles + 2 * clients;  // with each client's two databases
  const double data = StepSeconds(run, "CopyDataFolder");
  return {clients,
          files,
          run.seconds,
          1000 * (run.seconds - data) / clients,
          1000 * data / files,
          run.peakPrivateMB,
          run.privateBeforeMB,
          std::move(run)};
}

void Scale(int clients, int dataFiles) {
  std::printf("master run at scale against one at 200 clients; data files of %zu bytes\n\n", fileBytes);
  std::printf("%7s %7s %9s %16s %14s %14s %16s\n", "clients", "files", "wizard s", "ms per client", "ms per file",
              "peak MB", "limit MB");
  // The large run first: the peak is the process's, and the small run's
  // would otherwise be in it.
  std::vector<ScaleFigures> runs;
  for (const auto& [c, f] : {std::pair<int, int>{clients, dataFiles}, {200, dataFiles * 200 / clients}}) {
    runs.push_back(ScaleRun(c, f));
    const ScaleFigures& s = runs.back();
    std::printf("%7d %7d %9.2f %16.2f %14.3f %7.1f (%5.1f) %16.1f\n", s.clients, s.files, s.seconds, s.perClientMs,
                s.perFileMs, s.peakMB, s.beforeMB, 64 + 200.0 * s.files / kMB);
    std::fflush(stdout);
  }
  std::printf(
      "(ms per client: the run without its data copy; ms per file: the data copy; peak: the process's "
      "peak private bytes (PeakPagefileUsage), in brackets its private bytes before the run)\n");
  for (const ScaleFigures& s : runs) {
    std::printf("\nsteps, %d clients, %d files:\n", s.clients, s.files);
    PrintSteps(s.run, true);
  }
}

}  // namespace

// No argument: the comparison, 5 pairs at 200 and at 400 clients; "pairs N":
// the same with N pairs. "scale [C [F [K]]]": one run with C clients (2000)
// and F data files (20000) of K KB each (50), and one at 200 clients with
// files in proportion. "steps N": the step times of one run with N clients.
// "wizard N" or "raw N": one run of that side, its seconds printed (for
// pairing whole processes from outside). "ops N": one run of each side with
// N clients, marked in Wine's file trace for scripts/bench.sh --ops.
int wmain(int argc, wchar_t** argv) {
  if (DriveP::Folder().empty()) {
    std::fprintf(stderr, "FENTEST_PDRIVE is not set: run through scripts/bench.sh\n");
    return 2;
  }
  const int dataFiles = 2000;
  const std::wstring mode = argc >= 2 ? argv[1] : L"pairs";
  const bool scale = mode == L"scale";
  const int count = argc >= 3 ? _wtoi(argv[2]) : scale ? 2000 : 5;
  if (argc > (scale ? 5 : 3) || count < 1) return 2;
  if (scale) {
    const int files = argc >= 4 ? _wtoi(argv[3]) : 20000;
    fileBytes = static_cast<size_t>(argc >= 5 ? _wtoi(argv[4]) : 50) * 1024;
    if (files < 1) return 2;
    Scale(count, files);
  } else if (mode == L"pairs") {
    Compare(count, dataFiles);
  } else if (mode == L"steps") {
    std::printf("steps of one master run, %d clients:\n", count);
    PrintSteps(WizardRun(count, dataFiles), true);
  } else if (mode == L"wizard") {
    std::printf("wizard %d clients: %.3f s\n", count, WizardRun(count, dataFiles).seconds);
  } else if (mode == L"ops") {
    marking = true;
    const Run wizard = WizardRun(count, dataFiles);
    const Run raw = RawCopy(count, dataFiles);
    RequireSameFiles(wizard, raw, count);
    std::printf("%d clients: wizard %.3f s, raw copy %.3f s + raw proof %.3f s (traced, slower than untraced)\n",
                count, wizard.seconds, raw.seconds, raw.proof);
  } else if (mode == L"raw") {
    const Run raw = RawCopy(count, dataFiles);
    std::printf("raw copy %d clients: %.3f s\n", count, raw.seconds);
    PrintSteps(raw, false);
  } else {
    return 2;
  }
  CleanUp();
  return 0;
}
