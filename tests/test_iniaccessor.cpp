/*
 * Checks reading and writing of INI files against real files in the sandbox, and the number parser
 * behind the boolean values. Reads have to behave like the Windows private-profile functions and
 * give the caller's default when file, section or key is missing. Writes create what is absent
 * inside an existing folder and throw with the path when the file cannot be written.
 */
#include <gtest/gtest.h>

#include "fenbase/Fenerror.h"
#include "fenbase/Fentext.h"
#include "fenbase/Iniaccessor.h"
#include "native/support/IninumberCases.h"
#include "tests/support/Sandbox.h"

namespace {
using namespace fentest;

class IniAccessorTest : public SandboxTest {
 protected:
  std::string File() const { return fen::ToAnsi(Root() + L"t.ini"); }
};

TEST_F(IniAccessorTest, ReadsLikeThePrivateProfileFunctions) {
  WriteText(Root() + L"t.ini",
            {"[Zweite]", "a=1", "[Erste]", "Pfad=\"c:\\mit blank\"", "Einfach='x'", "Leer=", "[dritte]", "k=v"});
  IniAccessor ini(File());
  // Sections come in file order, not sorted.
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Zweite", "Erste", "dritte"}));
  EXPECT_EQ(ini.ReadString("Erste", "Pfad", "d"), "c:\\mit blank");
  EXPECT_EQ(ini.ReadString("Erste", "Einfach", "d"), "x");
  EXPECT_EQ(ini.ReadString("erste", "PFAD", "d"), "c:\\mit blank");
  // An empty value is still a value: it is returned as empty and the key exists, while a missing
  // key gives the default.
  EXPECT_EQ(ini.ReadString("Erste", "Leer", "d"), "");
  EXPECT_EQ(ini.ReadString("Erste", "Fehlt", "d"), "d");
  EXPECT_EQ(ini.ReadString("Fehlt", "a", "d"), "d");
  EXPECT_TRUE(ini.ValueExists("Erste", "leer"));
  EXPECT_FALSE(ini.ValueExists("Erste", "fehlt"));
  EXPECT_EQ(IniAccessor(fen::ToAnsi(Root() + L"none.ini")).ReadSections(), std::vector<std::string>{});
  EXPECT_EQ(IniAccessor(fen::ToAnsi(Root() + L"none.ini")).ReadString("a", "b", "d"), "d");
}

TEST_F(IniAccessorTest, LongValuesAreReadWhole) {
  // The lengths surround 1024, where a buffer of that size would cut the value off once its
  // terminating NUL is counted.
  for (size_t length : {1022u, 1023u, 1024u, 5000u}) {
    std::string value(length, 'v');
    // A different last character makes a lost ending easy to see in the failure text.
    value.back() = 'E';
    WriteText(Root() + L"t.ini", {"[S]", "k=" + value});
    EXPECT_EQ(IniAccessor(File()).ReadString("S", "k", ""), value) << length;
  }
}

TEST_F(IniAccessorTest, WritesCreateFileSectionAndKey) {
  IniAccessor ini(File());
  // The quotes are part of the value and must reach the file; only reading strips them. That is
  // why the raw bytes are checked and not ReadString.
  ini.WriteString("Daten", "DatenPfad", "\"c:\\Voro4000Data\"");
  ini.WriteInteger("Allgemein", "SchreibeLog", 1);
  ini.WriteInteger("Allgemein", "Minus", -12);
  std::string text = ReadBytes(Root() + L"t.ini");
  EXPECT_NE(text.find("[Daten]"), std::string::npos);
  EXPECT_NE(text.find("DatenPfad=\"c:\\Voro4000Data\""), std::string::npos);
  EXPECT_NE(text.find("SchreibeLog=1"), std::string::npos);
  EXPECT_EQ(ini.ReadString("Allgemein", "Minus", ""), "-12");
}

TEST_F(IniAccessorTest, RefusedWriteThrowsWithThePath) {
  WriteText(Root() + L"t.ini", {"[S]", "k=alt"});
  {
    // The inner block limits how long the file is held, so the read after it sees the file
    // released.
    HeldOpen lock(Root() + L"t.ini");
    ASSERT_TRUE(lock.ok());
    IniAccessor ini(File());
    // Caught by hand because the message is compared too, which EXPECT_THROW would not allow.
    try {
      ini.WriteString("S", "k", "neu");
      FAIL() << "no error";
    } catch (const IniWriteError& e) {
      EXPECT_EQ(std::string(e.what()), "In " + File() + " kann nicht geschrieben werden");
    }
  }
  // A refused write must leave the old value in place.
  EXPECT_EQ(IniAccessor(File()).ReadString("S", "k", ""), "alt");
  // A missing folder is not created.
  IniAccessor nowhere(fen::ToAnsi(Root() + L"fehlt\\t.ini"));
  EXPECT_THROW(nowhere.WriteString("S", "k", "v"), IniWriteError);
  EXPECT_FALSE(Exists(Root() + L"fehlt"));
}

// Any number other than zero is true, including "-1" and hexadecimal "0x10". Text that is not a
// whole number gives the fallback: "1x" stays false instead of being read as 1, and "0x" without
// digits stays true instead of being read as 0. So "True" is no true value, only whatever the
// caller's default says.
TEST_F(IniAccessorTest, BooleansAreIntegers) {
  struct Case {
    const char* stored;
    bool fallback;
    bool expected;
  } cases[] = {
      {"1", false, true},   {"0", true, false},          {"-1", false, true},    {"0x10", false, true},
      {"0X0", true, false}, {"0xff", false, true},       {"True", false, false}, {"True", true, true},
      {"", true, true},     {"", false, false},          {"1x", false, false},   {"0x", true, true},
      {"007", false, true}, {"99999999999", true, true},
  };
  for (const Case& c : cases) {
    WriteText(Root() + L"t.ini", {"[Allgemein]", std::string("SchreibeLog=") + c.stored});
    EXPECT_EQ(IniAccessor(File()).ReadBool("Allgemein", "SchreibeLog", c.fallback), c.expected)
        << "'" << c.stored << "' default " << c.fallback;
  }
  EXPECT_TRUE(IniAccessor(File()).ReadBool("Allgemein", "Fehlt", true));
}

TEST(ParseIniInteger, Table) {
  for (const ininumber::Case& c : ininumber::kCases) {
    // Starts at an unlikely number so that a text accepted without storing its value does not pass
    // as 0. After a refusal the value is not looked at.
    long long value = 12345;
    EXPECT_EQ(fen::ParseIniInteger(c.text, value), c.accepted) << c.text;
    if (c.accepted) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

}  // namespace
