// The system's own message window: a picture, the text and one or two
// buttons, centred over the caller's window. Used in place of MessageBox.
#pragma once
#include <windows.h>

#include <string>

#include "Button.h"
#include "Handles.h"
#include "ImageListView.h"
#include "Memo.h"
#include "Panel.h"
#include "Window.h"

#include "Fenmessage_res.h"

// Unit state shared by FenMessage::Show and the window, one copy per program.
extern std::string MessageText;
extern int MessageKind;
extern int MessageImage;
extern int MessageResult;
extern int CountdownPending;

class FenMessage {
 public:
  // Returns 6 when the button with the yes word was pressed, else 7. The
  // text gets its full stop (a question its question mark); `lastLine`, when
  // given, follows after a blank line as it is: a path there must end there.
  int Show(int kind, int image, std::string text, int callerLeft, int callerTop, int callerWidth, int callerHeight,
           const std::string& lastLine = {});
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

  TpMessagefrm() = default;
  // Builds the window, hidden, owned by `owner` (may be null).
  bool Create(int left, int top, HWND owner);
  // Shows the window and serves its messages until it closes; the owner is
  // disabled meanwhile and gets the activation back afterwards. A WM_QUIT
  // closes the window and is posted again for the caller's loop.
  void ShowModal();

  void FormActivate();
  void pBlinksClick();
  void pBrechtsClick();

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void LoadPictures();
  void Close();
  void ShowCountdown();
  void SnapToEdges(RECT& window) const;

  winui::UniqueFont formFont_, memoFont_;
  winui::UniqueIcon iconBig_, iconSmall_;
  winui::ImageListView pLMDLImage1;
  winui::Panel Panel1, Panel2;
  winui::Memo pMemo1;
  winui::Button pBlinks, pBrechts;
  HWND owner_ = nullptr;
  bool ownerDisabled_ = false;
  bool closed_ = false;
  int countdown_ = 0;  // number on the button while the countdown runs, else 0
};
