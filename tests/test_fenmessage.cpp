// The message window in a real window: an observer thread reads what the user
// would see and presses what the user would press.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fenmessage/Fenmessage.h"
#include "tests/support/GuiDriver.h"
#include "tests/support/Sandbox.h"

namespace {
using fentest::ClientPixels;
using fentest::FindControl;
using fentest::TextOf;

// Polls until `ready` holds; false when the time ran out.
bool WaitFor(const std::function<bool()>& ready, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  while (!ready()) {
    // The unsigned difference stays right when the tick counter wraps round to zero. The condition
    // is tried before the clock is read, so it is tested at least once whatever the timeout.
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(10);
  }
  return true;
}

// True once the window's thread has handled everything sent before.
bool Answers(HWND window, UINT timeoutMs) {
  DWORD_PTR result = 0;
  // WM_NULL does nothing in the window; a reply only proves that its thread is handling messages.
  // Zero means the time ran out or the window is gone, so callers that count silence must also
  // check that the window still exists.
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result) != 0;
}

// Position inside the parent, in pixels (the tests run at 96 DPI).
POINT PosInParent(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  // A RECT is laid out as two POINTs, so both corners are converted from screen to parent
  // coordinates in one call.
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top};
}

// GetFocus would report only the calling thread's focus. The observer runs on another thread, so
// it has to ask for the state of the window's own thread. Null when that query fails or nothing
// has the focus.
HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

// One snapshot of the message window. The observer thread fills it through Read while the window
// is up; ShowAndAnswer adds the two quit fields on the showing thread after the join. The handles
// outlive the window only as values: after Show they may be compared, as the focus checks do, but
// no longer used as windows.
struct Seen {
  RECT window{};
  bool leftVisible = false, rightVisible = false;
  std::wstring leftCaption, rightCaption;
  int leftX = 0, rightX = 0;
  HWND focus = nullptr;
  HWND left = nullptr, right = nullptr;
  std::wstring memoText, image, caption;
  POINT memoPos{};
  bool memoCentred = false;
  bool callerDisabled = false;
  // After Show: a WM_QUIT waiting in the caller's queue, and its code.
  bool quitPosted = false;
  WPARAM quitCode = 0;
};

Seen Read(HWND form) {
  Seen seen;
  // Looked up afresh: the memo is made anew when its alignment changes.
  HWND memo = FindControl(form, TpMessagefrm::IdMemo);
  seen.left = FindControl(form, TpMessagefrm::IdLeft);
  seen.right = FindControl(form, TpMessagefrm::IdRight);
  GetWindowRect(form, &seen.window);
  seen.caption = TextOf(form);
  seen.leftVisible = IsWindowVisible(seen.left);
  seen.rightVisible = IsWindowVisible(seen.right);
  seen.leftCaption = TextOf(seen.left);
  seen.rightCaption = TextOf(seen.right);
  seen.leftX = PosInParent(seen.left).x;
  seen.rightX = PosInParent(seen.right).x;
  seen.focus = FocusOf(form);
  seen.memoText = TextOf(memo);
  seen.memoPos = PosInParent(memo);
  seen.memoCentred = (GetWindowLongW(memo, GWL_STYLE) & ES_CENTER) != 0;
  seen.image = TextOf(GetDlgItem(form, TpMessagefrm::IdImage));
  return seen;
}

// Compares what layout can still change. The window caption and the button handles are left out,
// and the caller and quit fields are not filled yet when this runs.
bool SameLayout(const Seen& a, const Seen& b) {
  return EqualRect(&a.window, &b.window) && a.leftVisible == b.leftVisible && a.rightVisible == b.rightVisible &&
         a.leftCaption == b.leftCaption && a.rightCaption == b.rightCaption && a.leftX == b.leftX &&
         a.rightX == b.rightX && a.focus == b.focus && a.memoText == b.memoText && a.memoPos.x == b.memoPos.x &&
         a.memoPos.y == b.memoPos.y && a.memoCentred == b.memoCentred && a.image == b.image;
}

// Activation lays the window out: read it once the text is in and two reads,
// each after the window's thread caught up, agree.
bool ReadSettled(HWND form, Seen& seen) {
  bool first = true;
  return WaitFor(
      [&] {
        if (!Answers(form, 1000)) return false;
        Seen now = Read(form);
        // The first read has nothing valid to be compared with, as the caller's snapshot may be
        // blank or old. Waiting for text does not hang on an empty message, because that is still
        // shown as a full stop.
        bool settled = !first && !now.memoText.empty() && SameLayout(seen, now);
        seen = now;
        first = false;
        return settled;
      },
      5000);
}

HWND WaitForForm() {
  HWND form = nullptr;
  WaitFor(
      [&] {
        form = FindWindowW(TpMessagefrm::kClassName, L"Tarvos Message");
        return form && IsWindowVisible(form);  // invisible: still being built
      },
      10000);
  // The result of the wait is not used, so the form may be one that was found but stayed hidden
  // until the time ran out. Checking again turns that case into null.
  return form && IsWindowVisible(form) ? form : nullptr;
}

enum class Press { Left, Right, CloseBox, Quit, Custom };

struct Driver {
  // Left and Right click a button, CloseBox goes through the system menu command, Quit posts
  // WM_QUIT with code 42 to the showing thread, and Custom hands over to the function below, which
  // must bring the window to close by itself.
  Press press = Press::Right;
  // Press::Custom: plays the user's part once the window is laid out.
  std::function<void(HWND form, const Seen& seen)> custom;
  // Null: show without a window of the caller's.
  HWND callerWindow = nullptr;
  // Passed to Show as left, top, width and height. The handle above is never passed; it serves
  // only to see whether that window is disabled meanwhile.
  RECT caller{100, 100, 700, 500};
  std::string lastLine;  // shown after the text as it is
};

// Shows the window on this thread; another thread waits for it, records what
// it shows and answers. A window that never shows, never settles or stays
// after the answer fails the test: a WM_QUIT then ends the modal loop.
int ShowAndAnswer(int kind, int image, const std::string& text, Seen& seen, const Driver& driver = {}) {
  DWORD guiThread = GetCurrentThreadId();
  std::atomic<bool> answered{false}, closed{false};
  std::thread observer([&] {
    HWND form = WaitForForm();
    if (form && ReadSettled(form, seen)) {
      seen.callerDisabled = driver.callerWindow && !IsWindowEnabled(driver.callerWindow);
      // Set before the press: it means the window showed and settled, while closed tells whether
      // the answer took effect.
      answered = true;
      switch (driver.press) {
        case Press::Left:
          // Posted, not sent: the observer goes on at once and can watch the window while its own
          // thread handles the click.
          PostMessageW(seen.left, BM_CLICK, 0, 0);
          break;
        case Press::Right:
          PostMessageW(seen.right, BM_CLICK, 0, 0);
          break;
        case Press::CloseBox:
          PostMessageW(form, WM_SYSCOMMAND, SC_CLOSE, 0);
          break;
        case Press::Quit:
          PostThreadMessageW(guiThread, WM_QUIT, 42, 0);
          break;
        case Press::Custom:
          driver.custom(form, seen);
          break;
      }
      // A window that is merely hidden counts as closed, too. Press::Custom may have waited for
      // the window itself already, and then this returns at once.
      closed = WaitFor([form] { return !IsWindow(form) || !IsWindowVisible(form); }, 15000);
    }
    if (!closed) PostThreadMessageW(guiThread, WM_QUIT, 0, 0);
  });
  const RECT& c = driver.caller;
  int answer =
      FenMessage().Show(kind, image, text, c.left, c.top, c.right - c.left, c.bottom - c.top, driver.lastLine);
  // From here on seen belongs to this thread alone; reading it earlier would race with the
  // observer.
  observer.join();
  MSG quit;
  // Taking the WM_QUIT out of the queue matters beyond recording it: left there, it would end the
  // modal loop of the next window shown on this thread.
  seen.quitPosted = PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
  seen.quitCode = seen.quitPosted ? quit.wParam : 0;
  EXPECT_TRUE(answered) << "the message window never showed or never settled";
  EXPECT_TRUE(closed) << "the message window stayed after the answer";
  return answer;
}

int ShowAndPress(int kind, int image, const std::string& text, Press press, Seen& seen,
                 const std::string& lastLine = {}) {
  Driver driver;
  driver.press = press;
  driver.lastLine = lastLine;
  return ShowAndAnswer(kind, image, text, seen, driver);
}

class MessageWindowTest : public ::testing::Test {
 protected:
  // The language is set for the whole process, so without this reset it would carry over into the
  // tests that follow.
  void TearDown() override { SetMessageLanguageForTests(0); }
};

TEST_F(MessageWindowTest, ButtonSetsAnswerAndFocusAsLaidOut) {
  SetMessageLanguageForTests(0x0407);
  struct Row {
    int kind;
    bool twoButtons;
    const wchar_t* leftCaption;
    const wchar_t* rightCaption;
    bool focusLeft;
    int leftAnswer, rightAnswer;
  };
  // Yes answers 6 and no answers 7 on whichever side they stand, and the OK of kind 1 answers 7 as
  // well. Kinds 764 and 765 have the same buttons but start on yes and on no; 766 and 767 do the
  // same with the sides swapped. 768 and 769 repeat 766 and 767, 770 and 771 repeat 764 and 765.
  // The left answer of kind 1 is not used, as its left button is hidden.
  const Row rows[] = {
      {1, false, L"", L"OK", false, 0, 7},      {764, true, L"Nein", L"Ja", false, 7, 6},
      {765, true, L"Nein", L"Ja", true, 7, 6},  {766, true, L"Ja", L"Nein", true, 6, 7},
      {767, true, L"Ja", L"Nein", false, 6, 7}, {768, true, L"Ja", L"Nein", true, 6, 7},
      {769, true, L"Ja", L"Nein", false, 6, 7}, {770, true, L"Nein", L"Ja", false, 7, 6},
      {771, true, L"Nein", L"Ja", true, 7, 6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    Seen seen;
    EXPECT_EQ(row.rightAnswer, ShowAndPress(row.kind, 0, "Text", Press::Right, seen));
    EXPECT_EQ(L"Tarvos Message", seen.caption);
    EXPECT_TRUE(seen.rightVisible);
    EXPECT_EQ(row.rightCaption, seen.rightCaption);
    EXPECT_EQ(row.twoButtons, seen.leftVisible);
    if (row.twoButtons) {
      EXPECT_EQ(row.leftCaption, seen.leftCaption);
      // Left edges inside the parent. A button that stands alone sits at 120, between these two
      // places.
      EXPECT_EQ(80, seen.leftX);
      EXPECT_EQ(184, seen.rightX);
      EXPECT_EQ(row.focusLeft ? seen.left : seen.right, seen.focus);
      // The first press closed the window, so the left button needs a window of its own.
      Seen again;
      EXPECT_EQ(row.leftAnswer, ShowAndPress(row.kind, 0, "Text", Press::Left, again));
    } else {
      EXPECT_EQ(120, seen.rightX);
      EXPECT_EQ(seen.right, seen.focus);
    }
  }
}

TEST_F(MessageWindowTest, CloseBoxAnswersNoInEveryKind) {
  // 4711 stands for a kind the window does not know: it opens without buttons, and the close box
  // still answers 7 like no.
  for (int kind : {1, 764, 766, 769, 771, 4711}) {
    SCOPED_TRACE(kind);
    Seen seen;
    EXPECT_EQ(7, ShowAndPress(kind, 2, "Text", Press::CloseBox, seen));
    if (kind == 4711) {
      EXPECT_FALSE(seen.leftVisible);
      EXPECT_FALSE(seen.rightVisible);
    }
  }
}

TEST_F(MessageWindowTest, KeysWorkAsInAnyDialog) {
  SetMessageLanguageForTests(0x0407);
  struct Row {
    const char* what;
    int kind;
    // Pressed in this order from the starting focus. Kind 766 starts on yes at the left: one Tab
    // reaches no, so Enter gives 7; a second Tab comes back to yes and Enter gives 6. Kind 764
    // starts on yes at the right, so its single Tab wraps round to no.
    std::vector<WPARAM> keys;
    int answer;
  } rows[] = {
      {"Enter presses the focused yes", 764, {VK_RETURN}, 6},
      {"Tab goes to no", 764, {VK_TAB, VK_RETURN}, 7},
      {"Tab goes to no on the right", 766, {VK_TAB, VK_RETURN}, 7},
      {"Tab goes round", 766, {VK_TAB, VK_TAB, VK_RETURN}, 6},
      {"Escape is the close box", 766, {VK_ESCAPE}, 7},
      {"Enter presses OK", 1, {VK_RETURN}, 7},
      {"Escape closes a window without buttons", 4711, {VK_ESCAPE}, 7},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Driver driver;
    driver.press = Press::Custom;
    driver.custom = [&row](HWND form, const Seen& seen) {
      // The dialog keys act on the focus of the moment, whichever control
      // the message was sent to.
      HWND target = seen.focus ? seen.focus : form;
      for (WPARAM key : row.keys) {
        PostMessageW(target, WM_KEYDOWN, key, 1);
        // The low word is a repeat count of one; the two top bits say that the key was down before
        // and is now being released.
        PostMessageW(target, WM_KEYUP, key, 0xC0000001);
      }
    };
    Seen seen;
    EXPECT_EQ(row.answer, ShowAndAnswer(row.kind, 1, "Weiter", seen, driver));
  }
}

TEST_F(MessageWindowTest, QuitEndsTheWindowAndReachesTheCallersLoop) {
  // Answered with yes first, so that a 6 kept from this window would show up as a wrong answer to
  // the next one.
  Seen yes;
  ASSERT_EQ(6, ShowAndPress(764, 1, "Weiter", Press::Right, yes));
  Seen seen;
  EXPECT_EQ(7, ShowAndPress(764, 1, "Weiter", Press::Quit, seen));
  // The message window's own loop ends on the WM_QUIT, yet one with the same code is found in the
  // queue afterwards. Without it the caller's loop would never learn that the program is to end.
  EXPECT_TRUE(seen.quitPosted);
  EXPECT_EQ(42u, seen.quitCode);
}

TEST_F(MessageWindowTest, SwissLanguagesNameYesAndNo) {
  struct Row {
    // The full language id decides, not the language alone: 0x100C, French in Switzerland, gives
    // Oui and Non, while 0x040C, French in France, gets the German captions.
    LANGID language;
    const wchar_t* yes;
    const wchar_t* no;
  } rows[] = {
      {0x100C, L"Oui", L"Non"}, {0x0810, L"Si", L"No"}, {0x040C, L"Ja", L"Nein"}, {0x0807, L"Ja", L"Nein"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.language);
    SetMessageLanguageForTests(row.language);
    Seen seen;
    EXPECT_EQ(6, ShowAndPress(764, 1, "Weiter", Press::Right, seen));
    EXPECT_EQ(row.no, seen.leftCaption);
    EXPECT_EQ(row.yes, seen.rightCaption);
    Seen ok;
    ShowAndPress(1, 0, "Info", Press::Right, ok);
    EXPECT_EQ(L"OK", ok.rightCaption);
  }
}

// A last line (the path of a run's report) follows the text's own full stop
// and ends the message as it is.
TEST_F(MessageWindowTest, TextEndsWithFullStopOrQuestionMarkAndShowsItsLines) {
  struct Row {
    int image;
    std::string text;
    // The text as TextFor returns it, with bare line feeds; the memo shows the same text with CR
    // LF. In these rows image 1 ends it with a question mark and the other images with a full
    // stop. A last line follows after an empty line and gets no mark, so a path stays exact.
    std::string stored;
    std::wstring shown;
    const wchar_t* picture;
    std::string lastLine;
  } rows[] = {
      {2, "Keine Mandanten.ini vorhanden", "Keine Mandanten.ini vorhanden.", L"Keine Mandanten.ini vorhanden.",
       L"Fehler", ""},
      {1, "Weiter", "Weiter?", L"Weiter?", L"Frage", ""},
      {0, "Zeile 1\nZeile 2", "Zeile 1\nZeile 2.", L"Zeile 1\r\nZeile 2.", L"Information", ""},
      {3, "", ".", L".", L"Warnung", ""},
      {2, "Keine Mandanten.ini vorhanden", "Keine Mandanten.ini vorhanden.\n\nBericht: p:\\Temp\\Shiftra\\PC.txt",
       L"Keine Mandanten.ini vorhanden.\r\n\r\nBericht: p:\\Temp\\Shiftra\\PC.txt", L"Fehler",
       "Bericht: p:\\Temp\\Shiftra\\PC.txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Seen seen;
    ShowAndPress(1, row.image, row.text, Press::Right, seen, row.lastLine);
    EXPECT_EQ(row.shown, seen.memoText);
    EXPECT_EQ(row.picture, seen.image);
    EXPECT_EQ(row.stored, FenMessage::TextFor(row.image, row.text, row.lastLine));
  }
}

TEST_F(MessageWindowTest, MemoMovesUpWithItsLineCount) {
  struct Row {
    std::string text;
    // Each further line moves the memo up by 10 pixels, from 45 down to a smallest value of 10:
    // four lines give 45 - 30 = 15, five would give 5 and stay at 10. Only a single line is
    // centred.
    int top;
    bool centred;
  } rows[] = {
      {"eins", 45, true},
      {"eins\nzwei", 35, false},
      {"eins\nzwei\ndrei", 25, false},
      {"1\n2\n3\n4", 15, false},
      {"1\n2\n3\n4\n5", 10, false},
      {"1\n2\n3\n4\n5\n6\n7\n8\n9", 10, false},
      // Wrapped lines count as lines.
      {std::string(20, 'W') + " " + std::string(20, 'W') + " " + std::string(20, 'W'), 35, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Seen seen;
    ShowAndPress(1, 2, row.text, Press::Right, seen);
    // Where this text wraps depends on the widths of the font, so its line count is not fixed; 35
    // is the top for two lines, and more lines can only lie higher.
    if (row.text[0] == 'W') {
      EXPECT_LE(seen.memoPos.y, 35);  // wraps to two lines or more
    } else {
      EXPECT_EQ(row.top, seen.memoPos.y);
    }
    EXPECT_EQ(16, seen.memoPos.x);
    EXPECT_EQ(row.centred, seen.memoCentred);
  }
}

TEST_F(MessageWindowTest, PlacementFollowsTheCallerAndTheScreen) {
  // The numbers fit a message window of 400 x 205. Over a caller 800 wide at 100 the left edge is
  // 100 + (800 - 400) / 2 = 300. A difference of 3 adds 1, and a caller smaller than the window is
  // not centred over: the window takes its corner.
  struct Row {
    const char* what;
    int left, top, width, height;
    // Each axis is decided by itself. Where the window would not fit on the screen, that axis is
    // centred on the screen instead: (1280 - 400) / 2 = 440 across and (1024 - 205) / 2 = 409
    // down. A left of 0 is already treated so, while a bottom of 819 + 205 = 1024 still fits.
    POINT expected;
  } rows[] = {
      {"centred over a large caller", 100, 100, 800, 605, {300, 300}},
      {"narrow and low caller keeps its corner", 100, 100, 400, 205, {100, 100}},
      {"odd difference truncates", 11, 21, 401, 206, {11, 21}},
      {"odd difference of three", 11, 21, 403, 208, {12, 22}},
      {"left edge of the screen", 0, 100, 300, 400, {440, 197}},
      {"monitor above", 100, -500, 800, 205, {300, 409}},
      {"near the right edge", 1000, 100, 300, 100, {440, 100}},
      {"near the bottom edge", 100, 900, 300, 100, {100, 409}},
      {"exactly fitting", 875, 819, 100, 100, {875, 819}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    POINT p = MessagePlacement(row.left, row.top, row.width, row.height, 1280, 1024);
    EXPECT_EQ(row.expected.x, p.x);
    EXPECT_EQ(row.expected.y, p.y);
  }
}

TEST_F(MessageWindowTest, WindowOpensWhereThePlacementSaysAndHoldsTheCaller) {
  ASSERT_EQ(1280, GetSystemMetrics(SM_CXSCREEN));
  ASSERT_EQ(1024, GetSystemMetrics(SM_CYSCREEN));
  struct Row {
    const char* what;
    RECT caller;
    POINT expected;
  } rows[] = {
      {"centred over the caller", {100, 100, 900, 705}, {300, 300}},
      // Only a drag snaps to the edges.
      {"a few pixels from the screen's corner", {5, 3, 405, 208}, {5, 3}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    HWND caller = CreateWindowExW(0, L"STATIC", L"caller", WS_POPUP | WS_VISIBLE, row.caller.left, row.caller.top,
                                  row.caller.right - row.caller.left, row.caller.bottom - row.caller.top, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, caller);
    Driver driver;
    driver.callerWindow = caller;
    driver.caller = row.caller;
    Seen seen;
    ShowAndAnswer(1, 2, "Fehler", seen, driver);
    EXPECT_EQ(row.expected.x, seen.window.left);
    EXPECT_EQ(row.expected.y, seen.window.top);
    // Read by the observer while the message window was open; the next two checks look at the
    // caller after Show. If the caller were still disabled when the message window goes, Windows
    // would activate some other window.
    EXPECT_TRUE(seen.callerDisabled) << "the caller must wait for the answer";
    EXPECT_TRUE(IsWindowEnabled(caller));
    EXPECT_EQ(caller, GetActiveWindow()) << "the activation goes back to the caller";
    DestroyWindow(caller);
  }
}

enum class Edge { Left, Top, Right, Bottom };

// How far a window's edge stands inside the 1280 x 1024 screen (negative: past it).
int GapTo(Edge edge, const RECT& r) {
  switch (edge) {
    case Edge::Left:
      return r.left;
    case Edge::Top:
      return r.top;
    case Edge::Right:
      return 1280 - r.right;
    case Edge::Bottom:
      return 1024 - r.bottom;
  }
  return 0;
}

// Top left of a window of this size with that gap to the edge, at 300 along it.
POINT WithGap(Edge edge, int gap, int width, int height) {
  switch (edge) {
    case Edge::Left:
      return {gap, 300};
    case Edge::Top:
      return {300, gap};
    case Edge::Right:
      // The reverse of GapTo: a window 400 wide with gap 20 starts at 860 and ends at 1260, which
      // GapTo reads as 20 again.
      return {1280 - width - gap, 300};
    case Edge::Bottom:
      return {300, 1024 - height - gap};
  }
  return {};
}

bool InMoveLoop(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
  // If the query fails the flags are still zero, which reads as not moving.
  return (info.flags & GUI_INMOVESIZE) != 0;
}

// Moves the window by the system's keyboard move, the same move loop as a
// drag by mouse: each arrow key 8 pixels, then Enter. False when no move
// loop started.
bool MoveByKeys(HWND window, WPARAM arrow, int presses) {
  PostMessageW(window, WM_SYSCOMMAND, SC_MOVE, 0);
  if (!WaitFor([window] { return InMoveLoop(window); }, 5000)) return false;
  for (int i = 0; i < presses; ++i) {
    // The loop moves the cursor along; the next press waits for it.
    POINT before;
    GetCursorPos(&before);
    PostMessageW(window, WM_KEYDOWN, arrow, 1);
    // The result is not used: a cursor stopped by the border of the screen cannot move any
    // further, and then the next press simply follows after two seconds.
    WaitFor(
        [&] {
          POINT now;
          GetCursorPos(&now);
          return now.x != before.x || now.y != before.y;
        },
        2000);
  }
  PostMessageW(window, WM_KEYDOWN, VK_RETURN, 1);
  return WaitFor([window] { return !InMoveLoop(window); }, 5000);
}

TEST_F(MessageWindowTest, DraggedNearAScreenEdgeItSnapsToIt) {
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // GapTo measures from the edges of the screen, so the rows hold only where the work area covers
  // all of it, without a taskbar.
  ASSERT_EQ(0, work.left);
  ASSERT_EQ(0, work.top);
  ASSERT_EQ(1280, work.right);
  ASSERT_EQ(1024, work.bottom);
  // Each row moves the window 16 pixels towards one edge.
  struct Row {
    const char* what;
    Edge edge;
    WPARAM towards;
    // The snap reaches 10 pixels: 27 - 16 = 11 stays as it is, 26 - 16 = 10 becomes 0. Past the
    // edge it pulls back as well: 7 - 16 = -9 becomes 0.
    int gapBefore, gapAfter;
  } rows[] = {
      {"far from the edges", Edge::Left, VK_LEFT, 300, 284},
      {"11 pixels from the left edge", Edge::Left, VK_LEFT, 27, 11},
      {"10 pixels from the left edge", Edge::Left, VK_LEFT, 26, 0},
      {"6 pixels past the left edge", Edge::Left, VK_LEFT, 10, 0},
      {"4 pixels from the top", Edge::Top, VK_UP, 20, 0},
      {"4 pixels from the right edge", Edge::Right, VK_RIGHT, 20, 0},
      {"6 pixels from the bottom", Edge::Bottom, VK_DOWN, 22, 0},
      {"9 pixels past the bottom", Edge::Bottom, VK_DOWN, 7, 0},
      {"11 pixels from the bottom", Edge::Bottom, VK_DOWN, 27, 11},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Driver driver;
    driver.press = Press::Custom;
    RECT placed{}, moved{};
    bool movedByKeys = false;
    driver.custom = [&](HWND form, const Seen& seen) {
      POINT at = WithGap(row.edge, row.gapBefore, seen.window.right - seen.window.left,
                         seen.window.bottom - seen.window.top);
      // The window belongs to the other thread, but the call returns only after the move is done,
      // so the rectangle read next is the new one. This is also the check that a move by the
      // program does not snap.
      SetWindowPos(form, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      GetWindowRect(form, &placed);
      movedByKeys = MoveByKeys(form, row.towards, 2);
      GetWindowRect(form, &moved);
      PostMessageW(form, WM_SYSCOMMAND, SC_CLOSE, 0);
    };
    Seen seen;
    ShowAndAnswer(1, 0, "Verschieben", seen, driver);
    ASSERT_TRUE(movedByKeys);
    EXPECT_EQ(row.gapBefore, GapTo(row.edge, placed)) << "placed by the program: no snapping";
    EXPECT_EQ(row.gapAfter, GapTo(row.edge, moved));
    bool horizontal = row.edge == Edge::Left || row.edge == Edge::Right;
    EXPECT_EQ(300, horizontal ? moved.top : moved.left) << "along the edge it stays";
    EXPECT_EQ(seen.window.right - seen.window.left, moved.right - moved.left);
    EXPECT_EQ(seen.window.bottom - seen.window.top, moved.bottom - moved.top);
  }
}

TEST_F(MessageWindowTest, CountdownShowsFiveToOneWhileTheWindowKeepsAnswering) {
  struct Step {
    std::wstring caption;
    DWORD at;
    bool painted;
  };
  std::vector<Step> steps;
  int unanswered = 0;
  DWORD goneAt = 0;
  Driver driver;
  driver.press = Press::Custom;
  driver.custom = [&](HWND form, const Seen& seen) {
    HWND button = seen.right;
    // Taken before the click, as the picture that the first number must differ from; after each
    // step the new picture takes its place.
    std::vector<DWORD> shown = ClientPixels(button);
    std::wstring caption = TextOf(button);
    PostMessageW(button, BM_CLICK, 0, 0);
    WaitFor(
        [&] {
          if (!IsWindowVisible(form)) return true;
          // A window that closes between the two calls does not answer either, so silence counts
          // only while the window is still visible.
          if (!Answers(form, 250) && IsWindowVisible(form)) ++unanswered;
          std::wstring now = TextOf(button);
          // The caption was read before this check: from a button that is just going away it may
          // come back empty, and it must not be recorded as a step.
          if (!IsWindow(button) || !IsWindowVisible(form)) return true;
          if (now == caption) return false;
          caption = now;
          DWORD at = GetTickCount();
          // Painted, not only set: the button's pixels change.
          bool painted = WaitFor([&] { return ClientPixels(button) != shown; }, 500);
          shown = ClientPixels(button);
          steps.push_back({now, at, painted});
          if (steps.size() == 2) {
            // Meanwhile another press, the close box and a new activation
            // change nothing.
            PostMessageW(button, BM_CLICK, 0, 0);
            PostMessageW(form, WM_SYSCOMMAND, SC_CLOSE, 0);
            DWORD_PTR result;
            SendMessageTimeoutW(form, WM_ACTIVATE, WA_ACTIVE, 0, SMTO_NORMAL, 1000, &result);
          }
          return false;
        },
        12000);
    goneAt = GetTickCount();
  };
  Seen seen;
  EXPECT_EQ(7, ShowAndAnswer(772, 3, "Bitte warten", seen, driver));
  EXPECT_EQ(L"OK", seen.rightCaption);
  std::vector<std::wstring> captions;
  for (const Step& step : steps) captions.push_back(step.caption);
  EXPECT_EQ((std::vector<std::wstring>{L"( 5 )", L"( 4 )", L"( 3 )", L"( 2 )", L"( 1 )"}), captions);
  for (const Step& step : steps) EXPECT_TRUE(step.painted) << "not painted: " << fentest::U8(step.caption);
  EXPECT_EQ(0, unanswered) << "the window must answer while it counts down";
  // One second a number; timers do not fire early by more than a tick.
  for (size_t i = 1; i < steps.size(); ++i) EXPECT_GE(steps[i].at - steps[i - 1].at, 800u) << i;
  if (!steps.empty()) {
    // The last number stays up for its second as well; the window goes after it without showing a
    // zero.
    EXPECT_GE(goneAt - steps.back().at, 800u);
  }
}

// A countdown window closed before its OK was pressed leaves nothing armed:
// the next window's OK closes it at once.
TEST_F(MessageWindowTest, CountdownNeverCarriesIntoTheNextWindow) {
  Seen closedEarly;
  EXPECT_EQ(7, ShowAndPress(772, 3, "Bitte warten", Press::CloseBox, closedEarly));
  std::wstring afterPress;
  Driver driver;
  driver.press = Press::Custom;
  driver.custom = [&afterPress](HWND form, const Seen& seen) {
    PostMessageW(seen.right, BM_CLICK, 0, 0);
    // Either the window goes or the button starts counting.
    WaitFor([&] { return !IsWindowVisible(form) || TextOf(seen.right) != L"OK"; }, 5000);
    // A countdown left over from the window before would show here as a number on the button, not
    // as a closed window.
    afterPress = IsWindowVisible(form) ? TextOf(seen.right) : L"closed";
  };
  Seen seen;
  EXPECT_EQ(7, ShowAndAnswer(1, 0, "Info", seen, driver));
  EXPECT_EQ(L"closed", afterPress);
}

// Vetoes the creation of the first window of one class on this thread, the
// way a failing CreateWindow looks to the program.
class CreationVeto {
 public:
  explicit CreationVeto(const wchar_t* className) {
    // A hook procedure gets no pointer to an object, so the class name and the flag are static.
    // Only one veto can therefore be in use at a time, and each new one starts with the flag
    // cleared.
    target_ = className;
    vetoed_ = false;
    // Bound to the current thread, so it has to be made on the thread that calls Show; windows
    // created by other threads are not touched.
    hook_ = SetWindowsHookExW(WH_CBT, &Hook, nullptr, GetCurrentThreadId());
  }
  ~CreationVeto() { UnhookWindowsHookEx(hook_); }
  CreationVeto(const CreationVeto&) = delete;
  CreationVeto& operator=(const CreationVeto&) = delete;
  bool ok() const { return hook_ != nullptr; }
  static bool vetoed() { return vetoed_; }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    // Only the first match is refused. With class Button the error box that follows needs buttons
    // of the same class, and these must come into being or nobody could answer it.
    if (code == HCBT_CREATEWND && !vetoed_) {
      wchar_t name[64] = L"";
      GetClassNameW(reinterpret_cast<HWND>(wParam), name, 64);
      // Windows ignores case in class names, so the comparison does, too.
      if (lstrcmpiW(name, target_) == 0) {
        vetoed_ = true;
        return 1;
      }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static inline const wchar_t* target_ = nullptr;
  static inline bool vetoed_ = false;
  HHOOK hook_;
};

TEST_F(MessageWindowTest, WindowThatCannotOpenSaysSoAndAnswersNo) {
  // The first class makes the window itself fail, the second a button inside a window that already
  // exists, which then has to be taken down again.
  for (const wchar_t* failing : {TpMessagefrm::kClassName, L"Button"}) {
    SCOPED_TRACE(fentest::U8(failing));
    Seen yes;
    ASSERT_EQ(6, ShowAndPress(764, 1, "Weiter", Press::Right, yes));

    fentest::Prompt box;
    DWORD guiThread = GetCurrentThreadId();
    std::thread observer([&] {
      DWORD pid = GetCurrentProcessId();
      WaitFor(
          [&] {
            HWND window = FindWindowW(L"#32770", nullptr);
            DWORD owner = 0;
            if (window) GetWindowThreadProcessId(window, &owner);
            // The dialog class is shared by all programs on the desktop, so the box must belong to
            // this process.
            if (!window || owner != pid || !IsWindowVisible(window)) return false;
            // 0xFFFF is the control id under which a system message box keeps its text.
            box = {fentest::Prompt::Box, window, TextOf(window), TextOf(GetDlgItem(window, 0xFFFF))};
            return true;
          },
          10000);
      // No box: end whatever modal loop runs instead of hanging.
      if (!box.window || !fentest::Answer(box, IDOK)) PostThreadMessageW(guiThread, WM_QUIT, 0, 0);
    });
    int answer;
    {
      CreationVeto veto(failing);
      ASSERT_TRUE(veto.ok());
      // The literal is split after \xFC because the following b and e are hexadecimal digits and
      // would otherwise become part of the escape.
      answer = FenMessage().Show(764, 1,
                                 "Daten \xFC"
                                 "bernehmen",
                                 100, 100, 600, 400);
      EXPECT_TRUE(CreationVeto::vetoed());
    }
    observer.join();
    MSG quit;
    // A WM_QUIT found here was posted by the observer when it gave up on the box; it is removed so
    // that the next round starts with an empty queue.
    EXPECT_FALSE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the error box never showed";
    EXPECT_EQ(7, answer) << "never an earlier answer";
    EXPECT_EQ(L"Tarvos Message", box.caption);
    EXPECT_EQ(L"Das Meldungsfenster konnte nicht ge\u00f6ffnet werden.\n\nDaten \u00fcbernehmen?", box.text);
    EXPECT_EQ(nullptr, FindWindowW(TpMessagefrm::kClassName, nullptr)) << "nothing half built is left";
  }
}

}  // namespace
