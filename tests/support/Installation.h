// Builds a sandbox installation of the product on real files: a program folder
// with the client register, data folders with their databases, per-user
// settings whose logo entries name real image files.
#pragma once
#include <string>
#include <vector>

namespace fentest {

struct InstallationPlan {
  std::wstring programFolder;        // gets Mandanten.ini
  std::wstring appData;              // %APPDATA%: gets Voro\VoroAppData_*.fen and AktMandant.fen
  std::wstring dataRoot;             // the clients' data folders lie below it
  std::wstring imageRoot;            // the logo files lie below it
  std::vector<std::string> clients;  // ANSI names
  int logosPerClient = 9;            // 0 to 9 of the nine file entries
  int extraDataFiles = 0;            // more files in the data folders, spread over the clients
  size_t extraFileBytes = 512;       // the size of each
};

std::vector<std::string> DefaultClients();
// The folder name of a client's data folder below dataRoot.
std::wstring ClientFolder(const std::string& client);
void MakeInstallation(const InstallationPlan& plan);

// The nine (section, key) file entries of a settings file, in their order.
struct FileEntry {
  const char* section;
  const char* key;
};
extern const FileEntry kFileEntries[9];

// A valid 1x1 PNG.
std::string TinyPng();

}  // namespace fentest
