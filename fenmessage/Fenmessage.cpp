#include "fenmessage/Fenmessage.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>

#include "fenbase/Fentext.h"

namespace {

LANGID& LanguageOverride() {
  static LANGID language = 0;
  return language;
}

// Outer size of the window at 96 DPI as the placement rules count it.
constexpr int kPlacementWidth = 400;
constexpr int kPlacementHeight = 205;
constexpr int kEdgeWidth = 405;
// A dragged window this close to a work-area edge (96-DPI pixels) lands on it.
constexpr int kSnapDistance = 10;
constexpr UINT_PTR kCountdownTimer = 1;
constexpr int kCountdownFrom = 5;

struct ButtonSet {
  int kind;
  bool twoButtons;
  bool yesOnLeft;  // two-button sets: which side carries the yes word
  bool focusLeft;
};

constexpr ButtonSet kButtonSets[] = {
    {FenMessage::kOk, false, false, false},
    {FenMessage::kOkCountdown, false, false, false},
    {FenMessage::kNoYesFocusYes, true, false, false},
    {FenMessage::kNoYesFocusNo, true, false, true},
    {FenMessage::kYesNoFocusYes, true, true, true},
    {FenMessage::kYesNoFocusNo, true, true, false},
    {FenMessage::kYesNoFocusYes2, true, true, true},
    {FenMessage::kYesNoFocusNo2, true, true, false},
    {FenMessage::kNoYesFocusYes2, true, false, false},
    {FenMessage::kNoYesFocusNo2, true, false, true},
};

// Places inside the button panel (96-DPI pixels).
constexpr int kLeftButtonX = 80;
constexpr int kRightButtonX = 184;
constexpr int kSingleButtonX = 120;

const ButtonSet* FindSet(int kind) {
  for (const auto& set : kButtonSets)
    if (set.kind == kind) return &set;
  return nullptr;
}

// IDYES when the pressed side carries the yes word, else IDNO.
int AnswerOf(int kind, bool left) {
  const ButtonSet* set = FindSet(kind);
  return set && set->twoButtons && set->yesOnLeft == left ? IDYES : IDNO;
}

// White 60 x 185 picture with a standard symbol in its upper part.
winui::UniqueBitmap MakePicture(HWND window, const wchar_t* symbol) {
  int w = winui::Scale(window, 60), h = winui::Scale(window, 185);
  void* bits = nullptr;
  winui::UniqueBitmap bitmap = winui::MakeDib32(w, h, &bits);
  if (!bitmap) return {};
  {
    winui::MemoryDc dc(CreateCompatibleDC(nullptr));
    winui::SelectedObject selected(dc.get(), bitmap.get());
    RECT all{0, 0, w, h};
    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    int size = winui::Scale(window, 40);
    HICON icon = static_cast<HICON>(LoadImageW(nullptr, symbol, IMAGE_ICON, size, size, LR_SHARED));
    if (icon)
      DrawIconEx(dc.get(), (w - size) / 2, winui::Scale(window, 18), icon, size, size, 0, nullptr, DI_NORMAL);
    GdiFlush();
  }
  // Opaque everywhere, so the list draws it as painted.
  auto* pixel = static_cast<DWORD*>(bits);
  for (int i = 0; i < w * h; ++i) pixel[i] |= 0xFF000000u;
  return bitmap;
}

BOOL CALLBACK FindShownWindow(HWND window, LPARAM param) {
  if (!IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
  *reinterpret_cast<HWND*>(param) = window;
  return FALSE;
}

// The caller's window: this thread's active window, else the first shown and
// enabled one of the thread (the program may not be in the foreground).
HWND CallerWindow() {
  if (HWND active = GetActiveWindow()) return active;
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), &FindShownWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Said in a standard error box when the window itself cannot be opened, so
// that the message is not lost.
void ReportNoWindow(HWND owner, const std::string& message) {
  std::wstring text = L"Das Meldungsfenster konnte nicht geöffnet werden.\n\n" + fen::ToWide(message);
  const std::wstring& title = winui::ApplicationTitle();
  MessageBoxW(owner, text.c_str(), title.empty() ? L"Tarvos Message" : title.c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace

POINT MessagePlacement(int callerLeft, int callerTop, int callerWidth, int callerHeight, int screenWidth,
                       int screenHeight) {
  int left = callerLeft, top = callerTop;
  if (callerWidth - kPlacementWidth > 0) left += static_cast<int>((callerWidth - kPlacementWidth) * 0.5);
  if (callerHeight - kPlacementHeight > 0) top += static_cast<int>((callerHeight - kPlacementHeight) * 0.5);
  // Off to the left or above: centre on the primary screen along that axis.
  if (left < 1) left = 5000;
  if (top < 1) top = 5000;
  if (left + kEdgeWidth > screenWidth) left = static_cast<int>((screenWidth - kPlacementWidth) * 0.5);
  if (top + kPlacementHeight > screenHeight) top = static_cast<int>((screenHeight - kPlacementHeight) * 0.5);
  return {left, top};
}

YesNoWords MessageWords(LANGID language) {
  if (language == 0x100C) return {L"Oui", L"Non"};
  if (language == 0x0810) return {L"Si", L"No"};
  return {L"Ja", L"Nein"};
}

void SetMessageLanguageForTests(LANGID language) { LanguageOverride() = language; }

std::string FenMessage::TextFor(int image, std::string text, const std::string& lastLine) {
  text += image == kQuestion ? "?" : ".";
  if (!lastLine.empty()) text += "\n\n" + lastLine;
  return text;
}

int FenMessage::Show(int kind, int image, std::string text, int callerLeft, int callerTop, int callerWidth,
                     int callerHeight, const std::string& lastLine) {
  // The rules count in 96-DPI pixels; the window and the screen are scaled alike.
  int dpi = winui::ScaleForSystem(96);
  auto unscale = [dpi](int px) { return MulDiv(px, 96, dpi); };
  POINT at = MessagePlacement(unscale(callerLeft), unscale(callerTop), unscale(callerWidth), unscale(callerHeight),
                              unscale(GetSystemMetrics(SM_CXSCREEN)), unscale(GetSystemMetrics(SM_CYSCREEN)));
  HWND owner = CallerWindow();
  std::string message = TextFor(image, std::move(text), lastLine);
  int answer = IDNO;
  bool shown = false;
  {
    TpMessagefrm form(kind, image, message);
    shown = form.Create(winui::ScaleForSystem(at.x), winui::ScaleForSystem(at.y), owner);
    if (shown) form.ShowModal();
    answer = form.Answer();
  }
  if (!shown) ReportNoWindow(owner, message);
  return answer;
}

TpMessagefrm::TpMessagefrm(int kind, int image, std::string text)
    : kind_(kind), image_(image), text_(std::move(text)) {}

bool TpMessagefrm::Create(int left, int top, HWND owner) {
  owner_ = owner;
  formFont_ = winui::MakeFont(L"Arial", 11);
  textFont_ = winui::MakeFont(L"Arial", 13);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  iconBig_.reset(static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_FENMESSAGE), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0)));
  iconSmall_.reset(
      static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_FENMESSAGE), IMAGE_ICON,
                                    GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0)));
  static winui::UniqueBrush medium(CreateSolidBrush(RGB(160, 160, 164)));

  const DWORD exStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  RECT outer{0, 0, winui::ScaleForSystem(395), winui::ScaleForSystem(187)};
  AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  if (!CreateWindowOf(kClassName, exStyle, style, L"Tarvos Message", left, top, outer.right - outer.left,
                      outer.bottom - outer.top, owner_, nullptr, medium.get()))
    return false;
  SendMessageW(hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(formFont_.get()), FALSE);
  if (iconBig_) SendMessageW(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(iconBig_.get()));
  if (iconSmall_) SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(iconSmall_.get()));

  if (!picture_.Create(hwnd(), IdImage, {0, 1, 60, 185, RGB(255, 255, 255)})) return false;
  LoadPictures();
  // The warning until the first activation lays the window out.
  picture_.SetIndex(FenMessage::kWarning);
  if (!textPanel_.Create(hwnd(), {61, 1, 334, 152, RGB(255, 255, 255)})) return false;
  if (!textView_.Create(textPanel_.hwnd(), IdMemo, {18, 13, 297, 121, textFont_.get(), false})) return false;
  if (!buttonPanel_.Create(hwnd(), {61, 154, 334, 32, GetSysColor(COLOR_MENUBAR)})) return false;
  winui::Button::Options leftPlace{kLeftButtonX, 4, 75, 25, formFont_.get(), false};
  winui::Button::Options rightPlace{kRightButtonX, 4, 75, 25, formFont_.get(), false};
  return leftButton_.Create(buttonPanel_.hwnd(), IdLeft, L"nein", leftPlace) &&
         rightButton_.Create(buttonPanel_.hwnd(), IdRight, L"ja", rightPlace);
}

void TpMessagefrm::LoadPictures() {
  // In the order of FenMessage::Picture.
  struct Row {
    const wchar_t* symbol;
    const wchar_t* name;
  } const rows[] = {{IDI_INFORMATION, L"Information"},
                    {IDI_QUESTION, L"Frage"},
                    {IDI_ERROR, L"Fehler"},
                    {IDI_WARNING, L"Warnung"}};
  for (const Row& row : rows) picture_.Add(MakePicture(hwnd(), row.symbol), row.name);
}

void TpMessagefrm::ShowModal() {
  if (owner_ && IsWindowEnabled(owner_)) {
    EnableWindow(owner_, FALSE);
    ownerDisabled_ = true;
  }
  ShowWindow(hwnd(), SW_SHOW);
  // Activation lays the window out; make sure it happened even where the
  // window manager kept the activation elsewhere.
  if (!leftButton_.Visible() && !rightButton_.Visible() && FindSet(kind_)) LayOut();
  UpdateWindow(hwnd());

  MSG msg{};
  BOOL got = TRUE;
  while (!closed_ && hwnd() && (got = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
    if (IsDialogMessageW(hwnd(), &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  Close();
  DestroyWindow(hwnd());
  if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
}

void TpMessagefrm::LayOut() {
  answer_ = IDNO;
  LANGID language = LanguageOverride() ? LanguageOverride() : GetSystemDefaultLangID();
  YesNoWords words = MessageWords(language);
  if (const ButtonSet* set = FindSet(kind_)) {
    if (!set->twoButtons) {
      rightButton_.SetLeft(kSingleButtonX);
      rightButton_.SetVisible(true);
      rightButton_.SetCaption(L"OK");
      SetFocus(rightButton_.hwnd());
      if (kind_ == FenMessage::kOkCountdown) countdownArmed_ = true;
    } else {
      leftButton_.SetLeft(kLeftButtonX);
      leftButton_.SetVisible(true);
      leftButton_.SetCaption(set->yesOnLeft ? words.yes : words.no);
      rightButton_.SetLeft(kRightButtonX);
      rightButton_.SetVisible(true);
      rightButton_.SetCaption(set->yesOnLeft ? words.no : words.yes);
      SetFocus(set->focusLeft ? leftButton_.hwnd() : rightButton_.hwnd());
    }
  }
  picture_.SetIndex(image_);

  textView_.SetText(L"");
  std::wstring text;
  for (wchar_t c : fen::ToWide(text_)) {
    if (c == L'\n') text += L'\r';
    text += c;
  }
  textView_.SetText(text);
  int lines = textView_.LineCount();
  textView_.SetCentred(lines == 1);
  textView_.Move(16, std::max(10, 55 - 10 * lines));
}

void TpMessagefrm::AnswerByLeftButton() {
  answer_ = AnswerOf(kind_, true);
  Close();
}

void TpMessagefrm::AnswerByRightButton() {
  answer_ = AnswerOf(kind_, false);
  if (countdownArmed_) {
    countdownArmed_ = false;
    // Counted by a timer: the window keeps painting and answering meanwhile.
    countdown_ = kCountdownFrom;
    ShowCountdown();
    if (SetTimer(hwnd(), kCountdownTimer, 1000, nullptr)) return;
  }
  Close();
}

void TpMessagefrm::ShowCountdown() {
  rightButton_.SetCaption(L"( " + std::to_wstring(countdown_) + L" )");
  rightButton_.Repaint();
}

// Ends the modal loop. The owner is enabled before the window goes, so that
// the activation returns to it.
void TpMessagefrm::Close() {
  if (closed_) return;
  closed_ = true;
  countdown_ = 0;
  if (ownerDisabled_) EnableWindow(owner_, TRUE);
  if (!hwnd()) return;
  KillTimer(hwnd(), kCountdownTimer);
  ShowWindow(hwnd(), SW_HIDE);
}

void TpMessagefrm::SnapToEdges(RECT& window) const {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromRect(&window, MONITOR_DEFAULTTONEAREST), &monitor)) return;
  const LONG reach = winui::Scale(hwnd(), kSnapDistance);
  auto snap = [reach](LONG& low, LONG& high, LONG edgeLow, LONG edgeHigh) {
    LONG shift = 0;
    if (std::labs(low - edgeLow) <= reach)
      shift = edgeLow - low;
    else if (std::labs(high - edgeHigh) <= reach)
      shift = edgeHigh - high;
    low += shift;
    high += shift;
  };
  snap(window.left, window.right, monitor.rcWork.left, monitor.rcWork.right);
  snap(window.top, window.bottom, monitor.rcWork.top, monitor.rcWork.bottom);
}

LRESULT TpMessagefrm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) break;
      // Not on to the default handler: it would take the focus from the
      // button. A running countdown keeps its caption.
      if (countdown_ == 0) LayOut();
      return 0;
    case WM_COMMAND: {
      // Once counting, the window waits for its end whatever is pressed.
      if (countdown_ > 0) return 0;
      int id = LOWORD(wParam);
      if (id == IDOK) {
        // Enter presses the focused button.
        HWND focus = GetFocus();
        if (focus == leftButton_.hwnd() || focus == rightButton_.hwnd()) SendMessageW(focus, BM_CLICK, 0, 0);
      } else if (id == IDCANCEL) {
        // Escape acts as the close box.
        Close();
      } else if (HIWORD(wParam) == BN_CLICKED) {
        if (id == IdLeft) AnswerByLeftButton();
        if (id == IdRight) AnswerByRightButton();
      }
      return 0;
    }
    case WM_TIMER:
      if (wParam != kCountdownTimer) break;
      if (--countdown_ > 0)
        ShowCountdown();
      else
        Close();
      return 0;
    case WM_MOVING:
      SnapToEdges(*reinterpret_cast<RECT*>(lParam));
      return TRUE;
    case WM_CLOSE:
      if (countdown_ == 0) Close();
      return 0;
  }
  return Window::HandleMessage(message, wParam, lParam);
}
