// The message window in a real window: an observer thread reads what the user
// would see and presses what the user would press.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Fenmessage.h"

namespace {

std::wstring TextOf(HWND hwnd) {
  wchar_t buffer[1024] = L"";
  InternalGetWindowText(hwnd, buffer, 1024);
  return buffer;
}

// An EDIT keeps its text to itself: ask it.
std::wstring EditText(HWND hwnd) {
  wchar_t buffer[1024] = L"";
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(hwnd, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer), SMTO_BLOCK, 2000, &copied);
  return buffer;
}

// Position inside the parent, in pixels (the tests run at 96 DPI).
POINT PosInParent(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top};
}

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
};

enum class Press { Left, Right, CloseBox };

// Shows the window on this thread; another thread waits for it, records what
// it shows and answers.
int ShowAndAnswer(int kind, int image, const std::string& text, Press press, Seen& seen,
                  RECT caller = {100, 100, 700, 500}, HWND callerWindow = nullptr,
                  std::function<void(HWND)> afterPress = {}) {
  std::atomic<bool> done{false};
  std::thread observer([&] {
    HWND form = nullptr;
    for (int i = 0; i < 1000 && !form; ++i) {
      form = FindWindowW(TpMessagefrm::kClassName, L"Tarvos Message");
      if (form && !IsWindowVisible(form)) form = nullptr;  // still being built
      if (!form) Sleep(10);
    }
    if (!form) return;
    // Looked up afresh: the memo is made anew when its alignment changes.
    auto find = [form](int id) {
      HWND found = nullptr;
      for (HWND child = GetWindow(form, GW_CHILD); child && !found; child = GetWindow(child, GW_HWNDNEXT))
        found = GetDlgItem(child, id);
      return found;
    };
    HWND picture = GetDlgItem(form, TpMessagefrm::IdImage);
    // Wait until activation has laid the window out.
    for (int i = 0; i < 500 && EditText(find(TpMessagefrm::IdMemo)).empty(); ++i) Sleep(10);
    Sleep(50);
    HWND memo = find(TpMessagefrm::IdMemo), left = find(TpMessagefrm::IdLeft), right = find(TpMessagefrm::IdRight);
    GetWindowRect(form, &seen.window);
    seen.caption = TextOf(form);
    seen.left = left;
    seen.right = right;
    seen.leftVisible = IsWindowVisible(left);
    seen.rightVisible = IsWindowVisible(right);
    seen.leftCaption = TextOf(left);
    seen.rightCaption = TextOf(right);
    seen.leftX = PosInParent(left).x;
    seen.rightX = PosInParent(right).x;
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(form, nullptr), &info)) seen.focus = info.hwndFocus;
    seen.memoText = EditText(memo);
    seen.memoPos = PosInParent(memo);
    seen.memoCentred = (GetWindowLongW(memo, GWL_STYLE) & ES_CENTER) != 0;
    seen.image = TextOf(picture);
    seen.callerDisabled = callerWindow && !IsWindowEnabled(callerWindow);
    switch (press) {
      case Press::Left: PostMessageW(left, BM_CLICK, 0, 0); break;
      case Press::Right: PostMessageW(right, BM_CLICK, 0, 0); break;
      case Press::CloseBox: PostMessageW(form, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    }
    if (afterPress) afterPress(right);
    done = true;
  });
  int answer = FenMessage().Show(kind, image, text, caller.left, caller.top, caller.right - caller.left,
                                 caller.bottom - caller.top);
  observer.join();
  EXPECT_TRUE(done) << "the message window never showed";
  return answer;
}

class MessageWindowTest : public ::testing::Test {
 protected:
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
  const Row rows[] = {
      {1, false, L"", L"OK", false, 0, 7},         {764, true, L"Nein", L"Ja", false, 7, 6},
      {765, true, L"Nein", L"Ja", true, 7, 6},     {766, true, L"Ja", L"Nein", true, 6, 7},
      {767, true, L"Ja", L"Nein", false, 6, 7},    {768, true, L"Ja", L"Nein", true, 6, 7},
      {769, true, L"Ja", L"Nein", false, 6, 7},    {770, true, L"Nein", L"Ja", false, 7, 6},
      {771, true, L"Nein", L"Ja", true, 7, 6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    Seen seen;
    EXPECT_EQ(row.rightAnswer, ShowAndAnswer(row.kind, 0, "Text", Press::Right, seen));
    EXPECT_EQ(L"Tarvos Message", seen.caption);
    EXPECT_TRUE(seen.rightVisible);
    EXPECT_EQ(row.rightCaption, seen.rightCaption);
    EXPECT_EQ(row.twoButtons, seen.leftVisible);
    if (row.twoButtons) {
      EXPECT_EQ(row.leftCaption, seen.leftCaption);
      EXPECT_EQ(80, seen.leftX);
      EXPECT_EQ(184, seen.rightX);
      EXPECT_EQ(row.focusLeft ? seen.left : seen.right, seen.focus);
      Seen again;
      EXPECT_EQ(row.leftAnswer, ShowAndAnswer(row.kind, 0, "Text", Press::Left, again));
    } else {
      EXPECT_EQ(120, seen.rightX);
      EXPECT_EQ(seen.right, seen.focus);
    }
  }
}

TEST_F(MessageWindowTest, CloseBoxAnswersNoInEveryKind) {
  for (int kind : {1, 764, 766, 769, 771, 4711}) {
    SCOPED_TRACE(kind);
    Seen seen;
    EXPECT_EQ(7, ShowAndAnswer(kind, 2, "Text", Press::CloseBox, seen));
    if (kind == 4711) {
      EXPECT_FALSE(seen.leftVisible);
      EXPECT_FALSE(seen.rightVisible);
    }
  }
}

TEST_F(MessageWindowTest, SwissLanguagesNameYesAndNo) {
  struct Row {
    LANGID language;
    const wchar_t* yes;
    const wchar_t* no;
  } rows[] = {{0x100C, L"Oui", L"Non"}, {0x0810, L"Si", L"No"}, {0x040C, L"Ja", L"Nein"}, {0x0807, L"Ja", L"Nein"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.language);
    SetMessageLanguageForTests(row.language);
    Seen seen;
    EXPECT_EQ(6, ShowAndAnswer(764, 1, "Weiter", Press::Right, seen));
    EXPECT_EQ(row.no, seen.leftCaption);
    EXPECT_EQ(row.yes, seen.rightCaption);
    Seen ok;
    ShowAndAnswer(1, 0, "Info", Press::Right, ok);
    EXPECT_EQ(L"OK", ok.rightCaption);
  }
}

TEST_F(MessageWindowTest, TextEndsWithFullStopOrQuestionMarkAndShowsItsLines) {
  struct Row {
    int image;
    std::string text;
    std::wstring shown;
    const wchar_t* picture;
  } rows[] = {
      {2, "Keine Mandanten.ini vorhanden", L"Keine Mandanten.ini vorhanden.", L"Fehler"},
      {1, "Weiter", L"Weiter?", L"Frage"},
      {0, "Zeile 1\nZeile 2", L"Zeile 1\r\nZeile 2.", L"Information"},
      {3, "", L".", L"Warnung"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Seen seen;
    ShowAndAnswer(1, row.image, row.text, Press::Right, seen);
    EXPECT_EQ(row.shown, seen.memoText);
    EXPECT_EQ(row.picture, seen.image);
    EXPECT_EQ(std::string(row.text) + (row.image == 1 ? "?" : "."), MessageText);
  }
}

TEST_F(MessageWindowTest, MemoMovesUpWithItsLineCount) {
  struct Row {
    std::string text;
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
    ShowAndAnswer(1, 2, row.text, Press::Right, seen);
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
  struct Row {
    const char* what;
    int left, top, width, height;
    POINT expected;
  } rows[] = {
      {"centred over a large caller", 100, 100, 800, 605, {300, 300}},
      {"narrow and low caller keeps its corner", 100, 100, 400, 205, {100, 100}},
      {"odd difference truncates", 11, 21, 401, 206, {11, 21}},
      {"odd difference of three", 11, 21, 403, 208, {12, 22}},
      {"left edge of the screen", 0, 100, 300, 400, {(1280 - 400) / 2, 197}},
      {"monitor above", 100, -500, 800, 205, {300, (1024 - 205) / 2}},
      {"near the right edge", 1000, 100, 300, 100, {(1280 - 400) / 2, 100}},
      {"near the bottom edge", 100, 900, 300, 100, {100, (1024 - 205) / 2}},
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
  HWND caller = CreateWindowExW(0, L"STATIC", L"caller", WS_POPUP | WS_VISIBLE, 100, 100, 800, 605, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(nullptr, caller);
  Seen seen;
  ShowAndAnswer(1, 2, "Fehler", Press::Right, seen, {100, 100, 900, 705}, caller);
  int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  POINT expected = MessagePlacement(100, 100, 800, 605, screenW, screenH);
  EXPECT_EQ(expected.x, seen.window.left);
  EXPECT_EQ(expected.y, seen.window.top);
  EXPECT_TRUE(seen.callerDisabled) << "the caller must wait for the answer";
  EXPECT_TRUE(IsWindowEnabled(caller));
  DestroyWindow(caller);
}

TEST_F(MessageWindowTest, CountdownShowsFiveToOneThenCloses) {
  std::vector<std::wstring> captions;
  Seen seen;
  int answer = ShowAndAnswer(772, 3, "Bitte warten", Press::Right, seen, {100, 100, 700, 500}, nullptr,
                             [&](HWND button) {
                               // The GUI thread sleeps meanwhile: read the text without a message.
                               for (int i = 0; i < 700; ++i) {
                                 std::wstring now = TextOf(button);
                                 if (captions.empty() || captions.back() != now) captions.push_back(now);
                                 if (!IsWindow(button) || !IsWindowVisible(GetAncestor(button, GA_ROOT))) break;
                                 Sleep(10);
                               }
                             });
  EXPECT_EQ(7, answer);
  EXPECT_EQ(L"OK", seen.rightCaption);
  std::vector<std::wstring> numbers;
  for (const auto& c : captions)
    if (c.rfind(L"( ", 0) == 0) numbers.push_back(c);
  EXPECT_EQ((std::vector<std::wstring>{L"( 5 )", L"( 4 )", L"( 3 )", L"( 2 )", L"( 1 )"}), numbers);
  EXPECT_EQ(0, CountdownPending);
}

}  // namespace
