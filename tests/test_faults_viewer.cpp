// The log viewer under faults, in a real window on real files: the log gone,
// held, replaced, cut short, huge or full of bad bytes, and settings files
// that cannot be written. The view must keep showing what the file holds, and
// local files change only where the viewer switches logging on and off.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/FaultMatrix.h"
#include "tests/ViewerReload.h"
#include "tests/support/Sandbox.h"
#include "vorolog/window/LogViewerWindow.h"

namespace {
using namespace fentest;

using Lines = std::vector<std::wstring>;

// Sets the file's size in place (the same file, not a new one); what it
// gains reads as zeros and takes no disk.
void SetSize(const std::wstring& path, LONGLONG size) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  LARGE_INTEGER to;
  to.QuadPart = size;
  EXPECT_TRUE(SetFilePointerEx(file, to, nullptr, FILE_BEGIN));
  EXPECT_TRUE(SetEndOfFile(file));
  CloseHandle(file);
}

class FaultViewerTest : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    WriteText(Register(), {"[Muster]", "[Zweiter]"});
    ForgetViewerSettings();
  }
  void TearDown() override {
    form.reset();
    Pump();
    SandboxTest::TearDown();
  }
  std::wstring Log() const { return Temp() + L"\\VoroLog.txt"; }
  std::wstring Settings(const std::string& client) const {
    return SettingsDir() + L"\\VoroAppData_" + FromUtf8(client) + L".fen";
  }
  int SchreibeLog(const std::string& client) const {
    return static_cast<int>(GetPrivateProfileIntW(L"Allgemein", L"SchreibeLog", -1, Settings(client).c_str()));
  }
  Snapshot Local() const {
    Snapshot s = TakeSnapshot({{"voro", SettingsDir()}});
    AddFlatFiles(s, "prog", ExeFolder());
    return s;
  }

  void Open() {
    form = std::make_unique<LogViewerWindow>();
    ASSERT_TRUE(form->Create());
    Pump();
  }
  void Close() {
    SendMessageW(form->hwnd(), WM_CLOSE, 0, 0);
    Pump();
    form.reset();
  }
  void Reload(DWORD budgetMs = 30000) { ReloadAndWait(*form, budgetMs); }
  Lines Shown() const {
    Lines lines;
    for (size_t i = 0; i < form->LineCount(); ++i) lines.push_back(form->LineText(i));
    return lines;
  }
  // The view ends on the last line after a reload.
  bool AtTheEnd() const {
    const winui::LogView& view = form->View();
    return form->LineCount() == 0 ||
           view.TopLine() + static_cast<size_t>(view.VisibleLines()) >= form->LineCount();
  }

  // What one case found; each check is asserted and counted in the tally.
  struct Case {
    std::string what;
    bool viewRight = true;
    bool loggingOff = true;
  };
  // The view shows `want`, ending on its last line.
  void CheckView(Case& c, const Lines& want) {
    const Lines shown = Shown();
    EXPECT_EQ(shown, want) << c.what;
    EXPECT_TRUE(AtTheEnd()) << c.what;
    c.viewRight = c.viewRight && shown == want && AtTheEnd();
  }
  void CheckTrue(Case& c, bool& part, bool ok, const std::string& check) {
    EXPECT_TRUE(ok) << c.what << ": " << check;
    part = part && ok;
  }
  // After the window closed.
  void CheckLoggingOff(Case& c, const std::string& client) {
    const int value = SchreibeLog(client);
    EXPECT_EQ(value, 0) << c.what << ": SchreibeLog of '" << client << "'";
    c.loggingOff = c.loggingOff && value == 0;
  }
  void Count(const Case& c, const Snapshot& before, const std::vector<std::string>& mayChange) {
    std::vector<std::string> changed = UnexpectedChanges(before, Local(), mayChange);
    EXPECT_EQ(changed, std::vector<std::string>{}) << c.what;
    TallyViewerCase(!c.viewRight, !c.loggingOff, !changed.empty());
  }

  std::unique_ptr<LogViewerWindow> form;
};

// The logging switch of the active client, and the active client when it is
// settled on first use.
const std::vector<std::string> kViewerWrites = {"voro\\VoroAppData_Muster.fen", "voro\\AktMandant.fen"};

TEST_F(FaultViewerTest, LogFileBetweenTwoReloads) {
  const std::string common = [] {
    std::string text;
    for (int i = 0; i < 8; ++i) text += "gleiche Zeile " + std::to_string(i) + std::string(40, '.') + "\r\n";
    return text;
  }();
  const Lines commonLines = [] {
    Lines lines;
    for (int i = 0; i < 8; ++i) lines.push_back(L"gleiche Zeile " + std::to_wstring(i) + std::wstring(40, L'.'));
    return lines;
  }();
  auto with = [](Lines head, const Lines& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  struct Row {
    const char* what;
    std::string first;                               // the log at the first reload
    std::function<std::shared_ptr<void>()> between;  // what happens before the second; may hold a file
    Lines shown;                                     // the view after the second reload
  } rows[] = {
      {"missing",
       "eins\r\n",
       [&] {
         DeleteFileW(Log().c_str());
         return std::shared_ptr<void>();
       },
       {L"eins"}},
      // Written and then held: unchanged, the tick would not even try to open it.
      {"held without share rights",
       "eins\r\n",
       [&] {
         AppendBytes(Log(), "zwei\r\n");
         return std::shared_ptr<void>(std::make_shared<HeldOpen>(Log(), false));
       },
       {L"eins"}},
      {"held open by a writer that appends",
       "eins\r\n",
       [&] {
         auto writer = std::make_shared<OpenForAppending>(Log());
         writer->Append("zwei\r\n");
         return std::shared_ptr<void>(writer);
       },
       {L"eins", L"zwei"}},
      {"deleted and recreated shorter",
       "eins\r\nzwei\r\ndrei\r\n",
       [&] {
         DeleteFileW(Log().c_str());
         WriteBytes(Log(), "neu\r\n");
         return std::shared_ptr<void>();
       },
       {L"neu"}},
      {"deleted and recreated, other start, same end, longer", "ALT\r\n" + common,
       [&] {
         DeleteFileW(Log().c_str());
         WriteBytes(Log(), "NEU\r\n" + common + "mehr\r\n");
         return std::shared_ptr<void>();
       },
       with(with({L"NEU"}, commonLines), {L"mehr"})},
      {"truncated to nothing",
       "eins\r\nzwei\r\n",
       [&] {
         SetSize(Log(), 0);
         return std::shared_ptr<void>();
       },
       {}},
      {"truncated mid-line",
       "eins\r\nzweite Zeile\r\n",
       [&] {
         SetSize(Log(), 10);
         return std::shared_ptr<void>();
       },
       {L"eins", L"zwei"}},
      {"truncated and written anew past the old end", "ALT\r\n" + common,
       [&] {
         SetSize(Log(), 0);
         AppendBytes(Log(), "NEU\r\n" + common + "mehr\r\n");
         return std::shared_ptr<void>();
       },
       with(with({L"NEU"}, commonLines), {L"mehr"})},
      {"invalid UTF-8 and NUL bytes",
       "eins\r\n",
       [&] {
         // A lone continuation byte, a cut sequence, an overlong form and a
         // surrogate show as ANSI characters; a NUL ends what its line shows.
         AppendBytes(Log(), std::string("a\x80z \xC3 \xC0\xAF \xED\xA0\x80\r\nvor", 18) + std::string(1, '\0') +
                                "nach\r\n" + std::string(3, '\0') + "\r\nletzte\r\n");
         return std::shared_ptr<void>();
       },
       {L"eins", L"a\u20ACz \u00C3 \u00C0\u00AF \u00ED\u00A0\u20AC", L"vor", L"", L"letzte"}},
  };
  for (const Row& row : rows) {
    Case c{row.what};
    DeleteFileW(Log().c_str());
    Open();
    Snapshot before = Local();
    WriteBytes(Log(), row.first);
    Reload();
    {
      std::shared_ptr<void> held = row.between();
      Reload();
      CheckView(c, row.shown);
    }
    // Once the fault is over the view follows the file again.
    if (Exists(Log())) {
      AppendBytes(Log(), "danach\r\n");
      Reload();
      const Lines shown = Shown();
      const std::wstring last = shown.empty() ? L"" : shown.back();
      CheckTrue(c, c.viewRight, last.size() >= 6 && last.compare(last.size() - 6, 6, L"danach") == 0 && AtTheEnd(),
                "the line written after the fault at the end");
    }
    Close();
    CheckLoggingOff(c, "Muster");
    Count(c, before, kViewerWrites);
  }
}

TEST_F(FaultViewerTest, LogOfOneGigabyte) {
  // A gigabyte of zeros, then real lines at its end.
  constexpr LONGLONG kSize = 1LL << 30;
  Case c{"1 GB"};
  Open();
  Snapshot before = Local();
  SetSize(Log(), kSize);
  AppendBytes(Log(), "\r\nvorletzte\r\nletzte\r\n");
  // Its own budget: a whole read of a gigabyte is slow on a loaded machine.
  Reload(300000);
  // Each 124 zero bytes are one empty piece; the CR LF ends the last of them.
  const size_t zeroPieces = static_cast<size_t>((kSize + 123) / 124);
  auto tail = [&](size_t from) {
    Lines lines;
    for (size_t i = from; i < form->LineCount(); ++i) lines.push_back(form->LineText(i));
    return lines;
  };
  CheckTrue(c, c.viewRight, form->LineCount() == zeroPieces + 2, "one piece for each 124 zeros");
  CheckTrue(c, c.viewRight, form->LineText(0).empty() && form->LineNumber(zeroPieces - 1) == 1,
            "the zeros show nothing, all in file line 1");
  CheckTrue(c, c.viewRight, tail(zeroPieces) == Lines{L"vorletzte", L"letzte"} && AtTheEnd(), "the last lines");
  // A line written later arrives at the next reload.
  AppendBytes(Log(), "neu\r\n");
  Reload();
  CheckTrue(c, c.viewRight, tail(zeroPieces) == (Lines{L"vorletzte", L"letzte", L"neu"}) && AtTheEnd(),
            "a line written later");
  // Clear gives the file and the memory back.
  form->Clear();
  CheckView(c, {});
  CheckTrue(c, c.viewRight, !Exists(Log()), "Clear deletes the log");
  Close();
  CheckLoggingOff(c, "Muster");
  Count(c, before, kViewerWrites);
}

TEST_F(FaultViewerTest, SettingsFilesAndActiveClient) {
  const std::wstring active = SettingsDir() + L"\\AktMandant.fen";
  struct Row {
    const char* what;
    std::function<void()> change;                 // before the viewer opens
    std::function<std::shared_ptr<void>()> hold;  // while it is open
    const char* switched;                         // the client whose logging switch is written
    std::vector<std::string> mayChange;
    bool logoKept = true;  // the other keys of the active client's file stay
  } rows[] = {
      {"settings file missing", [&] { DeleteFileW(Settings("Muster").c_str()); }, nullptr, "Muster", kViewerWrites,
       false},
      {"settings file held without share rights",
       nullptr,
       [&] { return std::shared_ptr<void>(std::make_shared<HeldOpen>(Settings("Muster"), false)); },
       nullptr,
       {}},
      {"AktMandant.fen missing", [&] { DeleteFileW(active.c_str()); }, nullptr, "Muster", kViewerWrites},
      // The active client cannot be read: the settings file has no client in its name.
      {"AktMandant.fen held without share rights",
       nullptr,
       [&] { return std::shared_ptr<void>(std::make_shared<HeldOpen>(active, false)); },
       "",
       {"voro\\VoroAppData_.fen"}},
      {"AktMandant.fen names a client that is gone",
       [&] { WriteBytes(active, "[Mandant]\r\naktiv=Geloescht\r\n"); },
       nullptr,
       "Geloescht",
       {"voro\\VoroAppData_Geloescht.fen"}},
      {"client register missing",
       [&] {
         DeleteFileW(Register().c_str());
         DeleteFileW(active.c_str());
       },
       nullptr,
       "",
       {"voro\\VoroAppData_.fen"}},
  };
  for (const Row& row : rows) {
    Case c{row.what};
    EmptyFolder(SettingsDir());
    WriteText(Register(), {"[Muster]", "[Zweiter]"});
    WriteText(active, {"[Mandant]", "aktiv=Muster"});
    WriteText(Settings("Muster"), {"[Allgemein]", "SchreibeLog=0", "[Logo1]", "Pfad=c:\\Bilder\\logo.png"});
    WriteText(Settings("Zweiter"), {"[Allgemein]", "SchreibeLog=0"});
    if (row.change) row.change();
    Snapshot before = Local();
    {
      std::shared_ptr<void> held = row.hold ? row.hold() : nullptr;
      Open();
      if (row.switched) {
        EXPECT_EQ(SchreibeLog(row.switched), 1) << row.what;
      }
      // The viewer keeps working: the log shows up at the next reload, and
      // the status line says whether logging could be switched on.
      WriteBytes(Log(), "Zeile\r\n");
      Reload();
      CheckView(c, Lines{L"Zeile"});
      const std::wstring logging = form->StatusText(LogViewerWindow::kLoggingPart);
      CheckTrue(c, c.viewRight, logging == (row.switched ? L"Protokollierung ein" : L"Protokollierung aus"),
                "the status line says " + U8(logging));
      Close();
    }
    if (row.switched) CheckLoggingOff(c, row.switched);
    CheckLoggingOff(c, "Zweiter");
    if (row.logoKept) {
      wchar_t logo[64] = L"";
      GetPrivateProfileStringW(L"Logo1", L"Pfad", L"", logo, 64, Settings("Muster").c_str());
      EXPECT_STREQ(logo, L"c:\\Bilder\\logo.png") << row.what;
    }
    Count(c, before, row.mayChange);
  }
}

}  // namespace
