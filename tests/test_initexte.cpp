/*
 * Checks IniMandant against real files in a sandbox: which register file it picks, how the
 * sections of that file become clients, and how the active client is stored. Tests write a
 * register, then ask an IniMandant about it. Both the register and the active client's file stay
 * on disk between the objects of a test, so the order of writes and queries matters.
 */
#include <gtest/gtest.h>

#include "fenbase/Fentext.h"
#include "fenbase/Iniaccessor.h"
#include "fenbase/Initexte.h"
#include "tests/support/Sandbox.h"

namespace {
using namespace fentest;

class IniMandantTest : public SandboxTest {
 protected:
  // Lies in the settings folder, apart from the register. The path is wide, so tests pass it
  // through ToAnsi before comparing it or opening it with IniAccessor.
  std::wstring ActiveFile() const { return SettingsDir() + L"\\AktMandant.fen"; }
};

TEST_F(IniMandantTest, FindsTheRegisterInTheProgramFolder) {
  std::string folder = fen::ToAnsi(ExeFolder());
  EXPECT_EQ(IniMandant().RegisterFile(), folder + "Mandanten.ini");
  EXPECT_EQ(IniMandant().RegisterFile().find("\\\\"), std::string::npos);

  // A folder named Mandanten.fxt does not count.
  CreateDirectoryW((ExeFolder() + L"Mandanten.fxt").c_str(), nullptr);
  EXPECT_EQ(IniMandant().RegisterFile(), folder + "Mandanten.ini");
  RemoveTree(ExeFolder() + L"Mandanten.fxt");

  // A file of that name wins over Mandanten.ini, and each object decides anew.
  WriteText(ExeFolder() + L"Mandanten.ini", {"[AusIni]"});
  // Two sections here against one in Mandanten.ini, so the client count shows which file was read:
  // 2 now, 1 once this file is deleted.
  WriteText(ExeFolder() + L"Mandanten.fxt", {"[AusFxt1]", "[AusFxt2]"});
  IniMandant withFxt;
  EXPECT_EQ(withFxt.RegisterFile(), folder + "Mandanten.fxt");
  EXPECT_EQ(withFxt.ClientCount(), 2);
  DeleteFileW((ExeFolder() + L"Mandanten.fxt").c_str());
  EXPECT_EQ(IniMandant().ClientCount(), 1);
}

TEST_F(IniMandantTest, CountsAndListsClientsInFileOrder) {
  WriteText(Register(), {"[Zeta]", "VoroIniPfad=c:\\Voro4000Data\\Zeta", "", "[Alpha Blank]", "[M\xFCller]",
                         "VoroIniPfad=d:/Daten//M"});
  IniMandant reg;
  EXPECT_EQ(reg.ClientCount(), 3);
  // The leftover entry must be gone afterwards: ListClients replaces the contents and does not
  // append.
  std::vector<std::string> list{"alt"};
  reg.ListClients(list);
  EXPECT_EQ(list, (std::vector<std::string>{"Zeta", "Alpha Blank", "M\xFCller"}));
  EXPECT_EQ(reg.ReadEntry("Zeta", "VoroIniPfad"), "c:\\Voro4000Data\\Zeta");
  // Section and key are found regardless of case.
  EXPECT_EQ(reg.ReadEntry("zeta", "voroinipfad"), "c:\\Voro4000Data\\Zeta");
  EXPECT_EQ(reg.ReadEntry("M\xFCller", "VoroIniPfad"), "d:/Daten//M");  // read as stored
  EXPECT_EQ(reg.ReadEntry("Alpha Blank", "VoroIniPfad"), "");
  EXPECT_EQ(reg.ReadEntry("Fehlt", "VoroIniPfad"), "");
}

TEST_F(IniMandantTest, MissingOrEmptyRegisterHasNoClients) {
  std::vector<std::string> list{"alt", "reste"};
  IniMandant().ListClients(list);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(IniMandant().ClientCount(), 0);
  EXPECT_EQ(IniMandant().ReadEntry("A", "VoroIniPfad"), "");
  // A key ahead of any section header makes no client.
  WriteText(Register(), {"; nur ein Kommentar", "", "ohne=Abschnitt"});
  EXPECT_EQ(IniMandant().ClientCount(), 0);
}

TEST_F(IniMandantTest, ActiveClientIsWrittenOnceThenReadFromTheFile) {
  WriteText(Register(), {"[A]", "[B]"});
  EXPECT_EQ(IniMandant().ActiveClientFile(), fen::ToAnsi(ActiveFile()));
  // With no name stored yet, the first section of the register is taken and saved.
  EXPECT_EQ(IniMandant().ActiveClient(), "A");
  EXPECT_EQ(IniAccessor(fen::ToAnsi(ActiveFile())).ReadString("Mandant", "aktiv", ""), "A");
  // From now on the file decides, without the register.
  WriteText(Register(), {"[B]"});
  EXPECT_EQ(IniMandant().ActiveClient(), "A");
  // A name the register no longer lists is returned unchanged.
  IniAccessor(fen::ToAnsi(ActiveFile())).WriteString("Mandant", "aktiv", "Weg");
  EXPECT_EQ(IniMandant().ActiveClient(), "Weg");
}

TEST_F(IniMandantTest, NoClientNoActiveClientAndNothingWritten) {
  EXPECT_EQ(IniMandant().ActiveClient(), "");
  EXPECT_FALSE(Exists(ActiveFile()));
  WriteText(Register(), {"; leer"});
  EXPECT_EQ(IniMandant().ActiveClient(), "");
  EXPECT_FALSE(Exists(ActiveFile()));
}

TEST_F(IniMandantTest, RefusedActiveClientWriteGivesEmptyText) {
  WriteText(Register(), {"[A]"});
  MakeFolders(SettingsDir());
  // Held until the test ends, so the name cannot be saved; the answer is then empty, although the
  // register lists A.
  HeldOpen lock(ActiveFile());
  ASSERT_TRUE(lock.ok());
  EXPECT_EQ(IniMandant().ActiveClient(), "");
}

}  // namespace
