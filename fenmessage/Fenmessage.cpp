#include "Fenmessage.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "Fentext.h"

std::string MessageText;
int MessageKind = 0;
int MessageImage = 0;
int MessageResult = 0;
int CountdownPending = 0;

namespace {

LANGID& LanguageOverride() {
  static LANGID language = 0;
  return language;
}

// Outer size of the window at 96 DPI as the placement rules count it.
constexpr int kPlacementWidth = 400;
constexpr int kPlacementHeight = 205;
constexpr int kEdgeWidth = 405;

struct ButtonSet {
  int kind;
  bool twoButtons;
  bool yesOnLeft;   // two-button sets: which side carries the yes word
  bool focusLeft;
};

constexpr ButtonSet kButtonSets[] = {
    {1, false, false, false},   {772, false, false, false}, {764, true, false, false},
    {765, true, false, true},   {766, true, true, true},    {767, true, true, false},
    {768, true, true, true},    {769, true, true, false},   {770, true, false, false},
    {771, true, false, true},
};

const ButtonSet* FindSet(int kind) {
  for (const auto& set : kButtonSets)
    if (set.kind == kind) return &set;
  return nullptr;
}

// 6 when the pressed side carries the yes word, else 7.
int AnswerOf(int kind, bool left) {
  const ButtonSet* set = FindSet(kind);
  return set && set->twoButtons && set->yesOnLeft == left ? 6 : 7;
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

struct ThreadWindows {
  HWND except;
  std::vector<HWND> disabled;
};

BOOL CALLBACK DisableOne(HWND window, LPARAM param) {
  auto* state = reinterpret_cast<ThreadWindows*>(param);
  if (window != state->except && IsWindowVisible(window) && IsWindowEnabled(window)) {
    EnableWindow(window, FALSE);
    state->disabled.push_back(window);
  }
  return TRUE;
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

int FenMessage::Show(int kind, int image, std::string text, int callerLeft, int callerTop, int callerWidth,
                     int callerHeight) {
  MessageKind = kind;
  MessageImage = image;
  MessageText = std::move(text) + (image == 1 ? "?" : ".");
  // The rules count in 96-DPI pixels; the window and the screen are scaled alike.
  int dpi = winui::ScaleForSystem(96);
  auto unscale = [dpi](int px) { return MulDiv(px, 96, dpi); };
  POINT at = MessagePlacement(unscale(callerLeft), unscale(callerTop), unscale(callerWidth),
                              unscale(callerHeight), unscale(GetSystemMetrics(SM_CXSCREEN)),
                              unscale(GetSystemMetrics(SM_CYSCREEN)));
  TpMessagefrm form;
  if (form.Create(winui::ScaleForSystem(at.x), winui::ScaleForSystem(at.y))) form.ShowModal();
  return MessageResult;
}

bool TpMessagefrm::Create(int left, int top) {
  formFont_ = winui::MakeFont(L"Arial", 11);
  memoFont_ = winui::MakeFont(L"Arial", 13);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  iconBig_.reset(static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_FENMESSAGE), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0)));
  iconSmall_.reset(static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_FENMESSAGE), IMAGE_ICON,
                                                 GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0)));
  static winui::UniqueBrush medium(CreateSolidBrush(RGB(160, 160, 164)));

  const DWORD exStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  RECT outer{0, 0, winui::ScaleForSystem(395), winui::ScaleForSystem(187)};
  AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  if (!CreateWindowOf(kClassName, exStyle, style, L"Tarvos Message", left, top, outer.right - outer.left,
                      outer.bottom - outer.top, GetActiveWindow(), nullptr, medium.get()))
    return false;
  SendMessageW(hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(formFont_.get()), FALSE);
  if (iconBig_) SendMessageW(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(iconBig_.get()));
  if (iconSmall_) SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(iconSmall_.get()));

  if (!pLMDLImage1.Create(hwnd(), IdImage, {0, 1, 60, 185, RGB(255, 255, 255)})) return false;
  LoadPictures();
  pLMDLImage1.SetIndex(3);
  if (!Panel1.Create(hwnd(), {61, 1, 334, 152, RGB(255, 255, 255)})) return false;
  if (!pMemo1.Create(Panel1.hwnd(), IdMemo, {18, 13, 297, 121, memoFont_.get(), false})) return false;
  if (!Panel2.Create(hwnd(), {61, 154, 334, 32, GetSysColor(COLOR_MENUBAR)})) return false;
  winui::Button::Options leftButton{80, 4, 75, 25, formFont_.get(), false};
  winui::Button::Options rightButton{184, 4, 75, 25, formFont_.get(), false};
  return pBlinks.Create(Panel2.hwnd(), IdLeft, L"nein", leftButton) &&
         pBrechts.Create(Panel2.hwnd(), IdRight, L"ja", rightButton);
}

void TpMessagefrm::LoadPictures() {
  const wchar_t* symbols[] = {IDI_INFORMATION, IDI_QUESTION, IDI_ERROR, IDI_WARNING};
  const wchar_t* names[] = {L"Information", L"Frage", L"Fehler", L"Warnung"};
  for (int i = 0; i < 4; ++i) pLMDLImage1.Add(MakePicture(hwnd(), symbols[i]), names[i]);
}

void TpMessagefrm::ShowModal() {
  ThreadWindows others{hwnd(), {}};
  EnumThreadWindows(GetCurrentThreadId(), &DisableOne, reinterpret_cast<LPARAM>(&others));
  ShowWindow(hwnd(), SW_SHOW);
  // Activation lays the window out; make sure it happened even where the
  // window manager kept the activation elsewhere.
  if (!pBlinks.Visible() && !pBrechts.Visible() && FindSet(MessageKind)) FormActivate();
  UpdateWindow(hwnd());

  bool quit = false;
  WPARAM quitCode = 0;
  MSG msg;
  while (!closed_) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      quit = true;
      quitCode = msg.wParam;
      break;
    }
    // Enter presses the focused button, as in every dialog.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN &&
        (msg.hwnd == pBlinks.hwnd() || msg.hwnd == pBrechts.hwnd())) {
      SendMessageW(msg.hwnd, BM_CLICK, 0, 0);
      continue;
    }
    if (IsDialogMessageW(hwnd(), &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  for (HWND window : others.disabled) EnableWindow(window, TRUE);
  ShowWindow(hwnd(), SW_HIDE);
  if (quit) PostQuitMessage(static_cast<int>(quitCode));
}

void TpMessagefrm::FormActivate() {
  MessageResult = 7;
  LANGID language = LanguageOverride() ? LanguageOverride() : GetSystemDefaultLangID();
  YesNoWords words = MessageWords(language);
  if (const ButtonSet* set = FindSet(MessageKind)) {
    if (!set->twoButtons) {
      pBrechts.SetLeft(120);
      pBrechts.SetVisible(true);
      pBrechts.SetCaption(L"OK");
      SetFocus(pBrechts.hwnd());
      if (MessageKind == 772) CountdownPending = 99;
    } else {
      pBlinks.SetLeft(80);
      pBlinks.SetVisible(true);
      pBlinks.SetCaption(set->yesOnLeft ? words.yes : words.no);
      pBrechts.SetLeft(184);
      pBrechts.SetVisible(true);
      pBrechts.SetCaption(set->yesOnLeft ? words.no : words.yes);
      SetFocus(set->focusLeft ? pBlinks.hwnd() : pBrechts.hwnd());
    }
  }
  pLMDLImage1.SetIndex(MessageImage);

  pMemo1.SetText(L"");
  std::wstring text;
  for (wchar_t c : fen::ToWide(MessageText)) {
    if (c == L'\n') text += L'\r';
    text += c;
  }
  pMemo1.SetText(text);
  int lines = pMemo1.LineCount();
  pMemo1.SetCentred(lines == 1);
  pMemo1.Move(16, std::max(10, 55 - 10 * lines));
}

void TpMessagefrm::pBlinksClick() {
  MessageResult = AnswerOf(MessageKind, true);
  Close();
}

void TpMessagefrm::pBrechtsClick() {
  MessageResult = AnswerOf(MessageKind, false);
  if (CountdownPending > 0) {
    CountdownPending = 0;
    for (int n = 5; n >= 1; --n) {
      pBrechts.SetCaption(L"( " + std::to_wstring(n) + L" )");
      pBrechts.Repaint();
      Sleep(1000);
    }
  }
  Close();
}

void TpMessagefrm::Close() { closed_ = true; }

LRESULT TpMessagefrm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) break;
      // Not on to the default handler: it would take the focus from the button.
      FormActivate();
      return 0;
    case WM_COMMAND:
      // IDOK and IDCANCEL from the dialog keys are dropped: no key handler.
      if (HIWORD(wParam) != BN_CLICKED) return 0;
      if (LOWORD(wParam) == IdLeft) pBlinksClick();
      if (LOWORD(wParam) == IdRight) pBrechtsClick();
      return 0;
    case WM_CLOSE:
      Close();
      return 0;
  }
  return Window::HandleMessage(message, wParam, lParam);
}
