// Lays out the demo installation:
//   demo-setup PROGRAM APPDATA DATAROOT IMAGEROOT [SECOND_PROGRAM]
// SECOND_PROGRAM, the follow machine's program folder, gets a local register
// of its own (the same clients, before the hand-over).
#include <windows.h>

#include <cstdio>

#include "Installation.h"
#include "Sandbox.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: demo-setup PROGRAM APPDATA DATAROOT IMAGEROOT [SECOND_PROGRAM]\n");
    return 2;
  }
  fentest::InstallationSpec spec;
  spec.programFolder = argv[1];
  spec.appData = argv[2];
  spec.dataRoot = argv[3];
  spec.imageRoot = argv[4];
  spec.clients = fentest::DefaultClients();
  spec.extraDataFiles = 12;
  fentest::MakeInstallation(spec);
  if (argc > 5) {
    fentest::MakeFolders(argv[5]);
    CopyFileW((spec.programFolder + L"\\Mandanten.ini").c_str(),
              (std::wstring(argv[5]) + L"\\Mandanten.ini").c_str(), FALSE);
  }
  std::printf("installation ready\n");
  return 0;
}
