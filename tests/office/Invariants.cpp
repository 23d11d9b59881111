/*
 * Compares two observations of the world, or a PC with P:, and describes each difference in a line
 * of text. Keys have the form "P/..." or "PC1/...", so the part before the first slash names the
 * drive. LostTokens follows tokens from place to place, Changes compares entries key by key, and
 * FollowDifferences reads the files themselves and uses Changes for settings that had to stay.
 * OwnTraceOfRun is the filter that keeps a run's reports and records from being taken for changes.
 */
#include "tests/office/Invariants.h"

#include <set>

#include "tests/office/Files.h"

namespace office {

namespace {

struct InvariantRow {
  Invariant invariant;
  const char* name;
};

// Read in both directions, by NameOf and by InvariantNamed, so a new invariant needs a row here;
// without one its name is "?".
const InvariantRow kInvariants[] = {
    {Invariant::Lost, "lost"},
    {Invariant::Blocked, "blocked"},
    {Invariant::ExitOneChanged, "exit-1-changed"},
    {Invariant::NotIdempotent, "not idempotent"},
    {Invariant::FollowDiffers, "follow differs"},
    {Invariant::RobocopyLeft, "robocopy left running"},
};

bool StartsWith(const std::string& text, const std::string& head) {
  // A text shorter than the head compares as unequal, so no length check is needed.
  return text.compare(0, head.size(), head) == 0;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

const char* NameOf(Invariant invariant) {
  for (const InvariantRow& row : kInvariants)
    if (row.invariant == invariant) return row.name;
  return "?";
}

// On an unknown name the result is false and `invariant` keeps its value.
bool InvariantNamed(const std::string& name, Invariant& invariant) {
  for (const InvariantRow& row : kInvariants)
    if (name == row.name) {
      invariant = row.invariant;
      return true;
    }
  return false;
}

std::vector<LostToken> LostTokens(const World& world, const Pc& run, const Observation& before,
                                  const Observation& after) {
  // "PC2/users/a.txt" gives "PC2".
  auto drive = [](const std::string& key) { return key.substr(0, key.find('/')); };
  std::vector<LostToken> lost;
  for (const auto& [token, keys] : before.tokens) {
    // Drives on which a find counts as kept: P:, the run's PC and, added below, each PC that held
    // the token in a live file. With a run on PC1 and the token live on PC2, a copy found only on
    // PC3 does not save it.
    std::set<std::string> kept = {"P", "PC" + std::to_string(run.number)};
    std::vector<std::string> live;
    for (const std::string& key : keys)
      if (world.Live(key)) {
        live.push_back(key);
        kept.insert(drive(key));
      }
    // A token that was only in places the office does not work with cannot be lost.
    if (live.empty()) continue;
    auto now = after.tokens.find(token);
    bool there = false;
    // The token may be in any file on a kept drive, live or not, so a backup is enough.
    for (size_t i = 0; now != after.tokens.end() && i < now->second.size() && !there; ++i)
      there = kept.count(drive(now->second[i])) != 0;
    if (there) continue;
    std::string was;
    for (const std::string& key : live) was += (was.empty() ? "" : ", ") + World::Show(key);
    std::string elsewhere;
    for (size_t i = 0; now != after.tokens.end() && i < now->second.size(); ++i)
      elsewhere += (elsewhere.empty() ? "" : ", ") + World::Show(now->second[i]);
    const std::string first = live.front();
    // The place is the key up to its second slash: "P/Data/a/b.ini" gives "P/Data". A key without
    // a second slash is used whole.
    lost.push_back(
        {token, World::Show(first.substr(0, first.find('/', first.find('/') + 1))),
         token + " was in " + was + "; after the run it is " +
             (elsewhere.empty() ? std::string("nowhere") : "only in " + elsewhere + " (another PC's copy)")});
  }
  return lost;
}

bool OwnTraceOfRun(const World& world, const Pc& pc, const std::string& key) {
  (void)world;
  const std::string onP = "P/Temp/Shiftra/";
  if (key == "P/Test.txt" || key == "P/Temp" || key == "P/Temp/Shiftra" || key == "P/Temp/Shiftra/PCs")
    return true;
  // The space after the name keeps "PC1" from matching the report of a "PC10". Only files directly
  // in this folder qualify, not those in its subfolders.
  if (StartsWith(key, onP + pc.name + " ") && EndsWith(key, ".txt") &&
      key.find('/', onP.size()) == std::string::npos)
    return true;
  if (key == onP + "PCs/" + pc.name + ".txt" || key == onP + "PCs/" + pc.name + ".txt.tmp") return true;
  const std::string home = "PC" + std::to_string(pc.number) + "/users/" + pc.user + "/AppData/";
  const std::string records = home + "Roaming/Voro Sicherung";
  // The folder and the run records directly in it are excused; anything else below it still counts
  // as a change.
  if (key == records) return true;
  if (StartsWith(key, records + "/") && EndsWith(key, " Shiftra-Lauf.txt") &&
      key.find('/', records.size() + 1) == std::string::npos)
    return true;
  // Here the whole tree is excused.
  return key == home + "Local/Shiftra" || StartsWith(key, home + "Local/Shiftra/");
}

std::vector<std::string> Changes(const World& world, const Observation& before, const Observation& after,
                                 const std::vector<std::string>& scope, const Pc* ownOf) {
  auto counts = [&](const std::string& key) {
    // Comes before the scope, so an own trace is excused even where the scope names its folder.
    if (ownOf && OwnTraceOfRun(world, *ownOf, key)) return false;
    if (scope.empty()) return true;
    for (const std::string& head : scope)
      if (StartsWith(key, head)) return true;
    return false;
  };
  std::vector<std::string> changes;
  // This pass finds what was removed or changed, the next one what was added; a renamed file
  // therefore gives two lines.
  for (const auto& [key, state] : before.entries) {
    if (!counts(key)) continue;
    auto now = after.entries.find(key);
    if (now == after.entries.end())
      changes.push_back("removed " + World::Show(key));
    else if (!(now->second == state))
      changes.push_back("changed " + World::Show(key));
  }
  for (const auto& [key, state] : after.entries)
    if (counts(key) && !before.entries.count(key))
      changes.push_back("added " + World::Show(key) + (state.folder ? "\\" : ""));
  return changes;
}

std::vector<std::string> FollowDifferences(const World& world, const Pc& pc, bool fetched,
                                           const Observation& before, const Observation& after) {
  std::vector<std::string> differ;
  const fs::path published = world.P() / "Temp" / "Mandanten.ini";
  // A missing register reads as empty: the PC's must then be empty or missing too, and there are
  // no clients to compare.
  const std::string reg = ReadBytes(published);
  if (ReadBytes(pc.Register()) != reg)
    differ.push_back(World::Show(pc.Key(pc.Register())) + " is not P:\\Temp\\Mandanten.ini");
  for (const RegisterEntry& entry : ReadRegister(reg)) {
    // The register's path is ANSI and in Windows form: "P:\Voro\Muster" becomes "Voro/Muster", and
    // the folder on the PC is its last part, "Muster". Without a slash rfind gives npos, and npos
    // + 1 is 0, which takes the whole path.
    const std::string below = AnsiToUtf8(BelowDrive(entry.dataFolder));
    const std::string folder = below.substr(below.rfind('/') + 1);
    for (const char* database : {"Doku.3db", "Projekt.3db"}) {
      const fs::path there = world.P() / below / "Stammdaten" / database;
      const fs::path here = pc.SyncDatabases() / folder / database;
      // A database that P: does not have asks nothing of the PC.
      if (!IsFile(there)) continue;
      // IsFile is needed because a missing file reads as empty and would equal an empty database
      // on P:.
      if (!IsFile(here) || ReadBytes(here) != ReadBytes(there))
        differ.push_back(World::Show(pc.Key(here)) + " is not " +
                         World::Show("P/" + fs::relative(there, world.P()).generic_string()));
    }
  }
  if (fetched) {
    // Goes by P:'s files only, so extra files among the PC's settings are no difference.
    for (const std::string& file : SortedFiles(world.P() / "Temp" / "Voro"))
      if (ReadBytes(pc.Settings() / file) != ReadBytes(world.P() / "Temp" / "Voro" / file))
        differ.push_back(World::Show(pc.Key(pc.Settings() / file)) + " is not P:\\Temp\\Voro\\" + file);
  } else {
    // Without fetching, the PC's settings are measured against their own state before the run, and
    // no trace is excused.
    for (const std::string& change : Changes(world, before, after, {pc.Key(pc.Settings()) + "/"}, nullptr))
      differ.push_back("settings kept (/einstellungen:nein), yet " + change);
  }
  return differ;
}

}  // namespace office
