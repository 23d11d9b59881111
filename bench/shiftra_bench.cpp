// Master run of the wizard on a large installation against a raw copy of the
// same files. Prints figures; judges nothing.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "Fentext.h"
#include "Installation.h"
#include "Migration.h"
#include "Robocopy.h"
#include "Sandbox.h"
#include "Timing.h"

using namespace fentest;
using bench::Median;
using bench::Now;

namespace {

struct Setup {
  InstallationPlan plan;
  std::wstring work;
};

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

// The parts of a run, one after the other: each lasts until the next begins.
struct Phases {
  std::vector<std::pair<std::string, double>> times;
  double started = 0;
  void Next(const std::string& name) {
    const double now = Now();
    End(now);
    times.push_back({name, 0});
    started = now;
  }
  void End(double now) {
    if (!times.empty()) times.back().second = now - started;
  }
};

// A run's time, its parts (the wizard's steps) and the files it left behind;
// for the wizard also the time it spent proving.
struct Run {
  double seconds = 0;
  std::vector<std::string> files;
  double proof = 0;
  std::vector<std::pair<std::string, double>> steps;
};

Run WizardRun(int clients, int dataFiles) {
  Setup s = Prepare(clients, dataFiles);
  SilentView view;
  shiftra::Migration migration(view);
  Run run;
  Phases steps;
  migration.SetStepHook([&](const char* step) { steps.Next(step); });
  const double t0 = Now();
  const bool completed = migration.RunMaster(L"Bench") == shiftra::Migration::Outcome::Completed;
  const double t1 = Now();
  steps.End(t1);
  run.steps = steps.times;
  run.seconds = t1 - t0;
  run.proof = migration.ProofSeconds();
  if (!completed || view.said.size() != 1 || view.said[0].rfind(L"Verarbeitung OK\n\n", 0) != 0) {
    std::fwprintf(stderr, L"wizard run did not complete: %ls\n", view.said.empty() ? L"" : view.said[0].c_str());
    std::exit(1);
  }
  run.files = CopiedFiles();
  return run;
}

// The same files moved by hand: one robocopy of the data folder and of the
// settings, one CopyFile per logo, register and database. robocopy writes its
// account to a file, as the wizard has it do (a console would be slower).
Run RawCopy(int clients, int dataFiles) {
  Setup s = Prepare(clients, dataFiles);
  const std::wstring log = s.work + L"\\robocopy.txt";
  Phases phases;
  const double t0 = Now();
  phases.Next("robocopy data folder");
  shiftra::RunRobocopy(s.plan.dataRoot, L"p" + s.plan.dataRoot.substr(1), log);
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
  phases.End(t1);
  run.steps = phases.times;
  run.seconds = t1 - t0;
  run.files = CopiedFiles();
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
  for (const auto& [step, seconds] : run.steps) std::printf("%24s %9.3f s\n", step.c_str(), seconds);
  if (wizard) std::printf("%24s %9.3f s\n", "(proof, within the steps)", run.proof);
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
// a busy moment of the machine hits both sides of a pair; the ratio is the
// median of the pairs' ratios.
void Compare(int pairs, int dataFiles) {
  std::printf(
      "master run against a raw copy of the same files: 9 logo files per client, %d files in the data "
      "folder, %d pairs; seconds as median (min-max)\n\n",
      dataFiles, pairs);
  std::printf("%8s %7s %22s %22s %20s %13s %6s\n", "clients", "files", "wizard s", "raw copy s", "proof s",
              "pair ratios", "ratio");
  struct Sides {
    int clients;
    std::vector<Run> wizard, raw;
  };
  std::vector<Sides> sides;
  for (int clients : {200, 400}) {
    std::vector<double> wizard, raw, proof, ratios;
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
      proof.push_back(w.proof);
      ratios.push_back(w.seconds / c.seconds);
      runs.wizard.push_back(std::move(w));
      runs.raw.push_back(std::move(c));
    }
    const Spread sw = SpreadOf(wizard), sr = SpreadOf(raw), sp = SpreadOf(proof), sq = SpreadOf(ratios);
    std::printf("%8d %7zu %6.2f (%6.2f-%6.2f) %6.2f (%6.2f-%6.2f) %5.2f (%5.2f-%5.2f) %5.2f-%5.2f %6.2f\n",
                clients, files, sw.median, sw.min, sw.max, sr.median, sr.min, sr.max, sp.median, sp.min, sp.max,
                sq.min, sq.max, sq.median);
    std::fflush(stdout);
    sides.push_back(std::move(runs));
  }
  for (Sides& runs : sides) {
    std::printf("\nsteps of the median wizard run, %d clients:\n", runs.clients);
    PrintSteps(MedianRun(runs.wizard), true);
    std::printf("parts of the median raw copy, %d clients:\n", runs.clients);
    PrintSteps(MedianRun(runs.raw), false);
  }
}

}  // namespace

// No argument: the comparison, 5 pairs at 200 and at 400 clients; "pairs N":
// the same with N pairs. "steps N": the step times of one run with N clients.
// "wizard N" or "raw N": one run of that side, its seconds printed (for
// pairing whole processes from outside).
int wmain(int argc, wchar_t** argv) {
  if (DriveP::Folder().empty()) {
    std::fprintf(stderr, "FENTEST_PDRIVE is not set: run through scripts/bench.sh\n");
    return 2;
  }
  const int dataFiles = 2000;
  const std::wstring mode = argc >= 2 ? argv[1] : L"pairs";
  const int count = argc >= 3 ? _wtoi(argv[2]) : 5;
  if (argc > 3 || count < 1) return 2;
  if (mode == L"pairs") {
    Compare(count, dataFiles);
  } else if (mode == L"steps") {
    std::printf("steps of one master run, %d clients:\n", count);
    PrintSteps(WizardRun(count, dataFiles), true);
  } else if (mode == L"wizard") {
    std::printf("wizard %d clients: %.3f s\n", count, WizardRun(count, dataFiles).seconds);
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
