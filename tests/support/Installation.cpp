/*
 * Writes the files of an installation from a plan: for each client the databases, extra data
 * files, logo images and a settings file, then the register and the active client. Data and image
 * paths both go through ClientFolder, so the paths in the ini texts match the files on disk.
 * WriteBytes creates the folders on the way.
 */
#include "tests/support/Installation.h"

#include <windows.h>

#include "fenbase/Fentext.h"
#include "tests/support/Sandbox.h"

namespace fentest {

// Entries of one section must stay next to each other, since MakeInstallation writes a header only
// when the section changes. A plan with fewer logos takes the first ones.
const FileEntry kFileEntries[9] = {
    {"Logo1", "Pfad"},         {"FussLogo1", "Pfad"},       {"Logo2", "Pfad"},
    {"RegieRechnung", "Pfad"}, {"RegieRechnung", "PfadFS"}, {"EZ", "Pfad"},
    {"ListeRap", "Pfad"},      {"ListeRap", "PfadFS"},      {"LogoAus1", "Pfad"},
};

std::vector<std::string> DefaultClients() {
  return {"Muster GmbH", "Beispiel AG", fen::Utf8ToAnsi("M\xC3\xBCller & S\xC3\xB6hne")};
}

// "A & B" becomes "A___B". Names that differ only in these characters share a folder.
std::wstring ClientFolder(const std::string& client) {
  std::wstring name = fen::ToWide(client);
  for (wchar_t& c : name)
    if (c == L'&' || c == L' ' || c == L'/') c = L'_';
  return name;
}

std::string TinyPng() {
  static const unsigned char png[] = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
      0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00,
      0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xDF, 0xC0, 0xF0, 0x1F, 0x00, 0x06, 0x80, 0x02, 0x7F,
      0x10, 0x4C, 0x1B, 0xE1, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  // The length is given because the data contains zero bytes, which would end a C string early.
  return std::string(reinterpret_cast<const char*>(png), sizeof png);
}

namespace {
std::string Ansi(const std::wstring& w) { return fen::ToAnsi(w); }
}  // namespace

void MakeInstallation(const InstallationPlan& plan) {
  std::string reg;
  std::wstring settingsDir = plan.appData + L"\\Voro";
  MakeFolders(settingsDir);
  // Ten files for three clients make 3 each with a rest of 1, so the clients get 4, 3 and 3.
  // Without clients there is no division and no extra file.
  int perClient = plan.clients.empty() ? 0 : plan.extraDataFiles / static_cast<int>(plan.clients.size());
  int rest = plan.clients.empty() ? 0 : plan.extraDataFiles % static_cast<int>(plan.clients.size());
  for (size_t c = 0; c < plan.clients.size(); ++c) {
    const std::string& client = plan.clients[c];
    std::wstring data = plan.dataRoot + L"\\" + ClientFolder(client);
    reg += "[" + client + "]\r\nVoroIniPfad=" + Ansi(data) + "\r\n";
    WriteBytes(data + L"\\Stammdaten\\Doku.3db", "Doku " + client);
    WriteBytes(data + L"\\Stammdaten\\Projekt.3db", "Projekt " + client);
    int files = perClient + (static_cast<int>(c) < rest ? 1 : 0);
    // Numbering starts again for each client, with at most a hundred files to a folder: file 250
    // is Belege\2\beleg250.dat, filled with 'q' (250 % 26 = 16).
    for (int f = 0; f < files; ++f)
      WriteBytes(data + L"\\Belege\\" + std::to_wstring(f / 100) + L"\\beleg" + std::to_wstring(f) + L".dat",
                 std::string(plan.extraFileBytes, static_cast<char>('a' + f % 26)));

    std::string settings =
        "[Allgemein]\r\nSchreibeLog=0\r\n[Daten]\r\nDatenPfad=\"" + Ansi(plan.dataRoot) + "\"\r\n";
    std::wstring images = plan.imageRoot + L"\\" + ClientFolder(client);
    std::string lastSection;
    for (int e = 0; e < 9 && e < plan.logosPerClient; ++e) {
      // The key is part of the file name because a section can occur twice: RegieRechnungPfad.png
      // and RegieRechnungPfadFS.png.
      std::wstring image =
          images + L"\\" + fen::ToWide(kFileEntries[e].section) + fen::ToWide(kFileEntries[e].key) + L".png";
      WriteBytes(image, TinyPng());
      // Entries of one section stand together: a repeated header is not read.
      if (lastSection != kFileEntries[e].section) settings += std::string("[") + kFileEntries[e].section + "]\r\n";
      lastSection = kFileEntries[e].section;
      settings += std::string(kFileEntries[e].key) + "=" + Ansi(image) + "\r\n";
    }
    // The product normalises the name into the path: a "/" in it is a folder.
    std::wstring settingsName = fen::ToWide(client);
    // Client "A/B" gets VoroAppData_A\B.fen here, while its data folder is A_B.
    for (wchar_t& ch : settingsName)
      if (ch == L'/') ch = L'\\';
    WriteBytes(settingsDir + L"\\VoroAppData_" + settingsName + L".fen", settings);
  }
  WriteBytes(plan.programFolder + L"\\Mandanten.ini", reg);
  if (!plan.clients.empty())
    WriteBytes(settingsDir + L"\\AktMandant.fen", "[Mandant]\r\naktiv=" + plan.clients[0] + "\r\n");
}

}  // namespace fentest
