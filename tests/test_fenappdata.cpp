/*
 * Checks through real files in a sandbox how FenAppData picks a client's settings file and reads
 * and writes it. The fixture registers two clients; constructing a FenAppData then settles which
 * client is active, and later calls on any instance go to that client's file. Tests therefore
 * prepare the register or AktMandant.fen before the construction that should see it. Results are
 * checked through the object and also in the file itself, because quoting and empty values don't
 * show in what ReadString returns.
 */
#include <gtest/gtest.h>

#include "fenbase/Fenappdata.h"
#include "fenbase/Fentext.h"
#include "fenbase/Iniaccessor.h"
#include "tests/support/Sandbox.h"

namespace {
using namespace fentest;

class FenAppDataTest : public SandboxTest {
 protected:
  // Muster comes first and is the active client as long as no AktMandant.fen names another.
  void SetUp() override {
    SandboxTest::SetUp();
    WriteText(Register(), {"[Muster]", "[Zweiter]"});
  }
  std::wstring SettingsOf(const std::string& client) const {
    return SettingsDir() + L"\\VoroAppData_" + fen::ToWide(client) + L".fen";
  }
};

TEST_F(FenAppDataTest, NamesTheActiveClientsFileAndCreatesTheFolder) {
  // Guards the check after construction, which would prove nothing if the folder already existed.
  ASSERT_FALSE(IsFolder(SettingsDir()));
  FenAppData settings;
  EXPECT_TRUE(IsFolder(SettingsDir()));
  EXPECT_EQ(FenAppData::SettingsFile(), fen::ToAnsi(SettingsOf("Muster")));
  EXPECT_FALSE(Exists(SettingsOf("Muster")));  // constructing creates no file
}

TEST_F(FenAppDataTest, NamingEdgeCases) {
  // A register with only a comment line yields no client, so the name part of the file stays
  // empty.
  WriteText(Register(), {"; leer"});
  FenAppData none;
  EXPECT_EQ(FenAppData::SettingsFile(), fen::ToAnsi(SettingsDir()) + "\\VoroAppData_.fen");

  // A separator in the name would put the file into another folder: no file.
  WriteText(SettingsDir() + L"\\AktMandant.fen", {"[Mandant]", "aktiv=A/B"});
  FenAppData slashed;
  EXPECT_EQ(FenAppData::SettingsFile(), "");
  EXPECT_EQ(FenAppData::RefusedClient().name, "A/B");
}

TEST_F(FenAppDataTest, AllObjectsFollowTheLatestConstruction) {
  FenAppData first;
  WriteText(SettingsDir() + L"\\AktMandant.fen", {"[Mandant]", "aktiv=Zweiter"});
  FenAppData second;
  // The first object was built while Muster was active, yet its write lands in Zweiter's file: the
  // target is shared, not held per object.
  first.WriteInteger("Allgemein", "SchreibeLog", true, 1);
  EXPECT_TRUE(Exists(SettingsOf("Zweiter")));
  EXPECT_FALSE(Exists(SettingsOf("Muster")));
}

TEST_F(FenAppDataTest, StringsAreStoredQuotedAndReadBare) {
  FenAppData settings;
  settings.WriteString("Daten", "Text", true, "mit  Blanks ");
  EXPECT_NE(ReadBytes(SettingsOf("Muster")).find("Text=\"mit  Blanks \""), std::string::npos);
  EXPECT_EQ(settings.ReadString("Daten", "Text", "d"), "mit  Blanks ");
  EXPECT_EQ(settings.ReadString("Daten", "Fehlt", "d"), "d");
  // An empty value reads back as the default, so callers can't tell it from a missing key.
  settings.WriteString("Daten", "Leer", true, "");
  EXPECT_EQ(settings.ReadString("Daten", "Leer", "d"), "d");  // present but empty
}

TEST_F(FenAppDataTest, OverwriteFalseKeepsAnExistingKeyEvenWhenEmpty) {
  WriteText(SettingsOf("Muster"), {"[Allgemein]", "SchreibeLog=", "[Daten]", "Text=alt"});
  FenAppData settings;
  // Without overwrite, the key's presence decides, not its value: the empty SchreibeLog stays
  // empty.
  settings.WriteInteger("Allgemein", "SchreibeLog", false, 1);
  settings.WriteString("Daten", "Text", false, "neu");
  settings.WriteString("Daten", "Neu", false, "neu");
  // Read with IniAccessor, since FenAppData would return the default for the empty value and hide
  // it.
  IniAccessor file(fen::ToAnsi(SettingsOf("Muster")));
  EXPECT_EQ(file.ReadString("Allgemein", "SchreibeLog", "x"), "");
  EXPECT_EQ(file.ReadString("Daten", "Text", "x"), "alt");
  EXPECT_EQ(file.ReadString("Daten", "Neu", "x"), "neu");
}

TEST_F(FenAppDataTest, WriteIntegerCreatesTheFile) {
  FenAppData settings;
  settings.WriteInteger("Allgemein", "SchreibeLog", true, 1);
  std::string text = ReadBytes(SettingsOf("Muster"));
  EXPECT_NE(text.find("[Allgemein]"), std::string::npos);
  EXPECT_NE(text.find("SchreibeLog=1"), std::string::npos);
  // Each default is the opposite of the stored value, so a fallback can't pass as a successful
  // read.
  EXPECT_TRUE(settings.ReadBool("Allgemein", "SchreibeLog", false));
  settings.WriteInteger("Allgemein", "SchreibeLog", true, 0);
  EXPECT_FALSE(settings.ReadBool("Allgemein", "SchreibeLog", true));
}

TEST_F(FenAppDataTest, DataPathDefaultIsWrittenQuoted) {
  {
    FenAppData settings;
    // Reading has a side effect here: a missing path is written to the file as the default.
    EXPECT_EQ(settings.DataPath(), "c:\\Voro4000Data");
    EXPECT_NE(ReadBytes(SettingsOf("Muster")).find("DatenPfad=\"c:\\Voro4000Data\""), std::string::npos);
  }
  // Present but empty counts as missing.
  WriteText(SettingsOf("Muster"), {"[Daten]", "DatenPfad="});
  EXPECT_EQ(FenAppData().DataPath(), "c:\\Voro4000Data");
  EXPECT_NE(ReadBytes(SettingsOf("Muster")).find("DatenPfad=\"c:\\Voro4000Data\""), std::string::npos);
}

TEST_F(FenAppDataTest, DataPathStoredWithSlashesIsNormalisedButNotRewritten) {
  // Forward slashes become backslashes and the doubled one collapses, but only in the returned
  // value.
  WriteText(SettingsOf("Muster"), {"[Daten]", "DatenPfad=d:/Daten//Voro"});
  std::string before = ReadBytes(SettingsOf("Muster"));
  EXPECT_EQ(FenAppData().DataPath(), "d:\\Daten\\Voro");
  EXPECT_EQ(ReadBytes(SettingsOf("Muster")), before);
}

TEST_F(FenAppDataTest, RefusedWritesAreDropped) {
  FenAppData settings;
  WriteText(SettingsOf("Muster"), {"[Allgemein]", "SchreibeLog=0"});
  {
    HeldOpen lock(SettingsOf("Muster"), false);
    ASSERT_TRUE(lock.ok());
    EXPECT_NO_THROW(settings.WriteInteger("Allgemein", "SchreibeLog", true, 1));
    EXPECT_NO_THROW(settings.WriteString("Daten", "Text", true, "neu"));
    // The default is still returned although it can't be stored.
    EXPECT_EQ(settings.DataPath(), "c:\\Voro4000Data");
  }
  // Compared after the lock is gone: the old 0 remains, and neither Text nor DatenPfad was added
  // later.
  EXPECT_EQ(ReadBytes(SettingsOf("Muster")), "[Allgemein]\r\nSchreibeLog=0\r\n");
}

}  // namespace
