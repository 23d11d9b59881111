// Master run of the wizard on a large installation against a raw copy of the
// same files. Prints figures; judges nothing.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Fentext.h"
#include "Installation.h"
#include "Main.h"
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

double WizardRun(int clients, int dataFiles) {
  Setup s = Prepare(clients, dataFiles);
  TpMainfrm form;
  form.Create();
  std::vector<std::wstring> said;
  form.SetMessageSink([&](const WizardMessage& m) {
    said.push_back(m.text);
    return IDOK;
  });
  form.pEUsername.SetText(L"Bench");
  double t0 = Now();
  form.pIStartClick();
  double t = Now() - t0;
  if (said != std::vector<std::wstring>{L"Verarbeitung OK"}) {
    std::fwprintf(stderr, L"wizard run did not complete: %ls\n", said.empty() ? L"" : said[0].c_str());
    std::exit(1);
  }
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  return t;
}

// The same files moved by hand: one robocopy of the data folder and of the
// settings, one CopyFile per logo, register and database.
double RawCopy(int clients, int dataFiles) {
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
  return Now() - t0;
}

}  // namespace

int wmain() {
  if (DriveP::Folder().empty()) {
    std::fprintf(stderr, "FENTEST_PDRIVE is not set: run through scripts/bench.sh\n");
    return 2;
  }
  const int dataFiles = 2000, runs = 3;
  double wizard200 = 0;
  std::printf("master run: 9 logo files per client, %d files in the data folder, median of %d runs\n",
              dataFiles, runs);
  std::printf("%8s %12s %12s %8s\n", "clients", "wizard s", "raw copy s", "ratio");
  for (int clients : {200, 400}) {
    std::vector<double> wizard, raw;
    for (int r = 0; r < runs; ++r) {
      wizard.push_back(WizardRun(clients, dataFiles));
      raw.push_back(RawCopy(clients, dataFiles));
    }
    double w = Median(wizard), c = Median(raw);
    std::printf("%8d %12.3f %12.3f %8.2f\n", clients, w, c, w / c);
    if (clients == 200) wizard200 = w;
    else std::printf("wizard 400 / wizard 200: %.2f\n", w / wizard200);
  }
  RemoveTree(ExeFolder() + L"benchwork");
  EmptyFolder(DriveP::Folder());
  RemoveTree(L"c:\\pTarvosSynch");
  RemoveTree(ExeFolder() + L"Mandanten.ini");
  return 0;
}
