// The office simulator: random months of work and runs on three PCs,
// checked after every step against what must never happen. A failing
// history is printed by its seed, shrunk to the fewest actions that still
// fail the same way, and kept as a regression row, which every later run
// replays first.
//
//   office [--seed N] [--histories K]     random histories from seed N on
//   office --ci                           the regression rows, then the CI seeds
//   office --replay "seed N: ACTIONS"     one history, as a row writes it
//
// scripts/simulate.sh builds it, prepares the three prefixes and their wine
// servers, and passes the paths.
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/office/Actions.h"
#include "tests/office/Files.h"
#include "tests/office/History.h"
#include "tests/office/Shrinker.h"
#include "tests/office/World.h"

namespace office {
namespace {

// Turns the command line into a list of entries, each a seed with its actions, and runs them one
// after another in a single World. Simulate builds that list from one replay, or from the rows and
// then the seeds. Each result is added to the totals and held against the expected list, where an
// unlisted failure and a listed one that stays away both fail the program. New failures of random
// seeds go through Shrink, with Signature telling one failure from another, and are appended as
// rows that ParseRow can read back. Errors in arguments or files travel as exceptions to main.
struct Options {
  fs::path office = "build/x86_64/office";
  fs::path shiftra = "build/x86_64/shiftra/Shiftra.exe";
  fs::path rows = "tests/office/regression.txt";
  fs::path expected = "tests/office/expected-failures.txt";
  fs::path ciSeeds = "tests/office/ci-seeds.txt";
  fs::path keep;  // where new rows go; default: the rows file
  std::uint64_t seed = 1;
  int histories = 10;
  bool ci = false;
  bool withRows = true;
  bool shrink = true;
  bool list = false;       // only print the histories the seeds make
  bool realTimes = false;  // the office's writes keep their real times
  int shrinkBudget = 40;
  // When this is set, the rows, the seeds and the expected list are not read at all.
  std::string replay;
};

const char kUsage[] =
    "usage: office [--seed N] [--histories K] [--ci] [--replay \"seed N: ACTIONS\"]\n"
    "              [--office DIR] [--shiftra EXE] [--rows FILE] [--expected FILE] [--ci-seeds FILE]\n"
    "              [--keep FILE] [--no-rows] [--no-shrink] [--shrink-budget N] [--list] [--real-times]\n"
    "--list prints the history of each seed without running it; --real-times lets the office's\n"
    "writes keep their own times (a drive P: that keeps no set time).\n";

// One history to run: a regression row (named) or a seed's random one.
struct Entry {
  std::string label;  // "row NAME" or "seed N": how the expected list names it
  std::string name;   // a row's name
  // A row keeps the seed it was found with even after its actions were shrunk, because
  // PlanFor(seed) is asked again for the size of drive P:.
  std::uint64_t seed = 0;
  std::vector<Action> actions;
};

// Blank text is handled too: the first erase empties it, then npos + 1 wraps to 0 and the second
// erase has nothing left to remove.
std::string Trim(std::string text) {
  text.erase(0, text.find_first_not_of(" \t\r\n"));
  text.erase(text.find_last_not_of(" \t\r\n") + 1);
  return text;
}

// "NAME: seed N: ACTIONS" (NAME and its colon may be left out).
bool ParseRow(const std::string& line, Entry& entry, std::string& error) {
  const std::string mark = "seed ";
  // The blank in the mark matters. In "lost-at-undo-seed7: seed 7: undo PC2" the "seed7" inside
  // the name does not match, so the split falls at the second "seed".
  const size_t at = line.find(mark);
  // A missing mark passes its npos on to colon, so the one test below covers both a missing mark
  // and a missing colon.
  const size_t colon = at == std::string::npos ? at : line.find(':', at);
  if (colon == std::string::npos) {
    error = "a row is \"NAME: seed N: ACTIONS\": " + line;
    return false;
  }
  entry.name = Trim(line.substr(0, at));
  if (!entry.name.empty() && entry.name.back() == ':')
    entry.name = Trim(entry.name.substr(0, entry.name.size() - 1));
  // Text that does not start with a number throws here instead of filling error; the exception
  // ends in main with exit code 2.
  entry.seed = std::stoull(line.substr(at + mark.size(), colon - at - mark.size()));
  // The expected list is looked up by this exact text, so a change of its form must be made in
  // that file as well.
  entry.label = entry.name.empty() ? "seed " + std::to_string(entry.seed) : "row " + entry.name;
  return ParseList(line.substr(colon + 1), entry.actions, error);
}

std::vector<Entry> ReadRows(const fs::path& file) {
  std::vector<Entry> rows;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    Entry entry;
    std::string error;
    // One unreadable row stops the whole run, so a mistyped row cannot drop out of the regression
    // unnoticed.
    if (!ParseRow(line, entry, error)) throw std::runtime_error(file.string() + ": " + error);
    rows.push_back(entry);
  }
  return rows;
}

std::vector<std::uint64_t> ReadSeeds(const fs::path& file) {
  std::vector<std::uint64_t> seeds;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    // Without a '#', find gives npos and substr keeps the whole line. A line may hold several
    // seeds, parted by blanks.
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    for (std::string word; words >> word;) seeds.push_back(std::stoull(word));
  }
  return seeds;
}

// "row NAME: lost, not idempotent" / "seed N: blocked"
std::map<std::string, std::set<Invariant>> ReadExpected(const fs::path& file) {
  std::map<std::string, std::set<Invariant>> expected;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    line = Trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    // The last colon splits the line, so a label may have colons of its own.
    const size_t colon = line.rfind(':');
    if (colon == std::string::npos) throw std::runtime_error(file.string() + ": \"" + line + "\" has no colon");
    // Lines with the same label add to one set. A label with nothing after its colon gets an empty
    // set, which expects no failure.
    std::set<Invariant>& kinds = expected[Trim(line.substr(0, colon))];
    std::istringstream names(line.substr(colon + 1));
    for (std::string name; std::getline(names, name, ',');) {
      Invariant invariant;
      if (!InvariantNamed(Trim(name), invariant))
        throw std::runtime_error(file.string() + ": no invariant \"" + Trim(name) + "\"");
      kinds.insert(invariant);
    }
  }
  return expected;
}

// How a failure is told apart from another when shrinking: the invariant,
// and the kind of action (or the settling) where it broke.
std::string Signature(const Violation& v) {
  // Only the first word of the action counts: "undo PC2 zurueck" and "undo PC3" both give "undo".
  // Shrinking may therefore end on another PC's action of the same kind, but not on another cause.
  return std::string(NameOf(v.invariant)) + " at " + v.actionText.substr(0, v.actionText.find(' ')) +
         (v.cause.empty() ? "" : " (" + v.cause + ")");
}

// A row's name: the signature's invariant and place, in letters and dashes.
std::string Slug(const Violation& v) {
  // An invariant named "not idempotent" that breaks at "follow PC2 ja" gives
  // "not-idempotent-at-follow". With no blanks or colons in it, the name cannot disturb ParseRow's
  // search.
  std::string slug;
  for (char c : std::string(NameOf(v.invariant)) + " at " + v.actionText.substr(0, v.actionText.find(' ')))
    slug += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
  return slug;
}

// Sums over the histories of the main loop; skipped ones and the replays made while shrinking are
// not added.
struct Totals {
  int histories = 0, runs = 0, lost = 0, blocked = 0, exitOneChanged = 0, notIdempotent = 0, other = 0;
  void Add(const HistoryResult& r) {
    ++histories;
    runs += r.runs;
    lost += r.lost;
    blocked += r.blocked;
    exitOneChanged += r.exitOneChanged;
    notIdempotent += r.notIdempotent;
    other += r.other;
  }
};

bool ParseOptions(int argc, char** argv, Options& o) {
  using Set = std::function<void(const std::string&)>;
  const std::map<std::string, Set> values = {
      {"--office", [&](const std::string& v) { o.office = v; }},
      {"--shiftra", [&](const std::string& v) { o.shiftra = v; }},
      {"--rows", [&](const std::string& v) { o.rows = v; }},
      {"--expected", [&](const std::string& v) { o.expected = v; }},
      {"--ci-seeds", [&](const std::string& v) { o.ciSeeds = v; }},
      {"--keep", [&](const std::string& v) { o.keep = v; }},
      {"--seed", [&](const std::string& v) { o.seed = std::stoull(v); }},
      {"--histories", [&](const std::string& v) { o.histories = std::stoi(v); }},
      {"--shrink-budget", [&](const std::string& v) { o.shrinkBudget = std::stoi(v); }},
      {"--replay", [&](const std::string& v) { o.replay = v; }},
  };
  // Each switch carries the value it writes, since some turn an option on and others turn one off.
  const std::map<std::string, std::pair<bool*, bool>> switches = {
      {"--ci", {&o.ci, true}},     {"--no-rows", {&o.withRows, false}},    {"--no-shrink", {&o.shrink, false}},
      {"--list", {&o.list, true}}, {"--real-times", {&o.realTimes, true}},
  };
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = values.find(a);
    auto flag = switches.find(a);
    // An option that wants a value but stands last fails this test and reaches the error branch,
    // where the second lookup picks the message "wants a value".
    if (value != values.end() && i + 1 < argc) {
      value->second(argv[++i]);
    } else if (flag != switches.end()) {
      *flag->second.first = flag->second.second;
    } else {
      std::cerr << "office: " << (value != values.end() ? a + " wants a value" : "unknown argument " + a) << "\n"
                << kUsage;
      return false;
    }
  }
  // Done after the loop so that --rows counts wherever it stands: "--rows a.txt" without --keep
  // also sends new rows to a.txt.
  if (o.keep.empty()) o.keep = o.rows;
  return true;
}

int Simulate(const Options& o) {
  // A replay has nothing expected of it, so any violation makes it fail, even one the list names
  // for that seed.
  const std::map<std::string, std::set<Invariant>> expected =
      o.replay.empty() ? ReadExpected(o.expected) : std::map<std::string, std::set<Invariant>>{};

  std::vector<Entry> entries;
  if (!o.replay.empty()) {
    Entry entry;
    std::string error;
    if (!ParseRow(o.replay, entry, error)) throw std::runtime_error(error);
    entries.push_back(entry);
  } else {
    if (o.withRows)
      for (const Entry& row : ReadRows(o.rows)) entries.push_back(row);
    std::vector<std::uint64_t> seeds;
    if (o.ci) {
      seeds = ReadSeeds(o.ciSeeds);
    } else {
      // --seed 5 --histories 3 runs the seeds 5, 6 and 7. Under --ci both options are ignored.
      for (int k = 0; k < o.histories; ++k) seeds.push_back(o.seed + static_cast<std::uint64_t>(k));
    }
    for (std::uint64_t seed : seeds) {
      Entry entry;
      entry.seed = seed;
      entry.label = "seed " + std::to_string(seed);
      entry.actions = Generate(seed, static_cast<int>(PlanFor(seed).clients.size()));
      entries.push_back(entry);
    }
  }

  // Listing returns before the World is built, but the rows and the expected list have been read
  // by then, so errors in them still show.
  if (o.list) {
    for (const Entry& entry : entries)
      std::cout << (entry.name.empty() ? "" : entry.name + ": ") << "seed " << entry.seed << ": "
                << FormatList(entry.actions) << (PlanFor(entry.seed).smallDriveP ? "  [small P:]" : "") << "\n";
    return 0;
  }
  World world(o.office, o.shiftra, o.realTimes);
  HistoryRunner runner(world, std::cout);
  Totals totals;
  std::vector<std::string> failures;
  std::set<std::string> shrunk;  // signatures already kept as rows
  int knownFaults = 0;
  for (const Entry& entry : entries) {
    std::cout << "\n== " << entry.label << ": " << FormatList(entry.actions) << std::endl;
    // A skipped history leaves before the comparison below, so a failure listed for it is not
    // reported as one that did not happen.
    if (PlanFor(entry.seed).smallDriveP && geteuid() != 0) {
      std::cout << "skipped: its small drive P: is a tmpfs of its own, which only root can mount" << std::endl;
      continue;
    }
    const HistoryResult result = runner.Run(entry.seed, entry.actions);
    totals.Add(result);
    // Several violations of one invariant count once here, as the expected list names invariants
    // and not single breaks.
    std::set<Invariant> seen;
    for (const Violation& v : result.violations) seen.insert(v.invariant);
    auto listed = expected.find(entry.label);
    const std::set<Invariant> wanted = listed == expected.end() ? std::set<Invariant>{} : listed->second;
    // With "lost" listed, a history that breaks "lost" and "blocked" fails for "blocked" alone;
    // one that breaks neither fails for the missing "lost". The list thus cannot keep entries that
    // no longer hold.
    for (Invariant i : seen)
      if (!wanted.count(i)) failures.push_back(entry.label + ": " + NameOf(i));
    for (Invariant i : wanted)
      if (!seen.count(i))
        failures.push_back(entry.label + ": expected \"" + NameOf(i) + "\", which did not happen: take it off " +
                           o.expected.string());
    if (!wanted.empty()) ++knownFaults;
    // Relies on the rows standing before the seeds in entries: a random seed that later fails the
    // same way as a row is not shrunk again.
    for (const Violation& v : result.violations)
      if (!entry.name.empty()) shrunk.insert(Signature(v));
    // Only random seeds outside CI are shrunk; a replay or a row is already a chosen history, and
    // a CI run adds nothing to the rows.
    if (!o.shrink || o.ci || !o.replay.empty() || !entry.name.empty()) continue;
    for (const Violation& v : result.violations) {
      const std::string signature = Signature(v);
      // The signature is entered before shrinking, so a second violation of the same kind, in this
      // history or a later one, is passed over.
      if (!shrunk.insert(signature).second) continue;
      std::cout << "-- shrinking seed " << entry.seed << " for \"" << signature << "\"" << std::endl;
      std::ostringstream replays;
      // The replays use the same world but write to a string that is not printed, which keeps the
      // log to the real histories.
      HistoryRunner quiet(world, replays);
      const std::vector<Action> smallest = Shrink(
          entry.actions,
          [&](const std::vector<Action>& list) {
            const HistoryResult again = quiet.Run(entry.seed, list, true);
            // Another failure in the shorter list does not count, or shrinking could drift from
            // this fault to a different one.
            for (const Violation& w : again.violations)
              if (Signature(w) == signature) return true;
            return false;
          },
          o.shrinkBudget);
      const std::string name = Slug(v) + "-seed" + std::to_string(entry.seed);
      const std::string row = name + ": seed " + std::to_string(entry.seed) + ": " + FormatList(smallest);
      std::cout << "-- shrunk to " << smallest.size() << " of " << entry.actions.size() << " actions; kept in "
                << o.keep.string() << ":\n   " << row << std::endl;
      // Written as soon as it is found, so an exception in a later history does not cost the row.
      AppendBytes(o.keep, row + "\n");
    }
  }

  std::cout << "\n";
  for (const std::string& f : failures) std::cout << "FAILED " << f << "\n";
  if (knownFaults)
    std::cout << knownFaults << " histories fail as " << o.expected.string() << " expects (known faults)\n";
  if (totals.other) std::cout << totals.other << " other violations (follow differs, robocopy left running)\n";
  std::cout << "office: " << totals.histories << " histories, " << totals.runs << " runs, " << totals.lost
            << " lost, " << totals.blocked << " blocked, " << totals.exitOneChanged << " exit-1-changed, "
            << totals.notIdempotent << " not idempotent" << std::endl;
  // Known faults leave the exit code at 0; only entries in failures make it 1.
  return failures.empty() ? 0 : 1;
}

}  // namespace
}  // namespace office

int main(int argc, char** argv) {
  office::Options options;
  // 2 stands for a wrong command line or an exception, which lets a script tell it from 1, a
  // history that failed.
  try {
    if (!office::ParseOptions(argc, argv, options)) return 2;
    return office::Simulate(options);
  } catch (const std::exception& e) {
    std::cerr << "office: " << e.what() << std::endl;
    return 2;
  }
}
