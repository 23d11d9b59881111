/*
 * Drives IniMandant's lookup of a client's data folder against real INI files in a sandbox. Each
 * test writes a register, asks for a folder, then compares the returned path, the register's bytes
 * and the log. The lookup tries VoroIniPfad, then MandPfadInt, then the active client's DatenPfad,
 * and only that last fallback writes to the register. SetUp must switch logging on first, or the
 * expected log lines would not appear.
 */
#include <gtest/gtest.h>

#include "fenbase/Fenerror.h"
#include "fenbase/Fentext.h"
#include "fenbase/Iniaccessor.h"
#include "fenbase/Initexte.h"
#include "tests/support/Sandbox.h"

namespace {
using namespace fentest;

class ClientDataTest : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    // Logging on for the active client A, so that the log lines show.
    WriteText(SettingsDir() + L"\\VoroAppData_A.fen", {"[Allgemein]", "SchreibeLog=1"});
  }
  std::string Log() const { return ReadBytes(Temp() + L"\\VoroLog.txt"); }
  std::string RegisterValue(const std::string& client) const {
    return IniAccessor(fen::ToAnsi(Register())).ReadString(client, "VoroIniPfad", "<fehlt>");
  }
  // Builds a log line of 70 columns with the second text from column 35. It overwrites whatever
  // the first text has there: "IniMandanten: schreibe VoroIniPfad c)" is 37 long, so its "c)"
  // gives way to the path.
  static std::string Line(const std::string& first, const std::string& second) {
    std::string line(70, ' ');
    line.replace(0, first.size(), first);
    line.replace(35, second.size(), second);
    return line.substr(0, 70) + "\r\n";
  }
};

TEST_F(ClientDataTest, VoroIniPfadIsNormalisedAndNothingIsWritten) {
  WriteText(Register(), {"[A]", "VoroIniPfad=c:/VoroData/Firma"});
  std::string before = ReadBytes(Register());
  IniMandant reg;
  EXPECT_EQ(reg.ClientDataFolder("A"), "c:\\VoroData\\Firma");
  EXPECT_EQ(ReadBytes(Register()), before);
  EXPECT_EQ(Log(), "");
}

TEST_F(ClientDataTest, FallsBackOnMandPfadInt) {
  WriteText(Register(), {"[A]", "VoroIniPfad=", "MandPfadInt=d://Alt/Firma"});
  std::string before = ReadBytes(Register());
  EXPECT_EQ(IniMandant().ClientDataFolder("A"), "d:\\Alt\\Firma");
  EXPECT_EQ(ReadBytes(Register()), before);
  // The log holds the raw value, while the returned path has its slashes turned and the doubled
  // one reduced.
  EXPECT_EQ(Log(), Line("IniMandanten: lesen VoroIniPfad b)", "d://Alt/Firma"));
}

TEST_F(ClientDataTest, FallsBackOnTheActiveClientsDataPathAndRecordsIt) {
  WriteText(Register(), {"[A]", "[B]"});
  IniMandant reg;
  EXPECT_EQ(reg.ClientDataFolder("A"), "c:\\Voro4000Data");
  EXPECT_EQ(RegisterValue("A"), "c:\\Voro4000Data");
  EXPECT_EQ(Log(), Line("IniMandanten: lesen VoroIniPfad b)", "") +
                       Line("IniMandanten: schreibe VoroIniPfad c)", "c:\\Voro4000Data"));
  // The active client's settings file got the default.
  EXPECT_NE(ReadBytes(SettingsDir() + L"\\VoroAppData_A.fen").find("DatenPfad=\"c:\\Voro4000Data\""),
            std::string::npos);

  // Client B falls back on A's settings, the active client's.
  WriteText(SettingsDir() + L"\\VoroAppData_A.fen", {"[Daten]", "DatenPfad=e:/A-Daten"});
  // The same object must see the settings file just rewritten; a remembered path would still give
  // c:\Voro4000Data.
  EXPECT_EQ(reg.ClientDataFolder("B"), "e:\\A-Daten");
  EXPECT_EQ(RegisterValue("B"), "e:\\A-Daten");
}

TEST_F(ClientDataTest, SettlesTheActiveClientOnEveryCall) {
  WriteText(Register(), {"[A]", "VoroIniPfad=c:\\D\\A"});
  ASSERT_FALSE(Exists(SettingsDir() + L"\\AktMandant.fen"));
  // The result is ignored: VoroIniPfad is found at once, yet the call must still record the active
  // client.
  IniMandant().ClientDataFolder("A");
  EXPECT_EQ(IniAccessor(fen::ToAnsi(SettingsDir() + L"\\AktMandant.fen")).ReadString("Mandant", "aktiv", ""), "A");
}

TEST_F(ClientDataTest, FolderNames) {
  WriteText(Register(), {"[A]", "VoroIniPfad=C:\\VoroData\\Firma", "[B]", "VoroIniPfad=c:\\Daten\\B\\", "[C]",
                         "VoroIniPfad=Nackt", "[D]", "VoroIniPfad=\\\\srv\\share\\Dx"});
  IniMandant reg;
  EXPECT_EQ(reg.ClientFolderName("A"), "Firma");
  // The name is what follows the last backslash, so a trailing one leaves it empty.
  EXPECT_EQ(reg.ClientFolderName("B"), "");
  EXPECT_EQ(reg.ClientFolderName("C"), "Nackt");
  EXPECT_EQ(reg.ClientFolderName("D"), "Dx");
}

TEST_F(ClientDataTest, RefusedRegisterWriteReachesTheCaller) {
  // Without a path entry the lookup has to reach the step that writes the register.
  WriteText(Register(), {"[A]"});
  // Settle the active client first; the lock would hide the register from it.
  IniMandant().ActiveClient();
  HeldOpen lock(Register(), false);
  ASSERT_TRUE(lock.ok());
  IniMandant reg;
  try {
    reg.ClientDataFolder("A");
    FAIL() << "no error";
  } catch (const IniWriteError& e) {
    EXPECT_EQ(std::string(e.what()), "In " + fen::ToAnsi(Register()) + " kann nicht geschrieben werden");
  }
  // The write is logged only once it has succeeded, so a refused one leaves no such line.
  EXPECT_EQ(Log().find("schreibe"), std::string::npos);
}

}  // namespace
