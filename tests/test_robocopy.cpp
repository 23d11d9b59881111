#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <set>

#include "fenbase/Fenhandles.h"
#include "shiftra/engine/CopyPlan.h"
#include "shiftra/engine/Robocopy.h"
#include "shiftra/engine/RobocopyLog.h"
#include "tests/support/Sandbox.h"

namespace {
using namespace fentest;

std::vector<std::wstring> ParseBack(const std::wstring& line) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(line.c_str(), &argc);
  fen::UniqueLocal owned(argv);
  return std::vector<std::wstring>(argv, argv + argc);
}

TEST(RobocopyArguments, SurviveCommandLineToArgvW) {
  const std::vector<std::wstring> arguments = {
      L"C:\\src\\",
      L"C:\\src\\\\",
      L"p:\\Voro4000Data",
      L"C:\\Program Files\\Voro Daten",
      L"\\\\server\\share\\dir\\",
      L"say \"hi\"",
      L"back\\\"slash",
      L"",
      L"  ",
      L"C:\\D\u00E4ten\\M\u00FCller & Co",
      L"/e",
      L"a\\\\b\\",
  };
  std::wstring line = shiftra::BuildCommandLine(L"C:\\windows\\system32\\robocopy.exe", arguments);
  std::vector<std::wstring> back = ParseBack(line);
  ASSERT_EQ(back.size(), arguments.size() + 1) << U8(line);
  EXPECT_EQ(back[0], L"C:\\windows\\system32\\robocopy.exe");
  for (size_t i = 0; i < arguments.size(); ++i)
    EXPECT_EQ(back[i + 1], arguments[i]) << "argument " << i << " in " << U8(line);
}

class RobocopyRun : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    log_ = Root() + L"robocopy-args.txt";
    SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_LOG", log_.c_str());
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_LOG", nullptr);
    SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_EXIT", nullptr);
    SandboxTest::TearDown();
  }
  std::wstring log_;
};

TEST_F(RobocopyRun, CopiesTheTreeFromTheSystemFolderWithBoundedRetries) {
  WriteBytes(L"p:\\Quelle\\Firma\\Stammdaten\\Doku.3db", "doku");
  WriteBytes(L"p:\\Quelle\\M\u00FCller\\a.txt", "a");
  MakeFolders(L"p:\\Quelle\\Leer");

  shiftra::RunResult r = shiftra::RunRobocopy(L"p:\\Quelle\\", L"p:\\Voro Daten");
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.exitCode, 1u);
  EXPECT_TRUE(shiftra::RobocopySucceeded(r));
  EXPECT_EQ(ListTree(L"p:\\Voro Daten"),
            (std::vector<std::string>{"Firma\\", "Firma\\Stammdaten\\", "Firma\\Stammdaten\\Doku.3db", "Leer\\",
                                      "M\xC3\xBCller\\", "M\xC3\xBCller\\a.txt"}));
  EXPECT_EQ(ReadBytes(log_), "p:\\Quelle\\|p:\\Voro Daten|/e|/R:2|/W:5\n");
  // The one in the system folder, never one that lies beside the program.
  EXPECT_EQ(
      CompareStringOrdinal(shiftra::RobocopyPath().c_str(), -1, L"C:\\windows\\system32\\robocopy.exe", -1, TRUE),
      CSTR_EQUAL)
      << U8(shiftra::RobocopyPath());
}

// robocopy's rules that the wizard relies on, which the stand-in must keep:
// with only new files (/XC /XN /XO) nothing on the target is replaced, newer,
// older or changed; without, the source replaces what differs; names the
// ANSI code page cannot hold and paths longer than MAX_PATH are copied.
TEST_F(RobocopyRun, WithOnlyNewFilesNothingThereIsReplacedAndEveryNameIsCopied) {
  std::wstring deep = L"p:\\Quelle";
  while (deep.size() < MAX_PATH) deep += L"\\Ablage " + std::to_wstring(deep.size());
  const std::wstring longPath = deep.substr(10) + L"\\Vertrag.pdf";
  struct Row {
    std::wstring name;
    const char* there;  // nullptr: not on the target
    long long later;    // seconds the target was written after its source
  } rows[] = {
      {L"Doku.3db", "im B\xC3\xBCro ge\xC3\xA4ndert", 3600},
      {L"Projekt.3db", "eine Sekunde sp\xC3\xA4ter", 1},
      {L"Alt.3db", "\xC3\xA4lter", -3600},
      {L"Gleich.3db", "Quelle Gleich.3db", 0},
      {L"\u041E\u0442\u0447\u0451\u0442.txt", nullptr, 0},
      {L"\u0141odz.txt", nullptr, 0},
      {L"Lodz.txt", nullptr, 0},
      {longPath, nullptr, 0},
  };
  for (const Row& row : rows) {
    WriteBytes(L"p:\\Quelle\\" + row.name, "Quelle " + U8(row.name));
    if (!row.there) continue;
    WriteBytes(L"p:\\Ziel\\" + row.name, row.there);
    ASSERT_TRUE(SetWrittenAfter(L"p:\\Ziel\\" + row.name, L"p:\\Quelle\\" + row.name, row.later));
  }
  for (bool onlyNew : {true, false}) {
    SCOPED_TRACE(onlyNew ? "only new files" : "every file that differs");
    shiftra::RunResult r = shiftra::RunRobocopy(L"p:\\Quelle", L"p:\\Ziel", {}, onlyNew);
    EXPECT_EQ(r.exitCode, 1u);
    for (const Row& row : rows)
      EXPECT_EQ(ReadBytes(L"p:\\Ziel\\" + row.name),
                onlyNew && row.there ? std::string(row.there) : "Quelle " + U8(row.name))
          << U8(row.name);
  }
  EXPECT_EQ(ReadBytes(log_), "p:\\Quelle|p:\\Ziel|/e|/XC|/XN|/XO|/R:2|/W:5\np:\\Quelle|p:\\Ziel|/e|/R:2|/W:5\n");
}

TEST_F(RobocopyRun, FailuresAreSeen) {
  shiftra::RunResult missing = shiftra::RunRobocopy(Root() + L"fehlt", L"p:\\x");
  EXPECT_TRUE(missing.started);
  EXPECT_EQ(missing.exitCode, 16u);
  EXPECT_FALSE(shiftra::RobocopySucceeded(missing));
  // The real tool ends its log after the error: no table.
  const std::wstring log = Root() + L"fehlt.log";
  EXPECT_EQ(shiftra::RunRobocopy(Root() + L"fehlt", L"p:\\x", log).exitCode, 16u);
  shiftra::LogFollower follower(log, 0);
  follower.Ended();
  EXPECT_TRUE(follower.Log().Summary().rows.empty());
  EXPECT_NE(ReadBytes(log).find(std::string("E\0R\0R\0O\0R\0 \0"
                                            "2\0 \0(\0",
                                            18)),
            std::string::npos);

  // robocopy's exit codes: up to 7 some kind of success, from 8 on failure.
  const struct {
    DWORD code;
    bool succeeded;
  } rows[] = {{0, true}, {1, true}, {3, true}, {7, true}, {8, false}, {9, false}, {16, false}};
  for (const auto& row : rows) {
    SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_EXIT", std::to_wstring(row.code).c_str());
    shiftra::RunResult r = shiftra::RunRobocopy(Root(), L"p:\\x");
    EXPECT_EQ(r.exitCode, row.code);
    EXPECT_EQ(shiftra::RobocopySucceeded(r), row.succeeded) << row.code;
  }

  shiftra::RunResult absent = shiftra::RunAndWait(Root() + L"kein-robocopy.exe", {L"a", L"b"});
  EXPECT_FALSE(absent.started);
  EXPECT_EQ(absent.error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(shiftra::RobocopySucceeded(absent));
}

// ---- robocopy's log ---------------------------------------------------------

// A log read as the follower reads it: in pieces of a few bytes, so that
// lines and UTF-16 characters are cut between reads.
shiftra::RobocopyLog Parsed(const std::string& bytes, unsigned codePage) {
  shiftra::LogDecoder decoder(codePage);
  shiftra::RobocopyLog log;
  std::vector<std::wstring> lines;
  for (size_t at = 0; at < bytes.size(); at += 5) decoder.Feed(std::string_view(bytes).substr(at, 5), lines);
  decoder.Finish(lines);
  for (const std::wstring& line : lines) log.Take(line);
  log.Ended();
  return log;
}

// A published log without the lines added to it ("# source: …").
std::string Published(const char* name) {
  const std::string text = ReadBytes(ExeFolder() + L"robocopy-logs\\" + FromUtf8(name));
  std::string log;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    if (text.compare(at, 2, "# ") != 0) log += text.substr(at, end - at);
    at = end;
  }
  return log;
}

std::wstring Joined(const std::array<std::wstring, 6>& columns) {
  std::wstring joined = columns[0];
  for (size_t i = 1; i < columns.size(); ++i) joined += L"|" + columns[i];
  return joined;
}

class RobocopyLogTest : public RobocopyRun {
 protected:
  // The pair every stand-in case copies: new files (one in a new folder),
  // one the same on the target, one newer than the target's, one that is
  // held open and fails; on the target an extra file and an extra folder.
  void MakePair() {
    WriteBytes(Source() + L"\\a.txt", std::string(100, 'a'));
    WriteBytes(Source() + L"\\b.dat", std::string(2000, 'b'));
    WriteBytes(Source() + L"\\sub\\c.bin", std::string(30000, 'c'));
    WriteBytes(Source() + L"\\same.txt", std::string(10, 's'));
    WriteBytes(Target() + L"\\same.txt", std::string(10, 's'));
    ASSERT_TRUE(SetWrittenAfter(Target() + L"\\same.txt", Source() + L"\\same.txt", 0));
    WriteBytes(Source() + L"\\newer.txt", std::string(50, 'n'));
    WriteBytes(Target() + L"\\newer.txt", "alt");
    ASSERT_TRUE(SetWrittenAfter(Target() + L"\\newer.txt", Source() + L"\\newer.txt", -3600));
    WriteBytes(Source() + L"\\locked.txt", std::string(20, 'l'));
    WriteBytes(Target() + L"\\extra.txt", "extra!!");
    WriteBytes(Target() + L"\\old\\x.txt", "x");
  }
  std::wstring Source() const { return Root() + L"quelle"; }
  std::wstring Target() const { return Root() + L"ziel"; }
};

// Each log -> the files it says were copied (and their bytes), the files
// that failed, and its closing table. Where a log holds every line its
// table counts, the figures must be the table's own: Copied, FAILED, and
// neither the extras nor the tries again. The published logs are the real
// tool's (English, Russian, Portuguese in the OEM code page, German console
// copies, excerpts); the stand-in's own are English and German, /LOG (OEM
// code page) and /UNILOG (UTF-16).
TEST_F(RobocopyLogTest, FilesFailuresAndTableFromEveryLog) {
  struct Case {
    const char* log;          // a published one, or what the stand-in ran
    const wchar_t* language;  // the stand-in's; nullptr: published
    std::vector<std::wstring> switches;
    bool whole;  // every file line its table counts is there
    std::uint64_t files, bytes, failed, failedBytes;
    std::uint64_t slack;                 // what sizes written like "2.0 m" leave open
    const wchar_t* headingHolds;         // nullptr: no table
    std::array<const wchar_t*, 4> rows;  // Dirs, Files, Bytes, Times; nullptr: any
  } cases[] = {
      {"02-en-tee-mt8-np-extra-newer.log",
       nullptr,
       {},
       true,
       1,
       42351,
       0,
       0,
       103,
       L"Copied",
       {L"5|5|5|0|0|0", L"41|1|40|0|0|22", L"3.60 m|41.3 k|3.55 m|0|0|401.0 k",
        L"0:00:00|0:00:00|||0:00:00|0:00:00"}},
      {"03-en-no-np-older-extra-newfile-excerpt.log",
       nullptr,
       {},
       false,
       56,
       310765,
       0,
       0,
       0,
       L"Copied",
       {L"1095|1072|23|0|0|1", L"13013|13013|0|0|0|6", L"149.39 m|149.39 m|0|0|0|184.3 k",
        L"0:00:25|0:00:22|||0:00:00|0:00:03"}},
      // One file fails with error 5 and is tried three times more; its line
      // comes again with " Повтор..." stuck to it.
      {"04-ru-mt32-np-retry-limit-extra.log",
       nullptr,
       {},
       true,
       22,
       2720987,
       1,
       538,
       115344,
       L"\u0421\u043A\u043E\u043F\u0438\u0440\u043E\u0432\u0430\u043D\u043E",
       {L"96|93|92|0|0|1", L"180|22|157|0|1|4", L"33.97 m|2.67 m|31.30 m|0|538|6.92 m",
        L"0:00:17|0:00:01|||0:00:00|0:00:13"}},
      {"05-pt-oem-codepage-extra-newfile.log",
       nullptr,
       {},
       true,
       12,
       104732,
       0,
       0,
       103,
       L"Copiada",
       {L"7|2|5|0|0|15", L"16|12|4|0|0|21", L"108.6 k|102.2 k|6.3 k|0|0|3.19 m",
        L"0:00:00|0:00:00|||0:00:00|0:00:00"}},
      {"08-de-console-summary-mir.txt",
       nullptr,
       {},
       false,
       0,
       0,
       0,
       0,
       0,
       L"Kopiert\u00DCbersprungen",
       {L"25|24|1|0|0|0", L"889|889|0|0|0|0", L"45.476 g|45.476 g|0|0|0|0", L"0:00:21|0:00:20|||0:00:00|0:00:00"}},
      // Console copies, the tabs turned into blanks: extras only, then three
      // listings (/L) of which only the non-extra lines count.
      {"10-de-console-extra-datei.txt", nullptr, {}, false, 0, 0, 0, 0, 0, nullptr, {}},
      {"11-en-console-l-mir-njh-njs-ndl-fp.txt", nullptr, {}, false, 10, 7859521, 0, 0, 0, nullptr, {}},
      {"12-en-mt8-no-np-percent-suffix-excerpt.log",
       nullptr,
       {},
       false,
       10,
       121064,
       0,
       0,
       0,
       L"Copied",
       {L"5|4|1|0|0|0", L"7245|7245|0|0|0|0", L"2.114 g|2.114 g|0|0|0|0", L"1:20:59|0:08:02|||0:00:00|0:01:00"}},
      {"stand-in, English, /LOG",
       L"en",
       {L"/LOG:"},
       true,
       4,
       32150,
       1,
       20,
       103,
       L"Skipped",
       {L"2|1|1|0|0|1", L"6|4|1|0|1|1", L"31.4 k|31.3 k|10|0|20|7", nullptr}},
      {"stand-in, English, /UNILOG+ /NP /BYTES",
       L"en",
       {L"/NP", L"/BYTES", L"/UNILOG+:"},
       true,
       4,
       32150,
       1,
       20,
       0,
       L"Skipped",
       {L"2|1|1|0|0|1", L"6|4|1|0|1|1", L"32180|32150|10|0|20|7", nullptr}},
      {"stand-in, German, /LOG+ /NP",
       L"de",
       {L"/NP", L"/LOG+:"},
       true,
       4,
       32150,
       1,
       20,
       103,
       L"Kopiert\u00DCbersprungen",
       {L"2|1|1|0|0|1", L"6|4|1|0|1|1", L"31.4 k|31.3 k|10|0|20|7", nullptr}},
      {"stand-in, German, /UNILOG /BYTES",
       L"de",
       {L"/BYTES", L"/UNILOG:"},
       true,
       4,
       32150,
       1,
       20,
       0,
       L"Kopiert\u00DCbersprungen",
       {L"2|1|1|0|0|1", L"6|4|1|0|1|1", L"32180|32150|10|0|20|7", nullptr}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    std::string bytes;
    if (!c.language) {
      bytes = Published(c.log);
      ASSERT_FALSE(bytes.empty());
    } else {
      RemoveTree(Source());
      RemoveTree(Target());
      MakePair();
      SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_LANG", c.language);
      const std::wstring log = Root() + L"stand-in.log";
      DeleteFileW(log.c_str());
      std::vector<std::wstring> arguments = {Source(), Target(), L"/E", L"/R:1", L"/W:0"};
      for (const std::wstring& s : c.switches) arguments.push_back(s.back() == L':' ? s + log : s);
      HeldOpen locked(Source() + L"\\locked.txt", false);
      ASSERT_TRUE(locked.ok());
      const shiftra::RunResult r = shiftra::RunAndWait(shiftra::RobocopyPath(), arguments);
      SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_LANG", nullptr);
      EXPECT_EQ(r.exitCode, 1u | 2u | 8u);
      bytes = ReadBytes(log);
    }
    // Published logs are stored as UTF-8; robocopy writes the OEM code page
    // or, after a BOM, UTF-16.
    const shiftra::RobocopyLog log = Parsed(bytes, c.language ? CP_OEMCP : CP_UTF8);
    const shiftra::CopyCounts& counts = log.Counts();
    EXPECT_EQ(counts.files, c.files);
    EXPECT_EQ(counts.bytes, c.bytes);
    EXPECT_EQ(counts.failed, c.failed);
    EXPECT_EQ(counts.failedBytes, c.failedBytes);
    const shiftra::LogSummary& table = log.Summary();
    if (!c.headingHolds) {
      EXPECT_TRUE(table.rows.empty());
      continue;
    }
    EXPECT_NE(table.heading.find(c.headingHolds), std::wstring::npos) << U8(table.heading);
    ASSERT_EQ(table.rows.size(), 4u);
    for (size_t row = 0; row < 4; ++row)
      EXPECT_EQ(c.rows[row] ? Joined(table.rows[row].columns) : L"", c.rows[row] ? c.rows[row] : L"")
          << U8(table.rows[row].line);
    if (!c.whole) continue;
    auto figure = [&](int row, int column) {
      std::uint64_t value = ~0ull;
      EXPECT_TRUE(shiftra::LogSize(table.rows[row].columns[column], value)) << U8(table.rows[row].line);
      return value;
    };
    using T = shiftra::LogSummary;
    EXPECT_EQ(counts.files, figure(T::Files, T::Copied));
    EXPECT_EQ(counts.failed, figure(T::Files, T::Failed));
    // The table cuts its sizes too ("41.3 k" for 42351): one step of its last digit.
    const std::uint64_t copied = figure(T::Bytes, T::Copied);
    EXPECT_LE(copied, counts.bytes + c.slack);
    EXPECT_LE(counts.bytes, copied + c.slack);
    EXPECT_EQ(counts.failedBytes, figure(T::Bytes, T::Failed));
  }
}

// robocopy writes a file's line when its copy starts: while the copy is
// under way the file does not count, and the last one counts once robocopy
// has ended. The wizard's own switches, its Unicode log, read as it grows.
TEST_F(RobocopyLogTest, AFileCountsOnceItsCopyIsOver) {
  WriteBytes(Source() + L"\\eins.dat", std::string(1000, '1'));
  WriteBytes(Source() + L"\\zwei \u0141\u00F3d\u017A.dat", std::string(2000, '2'));
  SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_FILE_DELAY_MS", L"1500");
  const std::wstring log = Root() + L"robocopy.txt";
  WriteBytes(log, "");
  shiftra::LogFollower follower(log, shiftra::LogEnd(log));
  struct Seen {
    std::uint64_t files;
    bool secondLine, firstThere, secondThere;
  };
  std::vector<Seen> seen;
  const shiftra::RunResult r = shiftra::RunRobocopy(Source(), Target(), log, false, [&] {
    follower.Poll();
    const std::string text = ReadBytes(log);
    seen.push_back({follower.Log().Counts().files,
                    text.find(std::string("\x41\x01\xF3\0d\0\x7A\x01", 8)) != std::string::npos,
                    Exists(Target() + L"\\eins.dat"), Exists(Target() + L"\\zwei \u0141\u00F3d\u017A.dat")});
    return true;
  });
  SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_FILE_DELAY_MS", nullptr);
  EXPECT_EQ(r.exitCode, 1u);
  ASSERT_FALSE(seen.empty());
  // Before the first copy is done, nothing counts; while the second is
  // under way (its line is there, its file is not), the first does.
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const Seen& s) { return !s.firstThere; }));
  for (const Seen& s : seen) {
    if (!s.firstThere) {
      EXPECT_EQ(s.files, 0u);
    }
    if (s.secondLine && !s.secondThere) {
      EXPECT_EQ(s.files, 1u);
    }
  }
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const Seen& s) { return s.secondLine && !s.secondThere; }))
      << "no look while the second copy was under way";
  follower.Ended();
  EXPECT_EQ(follower.Log().Counts().files, 2u);
  EXPECT_EQ(follower.Log().Counts().bytes, 3000u);
  ASSERT_EQ(follower.Log().Summary().rows.size(), 4u);
  EXPECT_EQ(follower.Log().Summary().rows[shiftra::LogSummary::Files].columns[shiftra::LogSummary::Copied], L"2");
  // A Unicode log, begun with its BOM.
  EXPECT_EQ(ReadBytes(log).compare(0, 2, "\xFF\xFE"), 0);
}

// A file that cannot be read is tried /R: times more, /W: seconds apart,
// each failure with its block; the log names it, it counts once as failed
// and the exit code says so. Freed, it is copied on the next run.
TEST_F(RobocopyLogTest, AFailedFileIsTriedAgainAndCountsOnce) {
  WriteBytes(Source() + L"\\frei.txt", "frei");
  WriteBytes(Source() + L"\\offen.txt", "offen");
  SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_WAIT_MS", L"10");
  const std::wstring log = Root() + L"robocopy.log";
  {
    HeldOpen held(Source() + L"\\offen.txt", false);
    ASSERT_TRUE(held.ok());
    EXPECT_EQ(shiftra::RunAndWait(shiftra::RobocopyPath(), {Source(), Target(), L"/R:2", L"/W:7", L"/LOG:" + log})
                  .exitCode,
              1u | 8u);
  }
  const std::string text = ReadBytes(log);
  auto count = [&](const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(" ERROR 32 (0x00000020) Copying File " + U8(Source()) + "\\offen.txt\r\n"), 3u) << text;
  EXPECT_EQ(count("Waiting 7 seconds... Retrying...\r\n"), 2u) << text;
  EXPECT_EQ(count("\toffen.txt"), 3u) << "the line again for each try\n" << text;
  EXPECT_EQ(count("ERROR: RETRY LIMIT EXCEEDED."), 1u) << text;
  const shiftra::RobocopyLog parsed = Parsed(text, CP_OEMCP);
  EXPECT_EQ(parsed.Counts().files, 1u);
  EXPECT_EQ(parsed.Counts().failed, 1u);
  EXPECT_FALSE(Exists(Target() + L"\\offen.txt"));

  // The same file, free now: this run copies it and nothing else, its
  // account after the first one (/LOG+).
  EXPECT_EQ(shiftra::RunAndWait(shiftra::RobocopyPath(), {Source(), Target(), L"/R:2", L"/W:7", L"/LOG+:" + log})
                .exitCode,
            1u);
  const std::string both = ReadBytes(log);
  ASSERT_EQ(both.rfind(text, 0), 0u);
  const shiftra::RobocopyLog again = Parsed(both.substr(text.size()), CP_OEMCP);
  EXPECT_EQ(again.Counts().files, 1u);
  EXPECT_EQ(again.Counts().failed, 0u);
  EXPECT_EQ(ReadBytes(Target() + L"\\offen.txt"), "offen");
  SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_WAIT_MS", nullptr);
}

// Which files robocopy copies under which switches, on a real folder pair:
// the stand-in's log lines and the target's files, and FilesToCopy's answer
// from the two listings, each against the same expectation.
TEST_F(RobocopyLogTest, EachSwitchCopiesWhatTheRealToolCopies) {
  // On the target: "gleich" the same; "neuer" older than its source,
  // "aelter" newer; "geaendert" as old but of another size; "knapp" one
  // second newer, as on a drive that keeps times to the second; an extra
  // file and an extra folder. "neu", "tief" and "weg.tmp" are new.
  struct File {
    const wchar_t* path;
    const char* there;  // nullptr: not on the target
    long long later;    // seconds the target was written after its source
  } const files[] = {
      {L"neu.txt", nullptr, 0},        {L"gleich.txt", "Quelle gleich.txt", 0},
      {L"neuer.txt", "alt", -3600},    {L"aelter.txt", "im B\xC3\xBCro", 3600},
      {L"geaendert.txt", "anders", 0}, {L"knapp.txt", "Quelle knapp.txt", 1},
      {L"sub\\tief.txt", nullptr, 0},  {L"weg.tmp", nullptr, 0},
  };
  const std::set<std::string> top = {"neu.txt",       "neuer.txt", "aelter.txt",
                                     "geaendert.txt", "knapp.txt", "weg.tmp"};
  auto with = [&](std::set<std::string> names, std::initializer_list<const char*> more,
                  std::initializer_list<const char*> less) {
    for (const char* n : more) names.insert(n);
    for (const char* n : less) names.erase(n);
    return names;
  };
  struct Row {
    const char* what;
    std::vector<std::wstring> switches;
    shiftra::CopyRules rules;
    bool planned;  // FilesToCopy knows these switches
    std::set<std::string> copied;
    bool extrasListed;
    std::vector<std::string> alsoListed;  // lines of skipped files (/V)
  } const rows[] = {
      {"no switch: the top folder", {}, {}, false, top, true, {}},
      {"/E", {L"/E"}, {}, true, with(top, {"sub\\tief.txt"}, {}), true, {}},
      {"/E /XO: an older source stays behind, one second is older",
       {L"/E", L"/XO"},
       {true, false, false, false},
       true,
       with(top, {"sub\\tief.txt"}, {"aelter.txt", "knapp.txt"}),
       true,
       {}},
      {"/E /XO /FFT: 2 s are the same time",
       {L"/E", L"/XO", L"/FFT"},
       {true, false, false, true},
       true,
       with(top, {"sub\\tief.txt"}, {"aelter.txt", "knapp.txt"}),
       true,
       {}},
      {"/E /FFT: 2 s are the same time",
       {L"/E", L"/FFT"},
       {false, false, false, true},
       true,
       with(top, {"sub\\tief.txt"}, {"knapp.txt"}),
       true,
       {}},
      {"/E /XN",
       {L"/E", L"/XN"},
       {false, true, false, false},
       true,
       with(top, {"sub\\tief.txt"}, {"neuer.txt"}),
       true,
       {}},
      {"/E /XC",
       {L"/E", L"/XC"},
       {false, false, true, false},
       true,
       with(top, {"sub\\tief.txt"}, {"geaendert.txt"}),
       true,
       {}},
      {"/E /XF: a wildcard and a full path",
       {L"/E", L"/XF", L"*.TMP", L"%SOURCE%\\sub\\tief.txt"},
       {},
       false,
       with(top, {}, {"weg.tmp"}),
       true,
       {}},
      {"/E /XX: no extras", {L"/E", L"/XX"}, {}, true, with(top, {"sub\\tief.txt"}, {}), false, {}},
      {"/E /XO /V: skipped files listed",
       {L"/E", L"/XO", L"/V"},
       {true, false, false, false},
       true,
       with(top, {"sub\\tief.txt"}, {"aelter.txt", "knapp.txt"}),
       true,
       {"gleich.txt", "aelter.txt", "knapp.txt"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    RemoveTree(Source());
    RemoveTree(Target());
    for (const File& f : files) {
      WriteBytes(Source() + L"\\" + f.path, "Quelle " + U8(f.path));
      if (!f.there) continue;
      WriteBytes(Target() + L"\\" + f.path, f.there);
      ASSERT_TRUE(SetWrittenAfter(Target() + L"\\" + f.path, Source() + L"\\" + f.path, f.later));
    }
    WriteBytes(Target() + L"\\extra.txt", "nur am Ziel");
    MakeFolders(Target() + L"\\extra-ordner");
    shiftra::FileTimes sourceTimes, targetTimes;
    const shiftra::FileSizes sourceFiles = shiftra::FilesBelow(U8(Source()), &sourceTimes);
    const shiftra::FileSizes targetFiles = shiftra::FilesBelow(U8(Target()), &targetTimes);

    const std::wstring log = Root() + L"switch.log";
    std::vector<std::wstring> arguments = {Source(), Target(), L"/NP", L"/LOG:" + log};
    for (std::wstring s : row.switches) {
      if (s.rfind(L"%SOURCE%", 0) == 0) s = Source() + s.substr(8);
      arguments.push_back(s);
    }
    const shiftra::RunResult r = shiftra::RunAndWait(shiftra::RobocopyPath(), arguments);
    EXPECT_EQ(r.exitCode, (row.copied.empty() ? 0u : 1u) | (row.extrasListed ? 2u : 0u));

    // The file lines of the log, extras apart.
    std::set<std::string> listed, extras;
    const std::string text = ReadBytes(log);
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find("\r\n", at);
      const std::string line = text.substr(at, end - at);
      at = end == std::string::npos ? text.size() : end + 2;
      // TAB class TAB TAB size TAB name; folders end in "\".
      const size_t name = line.rfind('\t');
      if (std::count(line.begin(), line.end(), '\t') != 4 || line.back() == '\\') continue;
      (line.find('*') != std::string::npos ? extras : listed).insert(line.substr(name + 1));
    }
    std::set<std::string> expectedLines;
    for (const std::string& path : row.copied) expectedLines.insert(path.substr(path.rfind('\\') + 1));
    for (const std::string& name : row.alsoListed) expectedLines.insert(name);
    EXPECT_EQ(listed, expectedLines) << text;
    EXPECT_EQ(extras, row.extrasListed ? std::set<std::string>{"extra.txt"} : std::set<std::string>{}) << text;
    const bool deep = std::find(row.switches.begin(), row.switches.end(), L"/E") != row.switches.end();
    EXPECT_EQ(row.extrasListed && deep, text.find("*EXTRA Dir") != std::string::npos) << text;
    for (const File& f : files) {
      const std::string path = U8(f.path);
      const std::string now = ReadBytes(Target() + L"\\" + f.path);
      EXPECT_EQ(now, row.copied.count(path) ? "Quelle " + path : std::string(f.there ? f.there : "")) << path;
    }
    EXPECT_EQ(ReadBytes(Target() + L"\\extra.txt"), "nur am Ziel") << "extras stay";

    if (!row.planned) continue;
    std::set<std::string> planned;
    for (const auto& [path, size] :
         shiftra::FilesToCopy(sourceFiles, sourceTimes, targetFiles, targetTimes, row.rules))
      if (deep || path.find(L'\\') == std::wstring::npos) planned.insert(U8(path));
    EXPECT_EQ(planned, row.copied);
  }
}

// The exit code says what happened, bit by bit, as the real tool's does:
// 1 copied, 2 extras on the target, 4 mismatched, 8 failed, 16 fatal.
TEST_F(RobocopyLogTest, TheExitCodeSaysWhatHappened) {
  const struct {
    const char* what;
    std::function<void(const std::wstring& source, const std::wstring& target)> prepare;
    bool held;  // quelle\offen.txt held open
    DWORD code;
  } rows[] = {
      {"the same file there",
       [](const std::wstring& source, const std::wstring& target) {
         WriteBytes(source + L"\\a.txt", "a");
         WriteBytes(target + L"\\a.txt", "a");
         SetWrittenAfter(target + L"\\a.txt", source + L"\\a.txt", 0);
       },
       false, 0},
      {"a new file", [](const std::wstring& source, const std::wstring&) { WriteBytes(source + L"\\a.txt", "a"); },
       false, 1},
      {"an extra file only",
       [](const std::wstring& source, const std::wstring& target) {
         MakeFolders(source);
         WriteBytes(target + L"\\b.txt", "b");
       },
       false, 2},
      {"a new file and an extra",
       [](const std::wstring& source, const std::wstring& target) {
         WriteBytes(source + L"\\a.txt", "a");
         WriteBytes(target + L"\\b.txt", "b");
       },
       false, 3},
      {"a folder on the target where the source has a file",
       [](const std::wstring& source, const std::wstring& target) {
         WriteBytes(source + L"\\a.txt", "a");
         MakeFolders(target + L"\\a.txt");
       },
       false, 4},
      {"a file held open",
       [](const std::wstring& source, const std::wstring&) { WriteBytes(source + L"\\offen.txt", "offen"); }, true,
       8},
      {"no source", [](const std::wstring&, const std::wstring&) {}, false, 16},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    RemoveTree(Source());
    RemoveTree(Target());
    row.prepare(Source(), Target());
    std::optional<HeldOpen> held;
    if (row.held) held.emplace(Source() + L"\\offen.txt", false);
    EXPECT_EQ(shiftra::RunAndWait(shiftra::RobocopyPath(), {Source(), Target(), L"/E", L"/R:0", L"/W:0"}).exitCode,
              row.code);
  }
}

// FilesToCopy compares names as Windows does: a target that spells a name
// in other case holds the same file.
TEST(FilesToCopy, NamesMatchWithoutRegardToCase) {
  const shiftra::FileSizes source = {{L"Ordner\\\u00C4nderung.txt", 5}, {L"neu.txt", 3}};
  const shiftra::FileTimes sourceTimes = {{L"Ordner\\\u00C4nderung.txt", 100}, {L"neu.txt", 100}};
  const shiftra::FileSizes target = {{L"ORDNER\\\u00E4nderung.TXT", 5}};
  const shiftra::FileTimes targetTimes = {{L"ORDNER\\\u00E4nderung.TXT", 100}};
  const shiftra::FileSizes copied = shiftra::FilesToCopy(source, sourceTimes, target, targetTimes, {});
  EXPECT_EQ(copied, (shiftra::FileSizes{{L"neu.txt", 3}}));
}

}  // namespace
