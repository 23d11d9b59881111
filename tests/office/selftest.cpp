// The simulator's own parts, without Wine: what it writes and reads back,
// what it draws from a seed, how it judges a run, how it shrinks. A checker
// that misses a lost token would let every history pass.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/office/Actions.h"
#include "tests/office/Files.h"
#include "tests/office/Invariants.h"
#include "tests/office/Shrinker.h"
#include "tests/office/World.h"

namespace office {
namespace {

// ---- actions -------------------------------------------------------------

TEST(Actions, EveryKindOfActionReadsBackAsItIsWritten) {
  // The test compares text, so each line must be in exactly the form Format writes. "master PC1"
  // and "master PC1 kill:0" stand side by side because a kill after zero files must not be taken
  // for no kill.
  const char* const lines[] = {
      "master PC1",
      "master PC1 kill:0",
      "master-again PC1 kill:6",
      "follow PC2 ja",
      "follow PC3 nein kill:2",
      "pruefen PC1 master",
      "pruefen PC2 folge nein",
      "undo PC3",
      "undo PC2 zurueck",
      "p-grow c0 doku #1",
      "p-change c2 projekt #12",
      "p-doc-edit c1 d3 #4",
      "p-doc-add c0 #5",
      "p-doc-delete c1 d0",
      "c-work PC1 c0 doku #6",
      "c-work PC1 c2 d1 #7",
      "settings PC2 c1 #8",
      "sync PC3 c0 projekt #9",
  };
  for (const char* line : lines) {
    Action action;
    std::string error;
    // Stops the test at the first line that is refused, since action then holds nothing worth
    // formatting.
    ASSERT_TRUE(Parse(line, action, error)) << line << ": " << error;
    EXPECT_EQ(Format(action), line);
  }
}

TEST(Actions, ALineThatIsNoActionIsRefusedWithItsReason) {
  struct Row {
    const char* line;
    const char* reason;
  };
  // Each row has one fault and part of the message it must give. The last is a valid undo with one
  // word too many, which shows that Parse reads to the end of the line.
  const Row rows[] = {
      {"", "empty"},
      {"mastr PC1", "unknown action"},
      {"follow PC2 vielleicht", "ja or nein"},
      {"master PC4", "no PC4"},
      {"p-grow c0 doku", "#<number>"},
      {"sync PC2 c0 tabelle #3", "doku or projekt"},
      {"master PC1 sofort", "kill:<number>"},
      {"undo PC1 zurueck jetzt", "left over"},
  };
  for (const Row& row : rows) {
    Action action;
    std::string error;
    EXPECT_FALSE(Parse(row.line, action, error)) << row.line;
    // Only a part of the message is looked for, so its wording may change around the reason.
    EXPECT_NE(error.find(row.reason), std::string::npos) << row.line << ": " << error;
  }
}

// ---- the generator -------------------------------------------------------

TEST(Generator, ASeedDrawsItsHistoryAgainAndSeedsDrawDifferentOnes) {
  std::set<std::string> histories;
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    const std::vector<Action> actions = Generate(seed, 3);
    // Drawing twice within one process shows up a generator that carries state from one call to
    // the next; a row's seed would then no longer stand for its history.
    EXPECT_EQ(FormatList(Generate(seed, 3)), FormatList(actions)) << "seed " << seed;
    EXPECT_GE(actions.size(), 8u);
    EXPECT_LE(actions.size(), 15u);
    // A row is the text of a list: it must read back to the same list.
    std::vector<Action> back;
    std::string error;
    ASSERT_TRUE(ParseList(FormatList(actions), back, error)) << error;
    EXPECT_EQ(FormatList(back), FormatList(actions));
    // Each write has a token of its own.
    std::set<int> tokens;
    // Token 0 marks an action without a write. Many actions share it, so it is left out of the
    // check for duplicates.
    for (const Action& a : actions)
      if (a.token) {
        // If two writes shared a token, losing one of them would go unseen as long as the other
        // was still there.
        EXPECT_TRUE(tokens.insert(a.token).second) << "seed " << seed << ": #" << a.token;
      }
    histories.insert(FormatList(actions));
  }
  // Neighbouring seeds once drew the same history shifted by one action.
  EXPECT_EQ(histories.size(), 60u);
  for (const std::string& h : histories) EXPECT_EQ(histories.count(h), 1u);
}

TEST(Generator, TheSeedsReachEverySequenceTheFaultsCameFrom) {
  // Over a few hundred seeds every kind of action happens, and so do the
  // sequences of the faults found so far.
  std::set<std::string> seen;
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    const std::vector<Action> actions = Generate(seed, 3);
    // Both flags speak of earlier actions only: they are updated at the end of the loop body, so
    // that a run does not count as its own predecessor.
    bool masterDone = false, followed = false;
    for (const Action& a : actions) {
      const std::string text = Format(a);
      seen.insert(text.substr(0, text.find(' ')));
      // Whatever is killed and is not a follow run is booked as a killed master, so master-again
      // counts here too.
      if (Killed(a)) seen.insert(a.verb == Verb::Follow ? "killed follow" : "killed master");
      if (a.verb == Verb::MasterAgain && followed) seen.insert("master again after a follow run");
      if (a.verb == Verb::WorkOnC && masterDone) seen.insert("master PC works on C: after its run");
      if (a.verb == Verb::Follow && followed) seen.insert("follow again");
      // A killed run does not set the flag, as the sequences looked for need a master run that
      // came to its end.
      masterDone = masterDone || (a.verb == Verb::Master && !Killed(a));
      followed = followed || (a.verb == Verb::Follow && !Killed(a) && a.pc == 1);
    }
  }
  // If a change to the generator makes one of these too rare for 300 seeds, this fails and names
  // it, where random runs would just stop finding such faults.
  for (const char* wanted :
       {"master", "master-again", "follow", "pruefen", "undo", "p-grow", "p-change", "p-doc-edit", "p-doc-add",
        "p-doc-delete", "c-work", "settings", "sync", "killed follow", "killed master",
        "master again after a follow run", "master PC works on C: after its run", "follow again"})
    EXPECT_TRUE(seen.count(wanted)) << wanted;
}

// ---- the shrinker --------------------------------------------------------

TEST(Shrinker, KeepsOnlyTheActionsThatTheFailureNeeds) {
  std::vector<Action> history;
  std::string error;
  ASSERT_TRUE(ParseList(
      "master PC1; p-grow c0 doku #1; follow PC2 ja; settings PC3 c1 #2; c-work PC1 c0 doku #3; pruefen PC2 folge "
      "ja; master-again PC1; follow PC3 nein; undo PC2",
      history, error))
      << error;
  // Fails when the master, the office's write on P:, the master PC's write
  // on C: and the master again happen in this order: the lost-on-P: fault.
  const std::vector<std::string> needed = {"master PC1", "p-grow c0 doku #1", "c-work PC1 c0 doku #3",
                                           "master-again PC1"};
  int replays = 0;
  // Looks for the needed actions in their order and ignores what stands between them. Without
  // "p-grow c0 doku #1" the search waits at next = 1 to the end of the list and returns false, so
  // Shrink has to keep that action.
  const FailsTheSameWay fails = [&](const std::vector<Action>& list) {
    ++replays;
    size_t next = 0;
    for (const Action& a : list)
      if (next < needed.size() && Format(a) == needed[next]) ++next;
    return next == needed.size();
  };
  const std::vector<Action> shrunk = Shrink(history, fails, 100);
  std::vector<std::string> texts;
  for (const Action& a : shrunk) texts.push_back(Format(a));
  // Comparing the whole list checks three things at once: the four needed actions are there, the
  // five others are gone, and the order is unchanged.
  EXPECT_EQ(texts, needed);
  EXPECT_LE(replays, 100);
  // Without replays left the history stays as it is.
  EXPECT_EQ(FormatList(Shrink(history, fails, 0)), FormatList(history));
}

// ---- files ---------------------------------------------------------------

TEST(Files, TokensAreFoundWholeAndOnlyWhole) {
  const std::string bytes = "Buchung TOKEN-3-14\r\nTOKEN-3-2 TOKEN-3- TOKEN-x TOKEN-12-7-9";
  // "TOKEN-3-14" must not be cut to "TOKEN-3-1", and "TOKEN-12-7-9" ends after its second number.
  // "TOKEN-3-" and "TOKEN-x" lack a number and give nothing.
  EXPECT_EQ(TokensIn(bytes), (std::vector<std::string>{"TOKEN-3-14", "TOKEN-3-2", "TOKEN-12-7"}));
}

// Where a killed run is killed: after so many files of robocopy's log. The
// stand-in's lines and the real tool's, folders and files on the target
// only left out.
TEST(Files, RobocopysLogCountsTheFilesItCopies) {
  const std::string log =
      "\r\n  Source : C:\\Voro4000Data\r\n    Dest : p:\\Voro4000Data\r\n\r\n"
      "\t    New File  \t\t           6\td1.txt\n"             // the stand-in
      "\t  New Dir          2\tC:\\Voro4000Data\\Firma\\\r\n"  // a folder
      "\t    Newer     \t\t        1024\tDoku.3db\r\n"         // the real tool
      "\t*EXTRA File \t\t         123\tNeu 1.txt\r\n"          // on the target only
      "\t\t\t   3\tC:\\Voro4000Data\\Firma\\Stammdaten\\\r\n"
      "ERROR 5 (0x00000005) Copying File C:\\x\r\n"
      "\r\n------------------------------------------------------------------------------\r\n"
      "    Files :         2         2         0         0         0         1\r\n";
  // The two are d1.txt and Doku.3db. The folder, error and summary lines hold numbers as well and
  // must not raise the count, or a kill would come too early.
  EXPECT_EQ(FilesCopiedIn(log), 2);
  // The same log written as UTF-16 (/UNILOG).
  std::string wide = "\xFF\xFE";
  // After the byte order mark each character gets a zero byte, which is UTF-16 little-endian for
  // plain ASCII text like this log. Adding '\0' as a char matters, because a zero inside a string
  // literal would end it.
  for (char c : log) wide += std::string(1, c) + '\0';
  EXPECT_EQ(FilesCopiedIn(wide), 2);
}

TEST(Files, TheRegisterIsReadAsTheProfileReaderReadsIt) {
  // Holds what a simple reader gets wrong: blanks around key and value, a key given twice, a key
  // in lower case, lines ending in a bare \n, names in ANSI bytes and a section without a path.
  const std::string reg =
      "[Firma]\r\n VoroIniPfad = C:\\Voro4000Data\\Firma \r\nVoroIniPfad=zweiter\r\n"
      "[M\xFCller & S\xF6hne]\nvoroinipfad=p:\\Voro4000Data\\Mueller\n[Leer]\r\n";
  const std::vector<RegisterEntry> entries = ReadRegister(reg);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].client, "Firma");
  // The first of the two values wins, without the blanks around it; "zweiter" is ignored.
  EXPECT_EQ(entries[0].dataFolder, "C:\\Voro4000Data\\Firma");
  // The one ANSI byte FC becomes the two UTF-8 bytes C3 BC. ReadRegister itself leaves the name in
  // ANSI, so a caller has to convert it.
  EXPECT_EQ(AnsiToUtf8(entries[1].client), "M\xC3\xBCller & S\xC3\xB6hne");
  EXPECT_EQ(entries[1].dataFolder, "p:\\Voro4000Data\\Mueller");
  // A section without the key stays in the list with an empty folder, so callers must be ready for
  // one.
  EXPECT_EQ(entries[2].dataFolder, "");
  EXPECT_EQ(BelowDrive(entries[1].dataFolder), "Voro4000Data/Mueller");
}

// ---- the checks of the invariants ------------------------------------------

// Three PCs without Wine: the folders the world looks for, nothing else.
class FakeOffice : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run at the same time apart; the remove_all below
    // clears what an earlier process with the same id left behind.
    folder_ = fs::temp_directory_path() / ("office-selftest-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    for (int n = 1; n <= 3; ++n)
      fs::create_directories(folder_ / ("pc" + std::to_string(n)) / "drive_c/users/anna");
    WriteBytes(folder_ / "Shiftra.exe", "MZ");
    // Built last, because the world looks for these folders and is given the path of the exe.
    world_ = std::make_unique<World>(folder_, folder_ / "Shiftra.exe");
  }
  void TearDown() override {
    // The world goes before its folder does, so that its destructor still finds the files in
    // place.
    world_.reset();
    fs::remove_all(folder_);
  }
  static Observation Holding(const std::string& token, const std::vector<std::string>& keys) {
    Observation seen;
    // Without keys the token is left out altogether instead of being entered with an empty list;
    // that is how these tests write "found nowhere".
    if (!keys.empty()) seen.tokens[token] = keys;
    for (const std::string& key : keys) seen.entries[key] = FileState();
    return seen;
  }

  fs::path folder_;
  std::unique_ptr<World> world_;
};

TEST_F(FakeOffice, ATokenIsLostWhenNeitherItsPcNorTheRunsPcNorPHoldsItAnyMore) {
  const std::string sync = "PC2/pTarvosSynch/SQL_DB/Firma/Doku.3db",
                    onP = "P/Voro4000Data/Firma/Stammdaten/Doku.3db";
  struct Row {
    const char* name;
    std::vector<std::string> before, after;
    int runOn;
    const char* lostFrom;  // where the lost token was; nullptr: kept
  };
  // The row "on P: only in another PC's copy" has the run on PC1 while the token goes from P: to
  // PC3. PC3 is neither the token's place nor the run's PC, so it is lost; in the next row the
  // copy is on PC1 and it is kept. Backups count as keeping a token, but one that was only in a
  // backup or a report before cannot be lost.
  const Row rows[] = {
      {"kept in a backup on its PC",
       {sync},
       {"PC2/users/anna/AppData/Roaming/Voro Sicherung/x pTarvosSynch/Doku.3db"},
       2,
       nullptr},
      {"replaced, no backup", {sync}, {}, 2, "PC2 C:\\pTarvosSynch"},
      {"on P: only in another PC's copy",
       {onP},
       {"PC3/pTarvosSynch/SQL_DB/Firma/Doku.3db"},
       1,
       "P:\\Voro4000Data"},
      {"on P:, kept on the run's PC", {onP}, {"PC1/Voro4000Data/Firma/Stammdaten/Doku.3db"}, 1, nullptr},
      {"moved on P:", {onP}, {"P/Voro4000Data/Firma/Stammdaten/Doku alt.3db"}, 2, nullptr},
      {"in a backup before: not live", {"PC2/Tarvos/Voro/Mandanten.ini.bak"}, {}, 2, nullptr},
      {"a settings file, untouched by a run on another PC",
       {"PC3/users/anna/AppData/Roaming/Voro/VoroAppData_Firma.fen"},
       {"PC3/users/anna/AppData/Roaming/Voro/VoroAppData_Firma.fen"},
       1,
       nullptr},
      {"not a report's word", {"P/Temp/Shiftra/BUERO1 x.txt"}, {}, 1, nullptr},
  };
  for (const Row& row : rows) {
    const std::vector<LostToken> lost = LostTokens(
        *world_, world_->pc(row.runOn), Holding("TOKEN-1-1", row.before), Holding("TOKEN-1-1", row.after));
    // Must be an ASSERT, since lost[0] is read below.
    ASSERT_EQ(lost.size(), row.lostFrom ? 1u : 0u) << row.name;
    if (row.lostFrom) {
      EXPECT_NE(lost[0].text.find("TOKEN-1-1 was in "), std::string::npos) << lost[0].text;
      // The place is the folder at the top, not the file: Doku.3db deep below pTarvosSynch is
      // reported as "PC2 C:\pTarvosSynch".
      EXPECT_EQ(lost[0].place, row.lostFrom) << row.name;
    }
  }
}

TEST_F(FakeOffice, ARunThatDidNotStartMayLeaveItsOwnTracesAndNothingElse) {
  struct Row {
    const char* key;
    bool excused;
  };
  // The run is on PC2, whose computer name is BUERO2. Its own reports, its entry under PCs and
  // P:\Test.txt are excused; the same kinds of file from another PC are not, nor is a copy inside
  // a dated backup folder.
  const Row rows[] = {
      {"P/Temp/Shiftra/BUERO2 2024-01-08 08-00-00.txt", true},
      {"P/Temp/Shiftra/BUERO2 2024-01-08 08-00-00 robocopy.txt", true},
      {"P/Temp/Shiftra/BUERO2 2024-01-08 08-00-00 (2).txt", true},
      {"P/Temp/Shiftra/BUERO1 2024-01-08 08-00-00.txt", false},
      {"P/Temp/Shiftra/PCs/BUERO2.txt", true},
      {"P/Temp/Shiftra/PCs/BUERO3.txt", false},
      {"P/Temp/Shiftra/MASTER PC.txt", false},
      {"P/Temp/Mandanten.ini", false},
      {"P/Test.txt", true},
      {"PC2/users/anna/AppData/Roaming/Voro Sicherung/2024-01-08 08-00-00 Shiftra-Lauf.txt", true},
      {"PC2/users/anna/AppData/Roaming/Voro Sicherung/2024-01-08 08-00-00/AktMandant.fen", false},
      {"PC2/users/anna/AppData/Local/Shiftra/BUERO2 2024-01-08 08-00-00.txt", true},
      {"PC1/users/anna/AppData/Local/Shiftra/BUERO1 2024-01-08 08-00-00.txt", false},
      {"PC2/Tarvos/Voro/Mandanten.ini.bak", false},
      {"PC2/pTarvosSynch", false},
  };
  // Stays empty, so each key below counts as newly come.
  const Observation before;
  for (const Row& row : rows) {
    Observation after;
    after.entries[row.key] = FileState();
    EXPECT_EQ(Changes(*world_, before, after, {}, &world_->pc(2)).empty(), row.excused) << row.key;
    // A check-only run excuses nothing.
    EXPECT_EQ(Changes(*world_, before, after, {}, nullptr).size(), 1u) << row.key;
  }
  // A file that changed counts as much as one that came or went.
  Observation was, now;
  // The two states differ in their last value only, so a change that leaves the size at 10 must be
  // noticed as well.
  was.entries["PC2/Tarvos/Voro/Mandanten.ini"] = {false, 10, 1};
  now.entries["PC2/Tarvos/Voro/Mandanten.ini"] = {false, 10, 2};
  EXPECT_EQ(Changes(*world_, was, now, {}, &world_->pc(2)),
            std::vector<std::string>{"changed PC2 C:\\Tarvos\\Voro\\Mandanten.ini"});
  // The file is gone from the second observation, yet nothing is reported: a list of prefixes
  // limits the comparison to keys that start with one of them, and this key is on PC2. An empty
  // list, as above, compares everything.
  EXPECT_EQ(Changes(*world_, now, Observation(), {"PC1/"}, nullptr), std::vector<std::string>{});
}

TEST_F(FakeOffice, AFollowRunThatGotThroughLeavesThePcHoldingWhatPHolds) {
  const Pc& pc = world_->pc(2);
  const fs::path p = world_->P();
  const std::string reg = "[Firma]\r\nVoroIniPfad=p:\\Voro4000Data\\Firma\r\npCloud=1\r\n";
  // Sets up pairs that must agree: the register, each database in Stammdaten with its copy below
  // SQL_DB, and the settings file in Temp\Voro with the PC's own.
  WriteBytes(p / "Temp/Mandanten.ini", reg);
  WriteBytes(p / "Voro4000Data/Firma/Stammdaten/Doku.3db", "Doku");
  WriteBytes(p / "Voro4000Data/Firma/Stammdaten/Projekt.3db", "Projekt");
  WriteBytes(p / "Temp/Voro/VoroAppData_Firma.fen", "[Logo1]\r\n");
  WriteBytes(pc.Register(), reg);
  WriteBytes(pc.SyncDatabases() / "Firma/Doku.3db", "Doku");
  WriteBytes(pc.SyncDatabases() / "Firma/Projekt.3db", "Projekt");
  WriteBytes(pc.Settings() / "VoroAppData_Firma.fen", "[Logo1]\r\n");
  // Serves as both before and after in the first check, and later as the state before the files
  // were changed.
  const Observation same = world_->Observe();
  EXPECT_EQ(FollowDifferences(*world_, pc, true, same, same), std::vector<std::string>{});

  WriteBytes(pc.SyncDatabases() / "Firma/Projekt.3db", "Projekt alt");
  WriteBytes(pc.Settings() / "VoroAppData_Firma.fen", "[Logo1]\r\nPfad=alt\r\n");
  const std::vector<std::string> differ = FollowDifferences(*world_, pc, true, same, world_->Observe());
  // Doku.3db and the register still agree, so just the two files changed above may be named, the
  // database ahead of the settings.
  ASSERT_EQ(differ.size(), 2u);
  EXPECT_EQ(
      differ[0],
      "PC2 C:\\pTarvosSynch\\SQL_DB\\Firma\\Projekt.3db is not P:\\Voro4000Data\\Firma\\Stammdaten\\Projekt.3db");
  EXPECT_NE(differ[1].find("VoroAppData_Firma.fen is not P:\\Temp\\Voro\\VoroAppData_Firma.fen"),
            std::string::npos);
  // Settings kept ("nein"): the PC's own settings must not have changed.
  const std::vector<std::string> kept = FollowDifferences(*world_, pc, false, same, world_->Observe());
  // Still two: the database is held against P: whatever the answer on settings was, while the
  // settings file is now measured against its own state in same, from which it has changed.
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_NE(kept[1].find("settings kept (/einstellungen:nein), yet changed"), std::string::npos) << kept[1];
}

}  // namespace
}  // namespace office
