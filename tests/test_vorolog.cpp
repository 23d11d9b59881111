// The log viewer in a real window on real files: logging switched on while it
// is open, the log reloaded, cut and decoded, cleared, and its delete refused.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fenbase/Fenhandles.h"
#include "fenbase/Fenlogfile.h"
#include "fenbase/Fentext.h"
#include "native/support/LogtextCases.h"
#include "native/support/LogtextProperties.h"
#include "tests/ViewerReload.h"
#include "tests/support/GuiDriver.h"
#include "tests/support/Sandbox.h"
#include "vorolog/log/LogFile.h"
#include "vorolog/window/HighlightDialog.h"
#include "vorolog/window/LogViewerWindow.h"
#include "winui/Window.h"

namespace {
using namespace fentest;

class VoroLogTest : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    WriteText(Register(), {"[Muster]"});
    ForgetViewerSettings();
  }
  void TearDown() override {
    form.reset();
    Pump();
    SandboxTest::TearDown();
  }
  std::wstring Log() const { return Temp() + L"\\VoroLog.txt"; }
  std::wstring Settings() const { return SettingsDir() + L"\\VoroAppData_Muster.fen"; }
  int SchreibeLog() const {
    return static_cast<int>(GetPrivateProfileIntW(L"Allgemein", L"SchreibeLog", -1, Settings().c_str()));
  }

  void Open() {
    form = std::make_unique<LogViewerWindow>();
    ASSERT_TRUE(form->Create());
    Pump();
  }
  // A tick, and the whole read it may hand to the worker.
  void Reload() { ReloadAndWait(*form); }
  std::vector<std::wstring> Shown() const {
    std::vector<std::wstring> lines;
    for (size_t i = 0; i < form->LineCount(); ++i) lines.push_back(form->LineText(i));
    return lines;
  }
  std::vector<native::ShownLine> ShownWithNumbers() const {
    std::vector<native::ShownLine> lines;
    for (size_t i = 0; i < form->LineCount(); ++i) {
      std::wstring text = form->LineText(i);
      lines.push_back({std::u16string(text.begin(), text.end()), form->LineNumber(i)});
    }
    return lines;
  }
  void ShowFile(const std::string& bytes) {
    WriteBytes(Log(), bytes);
    Reload();
  }
  // Until the highlight scan has ended, then everything painted anew.
  void AwaitHighlights() {
    for (DWORD start = GetTickCount(); form->Highlighting() && GetTickCount() - start < 20000;) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      Pump();
    }
    ASSERT_FALSE(form->Highlighting());
    InvalidateRect(View().hwnd(), nullptr, FALSE);
    UpdateWindow(View().hwnd());
  }
  winui::LogView& View() const { return form->View(); }
  void Mouse(UINT message, const winui::LogView::Position& at, WPARAM keys = 0) {
    POINT p = View().PointOf(at);
    SendMessageW(View().hwnd(), message, keys, MAKELPARAM(p.x + 1, p.y + View().LineHeight() / 2));
  }
  void Key(WPARAM key, std::initializer_list<int> held) {
    BYTE state[256];
    GetKeyboardState(state);
    for (int k : held) state[k] = 0x80;
    SetKeyboardState(state);
    SendMessageW(View().hwnd(), WM_KEYDOWN, key, 0);
    for (int k : held) state[k] = 0;
    SetKeyboardState(state);
  }
  static std::wstring Clipboard() {
    std::wstring text;
    if (!OpenClipboard(nullptr)) return L"<no clipboard>";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      if (auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
        text = p;
        GlobalUnlock(data);
      }
    }
    CloseClipboard();
    return text;
  }

  std::unique_ptr<LogViewerWindow> form;
};

TEST_F(VoroLogTest, OpeningSwitchesLoggingOnAndEveryEndSwitchesItOffAndDeletesTheLog) {
  // Windows may end the process once WM_ENDSESSION returns, without WM_CLOSE.
  struct Row {
    const char* what;
    std::function<void(HWND)> end;
    bool ends;
  } rows[] = {
      {"window closed", [](HWND w) { SendMessageW(w, WM_CLOSE, 0, 0); }, true},
      {"Windows shuts down",
       [](HWND w) {
         EXPECT_TRUE(SendMessageW(w, WM_QUERYENDSESSION, 0, 0));
         SendMessageW(w, WM_ENDSESSION, TRUE, 0);
       },
       true},
      {"the user logs off",
       [](HWND w) {
         EXPECT_TRUE(SendMessageW(w, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF));
         SendMessageW(w, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
       },
       true},
      {"the end of the session is called off",
       [](HWND w) {
         EXPECT_TRUE(SendMessageW(w, WM_QUERYENDSESSION, 0, 0));
         SendMessageW(w, WM_ENDSESSION, FALSE, 0);
       },
       false},
  };
  for (const Row& row : rows) {
    WriteBytes(Log(), "alt\r\n");
    Open();
    EXPECT_FALSE(Exists(Log())) << row.what;
    EXPECT_EQ(SchreibeLog(), 1) << row.what;
    EXPECT_EQ(form->LineCount(), 0u) << row.what;

    // The writers log now, and the view shows it at the next reload.
    FenLogfile().Write("eins", "", "");
    FenLogfile().Write("zwei", "", "");
    Reload();
    EXPECT_EQ(Shown(),
              (std::vector<std::wstring>{L"eins" + std::wstring(66, L' '), L"zwei" + std::wstring(66, L' ')}))
        << row.what;

    row.end(form->hwnd());
    EXPECT_EQ(Exists(Log()), !row.ends) << row.what;
    EXPECT_EQ(SchreibeLog(), row.ends ? 0 : 1) << row.what;
    FenLogfile().Write("danach", "", "");
    EXPECT_EQ(Exists(Log()), !row.ends) << row.what;
    // A later close does what is left to do, and nothing twice.
    if (IsWindow(form->hwnd())) SendMessageW(form->hwnd(), WM_CLOSE, 0, 0);
    EXPECT_EQ(SchreibeLog(), 0) << row.what;
    EXPECT_FALSE(Exists(Log())) << row.what;
    form.reset();
  }
}

TEST_F(VoroLogTest, ClearEmptiesTheViewDeletesTheLogAndLeavesLoggingOn) {
  Open();
  ShowFile("eins\r\nzwei\r\n");
  ASSERT_EQ(form->LineCount(), 2u);
  SendMessageW(form->ClearButton().hwnd(), BM_CLICK, 0, 0);
  Pump();
  EXPECT_EQ(form->LineCount(), 0u);
  EXPECT_FALSE(Exists(Log()));
  EXPECT_EQ(SchreibeLog(), 1);

  // Until a new log is written the view stays empty; then it shows only that.
  Reload();
  EXPECT_EQ(form->LineCount(), 0u);
  FenLogfile().Write("neu", "", "");
  Reload();
  EXPECT_EQ(Shown(), std::vector<std::wstring>{L"neu" + std::wstring(67, L' ')});
}

// The known files of the native checks, each written as the log and shown in
// the window: every line's text and its number in the gutter.
TEST_F(VoroLogTest, ReloadShowsTheKnownFilesLineByLine) {
  Open();
  for (const native::LogCase& c : native::LogCases()) {
    ShowFile(c.bytes);
    EXPECT_EQ(ShownWithNumbers(), c.shown) << c.what;
  }
  // Tabs run to the next multiple of 8 columns; lines run past the margin.
  ShowFile(std::string(124, 'x') + "\tende\r\n");
  EXPECT_EQ(ShownWithNumbers(),
            (std::vector<native::ShownLine>{{std::u16string(124, u'x'), 1}, {u"        ende", 1}}));
}

TEST_F(VoroLogTest, FirstReadEndsOnTheLastLineAndPaintsOnce) {
  Open();
  std::string bytes;
  for (int i = 0; i < 2000; ++i) bytes += "Zeile " + std::to_string(i) + "\r\n";
  WriteBytes(Log(), bytes);
  unsigned paints = View().PaintCount();
  Reload();
  UpdateWindow(View().hwnd());
  EXPECT_EQ(View().PaintCount(), paints + 1);
  ASSERT_EQ(form->LineCount(), 2000u);
  EXPECT_EQ(View().TopLine() + static_cast<size_t>(View().VisibleLines()), 2000u);
  EXPECT_EQ(View().Caret().line, 1999u);
  EXPECT_FALSE(View().HasSelection());
  EXPECT_TRUE(View().Following());
}

// A whole read holds the log open on the worker. Clear and closing must
// cancel it and close its handle before the delete: a log only marked for
// deletion stays in place, and a writer's lines in that moment are lost.
TEST_F(VoroLogTest, ClearAndClosingCancelAWholeReadUnderWay) {
  std::string bytes;
  for (int i = 0; i < 50000; ++i) bytes += "Zeile " + std::to_string(i) + "\r\n";
  struct Row {
    const char* what;
    std::function<void(LogViewerWindow&)> act;
    bool loggingOn;
  } rows[] = {
      {"Clear", [](LogViewerWindow& f) { f.Clear(); }, true},
      {"closing", [](LogViewerWindow& f) { SendMessageW(f.hwnd(), WM_CLOSE, 0, 0); }, false},
  };
  for (const Row& row : rows) {
    Open();
    WriteBytes(Log(), bytes);
    // The worker stops after its first chunk until the read is cancelled.
    fen::UniqueHandle reached(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::atomic<bool> cancelled{false};
    form->Session().SetProbe([&](const std::atomic<bool>& cancel) {
      SetEvent(reached.get());
      for (DWORD start = GetTickCount(); !cancel && GetTickCount() - start < 20000;) Sleep(1);
      cancelled = cancel.load();
    });
    // The tick hands a log it has not seen to the worker and returns at once.
    form->Reload();
    EXPECT_TRUE(form->Loading()) << row.what;
    ASSERT_EQ(WaitForSingleObject(reached.get(), 20000), WAIT_OBJECT_0) << row.what;
    EXPECT_EQ(form->LineCount(), 0u) << row.what;

    row.act(*form);
    form->Session().SetProbe(nullptr);
    EXPECT_TRUE(cancelled) << row.what;
    EXPECT_FALSE(Exists(Log())) << row.what << ": the log is only marked for deletion";
    EXPECT_EQ(SchreibeLog(), row.loggingOn ? 1 : 0) << row.what;
    if (row.loggingOn) {
      // A writer starts a new log at once, and the read's lines never come back.
      FenLogfile().Write("neu", "", "");
      EXPECT_TRUE(ReadBytes(Log()) == "neu" + std::string(67, ' ') + "\r\n")
          << row.what << ": the line went elsewhere";
      Pump();
      EXPECT_FALSE(form->Loading()) << row.what;
      Reload();
      EXPECT_EQ(Shown(), std::vector<std::wstring>{L"neu" + std::wstring(67, L' ')}) << row.what;
    }
    form.reset();
  }
}

TEST_F(VoroLogTest, AChangeInTheLogsFolderWakesAReload) {
  Open();
  // Without the 5 s timer only the change notification can bring the lines.
  KillTimer(form->hwnd(), LogViewerWindow::kReloadTimerId);
  auto shownWithin = [&](size_t lines) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < 20000 && form->LineCount() < lines;) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      Pump();
    }
    return form->LineCount();
  };
  FenLogfile().Write("eins", "", "");
  EXPECT_EQ(shownWithin(1), 1u) << "a new log";
  FenLogfile().Write("zwei", "", "");
  EXPECT_EQ(shownWithin(2), 2u) << "a line appended";
  EXPECT_EQ(form->LineText(1), L"zwei" + std::wstring(66, L' '));
}

TEST_F(VoroLogTest, GrowingAndReplacedLogShowsWhatTheModelShows) {
  // The view reads only what was appended; whatever the cut, it must show
  // what the reference model shows for the whole file.
  Open();
  std::string grown;
  const std::vector<std::string> appends = {"eins\r",          "\nzwei",
                                            " weiter\r\n",     std::string(123, 'a') + "\xC3",
                                            "\xA4\r\n",        std::string(200, 'b'),
                                            "\r\nletzte \xE4", "\r\n"};
  for (const std::string& more : appends) {
    grown += more;
    ShowFile(grown);
    EXPECT_EQ(ShownWithNumbers(), native::ShownModel(grown, vorolog::SystemAnsiTable())) << native::Show(grown);
  }
  // Another file in its place, longer than the old one: read anew.
  ShowFile(std::string(grown.size() + 10, 'n') + "\r\n");
  ASSERT_EQ(form->LineCount(), (grown.size() + 10 + 123) / 124);
  EXPECT_EQ(form->LineText(0), std::wstring(124, L'n'));
}

TEST_F(VoroLogTest, RefusedDeleteIsShownInTheWindow) {
  {
    HeldOpen lock(Log());
    ASSERT_TRUE(lock.ok());
    Open();
    EXPECT_TRUE(Exists(Log()));
    EXPECT_EQ(form->StatusText().rfind(L"VoroLog.txt kann nicht gelöscht werden: ", 0), 0u)
        << U8(form->StatusText());
    EXPECT_EQ(SchreibeLog(), 1);
  }
  form->Clear();
  EXPECT_FALSE(Exists(Log()));
  EXPECT_EQ(form->StatusText(), L"");
}

TEST_F(VoroLogTest, WindowGeometry) {
  Open();
  wchar_t caption[64] = L"";
  GetWindowTextW(form->hwnd(), caption, 64);
  EXPECT_STREQ(caption, L"Log Messages");
  RECT client;
  GetClientRect(form->hwnd(), &client);
  EXPECT_EQ(client.right, winui::Scale(form->hwnd(), 1103));
  EXPECT_EQ(client.bottom, winui::Scale(form->hwnd(), 973));
  RECT window, work;
  GetWindowRect(form->hwnd(), &window);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_NEAR(window.left + window.right, work.left + work.right, 1);
  MINMAXINFO limits{};
  SendMessageW(form->hwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, winui::Scale(form->hwnd(), 1000));
  EXPECT_EQ(form->ClearButton().Caption(), L"Clear");
  // The view fills the window below the button strip.
  RECT view;
  GetWindowRect(form->View().hwnd(), &view);
  MapWindowPoints(nullptr, form->hwnd(), reinterpret_cast<POINT*>(&view), 2);
  RECT button;
  GetWindowRect(form->ClearButton().hwnd(), &button);
  MapWindowPoints(nullptr, form->hwnd(), reinterpret_cast<POINT*>(&button), 2);
  EXPECT_GE(view.top, button.bottom);
  EXPECT_EQ(view.right, client.right);
  // The status line below it, at the bottom.
  RECT status;
  GetWindowRect(form->StatusLine().hwnd(), &status);
  MapWindowPoints(nullptr, form->hwnd(), reinterpret_cast<POINT*>(&status), 2);
  EXPECT_EQ(view.bottom, status.top);
  EXPECT_EQ(status.bottom, client.bottom);
}

// Moved to a monitor of another DPI, the window makes its fonts and metrics
// anew; moved back, they are as they were.
TEST_F(VoroLogTest, DpiChangeMakesFontsAndMetricsAnew) {
  Open();
  std::string bytes;
  for (int i = 0; i < 200; ++i) bytes += "Zeile " + std::to_string(i) + "\r\n";
  ShowFile(bytes);
  struct Metrics {
    int fontHeight, buttonHeight, viewTop, firstPart, lineHeight, charWidth;
    bool operator==(const Metrics& o) const {
      return fontHeight == o.fontHeight && buttonHeight == o.buttonHeight && viewTop == o.viewTop &&
             firstPart == o.firstPart && lineHeight == o.lineHeight && charWidth == o.charWidth;
    }
  };
  auto measure = [&] {
    Metrics m{};
    LOGFONTW lf{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(form->ClearButton().hwnd(), WM_GETFONT, 0, 0)), sizeof lf,
               &lf);
    m.fontHeight = lf.lfHeight;
    RECT r;
    GetWindowRect(form->ClearButton().hwnd(), &r);
    m.buttonHeight = r.bottom - r.top;
    GetWindowRect(View().hwnd(), &r);
    MapWindowPoints(nullptr, form->hwnd(), reinterpret_cast<POINT*>(&r), 2);
    m.viewTop = r.top;
    int parts[8] = {};
    SendMessageW(form->StatusLine().hwnd(), SB_GETPARTS, 8, reinterpret_cast<LPARAM>(parts));
    m.firstPart = parts[0];
    m.lineHeight = View().LineHeight();
    m.charWidth = View().CharWidth();
    return m;
  };
  const UINT dpi = winui::DpiOf(form->hwnd());
  const Metrics before = measure();
  EXPECT_EQ(before.fontHeight, -MulDiv(11, static_cast<int>(dpi), 96));
  UINT now = dpi;
  for (UINT to : {dpi * 3 / 2, dpi}) {
    RECT r;
    GetWindowRect(form->hwnd(), &r);
    RECT suggested{r.left, r.top, r.left + MulDiv(r.right - r.left, static_cast<int>(to), static_cast<int>(now)),
                   r.top + MulDiv(r.bottom - r.top, static_cast<int>(to), static_cast<int>(now))};
    SendMessageW(form->hwnd(), WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
    now = to;
    const Metrics m = measure();
    auto scaled = [&](int pixels96) { return MulDiv(pixels96, static_cast<int>(to), 96); };
    EXPECT_EQ(m.fontHeight, -scaled(11)) << to;
    EXPECT_EQ(m.buttonHeight, scaled(24)) << to;
    EXPECT_EQ(m.viewTop, scaled(30)) << to;
    EXPECT_EQ(m.firstPart, scaled(140)) << to;
    if (to > dpi) {
      EXPECT_GT(m.lineHeight, before.lineHeight) << to;
      EXPECT_GT(m.charWidth, before.charWidth) << to;
    }
    // Still at the end, with the rows of the new line height.
    EXPECT_EQ(View().TopLine() + static_cast<size_t>(View().VisibleLines()), form->LineCount()) << to;
  }
  EXPECT_TRUE(measure() == before);
}

// A register whose first client cannot name a file: the viewer writes no
// settings for it, inside the settings folder or outside, and says why in its
// status line.
TEST_F(VoroLogTest, AClientNameThatLeadsOutOfItsFolderIsRefused) {
  const std::string longName(300, 'n');
  for (const std::string& name :
       {std::string("a\\..\\..\\x"), std::string("a\\..\\x"), std::string(".."), std::string("."),
        std::string("A:B"), std::string("CON"), std::string("x/y"), longName}) {
    SCOPED_TRACE(name);
    RemoveTree(SettingsDir());
    WriteText(Register(), {std::string("[") + name + "]"});
    std::vector<std::string> before = ListTree(Root());
    Open();
    EXPECT_EQ(form->StatusText(LogViewerWindow::kLoggingPart), L"Protokollierung aus");
    // A long name is shown by its start and its length.
    const std::wstring said = form->StatusText();
    EXPECT_EQ(said.find(L"Der Mandant \"" + fen::ToWide(name.substr(0, 40))), 0u) << U8(said);
    EXPECT_NE(said.find(L"\" kann nicht verwendet werden"), std::wstring::npos) << U8(said);
    form.reset();
    Pump();
    // Nothing beside the settings folder, which the viewer may create.
    auto withoutSettingsFolder = [](std::vector<std::string> tree) {
      tree.erase(std::remove(tree.begin(), tree.end(), "appdata\\Voro\\"), tree.end());
      return tree;
    };
    EXPECT_EQ(withoutSettingsFolder(ListTree(Root())), withoutSettingsFolder(before));
  }
}

// A section without a name is no client: as with no register, the settings
// of no client get the switch, in the settings folder.
TEST_F(VoroLogTest, ASectionWithoutANameIsNoClient) {
  RemoveTree(SettingsDir());
  WriteText(Register(), {"[]"});
  Open();
  EXPECT_EQ(form->StatusText(LogViewerWindow::kLoggingPart), L"Protokollierung ein");
  EXPECT_EQ(form->StatusText().find(L"Der Mandant"), std::wstring::npos) << U8(form->StatusText());
  EXPECT_TRUE(Exists(SettingsDir() + L"\\VoroAppData_.fen"));
}

// A user whose profile holds a letter the code page lacks: the viewer finds
// the log the writer writes in the real temporary folder; where Windows has
// no short name for that folder, the status line says so.
TEST_F(VoroLogTest, ATemporaryFolderTheCodePageCannotHold) {
  const std::wstring temp = Root() + L"\u0141ukasz\\Temp";
  MakeFolders(temp);
  SetEnvironmentVariableW(L"TEMP", temp.c_str());
  SetEnvironmentVariableW(L"TMP", temp.c_str());
  Open();
  EXPECT_EQ(form->StatusText(LogViewerWindow::kLoggingPart), L"Protokollierung ein");
  FenLogfile().Write("Buchung", "Beleg 1", "gebucht");
  Reload();
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0].substr(0, 7), L"Buchung");
  EXPECT_TRUE(Exists(temp + L"\\VoroLog.txt"));
  EXPECT_FALSE(Exists(Root() + L"Lukasz"));
  form.reset();
  Pump();

  const std::wstring nowhere = Root() + L"nirgends\\\u0141ukasz";
  SetEnvironmentVariableW(L"TEMP", nowhere.c_str());
  SetEnvironmentVariableW(L"TMP", nowhere.c_str());
  Open();
  EXPECT_NE(form->StatusText().find(nowhere), std::wstring::npos) << U8(form->StatusText());
  EXPECT_NE(form->StatusText().find(L"(TEMP)"), std::wstring::npos) << U8(form->StatusText());
}

// The status line: whether logging is on (also when someone else switches
// it), the log's size and lines, the time of the last read, and a whole
// read under way.
TEST_F(VoroLogTest, StatusLineTellsLoggingSizeLinesTimeAndReading) {
  auto isTime = [](const std::wstring& text) {
    return text.size() == 14 && text.compare(0, 6, L"Stand ") == 0 && text[8] == L':' && text[11] == L':' &&
           iswdigit(text[6]) && iswdigit(text[7]) && iswdigit(text[9]) && iswdigit(text[10]) &&
           iswdigit(text[12]) && iswdigit(text[13]);
  };
  Open();
  EXPECT_EQ(form->StatusText(LogViewerWindow::kLoggingPart), L"Protokollierung ein");
  EXPECT_TRUE(isTime(form->StatusText(LogViewerWindow::kReadPart)))
      << U8(form->StatusText(LogViewerWindow::kReadPart));
  std::string kilo, mega;
  for (int i = 0; i < 24; ++i) kilo += std::string(62, 'k') + "\r\n";
  for (int i = 0; i < 3 * 16384; ++i) mega += std::string(62, 'm') + "\r\n";
  struct Row {
    std::string bytes;
    const wchar_t* size;
    const wchar_t* lines;
  } rows[] = {
      {"", L"0 Bytes", L"0 Zeilen"},
      {"eins\r\n", L"6 Bytes", L"1 Zeile"},
      {std::string(300, 'x') + "\r\nzwei\r\n", L"308 Bytes", L"2 Zeilen"},
      {kilo, L"1,5 KB", L"24 Zeilen"},
      {mega, L"3,0 MB", L"49.152 Zeilen"},
  };
  // While lines arrive the figures change at most once a second.
  auto settled = [&](LogViewerWindow::StatusPart part, const std::wstring& want) {
    for (DWORD start = GetTickCount(); form->StatusText(part) != want && GetTickCount() - start < 5000;) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      Pump();
    }
    return form->StatusText(part);
  };
  for (const Row& row : rows) {
    ShowFile(row.bytes);
    EXPECT_EQ(settled(LogViewerWindow::kSizePart, row.size), row.size);
    EXPECT_EQ(settled(LogViewerWindow::kLinesPart, row.lines), row.lines);
    EXPECT_TRUE(isTime(form->StatusText(LogViewerWindow::kReadPart)));
    EXPECT_EQ(form->StatusText(), L"");
  }

  // A whole read under way is said until its lines are in.
  std::atomic<bool> release{false}, held{false};
  form->Session().SetProbe([&](const std::atomic<bool>& cancel) {
    held = true;
    for (DWORD start = GetTickCount(); !release && !cancel && GetTickCount() - start < 20000;) Sleep(1);
  });
  WriteBytes(Log(), kilo + mega);
  form->Reload();
  for (DWORD start = GetTickCount(); !held && GetTickCount() - start < 20000;) Sleep(1);
  EXPECT_EQ(form->StatusText().rfind(L"Lese Protokoll\u2026", 0), 0u) << U8(form->StatusText());
  release = true;
  Reload();
  form->Session().SetProbe(nullptr);
  EXPECT_EQ(form->StatusText(), L"");
  EXPECT_EQ(form->StatusText(LogViewerWindow::kLinesPart), L"49.176 Zeilen");

  // Someone else switches logging off: the status line follows.
  WritePrivateProfileStringW(L"Allgemein", L"SchreibeLog", L"0", Settings().c_str());
  for (DWORD start = GetTickCount(); form->StatusText(LogViewerWindow::kLoggingPart) != L"Protokollierung aus" &&
                                     GetTickCount() - start < 20000;) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    Pump();
  }
  EXPECT_EQ(form->StatusText(LogViewerWindow::kLoggingPart), L"Protokollierung aus");
}

// A log longer than the view, with long lines that take two pieces, growing
// while the reader scrolls back, selects and copies.
class VoroLogFollow : public VoroLogTest {
 protected:
  void SetUp() override {
    VoroLogTest::SetUp();
    Open();
    base.clear();
    for (int i = 1; i <= 600; ++i) base += FileLine(i);
    ShowFile(base);
    next = 601;
  }
  static std::string FileLine(int n) {
    std::string text = "Zeile " + std::to_string(n);
    if (n % 50 == 0) text += " " + std::string(200, 'l');
    return text + "\r\n";
  }
  // Appends file lines and reloads.
  void Grow(int lines) {
    std::string more;
    for (int i = 0; i < lines; ++i) more += FileLine(next++);
    AppendBytes(Log(), more);
    Reload();
  }
  size_t EndTop() const {
    size_t count = form->LineCount(), page = static_cast<size_t>(View().VisibleLines());
    return count > page ? count - page : 0;
  }
  // The rows the view shows now, with their numbers.
  std::vector<winui::LogView::PaintedRow> VisibleRows() const {
    RECT client;
    GetClientRect(View().hwnd(), &client);
    std::vector<winui::LogView::PaintedRow> rows;
    for (size_t row = 0; static_cast<int>(row) * View().LineHeight() < client.bottom; ++row) {
      size_t line = View().TopLine() + row;
      if (line < form->LineCount()) rows.push_back({line, form->LineNumber(line)});
    }
    return rows;
  }
  void Repaint() { UpdateWindow(View().hwnd()); }
  void Wheel(int notches) { SendMessageW(View().hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, notches * WHEEL_DELTA), 0); }
  void ScrollBar(WORD request) { SendMessageW(View().hwnd(), WM_VSCROLL, request, 0); }

  std::string base;
  int next = 0;
};

// Scrolling back by wheel, keys or scroll bar shows the earlier lines with
// their file line numbers; new lines then leave the view where it is and the
// marker counts them; End or a click on the marker follows the log again.
TEST_F(VoroLogFollow, ScrollingBackStaysWhileTheLogGrowsUntilEndOrTheMarker) {
  UINT perNotch = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &perNotch, 0);
  struct Row {
    const char* what;
    std::function<void()> scroll;
    std::function<size_t(size_t endTop, size_t page)> top;
    bool byMarker;
  } rows[] = {
      {"wheel up two notches", [&] { Wheel(2); }, [&](size_t end, size_t) { return end - 2 * perNotch; }, false},
      {"wheel up, then down one notch", [&] { Wheel(3), Wheel(-1); },
       [&](size_t end, size_t) { return end - 2 * perNotch; }, true},
      // The caret moves a page from the last line and the view keeps it in sight.
      {"PageUp", [&] { Key(VK_PRIOR, {}); }, [](size_t end, size_t) { return end - 1; }, true},
      {"PageUp twice, PageDown once", [&] { Key(VK_PRIOR, {}), Key(VK_PRIOR, {}), Key(VK_NEXT, {}); },
       [](size_t end, size_t page) { return end - page; }, false},
      {"scroll bar one line up", [&] { ScrollBar(SB_LINEUP); }, [](size_t end, size_t) { return end - 1; }, true},
      {"scroll bar one page up", [&] { ScrollBar(SB_PAGEUP); },
       [](size_t end, size_t page) { return end - (page - 1); }, false},
      {"scroll bar to the top", [&] { ScrollBar(SB_TOP); }, [](size_t, size_t) { return size_t{0}; }, true},
  };
  for (const Row& row : rows) {
    SetUp();
    const size_t page = static_cast<size_t>(View().VisibleLines());
    ASSERT_EQ(View().TopLine(), EndTop()) << row.what;
    const size_t expectedTop = row.top(EndTop(), page);
    row.scroll();
    Repaint();
    EXPECT_EQ(View().TopLine(), expectedTop) << row.what;
    EXPECT_EQ(View().LastPainted(), VisibleRows()) << row.what;
    EXPECT_FALSE(View().Following()) << row.what;

    // Four file lines arrive, one of them in two pieces: nothing moves, and
    // only the rows under the marker are painted again.
    const std::vector<winui::LogView::PaintedRow> shown = VisibleRows();
    const size_t count = form->LineCount();
    unsigned paints = View().PaintCount();
    next = 647;  // 650 is a long line
    Grow(4);
    Repaint();
    EXPECT_EQ(form->LineCount(), count + 5) << row.what;
    EXPECT_EQ(View().TopLine(), expectedTop) << row.what;
    EXPECT_EQ(VisibleRows(), shown) << row.what;
    EXPECT_EQ(View().MarkerText(), L"\u25BC 4 neue Zeilen") << row.what;
    EXPECT_EQ(View().PaintCount(), paints + 1) << row.what;
    const RECT marker = View().MarkerRect();
    for (const auto& painted : View().LastPainted()) {
      const int y = static_cast<int>(painted.line - View().TopLine()) * View().LineHeight();
      EXPECT_TRUE(y + View().LineHeight() > marker.top && y < marker.bottom)
          << row.what << ": line " << painted.line << " painted again";
    }

    if (row.byMarker) {
      POINT p{(marker.left + marker.right) / 2, (marker.top + marker.bottom) / 2};
      SendMessageW(View().hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
      SendMessageW(View().hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    } else {
      Key(VK_END, {});
    }
    Repaint();
    EXPECT_EQ(View().TopLine(), EndTop()) << row.what;
    EXPECT_EQ(View().MarkerText(), L"") << row.what;
    EXPECT_TRUE(View().Following()) << row.what;
    EXPECT_EQ(View().LastPainted(), VisibleRows()) << row.what;
    // And the next lines scroll in.
    Grow(2);
    Repaint();
    EXPECT_EQ(View().TopLine(), EndTop()) << row.what;
    EXPECT_EQ(form->LineText(form->LineCount() - 1), L"Zeile " + std::to_wstring(next - 1)) << row.what;
    EXPECT_EQ(View().LastPainted(), VisibleRows()) << row.what;
    form.reset();
  }
}

// A tick on a log that did not change, also one whose write time moved,
// costs no paint and moves nothing, at the end and scrolled back with a
// selection alike.
TEST_F(VoroLogFollow, UnchangedLogChangesNothingOnScreen) {
  struct Row {
    const char* what;
    std::function<void()> before;
  } rows[] = {
      {"following the end", [] {}},
      {"scrolled back with a selection",
       [&] {
         Wheel(5);
         View().Select({View().TopLine() + 2, 3}, {View().TopLine() + 4, 1});
       }},
  };
  for (const Row& row : rows) {
    SetUp();
    row.before();
    Repaint();
    const size_t top = View().TopLine();
    const auto anchor = View().Anchor(), caret = View().Caret();
    const unsigned paints = View().PaintCount();
    for (bool touch : {false, true}) {
      if (touch) {
        HANDLE file = CreateFileW(Log().c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        FILETIME now{};
        GetSystemTimeAsFileTime(&now);
        ULARGE_INTEGER t{};
        t.LowPart = now.dwLowDateTime;
        t.HighPart = now.dwHighDateTime;
        t.QuadPart += 600000000ull;  // a minute ahead
        FILETIME later{t.LowPart, t.HighPart};
        SetFileTime(file, nullptr, nullptr, &later);
        CloseHandle(file);
      }
      form->Reload();
      Repaint();
      EXPECT_EQ(form->Session().LastTick(), vorolog::LogFileReader::Outcome::Unchanged) << row.what;
      EXPECT_EQ(View().PaintCount(), paints) << row.what << (touch ? ", touched" : "");
      EXPECT_EQ(View().TopLine(), top) << row.what;
      EXPECT_TRUE(View().Anchor() == anchor && View().Caret() == caret) << row.what;
    }
    form.reset();
  }
}

// A drag that spans a tick selects what the mouse went over.
TEST_F(VoroLogFollow, DragSpanningATickSelectsWhatTheMouseWentOver) {
  const size_t top = View().TopLine();
  Mouse(WM_LBUTTONDOWN, {top + 10, 3}, MK_LBUTTON);
  Mouse(WM_MOUSEMOVE, {top + 12, 5}, MK_LBUTTON);
  Grow(3);
  Mouse(WM_MOUSEMOVE, {top + 14, 2}, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, {top + 14, 2});
  EXPECT_EQ(View().TopLine(), top);
  std::wstring want = form->LineText(top + 10).substr(3);
  for (size_t line = top + 11; line < top + 14; ++line) want += L"\r\n" + form->LineText(line);
  want += L"\r\n" + form->LineText(top + 14).substr(0, 2);
  EXPECT_EQ(View().SelectedText(), want);
  EXPECT_EQ(View().MarkerText(), L"\u25BC 3 neue Zeilen");
}

// A tick while the context menu is open leaves the selection, so "Copy"
// copies it.
TEST_F(VoroLogFollow, TickWhileTheContextMenuIsOpenKeepsWhatCopyCopies) {
  const size_t top = View().TopLine();
  View().Select({top + 3, 2}, {top + 6, 4});
  const std::wstring selected = View().SelectedText();
  ASSERT_FALSE(selected.empty());
  std::string more;
  for (int i = 0; i < 3; ++i) more += FileLine(next++);
  AppendBytes(Log(), more);
  const LRESULT grown = static_cast<LRESULT>(form->LineCount() + 3);

  HWND view = View().hwnd(), window = form->hwnd();
  std::atomic<bool> ticked{false}, chosen{false};
  std::thread user([&] {
    HWND menu = nullptr;
    for (DWORD start = GetTickCount(); !menu && GetTickCount() - start < 10000; Sleep(20))
      menu = FindWindowW(L"#32768", nullptr);
    if (!menu) return;
    // The tick runs inside the menu's own message loop.
    PostMessageW(window, WM_TIMER, LogViewerWindow::kReloadTimerId, 0);
    for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(20))
      if (SendMessageW(view, winui::LogView::kMsgLineCount, 0, 0) == grown) {
        ticked = true;
        break;
      }
    HMENU items = reinterpret_cast<HMENU>(SendMessageW(menu, MN_GETHMENU, 0, 0));
    for (int i = 0; i < 12 && !(GetMenuState(items, winui::LogView::kCopy, MF_BYCOMMAND) & MF_HILITE); ++i) {
      PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
      Sleep(50);
    }
    chosen = (GetMenuState(items, winui::LogView::kCopy, MF_BYCOMMAND) & MF_HILITE) != 0;
    PostMessageW(menu, chosen ? WM_KEYDOWN : WM_CANCELMODE, VK_RETURN, 0);
  });
  POINT at = View().PointOf({top + 4, 1});
  ClientToScreen(view, &at);
  SendMessageW(view, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view), MAKELPARAM(at.x, at.y));
  user.join();
  EXPECT_TRUE(ticked);
  EXPECT_TRUE(chosen);
  EXPECT_EQ(View().TopLine(), top);
  EXPECT_EQ(View().SelectedText(), selected);
  EXPECT_EQ(Clipboard(), selected);
}

// Ctrl+F, typing, F3 and Shift+F3, the case option and Escape, in a log with
// matches on lines above and below the view, two in one line, and one in a
// UTF-8 line.
class VoroLogFind : public VoroLogTest {
 protected:
  void SetUp() override {
    VoroLogTest::SetUp();
    Open();
    std::string bytes;
    for (int i = 0; i < 300; ++i) bytes += Line(i);
    ShowFile(bytes);
  }
  static std::string Line(int i) {
    std::string n = std::to_string(i);
    if (i == 120) return "Zeile " + n + " FEHLER und fehler\r\n";
    if (i == 10 || i == 50 || i == 200 || i == 290) return "Zeile " + n + " FEHLER bei M\xC3\xBCller\r\n";
    return "Zeile " + n + " Buchung OK\r\n";
  }
  void Type(const std::wstring& text) {
    for (wchar_t c : text) {
      SendMessageW(form->FindField().Edit(), WM_CHAR, c, 0);
      WaitForSearch();
    }
  }
  void WaitForSearch() {
    for (DWORD start = GetTickCount(); form->Searching() && GetTickCount() - start < 30000;) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      Pump();
    }
    Pump();
    EXPECT_FALSE(form->Searching()) << "the search did not end";
  }
  // Matches of `query` in what the view shows, counted apart from the viewer.
  static size_t Occurrences(std::wstring text, std::wstring query, bool matchCase) {
    if (!matchCase) {
      for (wchar_t& c : text) c = static_cast<wchar_t>(towlower(c));
      for (wchar_t& c : query) c = static_cast<wchar_t>(towlower(c));
    }
    size_t n = 0;
    for (size_t at = text.find(query); at != std::wstring::npos; at = text.find(query, at + query.size())) ++n;
    return n;
  }
  // "n von m" with the n-th match on `line`, counted from the view's lines.
  std::wstring CountAt(size_t line, const std::wstring& query, bool matchCase = false) const {
    size_t before = 0, total = 0;
    for (size_t i = 0; i < form->LineCount(); ++i) {
      size_t k = Occurrences(form->LineText(i), query, matchCase);
      if (i < line) before += k;
      total += k;
    }
    return std::to_wstring(before + 1) + L" von " + std::to_wstring(total);
  }
  std::vector<size_t> MarksPainted() const {
    UpdateWindow(View().hwnd());
    std::vector<size_t> marks;
    for (const auto& row : View().LastPainted()) marks.push_back(row.marks);
    return marks;
  }
  std::vector<size_t> MarksExpected(const std::wstring& query, bool matchCase) const {
    InvalidateRect(View().hwnd(), nullptr, FALSE);
    UpdateWindow(View().hwnd());
    std::vector<size_t> marks;
    for (const auto& row : View().LastPainted())
      marks.push_back(Occurrences(form->LineText(row.line), query, matchCase));
    return marks;
  }
};

TEST_F(VoroLogFind, FindsAsTheUserTypesAndStepsWithF3) {
  Key('F', {VK_CONTROL});
  ASSERT_TRUE(IsWindowVisible(form->FindField().Edit()));
  EXPECT_EQ(GetFocus(), form->FindField().Edit());
  // The first match at or below the top of the view becomes current.
  const size_t top = View().TopLine();
  Type(L"fehler");
  EXPECT_EQ(View().SelectedText(), L"FEHLER");
  const size_t first = View().Anchor().line;
  EXPECT_GE(first, top);
  EXPECT_EQ(form->LineText(first).find(L"FEHLER"), View().Anchor().column);
  EXPECT_EQ(form->FindField().Count(), CountAt(first, L"fehler"));
  EXPECT_EQ(form->FindField().Count(), L"6 von 6") << "the last match, on line 291";
  // F3 wraps to the first match, Shift+F3 back; the view shows the match.
  struct Step {
    WPARAM key;
    std::initializer_list<int> held;
    const wchar_t* count;
    size_t line;
    size_t column;
  } steps[] = {
      {VK_F3, {}, L"1 von 6", 10, 9},           {VK_F3, {}, L"2 von 6", 50, 9},
      {VK_F3, {}, L"3 von 6", 120, 10},         {VK_F3, {}, L"4 von 6", 120, 21},
      {VK_F3, {VK_SHIFT}, L"3 von 6", 120, 10}, {VK_RETURN, {}, L"4 von 6", 120, 21},
  };
  for (const Step& step : steps) {
    if (step.key == VK_RETURN)
      SendMessageW(form->FindField().Edit(), WM_KEYDOWN, VK_RETURN, 0);
    else
      Key(step.key, step.held);
    EXPECT_EQ(form->FindField().Count(), step.count);
    EXPECT_EQ(View().Anchor().line, step.line) << step.count;
    EXPECT_EQ(View().Anchor().column, step.column) << step.count;
    EXPECT_EQ(View().SelectedText().size(), 6u) << step.count;
    EXPECT_TRUE(View().Anchor().line >= View().TopLine() &&
                View().Anchor().line < View().TopLine() + static_cast<size_t>(View().VisibleLines()))
        << step.count;
  }
  // Every match in sight is highlighted.
  EXPECT_EQ(MarksPainted(), MarksExpected(L"fehler", false));
  EXPECT_NE(MarksPainted(), std::vector<size_t>(MarksPainted().size(), 0));

  // With case: only the capitals; a query without match says so.
  SendMessageW(form->FindField().MatchCaseBox(), BM_CLICK, 0, 0);
  WaitForSearch();
  EXPECT_EQ(form->FindField().Count(), L"1 von 1");
  EXPECT_EQ(View().SelectedText(), L"fehler");
  SendMessageW(form->FindField().MatchCaseBox(), BM_CLICK, 0, 0);
  Type(L"x");
  EXPECT_EQ(form->FindField().Count(), L"kein Treffer");

  // Escape closes the field; no marks are left.
  SendMessageW(form->FindField().Edit(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(IsWindowVisible(form->FindField().Edit()));
  EXPECT_EQ(MarksPainted(), std::vector<size_t>(MarksPainted().size(), 0));
}

// The view stays at the match while the log grows; the new lines count.
TEST_F(VoroLogFind, LinesThatArriveAreSearchedToo) {
  Key('F', {VK_CONTROL});
  Type(L"fehler");
  Key(VK_F3, {});
  ASSERT_EQ(form->FindField().Count(), L"1 von 6");
  const size_t top = View().TopLine();
  AppendBytes(Log(), "neu: Fehler\r\n" + std::string(130, 'f') + "ehler\r\n");
  Reload();
  EXPECT_EQ(form->FindField().Count(), L"1 von 8");
  EXPECT_EQ(View().TopLine(), top);
  EXPECT_EQ(View().SelectedText(), L"FEHLER");
  Key(VK_F3, {VK_SHIFT});
  EXPECT_EQ(form->FindField().Count(), L"8 von 8");
  EXPECT_EQ(View().Anchor().line, form->LineCount() - 1);
}

// The search runs beside the window: held on its worker, the window keeps
// reading the log and answering, and the count says it is searching.
TEST_F(VoroLogFind, SearchRunsBesideTheWindow) {
  std::atomic<bool> release{false}, held{false};
  form->Search().SetProbe([&](const std::atomic<bool>& cancel) {
    held = true;
    for (DWORD start = GetTickCount(); !release && !cancel && GetTickCount() - start < 20000;) Sleep(1);
  });
  Key('F', {VK_CONTROL});
  SendMessageW(form->FindField().Edit(), WM_CHAR, L'f', 0);
  for (DWORD start = GetTickCount(); !held && GetTickCount() - start < 20000;) Sleep(1);
  ASSERT_TRUE(held);
  EXPECT_TRUE(form->Searching());
  EXPECT_EQ(form->FindField().Count(), L"Suche\u2026");
  AppendBytes(Log(), "noch ein Fehler\r\n");
  Reload();
  EXPECT_EQ(SendMessageW(View().hwnd(), winui::LogView::kMsgLineCount, 0, 0), 301);
  release = true;
  WaitForSearch();
  form->Search().SetProbe(nullptr);
  EXPECT_EQ(form->FindField().Count(), CountAt(View().Anchor().line, L"f"));
  size_t total = 0;
  for (size_t i = 0; i < form->LineCount(); ++i) total += Occurrences(form->LineText(i), L"f", false);
  EXPECT_EQ(form->Search().Total(), total);
}

// "Nur Treffer" (and Ctrl+L): only the lines with matches, each with its
// file line number, while a writer appends; off, the full view at the
// reader's line.
TEST_F(VoroLogFind, FilterShowsOnlyTheLinesWithMatchesWhileAWriterAppends) {
  Key('L', {VK_CONTROL});
  ASSERT_TRUE(IsWindowVisible(form->FindField().Edit()));
  EXPECT_EQ(SendMessageW(form->FindField().FilterBox(), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_FALSE(form->Filtering()) << "nothing to filter by yet";
  Type(L"fehler");
  ASSERT_TRUE(form->Filtering());
  std::vector<size_t> numbers;
  for (size_t i = 0; i < form->LineCount(); ++i) numbers.push_back(form->LineNumber(i));
  EXPECT_EQ(numbers, (std::vector<size_t>{11, 51, 121, 201, 291}));
  EXPECT_EQ(form->LineText(2), L"Zeile 120 FEHLER und fehler");

  // A writer appends while the filter goes off and on.
  auto written = [](int i) {
    return "Zeile " + std::to_string(i) + (i % 25 == 0 ? " neuer Fehler\r\n" : " OK\r\n");
  };
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 300; i < 700; ++i) {
      OpenForAppending(Log()).Append(written(i));
      if (i % 20 == 0) Sleep(5);
    }
    done = true;
  });
  for (int round = 0; !done || round < 2; ++round) {
    Reload();
    Key('L', {VK_CONTROL});
    EXPECT_EQ(form->Filtering(), round % 2 == 1);
    WaitForSearch();
  }
  writer.join();
  if (!form->Filtering()) Key('L', {VK_CONTROL});
  Reload();
  WaitForSearch();
  ASSERT_TRUE(form->Filtering());
  std::vector<std::pair<size_t, std::wstring>> expected, shown;
  for (int i = 0; i < 700; ++i) {
    const std::string line = i < 300 ? Line(i) : written(i);
    if (Occurrences(FromUtf8(line), L"fehler", false))
      expected.emplace_back(i + 1, FromUtf8(line.substr(0, line.size() - 2)));
  }
  for (size_t i = 0; i < form->LineCount(); ++i) shown.emplace_back(form->LineNumber(i), form->LineText(i));
  EXPECT_EQ(shown, expected);
  EXPECT_TRUE(View().Following()) << "new matching lines follow";

  // Off: the full view at the selected line, or at the one on top.
  View().Select({2, 0}, {2, 5});
  Key('L', {VK_CONTROL});
  EXPECT_FALSE(form->Filtering());
  EXPECT_EQ(form->LineCount(), 700u);
  EXPECT_EQ(form->LineNumber(View().Caret().line), 121u);
  EXPECT_TRUE(View().HasSelection());
  EXPECT_GE(View().Caret().line, View().TopLine());
  EXPECT_LT(View().Caret().line, View().TopLine() + static_cast<size_t>(View().VisibleLines()));
  SetWindowTextW(form->FindField().Edit(), L"1");
  WaitForSearch();
  Key('L', {VK_CONTROL});
  ASSERT_TRUE(form->Filtering());
  View().ShowAtTop(30);
  const size_t top = form->LineNumber(View().TopLine());
  EXPECT_EQ(form->LineText(View().TopLine()).find(L'1') != std::wstring::npos, true);
  Key('L', {VK_CONTROL});
  EXPECT_EQ(form->LineNumber(View().TopLine()), top);
  // Escape closes the field and the filter with it.
  Key('L', {VK_CONTROL});
  ASSERT_TRUE(form->Filtering());
  SendMessageW(form->FindField().Edit(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(form->Filtering());
  EXPECT_EQ(form->LineCount(), 700u);
}

// "Clear" empties the matches with the lines: no count, no marks, and a
// filtered view shows nothing until matching lines come again.
TEST_F(VoroLogFind, ClearTakesTheMatchesAlong) {
  Key('L', {VK_CONTROL});
  Type(L"fehler");
  ASSERT_EQ(form->LineCount(), 5u);
  SendMessageW(form->ClearButton().hwnd(), BM_CLICK, 0, 0);
  WaitForSearch();
  EXPECT_EQ(form->LineCount(), 0u);
  EXPECT_EQ(form->FindField().Count(), L"kein Treffer");
  AppendBytes(Log(), "neu OK\r\nneu Fehler\r\n");
  Reload();
  WaitForSearch();
  ASSERT_EQ(form->LineCount(), 1u);
  EXPECT_EQ(form->LineText(0), L"neu Fehler");
  EXPECT_EQ(form->LineNumber(0), 2u);
  EXPECT_EQ(form->FindField().Count(), L"1 von 1");
}

// The filter runs on the worker as find does, and shows its first lines
// before the search of the whole log has ended.
TEST_F(VoroLogFind, FilterShowsTheFirstResultsBeforeTheSearchEnds) {
  std::string bytes;
  for (int i = 0; i < 20000; ++i)
    bytes += "Zeile " + std::to_string(i) + (i % 10 == 0 ? " FEHLER\r\n" : " OK\r\n");
  ShowFile(bytes);
  std::atomic<int> blocks{0};
  std::atomic<bool> release{false};
  form->Search().SetProbe([&](const std::atomic<bool>& cancel) {
    if (++blocks < 3) return;
    for (DWORD start = GetTickCount(); !release && !cancel && GetTickCount() - start < 20000;) Sleep(1);
  });
  Key('L', {VK_CONTROL});
  SetWindowTextW(form->FindField().Edit(), L"fehler");
  for (DWORD start = GetTickCount(); form->LineCount() == 0 && GetTickCount() - start < 20000;) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    Pump();
  }
  EXPECT_TRUE(form->Searching());
  EXPECT_EQ(form->FindField().Count(), L"Suche\u2026");
  ASSERT_GT(form->LineCount(), 0u);
  EXPECT_LT(form->LineCount(), 2000u);
  for (size_t i = 0; i < form->LineCount(); ++i) EXPECT_EQ(form->LineNumber(i), 10 * i + 1);
  release = true;
  WaitForSearch();
  form->Search().SetProbe(nullptr);
  EXPECT_EQ(form->LineCount(), 2000u);
  EXPECT_EQ(form->LineNumber(1999), 19991u);
}

// "Speichern unter…" in the real save dialog, answered as a user would from
// another thread: the proposed name, the log's bytes as they are on disk, and
// a target that cannot be written.
class VoroLogSave : public VoroLogTest {
 protected:
  // A visible dialog of the window's: owned by it, or by a dialog it owns.
  static HWND FindDialog(HWND owner, const std::set<HWND>& done) {
    HWND found = nullptr;
    for (HWND w = FindWindowW(L"#32770", nullptr); w; w = FindWindowExW(nullptr, w, L"#32770", nullptr)) {
      HWND by = GetWindow(w, GW_OWNER);
      if (!IsWindowVisible(w) || done.count(w) || !(by == owner || (by && GetWindow(by, GW_OWNER) == owner)))
        continue;
      if (!found || by != owner) found = w;  // the innermost first
    }
    return found;
  }
  // The edit inside the dialog's file name box (a combo box, maybe extended).
  static HWND FileNameEdit(HWND dialog) {
    std::function<HWND(HWND)> edit = [&](HWND parent) -> HWND {
      for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        wchar_t name[32] = L"";
        GetClassNameW(c, name, 32);
        if (lstrcmpiW(name, L"Edit") == 0) return c;
        if (HWND inner = edit(c)) return inner;
      }
      return nullptr;
    };
    HWND box = GetDlgItem(dialog, 0x47C);
    return box ? edit(box) : GetDlgItem(dialog, 0x480);
  }
  static void Press(HWND dialog, int id) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
  }

  struct Answers {
    std::wstring proposed;            // the name the save dialog proposed
    std::vector<std::wstring> boxes;  // texts of the message boxes shown
  };
  // Runs `act` on this thread while another answers as a user would: the
  // save dialog with `target` (empty: Cancel), the question whether to save
  // the arrival times with `times`, another message box with its first
  // button ("Yes" to replacing a file).
  Answers Save(const std::function<void()>& act, const std::wstring& target, int times = IDNO) {
    Answers answers;
    HWND owner = form->hwnd();
    std::atomic<bool> acted{false};
    std::thread user([&] {
      std::set<HWND> done;
      while (!acted) {
        HWND dialog = FindDialog(owner, done);
        if (!dialog) {
          Sleep(20);
          continue;
        }
        done.insert(dialog);
        if (HWND text = GetDlgItem(dialog, 0xFFFF)) {
          answers.boxes.push_back(fentest::TextOf(text));
          if (answers.boxes.back() == LogViewerWindow::kSaveTimesQuestion)
            Press(dialog, times);
          else
            Press(dialog, GetDlgItem(dialog, IDYES) ? IDYES : IDOK);
          continue;
        }
        HWND edit = FileNameEdit(dialog);
        answers.proposed = fentest::TextOf(edit);
        // Never save where the test did not say.
        if (target.empty() || !edit) {
          Press(dialog, IDCANCEL);
          continue;
        }
        SetWindowTextW(edit, target.c_str());
        Press(dialog, IDOK);
      }
    });
    act();
    acted = true;
    user.join();
    return answers;
  }
  static bool LooksProposed(const std::wstring& name) {
    // VoroLog-YYYY-MM-DD-HHMMSS.txt
    if (name.size() != 29 || name.compare(0, 8, L"VoroLog-") != 0 || name.compare(25, 4, L".txt") != 0)
      return false;
    for (size_t i : {8u, 9u, 10u, 11u, 13u, 14u, 16u, 17u, 19u, 20u, 21u, 22u, 23u, 24u})
      if (!iswdigit(name[i])) return false;
    return name[12] == L'-' && name[15] == L'-' && name[18] == L'-';
  }
};

TEST_F(VoroLogSave, SavesTheLogAsItIsOnDisk) {
  Open();
  // Bytes the view shows differently: CR LF, a line cut into pieces, ANSI.
  const std::string bytes = "eins\r\n" + std::string(200, 'x') +
                            "\r\nGr\xFC\xDF"
                            "e\r\nohne Ende";
  ShowFile(bytes);
  const std::wstring target = Temp() + L"\\gesichert.txt";
  Answers answers = Save([&] { SendMessageW(form->SaveButton().hwnd(), BM_CLICK, 0, 0); }, target);
  EXPECT_TRUE(LooksProposed(answers.proposed)) << U8(answers.proposed);
  // The lines came while the window was open: asked, and "Nein" saves them as they are.
  EXPECT_EQ(answers.boxes, std::vector<std::wstring>{LogViewerWindow::kSaveTimesQuestion});
  EXPECT_EQ(ReadBytes(target), bytes);
  EXPECT_EQ(ReadBytes(Log()), bytes) << "the log stays";
  EXPECT_EQ(form->SaveButton().Caption(), L"Speichern unter\u2026");

  // Ctrl+S opens the same dialog; Cancel saves nothing.
  DeleteFileW(target.c_str());
  answers = Save([&] { Key('S', {VK_CONTROL}); }, L"");
  EXPECT_TRUE(LooksProposed(answers.proposed)) << U8(answers.proposed);
  EXPECT_FALSE(Exists(target));
}

TEST_F(VoroLogSave, ATargetThatCannotBeWrittenIsSaidAndKept) {
  Open();
  ShowFile("eins\r\n");
  const std::wstring target = Temp() + L"\\belegt.txt";
  WriteBytes(target, "alt");
  {
    HeldOpen held(target, false);
    Answers answers = Save([&] { SendMessageW(form->SaveButton().hwnd(), BM_CLICK, 0, 0); }, target);
    ASSERT_FALSE(answers.boxes.empty());
    const std::wstring error = answers.boxes.back();
    EXPECT_EQ(error.rfind(L"Das Protokoll konnte nicht als \u201E" + target + L"\u201C gespeichert werden: ", 0),
              0u)
        << U8(error);
  }
  EXPECT_EQ(ReadBytes(target), "alt");
  EXPECT_FALSE(Exists(target + L".part"));

  // No log to save: said before any dialog.
  form->Clear();
  Answers answers = Save([&] { Key('S', {VK_CONTROL}); }, L"");
  EXPECT_EQ(answers.proposed, L"");
  EXPECT_EQ(answers.boxes,
            std::vector<std::wstring>{L"Es gibt kein Protokoll zum Speichern: VoroLog.txt ist nicht vorhanden."});
}

class VoroLogSelection : public VoroLogTest {
 protected:
  void SetUp() override {
    VoroLogTest::SetUp();
    Open();
    ShowFile("erste Zeile\r\nzweite Zeile\r\nsiehe www.tarvos.de\r\n");
    view = View().hwnd();
  }
  HWND view = nullptr;
};

TEST_F(VoroLogSelection, MouseDragSelectsAndCtrlCCopiesUnicodeText) {
  Mouse(WM_LBUTTONDOWN, {0, 6}, MK_LBUTTON);
  Mouse(WM_MOUSEMOVE, {1, 6}, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, {1, 6});
  EXPECT_EQ(form->View().SelectedText(), L"Zeile\r\nzweite");
  Key('C', {VK_CONTROL});
  EXPECT_EQ(Clipboard(), L"Zeile\r\nzweite");
}

// Another program holds the clipboard open: a copy takes nothing, leaves
// what is there and the other's hold, and works once it lets go.
TEST_F(VoroLogSelection, CopyWhileAnotherProgramHoldsTheClipboardLeavesItToThatProgram) {
  form->View().Select({0, 0}, {0, 5});
  ASSERT_TRUE(form->View().Copy());
  fen::UniqueHandle held(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  std::atomic<bool> stillHeld{false};
  std::thread other([&] {
    const bool open = OpenClipboard(nullptr) != FALSE;
    SetEvent(held.get());
    WaitForSingleObject(release.get(), 10000);
    // Closing succeeds only while this thread still has it open.
    stillHeld = open && CloseClipboard() != FALSE;
  });
  WaitForSingleObject(held.get(), 10000);
  form->View().SelectAll();
  EXPECT_FALSE(form->View().Copy());
  SetEvent(release.get());
  other.join();
  EXPECT_TRUE(stillHeld);
  EXPECT_EQ(Clipboard(), L"erste");
  EXPECT_TRUE(form->View().Copy());
  EXPECT_EQ(Clipboard(), L"erste Zeile\r\nzweite Zeile\r\nsiehe www.tarvos.de");
}

TEST_F(VoroLogSelection, ShiftArrowsExtendPlainArrowsCollapse) {
  Mouse(WM_LBUTTONDOWN, {1, 0}, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, {1, 0});
  Key(VK_RIGHT, {VK_SHIFT});
  Key(VK_RIGHT, {VK_SHIFT});
  EXPECT_EQ(form->View().SelectedText(), L"zw");
  Key(VK_END, {VK_SHIFT});
  Key(VK_DOWN, {VK_SHIFT});
  EXPECT_EQ(form->View().SelectedText(), L"zweite Zeile\r\nsiehe www.ta");
  Key(VK_LEFT, {});
  EXPECT_FALSE(form->View().HasSelection());
  Key('A', {VK_CONTROL});
  EXPECT_EQ(form->View().SelectedText(), L"erste Zeile\r\nzweite Zeile\r\nsiehe www.tarvos.de");
}

TEST_F(VoroLogSelection, ContextMenuGreysWhatCannotApply) {
  auto entries = [&] {
    std::vector<std::pair<std::wstring, bool>> out;
    for (const auto& e : form->View().ContextMenuEntries())
      if (e.command) out.emplace_back(e.caption, e.enabled);
    return out;
  };
  using Entries = std::vector<std::pair<std::wstring, bool>>;
  EXPECT_EQ(entries(), (Entries{{L"Undo", false},
                                {L"Redo", false},
                                {L"Copy", false},
                                {L"Cut", false},
                                {L"Paste", false},
                                {L"Delete", false},
                                {L"Select All", true}}));
  form->View().RunCommand(winui::LogView::kSelectAll);
  EXPECT_EQ(entries()[2], std::make_pair(std::wstring(L"Copy"), true));
  form->View().RunCommand(winui::LogView::kCopy);
  EXPECT_EQ(Clipboard(), L"erste Zeile\r\nzweite Zeile\r\nsiehe www.tarvos.de");
  // Typing is not taken.
  SendMessageW(view, WM_CHAR, L'x', 0);
  EXPECT_EQ(form->LineText(0), L"erste Zeile");
}

// Errors red and warnings amber, whatever their case; the user's own words
// in the colour picked in "Hervorhebungen…", kept for the next start; each
// with its mark beside the scroll bar, also far from the lines in sight.
TEST_F(VoroLogTest, HighlightsTintLinesAndMarkThemBesideTheScrollBar) {
  Open();
  struct Case {
    int line;
    const char* text;
    COLORREF tint;
  } cases[] = {
      {10, "error 5 beim Lesen", vorolog::kHighlightColours[vorolog::kRed].tint},
      {11, "WARNING: Platte fast voll", vorolog::kHighlightColours[vorolog::kAmber].tint},
      {12, "Fehler: Mandant fehlt", vorolog::kHighlightColours[vorolog::kRed].tint},
      {400, "warnung und kein Ende", vorolog::kHighlightColours[vorolog::kAmber].tint},
      {1200, "Buchen gestartet", CLR_INVALID},
      {1600, "fehlerfrei gebucht", vorolog::kHighlightColours[vorolog::kRed].tint},
      {2500, "java.lang.EXCEPTION", vorolog::kHighlightColours[vorolog::kRed].tint},
      {2000, "alles gut", CLR_INVALID},
  };
  std::vector<std::string> lines(3000);
  for (int i = 0; i < 3000; ++i) lines[static_cast<size_t>(i)] = "Zeile " + std::to_string(i);
  for (const Case& c : cases) lines[static_cast<size_t>(c.line)] += std::string(" ") + c.text;
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  auto showAll = [&] {
    ShowFile(bytes);
    AwaitHighlights();
  };
  showAll();
  ASSERT_EQ(form->LineCount(), 3000u);
  for (const Case& c : cases) EXPECT_EQ(form->LineTint(static_cast<size_t>(c.line)), c.tint) << c.text;
  const std::vector<COLORREF>& track = View().LastTrack();
  auto markOf = [&](int line) { return track.at(static_cast<size_t>(View().TrackY(static_cast<size_t>(line)))); };
  ASSERT_GT(View().TopLine(), 2500u) << "the view shows the end, far from line 2500";
  EXPECT_EQ(markOf(2500), vorolog::kHighlightColours[vorolog::kRed].mark);
  EXPECT_EQ(markOf(400), vorolog::kHighlightColours[vorolog::kAmber].mark);
  EXPECT_EQ(markOf(2000), CLR_INVALID);
  EXPECT_EQ(markOf(1200), CLR_INVALID);

  // "Hervorhebungen…": "buchen" in green, as a user types it in the dialog.
  EXPECT_EQ(form->HighlightsButton().Caption(), L"Hervorhebungen\u2026");
  std::atomic<bool> closed{false};
  std::thread user([&] {
    HWND dialog = nullptr;
    for (DWORD start = GetTickCount(); !dialog && GetTickCount() - start < 20000; Sleep(20))
      dialog = FindWindowW(L"#32770", vorolog::HighlightDialog::kTitle);
    if (!dialog) return;
    SetDlgItemTextW(dialog, vorolog::HighlightDialog::kWordId, L"buchen");
    SendDlgItemMessageW(dialog, vorolog::HighlightDialog::kColourId, CB_SETCURSEL, 2, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(vorolog::HighlightDialog::kAddId, BN_CLICKED), 0);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    closed = true;
  });
  SendMessageW(form->HighlightsButton().hwnd(), BM_CLICK, 0, 0);
  user.join();
  ASSERT_TRUE(closed) << "the dialog did not show";
  EXPECT_EQ(form->Highlights().UserWords(),
            (std::vector<vorolog::HighlightWord>{{vorolog::LogString(L"buchen"), 2}}));
  AwaitHighlights();
  EXPECT_EQ(form->LineTint(1200), vorolog::kHighlightColours[2].tint);
  EXPECT_EQ(markOf(1200), vorolog::kHighlightColours[2].mark);

  // Kept per Windows user: a new window shows it too; a line that arrives
  // is tinted at once, an error before the user's word.
  SendMessageW(form->hwnd(), WM_CLOSE, 0, 0);
  form.reset();
  Open();
  showAll();
  EXPECT_EQ(form->LineTint(1200), vorolog::kHighlightColours[2].tint);
  AppendBytes(Log(), "neu: Error beim Buchen\r\nneu: buchen\r\n");
  Reload();
  EXPECT_EQ(form->LineTint(3000), vorolog::kHighlightColours[vorolog::kRed].tint);
  EXPECT_EQ(form->LineTint(3001), vorolog::kHighlightColours[2].tint);
}

// Many lines share a pixel row of the strip: the row shows its strongest
// colour, so one error among 100,000 warnings is red at its row, also past a
// marker; a stretch without highlights stays empty.
TEST_F(VoroLogTest, OneErrorAmongManyWarningsIsRedInTheStrip) {
  Open();
  const int kLines = 100000, kError = 54321, kQuietFrom = 20000, kQuietTo = 30000;
  auto text = [&](int from, int to) {
    std::string bytes;
    for (int i = from; i < to; ++i)
      bytes += "Zeile " + std::to_string(i) +
               (i == kError                       ? " Fehler\r\n"
                : i >= kQuietFrom && i < kQuietTo ? " ruhig\r\n"
                                                  : " Warnung\r\n");
    return bytes;
  };
  ShowFile(text(0, kLines / 2));
  AwaitHighlights();
  form->AddMarker();
  AppendBytes(Log(), text(kLines / 2, kLines));
  Reload();
  AwaitHighlights();
  ASSERT_EQ(form->LineCount(), static_cast<size_t>(kLines) + 1);
  const size_t errorRow = kError + 1;  // the marker stands before the second half
  ASSERT_EQ(form->LineNumber(errorRow), static_cast<size_t>(kError) + 1);
  const std::vector<COLORREF>& track = View().LastTrack();
  ASSERT_GT(static_cast<size_t>(kLines) / track.size(), 10u) << "many lines share a pixel row";
  auto markOf = [&](size_t row) { return track.at(static_cast<size_t>(View().TrackY(row))); };
  EXPECT_EQ(markOf(errorRow), vorolog::kHighlightColours[vorolog::kRed].mark);
  EXPECT_EQ(markOf(errorRow - 2000), vorolog::kHighlightColours[vorolog::kAmber].mark);
  EXPECT_EQ(markOf(errorRow + 2000), vorolog::kHighlightColours[vorolog::kAmber].mark);
  EXPECT_EQ(markOf((kQuietFrom + kQuietTo) / 2), CLR_INVALID);
  EXPECT_EQ(std::count(track.begin(), track.end(), vorolog::kHighlightColours[vorolog::kRed].mark),
            std::max(2, MulDiv(3, static_cast<int>(winui::DpiOf(View().hwnd())), 96)))
      << "one red mark, as high as a single line's";
}

// Place, size and font size (Ctrl+wheel, Ctrl+0) are kept per Windows user;
// a place that no monitor shows any longer is brought onto one that does.
TEST_F(VoroLogTest, TheWindowKeepsItsPlaceAndFontSize) {
  Open();
  SetWindowPos(form->hwnd(), nullptr, 30, 20, 1050, 800, SWP_NOZORDER);
  SendMessageW(View().hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 2 * WHEEL_DELTA), 0);
  EXPECT_EQ(View().FontPx(), LogViewerWindow::kDefaultFontPx + 2);
  const int bigger = View().LineHeight();
  RECT placed;
  GetWindowRect(form->hwnd(), &placed);
  SendMessageW(form->hwnd(), WM_CLOSE, 0, 0);
  form.reset();

  Open();
  RECT again;
  GetWindowRect(form->hwnd(), &again);
  EXPECT_TRUE(EqualRect(&again, &placed))
      << again.left << "," << again.top << " " << again.right << "," << again.bottom;
  EXPECT_EQ(View().FontPx(), LogViewerWindow::kDefaultFontPx + 2);
  EXPECT_EQ(View().LineHeight(), bigger);
  Key('0', {VK_CONTROL});
  EXPECT_EQ(View().FontPx(), LogViewerWindow::kDefaultFontPx);
  SendMessageW(form->hwnd(), WM_CLOSE, 0, 0);
  form.reset();

  // Left on a second monitor that is gone since.
  vorolog::WindowPlace gone;
  gone.rect = {3000, 2500, 4100, 3300};
  gone.fontPx = 16;
  ASSERT_TRUE(vorolog::SaveWindowPlace(gone));
  Open();
  RECT back;
  GetWindowRect(form->hwnd(), &back);
  EXPECT_NE(MonitorFromRect(&back, MONITOR_DEFAULTTONULL), nullptr);
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  RECT inside;
  EXPECT_TRUE(IntersectRect(&inside, &back, &work) && EqualRect(&inside, &back));
  EXPECT_EQ(back.right - back.left, gone.rect.right - gone.rect.left);
  EXPECT_EQ(back.bottom - back.top, gone.rect.bottom - gone.rect.top);
  EXPECT_EQ(View().FontPx(), 16);
}

// Arrival times, markers and a save that takes them: lines present at start
// show no time, appended ones the time they reached the viewer.
class VoroLogSession : public VoroLogSave {
 protected:
  static uint32_t MsOfDay(const SYSTEMTIME& t) {
    return ((t.wHour * 60u + t.wMinute) * 60u + t.wSecond) * 1000u + t.wMilliseconds;
  }
  // "hh:mm:ss.mmm" as milliseconds of the day; UINT32_MAX when it is none.
  static uint32_t Parse(const std::wstring& time) {
    unsigned h, m, s, ms;
    if (time.size() != 12 || swscanf(time.c_str(), L"%2u:%2u:%2u.%3u", &h, &m, &s, &ms) != 4) return UINT32_MAX;
    return ((h * 60 + m) * 60 + s) * 1000 + ms;
  }
  static bool LooksLikeMarker(const std::wstring& line) {
    const std::wstring bar = L"\u2500\u2500\u2500\u2500";
    return line.size() == 18 && line.compare(0, 5, bar + L" ") == 0 && line.compare(13, 5, L" " + bar) == 0 &&
           Parse(line.substr(5, 8) + L".000") != UINT32_MAX;
  }
};

TEST_F(VoroLogSession, AppendedLinesCarryTheTimeTheyArrivedAndTheSaveCanTakeIt) {
  WriteBytes(Log(), "alt eins\r\nalt zwei\r\n");
  {
    // A log the viewer cannot delete: its lines were there before.
    HeldOpen lock(Log(), false, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(lock.ok());
    Open();
    Reload();
  }
  ASSERT_EQ(form->LineCount(), 2u);
  EXPECT_EQ(form->LineTime(0), L"");
  EXPECT_EQ(form->LineTime(1), L"");
  for (int k = 0; k < 3; ++k) {
    SYSTEMTIME clock;
    GetLocalTime(&clock);
    AppendBytes(Log(), "neu " + std::to_string(k) + "\r\n" + std::string(130, 'x') + "\r\n");
    Reload();
    for (size_t row : {form->LineCount() - 3, form->LineCount() - 2, form->LineCount() - 1}) {
      const uint32_t shown = Parse(form->LineTime(row));
      ASSERT_NE(shown, UINT32_MAX) << U8(form->LineTime(row));
      EXPECT_LE(shown >= MsOfDay(clock) ? shown - MsOfDay(clock) : MsOfDay(clock) - shown, 1000u) << row;
    }
  }
  // Ctrl+T shows the column (the text moves right by it) and hides it.
  EXPECT_FALSE(form->TimesShown());
  const int textX = View().PointOf({0, 0}).x;
  Key('T', {VK_CONTROL});
  EXPECT_TRUE(form->TimesShown());
  EXPECT_EQ(View().PointOf({0, 0}).x - textX, 13 * View().CharWidth());
  Key('T', {VK_CONTROL});
  EXPECT_EQ(View().PointOf({0, 0}).x, textX);

  // Saved with the times: a plain text column before each file line.
  const std::wstring target = Temp() + L"\\mit-zeiten.txt";
  Answers answers = Save([&] { Key('S', {VK_CONTROL}); }, target, IDYES);
  EXPECT_EQ(answers.boxes, std::vector<std::wstring>{LogViewerWindow::kSaveTimesQuestion});
  std::string expected = std::string(14, ' ') + "alt eins\r\n" + std::string(14, ' ') + "alt zwei\r\n";
  // Each "neu" line and its long line after it: three rows, two file lines.
  for (size_t row = 2; row + 2 < form->LineCount(); row += 3)
    expected += U8(form->LineTime(row)) + "  " + U8(form->LineText(row)) + "\r\n" + U8(form->LineTime(row + 1)) +
                "  " + std::string(130, 'x') + "\r\n";
  EXPECT_EQ(ReadBytes(target), expected);
  // Without them: the log as it is.
  answers = Save([&] { Key('S', {VK_CONTROL}); }, target, IDNO);
  EXPECT_EQ(ReadBytes(target), ReadBytes(Log()));
}

TEST_F(VoroLogSession, AMarkerSurvivesClearAndIsSavedButNeverWrittenIntoTheLog) {
  Open();
  ShowFile("eins\r\nzwei\r\n");
  Key('M', {VK_CONTROL});
  ASSERT_EQ(form->LineCount(), 3u);
  const std::wstring first = form->LineText(2);
  EXPECT_TRUE(LooksLikeMarker(first)) << U8(first);
  EXPECT_EQ(form->LineNumber(2), 0u) << "a marker is no line of the log";
  EXPECT_EQ(form->MarkerButton().Caption(), L"Markierung");
  Sleep(1000);  // a second marker with another time
  SendMessageW(form->MarkerButton().hwnd(), BM_CLICK, 0, 0);
  ASSERT_EQ(form->LineCount(), 4u);
  const std::wstring second = form->LineText(3);
  EXPECT_TRUE(LooksLikeMarker(second)) << U8(second);
  EXPECT_EQ(ReadBytes(Log()), "eins\r\nzwei\r\n");

  // "Clear" empties the log and the view, except the markers.
  SendMessageW(form->ClearButton().hwnd(), BM_CLICK, 0, 0);
  Pump();
  EXPECT_FALSE(Exists(Log()));
  EXPECT_EQ(Shown(), (std::vector<std::wstring>{first, second}));
  AppendBytes(Log(), "danach\r\n");
  Reload();
  Key('M', {VK_CONTROL});
  const std::wstring third = form->LineText(3);
  AppendBytes(Log(), "sp\xE4ter\r\n");
  Reload();
  EXPECT_EQ(Shown(), (std::vector<std::wstring>{first, second, L"danach", third, L"sp\u00E4ter"}));

  const std::wstring target = Temp() + L"\\markiert.txt";
  Save([&] { SendMessageW(form->SaveButton().hwnd(), BM_CLICK, 0, 0); }, target, IDNO);
  EXPECT_EQ(ReadBytes(target),
            U8(first) + "\r\n" + U8(second) + "\r\ndanach\r\n" + U8(third) + "\r\nsp\xE4ter\r\n");
  EXPECT_EQ(ReadBytes(Log()), "danach\r\nsp\xE4ter\r\n") << "never in the log";

  // Cleared again with nothing written since: the markers alone are saved.
  SendMessageW(form->ClearButton().hwnd(), BM_CLICK, 0, 0);
  Save([&] { SendMessageW(form->SaveButton().hwnd(), BM_CLICK, 0, 0); }, target, IDNO);
  EXPECT_EQ(ReadBytes(target), U8(first) + "\r\n" + U8(second) + "\r\n" + U8(third) + "\r\n");
}

}  // namespace
