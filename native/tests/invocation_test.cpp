/*
 * Tests how the switches of a Shiftra command line become an Invocation. Parse splits a typed line
 * with the reference splitter and hands the arguments to ParseInvocation, so quotes and spaces
 * take part as they would in real use. Tables cover lines that run, the window, help and status
 * modes, and usage errors with their exact German text. A last test feeds random switch lists to
 * CheckInvocation, which returns an empty string when its properties hold.
 */
#include <gtest/gtest.h>

#include "native/support/CmdlineProperties.h"
#include "native/support/Generate.h"
#include "native/support/InvocationProperties.h"

namespace {
using Mode = shiftra::Invocation::Mode;

// Whole command lines as an admin types them, split as Windows splits them.
shiftra::Invocation Parse(const std::wstring& line) {
  // A program name goes in front because the splitter reads the first word by other rules, without
  // escapes. It is dropped again below, as ParseInvocation expects the arguments alone.
  std::vector<std::wstring> all = native::SplitCommandLine(L"Shiftra.exe " + line);
  return shiftra::ParseInvocation(std::vector<std::wstring>(all.begin() + 1, all.end()));
}

TEST(Invocation, CommandLinesThatRun) {
  // The lines mix slash and dash, and upper and lower case, since switch names and the words ja
  // and nein are matched without regard to case. A user name keeps its spelling: "Anna Muster"
  // comes back with its capitals and its space.
  struct Case {
    std::wstring line;
    Mode mode;
    // False stands for a /folge line here, as each of these lines names one side or the other.
    bool master;
    std::wstring user;
    // Three states: ja gives true, nein gives false, and empty means the switch was not given, as
    // on the /master lines.
    std::optional<bool> fetch;
    bool silent;
    // Stays empty when the line has no /bericht.
    std::wstring report;
  } cases[] = {
      {LR"(/folge /benutzer:"Anna Muster" /einstellungen:ja)", Mode::Run, false, L"Anna Muster", true, false, L""},
      {LR"(-FOLGE -Benutzer:bert /Einstellungen:NEIN /still)", Mode::Run, false, L"bert", false, true, L""},
      {LR"(/master /benutzer:anna /bericht:"\\srv\Berichte\PC 1.txt")",
       Mode::Run,
       true,
       L"anna",
       {},
       false,
       LR"(\\srv\Berichte\PC 1.txt)"},
      {L"\"/benutzer:J\u00FCrgen M\" /master /still", Mode::Run, true, L"J\u00FCrgen M", {}, true, L""},
      {LR"(/pruefen /master /benutzer:anna)", Mode::Check, true, L"anna", {}, false, L""},
      {LR"(/folge /PRUEFEN /benutzer:bert /einstellungen:ja /still)", Mode::Check, false, L"bert", true, true,
       L""},
      // A value keeps its colons: only the first one ends the switch's name.
      {LR"(/master /benutzer:anna /bericht:C:\Temp\b.txt)",
       Mode::Run,
       true,
       L"anna",
       {},
       false,
       LR"(C:\Temp\b.txt)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(native::Show(c.line));
    const shiftra::Invocation parsed = Parse(c.line);
    // The parser's error text is shown on a mismatch, so a line that was wrongly refused also
    // tells why.
    EXPECT_EQ(parsed.mode, c.mode) << native::Show(parsed.error);
    EXPECT_EQ(parsed.master, c.master);
    EXPECT_EQ(parsed.userName, c.user);
    EXPECT_EQ(parsed.fetchSettings, c.fetch);
    EXPECT_EQ(parsed.silent, c.silent);
    EXPECT_EQ(parsed.reportCopy, c.report);
  }
}

TEST(Invocation, TheOtherModes) {
  // An empty line leaves no arguments after the program name, and that opens the window instead of
  // giving a usage error.
  EXPECT_EQ(Parse(L"").mode, Mode::Window);
  EXPECT_EQ(Parse(L"/?").mode, Mode::Help);
  // /master alone would be an error for want of /benutzer, so this also shows that help comes
  // before the check for missing switches.
  EXPECT_EQ(Parse(L"/master /?").mode, Mode::Help) << "/? wins, as with Windows' own tools";
  EXPECT_EQ(Parse(L"-STAND").mode, Mode::Status);
}

// Each gives a usage error that says what is wrong.
TEST(Invocation, WrongCommandLines) {
  // Some lines differ only before splitting. The quotes in /benutzer:"" vanish there, so it
  // arrives as /benutzer: and gets the same error. An unquoted /benutzer:Anna Muster arrives as
  // two arguments, and Muster is reported as a stray one.
  struct Case {
    std::wstring line;
    // Where a line breaks two rules, the text also fixes which one is reported: /master with
    // /folge and /einstellungen:ja names the clash of the two sides, not the misplaced setting.
    // Known switches appear in lower case even if typed as /MASTER.
    std::wstring error;
  } cases[] = {
      {L"/folge /benutzer:anna", L"Mit /folge ist /einstellungen:ja oder /einstellungen:nein n\u00F6tig."},
      {L"/folge /benutzer:anna /einstellungen:vielleicht",
       L"/einstellungen nimmt ja oder nein, nicht \"vielleicht\"."},
      {L"/master /benutzer:anna /einstellungen:ja",
       L"/einstellungen gilt nur mit /folge: der MASTER PC fragt nichts."},
      {L"/master /folge /benutzer:anna /einstellungen:ja", L"/master und /folge schlie\u00DFen sich aus."},
      {L"/benutzer:anna", L"Es fehlt /master oder /folge."},
      {L"/pruefen", L"Es fehlt /master oder /folge."},
      {L"/still", L"Es fehlt /master oder /folge."},
      {L"/master", L"Es fehlt /benutzer:NAME."},
      {L"/master /benutzer", L"Bei /benutzer fehlt der Wert nach dem Doppelpunkt."},
      {L"/master /benutzer:", L"Bei /benutzer fehlt der Wert nach dem Doppelpunkt."},
      {L"/master /benutzer:\"\"", L"Bei /benutzer fehlt der Wert nach dem Doppelpunkt."},
      {L"/master /benutzer:a /benutzer:b", L"/benutzer ist doppelt angegeben."},
      {L"/master /MASTER /benutzer:a", L"/master ist doppelt angegeben."},
      {L"/master:ja /benutzer:a", L"/master nimmt keinen Wert."},
      {L"/master /benutzer:a /leise", L"Unbekannter Schalter: /leise"},
      {L"/master /benutzer:a /bericht", L"Bei /bericht fehlt der Wert nach dem Doppelpunkt."},
      {L"/master /benutzer:a Anna", L"Unbekannte Angabe: \"Anna\""},
      {L"/master /benutzer:Anna Muster", L"Unbekannte Angabe: \"Muster\""},
      {L"/stand /still", L"/stand steht allein."},
      {L"/", L"Unbekannte Angabe: \"/\""},
      {L"/master /benutzer:a /?x", L"Unbekannter Schalter: /?x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(native::Show(c.line));
    const shiftra::Invocation parsed = Parse(c.line);
    EXPECT_EQ(parsed.mode, Mode::Usage);
    // Both sides go through Show, so a mismatch prints as readable text despite the wide
    // characters.
    EXPECT_EQ(native::Show(parsed.error), native::Show(c.error));
  }
}

TEST(Invocation, RandomArgumentListsKeepTheParsersProperties) {
  native::Rng rng(20261217);
  // Valid switches, a missing value, an unknown switch, a stray word and a lone dash stand side by
  // side. Words are drawn with replacement, so doubled switches and clashing modes turn up as
  // well.
  const std::vector<std::wstring> words = {L"/folge",
                                           L"-master",
                                           L"/benutzer:Anna",
                                           L"/Benutzer:",
                                           L"/einstellungen:ja",
                                           L"-einstellungen:NEIN",
                                           L"/still",
                                           L"/bericht:x",
                                           L"/pruefen",
                                           L"/?",
                                           L"/stand",
                                           L"Anna",
                                           L"/unbekannt",
                                           L"-"};
  for (int round = 0; round < 20000; ++round) {
    // Gives zero to five arguments, so the empty list that opens the window is drawn too.
    std::vector<std::wstring> arguments(native::Pick(rng, 6));
    for (std::wstring& argument : arguments) argument = words[native::Pick(rng, words.size())];
    ASSERT_EQ(native::CheckInvocation(arguments), "") << "round " << round;
  }
}

}  // namespace
