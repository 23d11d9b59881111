// The office: three PCs, each a Wine prefix of its own (its own registry,
// computer name, program folder, %APPDATA% and c:\pTarvosSynch), and one
// drive P: that each prefix maps to the same folder. The world writes each
// PC's files in its drive_c and P:'s folder directly, starts the real
// Shiftra.exe with `wine` under the PC's prefix, and reads what is left.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace office {

namespace fs = std::filesystem;

struct Client {
  std::string name;    // as the product shows it (UTF-8 here, ANSI in its files)
  std::string folder;  // its data folder's name below Voro4000Data
};

// The installation of a history, drawn from its seed.
struct WorldPlan {
  std::vector<Client> clients;
  int documents = 2;  // per client, in its data folder
  // An office near the end of its cloud space: P: a drive of 64 MB, the
  // first client's data with an archive of 20 MB (a third of P:), so that
  // a second copy of the data does not fit.
  bool smallDriveP = false;
};
constexpr int kSmallDriveMegabytes = 64;
constexpr int kArchiveMegabytes = 20;
WorldPlan PlanFor(std::uint64_t seed);

struct Pc {
  int number = 0;    // 1..3
  std::string name;  // the computer name: BUERO1 ...
  fs::path prefix;
  std::string user;  // the Windows user's folder name below drive_c\users

  fs::path DriveC() const { return prefix / "drive_c"; }
  fs::path ProgramFolder() const { return DriveC() / "Tarvos" / "Voro"; }
  fs::path Register() const { return ProgramFolder() / "Mandanten.ini"; }
  fs::path AppData() const { return DriveC() / "users" / user / "AppData" / "Roaming"; }
  fs::path Settings() const { return AppData() / "Voro"; }
  fs::path LocalAppData() const { return DriveC() / "users" / user / "AppData" / "Local"; }
  fs::path DataRoot() const { return DriveC() / "Voro4000Data"; }
  fs::path SyncDatabases() const { return DriveC() / "pTarvosSynch" / "SQL_DB"; }
  // A key of this PC's file (see Observation): "PC2/<path below drive_c>".
  std::string Key(const fs::path& path) const;
};

// One file or folder as a run left it.
struct FileState {
  bool folder = false;
  std::uint64_t size = 0;
  std::uint64_t fingerprint = 0;
  bool operator==(const FileState& o) const {
    return folder == o.folder && size == o.size && fingerprint == o.fingerprint;
  }
};

// Everything of the world that a run may touch, by key: "P/<path>" for P:,
// "PC1/<path below drive_c>" for a PC (Windows' own folders left out).
struct Observation {
  std::map<std::string, FileState> entries;
  std::map<std::string, std::vector<std::string>> tokens;  // token -> the keys that hold it, in order
};

// Where a killed run is killed: once robocopy has written `files` lines of
// copied files into its log (0: as soon as the first robocopy starts). The
// stand-in robocopy is slowed down meanwhile, so that the kill lands there.
struct KillPoint {
  int files = -1;  // -1: no kill
};

struct RunOutcome {
  int code = -1;  // the exit code; -1 when killed or hung
  bool killed = false;
  bool killMissed = false;  // ended before its kill point
  bool hung = false;
  std::vector<std::string> lingering;  // the PC's Shiftra or robocopy processes left after a kill
  std::string message;                 // what the run said last ("Ergebnis: ...")
  std::string pcInReport;              // the PC the report names
};

class World {
 public:
  // office: the folder with pc1, pc2, pc3 (the prefixes) and P; shiftra:
  // the program to install on each PC. realTimes: the office's writes keep
  // the time they are made (a P: that keeps no set time would drop the
  // office's own times on P: but not on C:), and office work waits for the
  // clock instead.
  World(const fs::path& office, const fs::path& shiftra, bool realTimes = false);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Pc& pc(int number) { return pcs_[static_cast<size_t>(number - 1)]; }
  const Pc& pc(int number) const { return pcs_[static_cast<size_t>(number - 1)]; }
  const fs::path& P() const { return p_; }

  // Back to a fresh office: everything the last history left removed (not
  // the prefixes), the installation of the plan written.
  void Reset(const WorldPlan& plan);
  const WorldPlan& plan() const { return plan_; }

  // Shiftra.exe of the PC's program folder with these arguments (and a
  // report copy), under the PC's prefix.
  RunOutcome Run(const Pc& pc, const std::vector<std::string>& arguments, const KillPoint& kill);
  int runs() const { return runs_; }

  Observation Observe() const;
  // "P:\Temp\Mandanten.ini", "PC2 C:\pTarvosSynch\..." for a key.
  static std::string Show(const std::string& key);
  // A file the office works with (not a backup, not a report).
  bool Live(const std::string& key) const;
  fs::path PathOf(const std::string& key) const;

  // The office's clock. Runs take the times of what they copy; the office
  // writes hours apart, so that "newer" means what it would mean after days
  // of work.
  void NextHour();
  // A file the office has just written gets the office's time.
  void Stamp(const fs::path& file);
  // Writes as the office does: the bytes, then the office's time.
  void OfficeWrite(const fs::path& file, const std::string& bytes);

 private:
  void Install(const WorldPlan& plan);
  // P:'s folder as the plan wants it: a small drive of its own, or the
  // folder as it is.
  void MountDriveP(bool small);
  void ClearDriveP();
  void WriteBaseline(const Pc& pc) const;
  std::vector<std::string> Walk(const Pc& pc) const;
  // The PC's Shiftra and robocopy processes ("pid command line").
  std::vector<std::string> Lingering(const Pc& pc) const;
  bool RobocopyRunning(const Pc& pc) const;
  int CopiedFiles(const Pc& pc, const std::vector<std::string>& logsBefore) const;
  std::vector<std::string> RobocopyLogs(const Pc& pc) const;

  fs::path office_, shiftra_, p_, runsFolder_;
  std::vector<Pc> pcs_;
  WorldPlan plan_;
  std::int64_t clock_ = 0;
  int runs_ = 0;
  bool mounted_ = false;
  bool realTimes_ = false;
};

}  // namespace office
