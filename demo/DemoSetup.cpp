// Lays out the demo installation:
//   demo-setup PROGRAM APPDATA DATAROOT IMAGEROOT [SECOND_PROGRAM]
// (each may name environment variables, as %APPDATA%)
// SECOND_PROGRAM, the follow machine's program folder, gets a local register
// of its own (the same clients, before the hand-over).
#include <windows.h>

#include <cstdio>

#include "tests/support/Installation.h"
#include "tests/support/Sandbox.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: demo-setup PROGRAM APPDATA DATAROOT IMAGEROOT [SECOND_PROGRAM]\n");
    return 2;
  }
  // Arguments may name environment variables: %APPDATA%.
  auto arg = [&](int i) {
    wchar_t expanded[1024] = L"";
    ExpandEnvironmentStringsW(argv[i], expanded, 1024);
    return std::wstring(expanded);
  };
  fentest::InstallationPlan plan;
  plan.programFolder = arg(1);
  plan.appData = arg(2);
  plan.dataRoot = arg(3);
  plan.imageRoot = arg(4);
  plan.clients = fentest::DefaultClients();
  plan.extraDataFiles = 12;
  fentest::MakeInstallation(plan);
  if (argc > 5) {
    fentest::MakeFolders(arg(5));
    CopyFileW((plan.programFolder + L"\\Mandanten.ini").c_str(), (arg(5) + L"\\Mandanten.ini").c_str(), FALSE);
  }
  std::printf("installation ready\n");
  return 0;
}
