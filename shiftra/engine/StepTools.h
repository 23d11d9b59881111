// What the steps have in common: where things lie, the words of a failure,
// how the register and settings files are read. Only the engine's steps (and
// undo, for the words of a failure) use it.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "fenbase/Initexte.h"
#include "shiftra/engine/Profile.h"

namespace shiftra {

// The adjusted register on P: is also the mark of a finished master run: it
// is put there last, under a temporary name first.
inline constexpr char kPublished[] = "p:\\Temp\\Mandanten.ini";

inline constexpr char kDatabaseFolder[] = "c:\\pTarvosSynch\\SQL_DB";

// A client's folder below the database folder; an empty name is the
// database folder itself.
std::string SyncFolderOf(const std::string& folderName);

// Where the master puts a folder of this PC on P:: c:\x as p:\x, a server
// share's \\server\share\x as p:\server\share\x; no backslash at the end.
std::string CloudFolderOf(std::string folder);

// The system's own words for an error code.
std::wstring Reason(DWORD error);

// A full drive is the likeliest cause of a failed write: the message says
// what is left on the target's drive.
std::wstring SpaceLeft(const std::string& target);

struct LogoEntry {
  const char* section;
  const char* key;
};
inline constexpr LogoEntry kLogoEntries[] = {
    {"Logo1", "Pfad"},         {"FussLogo1", "Pfad"},       {"Logo2", "Pfad"},
    {"RegieRechnung", "Pfad"}, {"RegieRechnung", "PfadFS"}, {"EZ", "Pfad"},
    {"ListeRap", "Pfad"},      {"ListeRap", "PfadFS"},      {"LogoAus1", "Pfad"},
};

// What the profile reader returns for the key, taken from the one read.
std::string ValueOf(const Profile& profile, const std::string& file, const std::string& section,
                    const std::string& key);

// A profile that can be written back whole: the reader returned all of it.
bool Readable(const Profile& profile);

// A register read once for many look-ups: each look-up through the profile
// functions reads the whole file again, which grows with the clients.
class RegisterRead {
 public:
  explicit RegisterRead(const IniMandant& reg)
      : reg_(reg), file_(reg.RegisterFile()), whole_(read_.Load(file_) && Readable(read_)) {}
  std::string Entry(const std::string& client, const char* key) const;

 private:
  const IniMandant& reg_;
  std::string file_;
  Profile read_;
  bool whole_;
};

// The parts of a path between its backslashes, empty ones included; a
// backslash at the end ends the last part. Keeps no state: the sequences
// run on a worker thread.
std::vector<std::string> SplitPath(const std::string& path);

// Paths and names compare as Windows does, without regard to case.
bool SameText(const std::string& a, const std::string& b);

// Which finished master run P: holds: its adjusted register and manifest,
// byte for byte, as one text; empty without both.
std::wstring MasterRunOnP();

// A path below p:\ inside the settings the master handed over.
bool IsSettingsOnP(const std::wstring& path);

}  // namespace shiftra
