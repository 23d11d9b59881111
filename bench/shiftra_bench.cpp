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

// The files a run leaves on P: and in the local sync folder, with the probe
// the wizard writes to test the drive left out: both sides must copy these.
std::vector<std::string> CopiedFiles() {
  std::vector<std::string> files;
  for (const auto& [prefix, folder] : {std::pair<std::string, std::wstring>{"p:\\", DriveP::Folder()},
                                       {"c:\\pTarvosSynch\\", L"c:\\pTarvosSynch"}})
    for (const std::string& path : ListTree(folder))
      if (path.back() != '\\' && prefix + path != "p:\\Test.txt") files.push_back(prefix + path);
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

// A run's time and the files it left behind.
struct Run {
  double seconds;
  std::vector<std::string> files;
};

Run WizardRun(int clients, int dataFiles) {
  Setup s = Prepare(clients, dataFiles);
  SilentView view;
  shiftra::Migration migration(view);
  double t0 = Now();
  migration.RunMaster(L"Bench");
  double t = Now() - t0;
  if (view.said != std::vector<std::wstring>{L"Verarbeitung OK"}) {
    std::fwprintf(stderr, L"wizard run did not complete: %ls\n", view.said.empty() ? L"" : view.said[0].c_str());
    std::exit(1);
  }
  return {t, CopiedFiles()};
}

// The same files moved by hand: one robocopy of the data folder and of the
// settings, one CopyFile per logo, register and database.
Run RawCopy(int clients, int dataFiles) {
  Setup s = Prepare(clients, dataFiles);
  double t0 = Now();
  shiftra::RunRobocopy(s.plan.dataRoot, L"p" + s.plan.dataRoot.substr(1));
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
  shiftra::RunRobocopy(s.plan.appData + L"\\Voro", L"p:\\Temp\\Voro");
  CreateDirectoryW(L"c:\\pTarvosSynch", nullptr);
  CreateDirectoryW(L"c:\\pTarvosSynch\\SQL_DB", nullptr);
  for (const std::string& client : s.plan.clients) {
    std::wstring data = s.plan.dataRoot + L"\\" + ClientFolder(client) + L"\\Stammdaten\\";
    std::wstring sync = L"c:\\pTarvosSynch\\SQL_DB\\" + ClientFolder(client);
    CreateDirectoryW(sync.c_str(), nullptr);
    for (const wchar_t* db : {L"Doku.3db", L"Projekt.3db"})
      CopyFileW((data + db).c_str(), (sync + L"\\" + db).c_str(), FALSE);
  }
  const double t = Now() - t0;
  return {t, CopiedFiles()};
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
  std::fprintf(stderr, "%d clients: the wizard left %zu files, the raw copy %zu; first only in the wizard's: %s; "
               "first only in the raw copy's: %s\n", clients, wizard.files.size(), raw.files.size(),
               onlyWizard.empty() ? "-" : onlyWizard[0].c_str(), onlyRaw.empty() ? "-" : onlyRaw[0].c_str());
  std::exit(1);
}

void CleanUp() {
  RemoveTree(ExeFolder() + L"benchwork");
  EmptyFolder(DriveP::Folder());
  RemoveTree(L"c:\\pTarvosSynch");
  RemoveTree(ExeFolder() + L"Mandanten.ini");
}

// Where a master run spends its time: the steps of one real run, timed
// between the moments the sequence starts them.
void StepTimes(int clients, int dataFiles) {
  Setup s = Prepare(clients, dataFiles);
  SilentView view;
  shiftra::Migration migration(view);
  std::string current;
  double started = 0;
  std::printf("steps of one master run, %d clients:\n", clients);
  auto finish = [&] {
    if (!current.empty()) std::printf("%24s %9.3f s\n", current.c_str(), Now() - started);
  };
  migration.SetStepHook([&](const char* step) {
    finish();
    current = step;
    started = Now();
  });
  const bool completed = migration.RunMaster(L"Bench") == shiftra::Migration::Outcome::Completed;
  finish();
  if (!completed) std::printf("(stopped)\n");
}

}  // namespace

// No argument: the comparison. "steps N": the step times of one run with N
// clients. "wizard N" or "raw N": one run of that side, its seconds printed
// (for pairing whole processes from outside).
int wmain(int argc, wchar_t** argv) {
  if (DriveP::Folder().empty()) {
    std::fprintf(stderr, "FENTEST_PDRIVE is not set: run through scripts/bench.sh\n");
    return 2;
  }
  const int dataFiles = 2000, runs = 3;
  if (argc == 3) {
    const std::wstring mode = argv[1];
    const int clients = _wtoi(argv[2]);
    if (mode == L"steps") StepTimes(clients, dataFiles);
    else if (mode == L"wizard") std::printf("wizard %d clients: %.3f s\n", clients, WizardRun(clients, dataFiles).seconds);
    else if (mode == L"raw") std::printf("raw copy %d clients: %.3f s\n", clients, RawCopy(clients, dataFiles).seconds);
    else return 2;
    CleanUp();
    return 0;
  }
  double wizard200 = 0;
  std::printf("master run: 9 logo files per client, %d files in the data folder, median of %d runs\n",
              dataFiles, runs);
  std::printf("%8s %8s %12s %12s %8s\n", "clients", "files", "wizard s", "raw copy s", "ratio");
  for (int clients : {200, 400}) {
    std::vector<double> wizard, raw;
    size_t files = 0;
    for (int r = 0; r < runs; ++r) {
      const Run w = WizardRun(clients, dataFiles), c = RawCopy(clients, dataFiles);
      RequireSameFiles(w, c, clients);
      files = w.files.size();
      wizard.push_back(w.seconds);
      raw.push_back(c.seconds);
    }
    double w = Median(wizard), c = Median(raw);
    std::printf("%8d %8zu %12.3f %12.3f %8.2f\n", clients, files, w, c, w / c);
    if (clients == 200) wizard200 = w;
    else std::printf("wizard 400 / wizard 200: %.2f\n", w / wizard200);
  }
  CleanUp();
  return 0;
}
