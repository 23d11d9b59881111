#pragma once
#include <string>
#include <vector>

// The client register (Mandanten.fxt or Mandanten.ini in the program folder)
// and the user's active client (%APPDATA%\Voro\AktMandant.fen).
class IniMandant {
 public:
  IniMandant();

  std::string ReadEntry(const std::string& client, const std::string& key) const;
  int ClientCount() const;
  // Replaces the list's content with the section names, in file order.
  void ListClients(std::vector<std::string>& list) const;
  std::string ActiveClientFile() const;
  // Writes the first client as active when none is recorded yet.
  std::string ActiveClient() const;
  // May write the fallback into the register; a refused write throws IniWriteError.
  std::string ClientDataFolder(const std::string& client);
  std::string ClientFolderName(const std::string& client);

  const std::string& RegisterFile() const { return RegisterPath; }

 private:
  std::string RegisterPath;
  std::string DataFolder;
};
