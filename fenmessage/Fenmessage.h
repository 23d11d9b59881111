// The system's own message window: a picture, the text and one or two
// buttons, centred over the caller's window. Used in place of MessageBox.
#pragma once
#include <windows.h>

#include <string>

#include "winui/Button.h"
#include "winui/Handles.h"
#include "winui/ImageListView.h"
#include "winui/Memo.h"
#include "winui/Panel.h"
#include "winui/Window.h"

#include "fenmessage/Fenmessage_res.h"

class FenMessage {
 public:
  // The button sets Show takes as `kind`; callers store these numbers. A
  // number not listed shows no button: only the close box ends the window.
  enum Buttons : int {
    kOk = 1,
    // Two buttons: which side carries "yes", which one has the focus.
    kNoYesFocusYes = 764,
    kNoYesFocusNo = 765,
    kYesNoFocusYes = 766,
    kYesNoFocusNo = 767,
    // 768 to 771 repeat the layouts of 766, 767, 764 and 765.
    kYesNoFocusYes2 = 768,
    kYesNoFocusNo2 = 769,
    kNoYesFocusYes2 = 770,
    kNoYesFocusNo2 = 771,
    // "OK", which counts five seconds down before the window closes.
    kOkCountdown = 772,
  };
  // The pictures Show takes as `image`.
  enum Picture : int { kInformation = 0, kQuestion = 1, kError = 2, kWarning = 3 };

  // Returns IDYES (6) when the button with the yes word was pressed, else
  // IDNO (7). The text is shown as TextFor makes it.
  int Show(int kind, int image, std::string text, int callerLeft, int callerTop, int callerWidth, int callerHeight,
           const std::string& lastLine = {});
  // The text with its full stop (a question with its question mark);
  // `lastLine`, when given, follows after a blank line as it is: a path
  // there must end there.
  static std::string TextFor(int image, std::string text, const std::string& lastLine = {});
};

// Where Show puts the window for a caller's rectangle on a screen of the given
// size (outer pixels at 96 DPI: 400 wide, 205 high).
POINT MessagePlacement(int callerLeft, int callerTop, int callerWidth, int callerHeight, int screenWidth,
                       int screenHeight);

// The yes and no words for a system default language.
struct YesNoWords {
  const wchar_t* yes;
  const wchar_t* no;
};
YesNoWords MessageWords(LANGID language);
// Tests stand in for the system default language; 0 = ask Windows.
void SetMessageLanguageForTests(LANGID language);

class TpMessagefrm : public winui::Window {
 public:
  // Clear of IDOK and IDCANCEL, which the dialog keys send.
  enum { IdMemo = 101, IdLeft = 102, IdRight = 103, IdImage = 104 };
  static constexpr const wchar_t* kClassName = L"TpMessagefrm";

  // One message: its button set and picture (FenMessage's numbers) and the
  // text as it is shown.
  TpMessagefrm(int kind, int image, std::string text);
  // Builds the window, hidden, owned by `owner` (may be null).
  bool Create(int left, int top, HWND owner);
  // Shows the window and serves its messages until it closes; the owner is
  // disabled meanwhile and gets the activation back afterwards. A WM_QUIT
  // closes the window and is posted again for the caller's loop.
  void ShowModal();
  // IDYES when the button with the yes word was pressed, else IDNO.
  int Answer() const { return answer_; }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void LoadPictures();
  // On every activation: buttons, picture and text laid out afresh.
  void LayOut();
  void AnswerByLeftButton();
  // Also starts the countdown of a kOkCountdown window.
  void AnswerByRightButton();
  void Close();
  void ShowCountdown();
  void SnapToEdges(RECT& window) const;

  const int kind_;
  const int image_;
  const std::string text_;
  int answer_ = IDNO;
  bool countdownArmed_ = false;  // a kOkCountdown window until its OK is pressed
  int countdown_ = 0;            // number on the button while the countdown runs, else 0

  winui::UniqueFont formFont_, textFont_;
  winui::UniqueIcon iconBig_, iconSmall_;
  winui::ImageListView picture_;
  winui::Panel textPanel_, buttonPanel_;
  winui::Memo textView_;
  winui::Button leftButton_, rightButton_;
  HWND owner_ = nullptr;
  bool ownerDisabled_ = false;
  bool closed_ = false;
};
