// Names and paths from outside: the single-name rule, the inside-the-folder
// test, and what the library does with client names and data folders that
// break them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fenbase/Fenappdata.h"
#include "fenbase/Fenlogfile.h"
#include "fenbase/Fennames.h"
#include "fenbase/Fentext.h"
#include "fenbase/Iniaccessor.h"
#include "fenbase/Initexte.h"
#include "tests/support/Sandbox.h"

namespace {
using namespace fentest;
using fen::NameProblem;

// The name is a std::wstring, not a literal pointer, so that a row can be built from a length or
// carry a NUL in its middle; std::wstring(L"a\0b", 3) keeps all three characters.
struct NameCase {
  std::wstring name;
  NameProblem problem;
};

// Several rows break two rules at once and so pin which one answers. "CON " and "CON." end in a
// blank or dot, yet must report ReservedDevice, so the device rule has to win over the trailing
// one. "." and ".." are DotName, while "..." is no special folder and falls to TrailingDotOrBlank.
TEST(SingleName, Table) {
  // A device is recognised by the whole text before the first dot, without case and without
  // trailing blanks: "aux.a.b" gives "aux" and "CON .txt" gives "CON", both refused. "CONSOLE",
  // "COM10" and "NULL.txt" merely begin like a device and stay usable. The length edge lies
  // between 255 and 256 characters.
  const NameCase cases[] = {
      {L"Muster", NameProblem::None},
      {L"M\u00FCller & S\u00F6hne", NameProblem::None},
      {L"\u0141ukasz", NameProblem::None},
      {L" f\u00FChrendes Leerzeichen", NameProblem::None},
      {L".versteckt", NameProblem::None},
      {L"a..b", NameProblem::None},
      {L"x.y.z", NameProblem::None},
      {L"CONSOLE", NameProblem::None},
      {L"COM10", NameProblem::None},
      {L"COM0", NameProblem::None},
      {L"LPT", NameProblem::None},
      {L"NULL.txt", NameProblem::None},
      {std::wstring(255, L'n'), NameProblem::None},
      {L"", NameProblem::Empty},
      {L".", NameProblem::DotName},
      {L"..", NameProblem::DotName},
      {std::wstring(256, L'n'), NameProblem::TooLong},
      {std::wstring(300, L'n'), NameProblem::TooLong},
      {L"a\\..\\x", NameProblem::BadCharacter},
      {L"x/y", NameProblem::BadCharacter},
      {L"A:B", NameProblem::BadCharacter},
      {L"a*b", NameProblem::BadCharacter},
      {L"a?b", NameProblem::BadCharacter},
      {L"a\"b", NameProblem::BadCharacter},
      {L"a<b", NameProblem::BadCharacter},
      {L"a>b", NameProblem::BadCharacter},
      {L"a|b", NameProblem::BadCharacter},
      {L"a\tb", NameProblem::BadCharacter},
      {std::wstring(L"a\0b", 3), NameProblem::BadCharacter},
      {L"\x1F", NameProblem::BadCharacter},
      {L"CON", NameProblem::ReservedDevice},
      {L"con", NameProblem::ReservedDevice},
      {L"Prn", NameProblem::ReservedDevice},
      {L"AUX", NameProblem::ReservedDevice},
      {L"NUL", NameProblem::ReservedDevice},
      {L"CON.txt", NameProblem::ReservedDevice},
      {L"nul.fen", NameProblem::ReservedDevice},
      {L"aux.a.b", NameProblem::ReservedDevice},
      {L"CON ", NameProblem::ReservedDevice},
      {L"CON.", NameProblem::ReservedDevice},
      {L"CON .txt", NameProblem::ReservedDevice},
      {L"COM1", NameProblem::ReservedDevice},
      {L"com9.log", NameProblem::ReservedDevice},
      {L"LPT1", NameProblem::ReservedDevice},
      {L"lpt9", NameProblem::ReservedDevice},
      {L"COM\u00B9", NameProblem::ReservedDevice},
      {L"LPT\u00B3", NameProblem::ReservedDevice},
      {L"CONIN$", NameProblem::ReservedDevice},
      {L"conout$", NameProblem::ReservedDevice},
      {L"x.", NameProblem::TrailingDotOrBlank},
      {L"x ", NameProblem::TrailingDotOrBlank},
      {L"x. .", NameProblem::TrailingDotOrBlank},
      {L"...", NameProblem::TrailingDotOrBlank},
  };
  for (const NameCase& c : cases) {
    // Both calls are checked against the same column, so the yes/no form cannot drift away from
    // the form that gives the reason.
    EXPECT_EQ(fen::SingleNameProblem(c.name), c.problem) << U8(c.name);
    EXPECT_EQ(fen::IsSingleName(c.name), c.problem == NameProblem::None) << U8(c.name);
    // The library's ANSI text gets the same answer where the code page holds the name.
    if (fen::FitsAnsi(c.name)) {
      EXPECT_EQ(fen::SingleNameProblem(fen::ToAnsi(c.name)), c.problem) << U8(c.name);
    }
  }
}

// Messages are ANSI text, so expected texts with umlauts are written as UTF-8 bytes and converted;
// comparing the raw UTF-8 literals would fail on a Western code page.
TEST(SingleName, MessagesNameTheClientAndTheReason) {
  EXPECT_EQ(fen::ClientNameMessage({"a\\..\\x", NameProblem::BadCharacter}),
            fen::Utf8ToAnsi("Der Mandant \"a\\..\\x\" kann nicht verwendet werden: sein Name enth\xC3\xA4lt ein "
                            "unzul\xC3\xA4ssiges Zeichen (\\ / : * ? \" < > | oder ein Steuerzeichen)"));
  // Here the client's own name is fine and the last name of its data folder is refused, so the
  // message has to quote both.
  EXPECT_EQ(fen::ClientFolderMessage("Muster", {"..", NameProblem::DotName}),
            "Der Mandant \"Muster\" kann nicht verwendet werden: der Name seines Datenordners \"..\" ist \".\" "
            "oder \"..\"");
  // A long name is shown by its start and length, control characters visibly.
  EXPECT_EQ(fen::ClientNameMessage({std::string(300, 'm'), NameProblem::TooLong}),
            "Der Mandant \"" + std::string(40, 'm') +
                "... (300 Zeichen)\" kann nicht verwendet werden: sein Name " +
                fen::Utf8ToAnsi("ist zu lang f\xC3\xBCr einen Datei- oder Ordnernamen"));
  // The first 17 characters are the 12 of "Der Mandant " and the 5 of the quoted name. The tab
  // must appear as "?", so that it cannot disturb the line the message is shown in.
  EXPECT_EQ(fen::ClientNameMessage({"a\tb", NameProblem::BadCharacter}).substr(0, 17), "Der Mandant \"a?b\"");
  // Every problem the tables here use is listed, and LeavesFolder too, which none of their rows
  // produces. A new enumerator has to be added by hand; None is left out because it needs no
  // reason text.
  for (NameProblem p :
       {NameProblem::Empty, NameProblem::DotName, NameProblem::BadCharacter, NameProblem::ReservedDevice,
        NameProblem::TrailingDotOrBlank, NameProblem::TooLong, NameProblem::LeavesFolder})
    EXPECT_FALSE(fen::NameProblemText(p).empty()) << static_cast<int>(p);
}

// The answer depends on where a path ends up, not on how it begins. "Voro\sub\..\x" resolves to
// "Voro\x" and is inside; "Voro\VoroAppData_a\..\..\..\x.fen" climbs over Voro and "a" to
// "C:\x.fen" and is outside. "VoroX\y" shares the leading letters but not the whole folder name.
// The folder itself counts as inside, an empty folder or path never does, and a device name or a
// colon in a file name is refused even directly below the folder.
TEST(LiesInside, Table) {
  struct Case {
    std::string folder, path;
    bool inside;
  } cases[] = {
      {"C:\\a\\Voro", "C:\\a\\Voro\\VoroAppData_X.fen", true},
      {"C:\\a\\Voro\\", "C:\\a\\Voro\\x", true},
      {"c:\\A\\voro", "C:\\a\\Voro\\x", true},
      {"C:\\a\\Voro", "C:/a//Voro/x", true},
      {"C:\\a\\Voro", "C:\\a\\Voro", true},
      {"C:\\a\\Voro", "C:\\a\\Voro\\", true},
      {"C:\\a\\Voro", "C:\\a\\Voro\\sub\\..\\x", true},
      {"C:\\a\\Voro", "C:\\a\\Voro\\.\\..\\Voro\\x", true},
      {"C:\\a\\Voro", "C:\\a\\Voro\\sub\\x", true},
      {"\\\\srv\\share\\Voro", "\\\\srv\\share\\Voro\\x", true},
      {"C:\\", "C:\\x", true},
      {"C:\\a\\Voro", "C:\\a\\Voro\\VoroAppData_a\\..\\..\\..\\x.fen", false},
      {"C:\\a\\Voro", "C:\\a\\Voro\\..\\x.fen", false},
      {"C:\\a\\Voro", "C:\\a\\VoroX\\y", false},
      {"C:\\a\\Voro", "C:\\a\\Vor", false},
      {"C:\\a\\Voro", "C:\\a", false},
      {"C:\\a\\Voro", "D:\\a\\Voro\\x", false},
      {"C:\\a\\Voro", "C:\\a\\Voro\\VoroAppData_A:B.fen", false},
      {"C:\\a\\Voro", "C:\\a\\Voro\\CON", false},
      {"C:\\a\\Voro", "C:\\a\\Voro\\nul.fen", false},
      {"", "C:\\a\\Voro\\x", false},
      {"C:\\a\\Voro", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fen::LiesInside(c.folder, c.path), c.inside) << c.folder << " | " << c.path;
}

// A register whose first client has a name from the table, and the whole
// tree around the settings folder and the program folder watched.
class NamesSandbox : public SandboxTest {
 protected:
  // The base sandbox starts without a settings folder, so it is made here after the base set-up.
  // The listings taken before and after a call then do not differ merely because the library
  // created that folder.
  void SetUp() override {
    SandboxTest::SetUp();
    MakeFolders(SettingsDir());
  }
  // The record of the active client: section "Mandant", key "aktiv".
  std::wstring ActiveFile() const { return SettingsDir() + L"\\AktMandant.fen"; }
  // The sandbox below the settings folder, and the folders a ".." from it
  // reaches, up to the program folder.
  std::vector<std::string> Tree() const {
    // Entries are names only, so a file rewritten in place looks unchanged here. Tests that care
    // about content compare ReadBytes as well.
    std::vector<std::string> tree = ListTree(Root());
    // These two folders are listed one level deep, not recursively. ExeFolder() ends in a
    // backslash, which is why names can be appended directly; entries are stored relative to it,
    // for example "sandbox\" plus the name found.
    for (const std::wstring& folder : {ExeFolder(), ExeFolder() + L"sandbox\\"}) {
      WIN32_FIND_DATAW found;
      HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
      // A folder that does not exist gives no handle, so there is nothing to read or close.
      if (search == INVALID_HANDLE_VALUE) continue;
      // FindFirstFileW has already delivered the first entry, so it must be handled before
      // FindNextFileW overwrites it.
      do
        if (found.cFileName != std::wstring(L".") && found.cFileName != std::wstring(L".."))
          tree.push_back(U8(folder.substr(ExeFolder().size()) + found.cFileName));
      while (FindNextFileW(search, &found));
      FindClose(search);
    }
    return tree;
  }
};

// Fixture for refused client names. Its helper only exercises the library and checks the answers;
// the calling test takes Tree() before and after, and that comparison is what proves no file was
// written.
class ClientNamesTest : public NamesSandbox {
 protected:
  // Everything the library does with the active client, none of which may
  // write a file.
  void UseTheActiveClient(const std::string& name, NameProblem problem) {
    // Passed in so that an empty result can be told apart: an empty name alone would not say
    // whether there is no client or a refused one.
    fen::NameCheck refused;
    EXPECT_EQ(IniMandant().ActiveClient(&refused), "");
    EXPECT_EQ(refused.name, name);
    EXPECT_EQ(refused.problem, problem);

    FenAppData settings;
    // With a refused client there is no settings file at all, and the class reports the same name
    // and reason as the register did.
    EXPECT_EQ(FenAppData::SettingsFile(), "");
    EXPECT_EQ(FenAppData::RefusedClient().name, name);
    EXPECT_EQ(FenAppData::RefusedClient().problem, problem);
    // The two writes must be dropped silently. The reads below prove it by returning their
    // fallbacks, false although 1 was written and "d" although "x" was written.
    settings.WriteInteger("Allgemein", "SchreibeLog", true, 1);
    settings.WriteString("Daten", "Text", true, "x");
    EXPECT_FALSE(settings.ReadBool("Allgemein", "SchreibeLog", false));
    EXPECT_EQ(settings.ReadString("Daten", "Text", "d"), "d");
    // With no settings file to read, the built-in default folder is what remains.
    EXPECT_EQ(settings.DataPath(), "c:\\Voro4000Data");
    // Logging has to cope with a refused client too; a log file created here would show up in the
    // caller's Tree() comparison.
    FenLogfile().Write("eins", "zwei", "drei");
  }
};

// Names as they may stand in the register. In "a\..\..\..\..\x" the first ".." cancels
// "VoroAppData_a" and the other three climb from Voro over appdata and the sandbox root to the
// folder above it, which is why Tree() looks beyond the sandbox. "CON" is refused although
// "VoroAppData_CON.fen" would be no device, so the name is judged on its own. The 240 characters
// pass the single-name rule, but with the 12 of "VoroAppData_" and the 4 of ".fen" they make 256,
// one too many.
const struct RegisterName {
  std::string name;
  NameProblem problem;
} kRegisterNames[] = {
    {"a\\..\\x", NameProblem::BadCharacter},
    {"a\\..\\..\\..\\..\\x", NameProblem::BadCharacter},
    {"..", NameProblem::DotName},
    {".", NameProblem::DotName},
    {"A:B", NameProblem::BadCharacter},
    {"CON", NameProblem::ReservedDevice},
    {"nul.fen", NameProblem::ReservedDevice},
    {"x/y", NameProblem::BadCharacter},
    {"x.", NameProblem::TrailingDotOrBlank},
    {std::string(300, 'm'), NameProblem::TooLong},
    {std::string(240, 'm'), NameProblem::TooLong},
};

// The second client is usable, yet the library must not move on to it: a refused first client
// means no active client, reported with its reason, rather than silently working with another
// client's data.
TEST_F(ClientNamesTest, FirstClientThatCannotNameAFileIsNeitherRecordedNorUsed) {
  for (const RegisterName& row : kRegisterNames) {
    SCOPED_TRACE(row.name);
    WriteText(Register(), {"[" + row.name + "]", "VoroIniPfad=c:\\Daten\\Firma", "[Zweiter]"});
    // Makes sure the odd section name was really read as a client; otherwise the refusal below
    // could come from a section that was never seen.
    ASSERT_EQ(IniMandant().ClientCount(), 2);
    // Taken after the register is written, so that only the library's own files could make a
    // difference.
    std::vector<std::string> before = Tree();
    UseTheActiveClient(row.name, row.problem);
    EXPECT_EQ(Tree(), before);
    EXPECT_FALSE(Exists(ActiveFile()));
    EXPECT_EQ(IniMandant::ClientNameProblem(row.name), row.problem);
  }
}

// The register offers the usable "Muster", but the recorded name decides. It is refused under its
// own name, not replaced by the first client, and the record stays as it is.
TEST_F(ClientNamesTest, RecordedActiveClientThatCannotNameAFileIsNotUsed) {
  WriteText(Register(), {"[Muster]"});
  for (const RegisterName& row : kRegisterNames) {
    SCOPED_TRACE(row.name);
    WriteText(ActiveFile(), {"[Mandant]", "aktiv=" + row.name});
    std::vector<std::string> before = Tree();
    // Needed beside the listing, because an overwritten AktMandant.fen would keep its name in
    // Tree().
    std::string recorded = ReadBytes(ActiveFile());
    UseTheActiveClient(row.name, row.problem);
    EXPECT_EQ(Tree(), before);
    EXPECT_EQ(ReadBytes(ActiveFile()), recorded);
  }
}

TEST_F(ClientNamesTest, UsableNamesStillNameTheirFile) {
  // "VoroAppData_" and ".fen" leave room for 239 characters (a path that
  // long needs more than MAX_PATH here, so only the rule is asked).
  EXPECT_EQ(IniMandant::ClientNameProblem(std::string(239, 'm')), NameProblem::None);
  // The umlauts are single bytes of the Western code page, as the register would hold them. The
  // other two names come close to a rule without breaking it: a device name with more letters, and
  // a dot at the start instead of the end.
  for (const std::string& name :
       {std::string("M\xFCller & S\xF6hne"), std::string("CONSOLE"), std::string(". Punkt")}) {
    WriteText(Register(), {"[" + name + "]"});
    // Each round records its client. Without the deletion the next round would still get the
    // previous name, since a recorded client goes before the first one in the register.
    DeleteFileW(ActiveFile().c_str());
    fen::NameCheck refused;
    EXPECT_EQ(IniMandant().ActiveClient(&refused), name);
    EXPECT_TRUE(refused.ok());
    FenAppData settings;
    EXPECT_TRUE(FenAppData::RefusedClient().ok());
    settings.WriteInteger("Allgemein", "SchreibeLog", true, 1);
    EXPECT_TRUE(Exists(SettingsDir() + L"\\VoroAppData_" + fen::ToWide(name) + L".fen")) << name.size();
  }
}

// A nameless section must neither become the active client nor lead to a file called
// "VoroAppData_.fen".
TEST_F(ClientNamesTest, EmptySectionIsNoClient) {
  WriteText(Register(), {"[]", "VoroIniPfad=c:\\Daten\\Leer", "[Zweiter]"});
  std::vector<std::string> before = Tree();
  // The private-profile reader passes over a section without a name.
  EXPECT_EQ(IniMandant().ClientCount(), 1);
  // This call makes "Zweiter" the recorded client; the write after it then goes to that client's
  // settings file.
  EXPECT_EQ(IniMandant().ActiveClient(), "Zweiter");
  FenAppData().WriteInteger("Allgemein", "SchreibeLog", true, 1);
  // Only entries missing from the first listing are kept, so the expected list names exactly what
  // the two calls created.
  std::vector<std::string> added;
  for (const std::string& entry : Tree())
    if (std::find(before.begin(), before.end(), entry) == before.end()) added.push_back(entry);
  EXPECT_EQ(added,
            (std::vector<std::string>{"appdata\\Voro\\AktMandant.fen", "appdata\\Voro\\VoroAppData_Zweiter.fen"}));
}

using ClientFolderNamesTest = NamesSandbox;

// The name checked is what follows the last separator once slashes are unified. "c:" has no
// separator, so the whole text is the name and fails on its colon. A folder ending in "\" gives an
// empty name and still no problem, unlike SingleNameProblem, which calls an empty name Empty.
TEST_F(ClientFolderNamesTest, LastNameOfTheDataFolderMustNameTheSyncFolder) {
  struct Case {
    std::string dataFolder, name;
    NameProblem problem;
  } cases[] = {
      {"C:\\VoroData\\Firma", "Firma", NameProblem::None},
      {"c:/Daten//M\xFCller", "M\xFCller", NameProblem::None},
      {"c:\\Daten\\B\\", "", NameProblem::None},
      {"Nackt", "Nackt", NameProblem::None},
      {"c:\\Daten\\..", "..", NameProblem::DotName},
      {"c:\\Daten\\.", ".", NameProblem::DotName},
      {"c:\\Daten\\a:b", "a:b", NameProblem::BadCharacter},
      {"c:", "c:", NameProblem::BadCharacter},
      {"c:\\Daten\\CON", "CON", NameProblem::ReservedDevice},
      {"c:\\Daten\\x.", "x.", NameProblem::TrailingDotOrBlank},
      {"c:\\Daten\\" + std::string(256, 'd'), std::string(256, 'd'), NameProblem::TooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataFolder);
    WriteText(Register(), {"[Muster]", "VoroIniPfad=" + c.dataFolder});
    IniMandant reg;
    fen::NameCheck check = reg.CheckClientFolderName("Muster");
    EXPECT_EQ(check.name, c.name);
    EXPECT_EQ(check.problem, c.problem);
    // The lower function answers as for a folder ending in "\".
    EXPECT_EQ(reg.ClientFolderName("Muster"), c.problem == NameProblem::None ? c.name : "");
  }
}

// Walks the sources of the data folder in turn. "Muster" has no VoroIniPfad, so MandPfadInt
// supplies "d:\Alt\.." and thus "..". "Leer" has neither key, and as Muster's settings file names
// no DatenPfad either, the default "c:\Voro4000Data" yields "Voro4000Data".
TEST_F(ClientFolderNamesTest, CheckFollowsTheFallbacksWithoutWriting) {
  WriteText(Register(), {"[Muster]", "MandPfadInt=d:\\Alt\\..", "[Leer]", "[Zweiter]"});
  WriteText(SettingsDir() + L"\\VoroAppData_Muster.fen", {"[Allgemein]", "SchreibeLog=1"});
  std::string reg = ReadBytes(Register());
  std::vector<std::string> before = Tree();
  IniMandant mandant;
  EXPECT_EQ(mandant.CheckClientFolderName("Muster").problem, NameProblem::DotName);
  // No key at all: the active client's data path, or its default.
  fen::NameCheck fallback = mandant.CheckClientFolderName("Leer");
  EXPECT_EQ(fallback.name, "Voro4000Data");
  EXPECT_TRUE(fallback.ok());
  // Nothing recorded: no active client, no fallback in the register, no log line.
  EXPECT_EQ(Tree(), before);

  // The same IniMandant object is used again after this change, so the check has to read the
  // settings file anew. "Zweiter" has no key of its own and now gets "CON" from Muster's
  // DatenPfad.
  WriteText(SettingsDir() + L"\\VoroAppData_Muster.fen", {"[Daten]", "DatenPfad=e:/Daten/CON"});
  before = Tree();
  EXPECT_EQ(mandant.CheckClientFolderName("Zweiter").problem, NameProblem::ReservedDevice);
  EXPECT_EQ(Tree(), before);
  // The bytes were read before the first check, so this covers all three: none may store the path
  // it found in the register.
  EXPECT_EQ(ReadBytes(Register()), reg);
  EXPECT_FALSE(Exists(ActiveFile()));
}

// A register opened by an explicit path obeys the same name rule. The path is normalised to
// "p:\Temp\Mandanten.ini" with its drive letter left in lower case; the count of 1 shows that it
// reaches the file written under "P:".
TEST_F(ClientFolderNamesTest, PublishedRegisterIsCheckedWithTheSameRules) {
  WriteBytes(L"P:\\Temp\\Mandanten.ini", "[Muster]\r\nVoroIniPfad=p:\\Daten\\..\r\n");
  IniMandant published("p:/Temp//Mandanten.ini");
  EXPECT_EQ(published.RegisterFile(), "p:\\Temp\\Mandanten.ini");
  EXPECT_EQ(published.ClientCount(), 1);
  EXPECT_EQ(published.CheckClientFolderName("Muster").problem, NameProblem::DotName);
}

}  // namespace
