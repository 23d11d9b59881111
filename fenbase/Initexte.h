#pragma once
#include <string>
#include <vector>

#include "fenbase/Fennames.h"

// The client register (Mandanten.fxt or Mandanten.ini in the program folder)
// and the user's active client (%APPDATA%\Voro\AktMandant.fen).
//
// Client names come from the register, which other people and programs may
// write (on a follow PC it comes from the cloud drive). A name that cannot
// name its settings file (ClientNameProblem) and a data folder whose last
// name cannot name a sync folder (CheckClientFolderName) get the "not found"
// answer below instead of a file outside its folder:
//   ActiveClient      empty, nothing written, *refused says why
//   ClientFolderName  empty (as for a data folder ending in "\"); callers
//                     that must tell the two apart ask CheckClientFolderName
class IniMandant {
 public:
  IniMandant();
  // Another register with the same rules, such as the published copy.
  explicit IniMandant(std::string registerFile);

  std::string ReadEntry(const std::string& client, const std::string& key) const;
  int ClientCount() const;
  // Replaces the list's content with the section names, in file order.
  void ListClients(std::vector<std::string>& list) const;
  std::string ActiveClientFile() const;
  // The recorded active client; when none is recorded, the register's first
  // client, recorded first. Empty without any client. A name that breaks
  // ClientNameProblem is neither returned nor recorded (a recorded one stays
  // as it is): the result is empty and *refused gets the name and the problem.
  std::string ActiveClient(fen::NameCheck* refused = nullptr) const;
  // May write the fallback into the register; a refused write throws IniWriteError.
  std::string ClientDataFolder(const std::string& client);
  std::string ClientFolderName(const std::string& client);
  // The last name of a data folder as ClientFolderName gives it, for a
  // caller that has the folder already.
  static std::string FolderNameOf(const std::string& dataFolder);

  // A client name must be a single name and leave room for "VoroAppData_" and ".fen".
  static fen::NameProblem ClientNameProblem(const std::string& client);
  // The last name of the client's data folder as ClientFolderName finds it,
  // but without writing anything (no fallback recorded, no log line, no
  // active client settled), and whether it can name the client's sync
  // folder. An empty name is fine: those databases go straight into the
  // database folder.
  fen::NameCheck CheckClientFolderName(const std::string& client) const;
  // The same for a data folder the caller has read from the register.
  static fen::NameCheck CheckFolderNameOf(const std::string& dataFolder);

  const std::string& RegisterFile() const { return RegisterPath; }

 private:
  std::string ActiveClientName(bool record, fen::NameCheck* refused) const;

  std::string RegisterPath;
  std::string DataFolder;
};
