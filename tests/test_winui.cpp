// The control layer in real windows: what the forms and screen readers rely on.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/GuiDriver.h"
#include "tests/support/Sandbox.h"
#include "winui/Button.h"
#include "winui/CheckBox.h"
#include "winui/Edit.h"
#include "winui/Label.h"
#include "winui/Memo.h"
#include "winui/Panel.h"
#include "winui/Picture.h"
#include "winui/Window.h"

namespace {
using fentest::Pump;

// A top-level form that records the commands it gets.
class Host : public winui::Window {
 public:
  bool Create() {
    return CreateWindowOf(L"FenTestHost", 0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, L"winui host", 10, 10, 500, 400,
                          nullptr, nullptr);
  }
  struct Command {
    int id, code;
    HWND from;
  };
  // In order of arrival and not cleared between steps, so tests look at the last entry or at the
  // total.
  std::vector<Command> commands;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The low word of wParam is the control's id, the high word the notification code, and lParam
    // the control's window. The message still goes on to the base class afterwards.
    if (message == WM_COMMAND)
      commands.push_back({LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
    return Window::HandleMessage(message, wParam, lParam);
  }
};

// Asks the control itself by message. Text beyond 255 characters is cut off, and a window that
// does not answer gives an empty string.
std::wstring TextOf(HWND hwnd) {
  wchar_t buffer[256] = L"";
  SendMessageW(hwnd, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(buffer));
  return buffer;
}

// The outer size including any border, not the client area.
SIZE SizeOf(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  return {r.right - r.left, r.bottom - r.top};
}

POINT PosInParent(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  // A RECT is laid out as two points, so both corners are converted from screen to parent client
  // coordinates in one call.
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top};
}

// Records every WM_PAINT a window gets and the caption it paints.
class PaintSpy {
 public:
  explicit PaintSpy(HWND hwnd) : hwnd_(hwnd) {
    // Set before the procedure is swapped, because Proc finds its spy only through this pointer.
    active_ = this;
    old_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
  }
  // Puts the old procedure back before clearing active_, since Proc would otherwise run with a
  // null pointer. The window must still exist here, so declare the spy after the control it
  // watches.
  ~PaintSpy() {
    SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old_));
    active_ = nullptr;
  }
  // A copy would put the old procedure back a second time and clear active_ under the spy still in
  // use.
  PaintSpy(const PaintSpy&) = delete;
  PaintSpy& operator=(const PaintSpy&) = delete;
  size_t Paints() const { return captions_.size(); }
  const std::vector<std::wstring>& Captions() const { return captions_; }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The caption is taken before the control paints. TextOf sends WM_GETTEXT back through this
    // procedure, which does not count as a paint and is simply passed on.
    if (message == WM_PAINT) active_->captions_.push_back(TextOf(hwnd));
    return CallWindowProcW(active_->old_, hwnd, message, wParam, lParam);
  }
  // A window procedure gets no object pointer, so the spy is kept here. That allows one spy at a
  // time.
  static inline PaintSpy* active_ = nullptr;
  HWND hwnd_;
  WNDPROC old_ = nullptr;
  std::vector<std::wstring> captions_;
};

// Gives each test a visible host window and a font. Controls are locals of the test body, so they
// are destroyed before the host they sit in.
class WinuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Create());
    font = winui::MakeFont(L"Arial", 12);
    SendMessageW(host.hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
  }
  Host host;
  winui::UniqueFont font;
};

TEST_F(WinuiTest, LabelIsSizedToItsTextAndGreyedWhenDisabled) {
  winui::Label shortLabel, longLabel, bold, greyed;
  ASSERT_TRUE(shortLabel.Create(host.hwnd(), L"0", {30, 131, font.get()}));
  ASSERT_TRUE(longLabel.Create(host.hwnd(), L"Appdata -> p:\\Temp\\Voro  für Folge AP", {30, 286, font.get()}));
  // Same text and font as longLabel with the bold flag added, so the width comparison below shows
  // the effect of bold alone.
  ASSERT_TRUE(
      bold.Create(host.hwnd(), L"Appdata -> p:\\Temp\\Voro  für Folge AP", {30, 300, font.get(), true, true}));
  ASSERT_TRUE(greyed.Create(host.hwnd(), L"Mandanten.ini -> c:", {30, 313, font.get(), false}));

  EXPECT_EQ(TextOf(longLabel.hwnd()), L"Appdata -> p:\\Temp\\Voro  für Folge AP");
  EXPECT_EQ(PosInParent(longLabel.hwnd()).x, 30);
  EXPECT_EQ(PosInParent(longLabel.hwnd()).y, 286);
  EXPECT_GT(SizeOf(shortLabel.hwnd()).cx, 0);
  // The factor 8 leaves room for narrow letters while still ruling out a fixed width.
  EXPECT_GT(SizeOf(longLabel.hwnd()).cx, 8 * SizeOf(shortLabel.hwnd()).cx);
  EXPECT_GT(SizeOf(bold.hwnd()).cx, SizeOf(longLabel.hwnd()).cx);
  EXPECT_GE(SizeOf(shortLabel.hwnd()).cy, 15);
  EXPECT_FALSE(IsWindowEnabled(greyed.hwnd()));
  EXPECT_TRUE(IsWindowEnabled(longLabel.hwnd()));

  // A longer caption grows the label.
  int before = SizeOf(shortLabel.hwnd()).cx;
  // No size is given here: SetCaption has to measure the new text and resize the window itself.
  shortLabel.SetCaption(L"12345");
  EXPECT_EQ(shortLabel.Caption(), L"12345");
  EXPECT_GT(SizeOf(shortLabel.hwnd()).cx, before);
}

TEST_F(WinuiTest, CheckBoxChangesOnlyThroughTheProgram) {
  winui::Panel panel;
  ASSERT_TRUE(panel.Create(host.hwnd(), {0, 0, 305, 460, RGB(245, 226, 158)}));
  winui::CheckBox box, disabled;
  // No size is given, so the 22 x 17 checked below are the defaults. The box sits in the panel,
  // which means its click reaches the host only if the panel passes WM_COMMAND on.
  ASSERT_TRUE(box.Create(panel.hwnd(), 1001, {250, 131}));
  ASSERT_TRUE(disabled.Create(panel.hwnd(), 1002, {250, 315, 22, 17, false}));
  EXPECT_EQ(SizeOf(box.hwnd()).cx, 22);
  EXPECT_EQ(SizeOf(box.hwnd()).cy, 17);
  EXPECT_FALSE(GetWindowLongW(box.hwnd(), GWL_STYLE) & WS_TABSTOP);
  EXPECT_FALSE(IsWindowEnabled(disabled.hwnd()));

  SendMessageW(box.hwnd(), BM_CLICK, 0, 0);
  Pump();
  EXPECT_FALSE(box.Checked()) << "a click must not tick the box";
  // The click still reaches the form through the panel.
  ASSERT_FALSE(host.commands.empty());
  EXPECT_EQ(host.commands.back().id, 1001);
  EXPECT_EQ(host.commands.back().code, BN_CLICKED);

  box.SetChecked(true);
  EXPECT_EQ(SendMessageW(box.hwnd(), BM_GETCHECK, 0, 0), BST_CHECKED);
  // The other direction: a click must not clear a ticked box either.
  SendMessageW(box.hwnd(), BM_CLICK, 0, 0);
  EXPECT_TRUE(box.Checked());
  box.SetChecked(false);
  EXPECT_EQ(SendMessageW(box.hwnd(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(WinuiTest, PanelGivesItsColourToItsControls) {
  winui::Panel panel;
  const COLORREF colour = RGB(245, 226, 158);
  ASSERT_TRUE(panel.Create(host.hwnd(), {311, 8, 150, 200, colour}));
  winui::Label label;
  ASSERT_TRUE(label.Create(panel.hwnd(), L"FOLGE PC", {30, 35}));
  HDC dc = GetDC(label.hwnd());
  // Sent as a static control would before painting. The panel answers twice over, with settings on
  // the DC and with the brush it returns.
  auto brush = reinterpret_cast<HBRUSH>(SendMessageW(panel.hwnd(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                     reinterpret_cast<LPARAM>(label.hwnd())));
  EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
  EXPECT_EQ(GetBkColor(dc), colour);
  // The DC is released only after its background mode and colour were read, because a released
  // common DC loses them.
  ReleaseDC(label.hwnd(), dc);
  LOGBRUSH lb{};
  ASSERT_TRUE(brush && GetObjectW(brush, sizeof lb, &lb));
  EXPECT_EQ(lb.lbColor, colour);

  // The panel's own paint shows its colour.
  UpdateWindow(host.hwnd());
  HDC screen = GetDC(panel.hwnd());
  HDC memory = CreateCompatibleDC(screen);
  // Made from the window's DC: a new memory DC holds a monochrome bitmap, and one compatible with
  // that could not show the colour.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 10, 10);
  HGDIOBJ old = SelectObject(memory, bitmap);
  // Drawing into memory keeps the result independent of windows that cover the panel. Pixel (5, 5)
  // lies clear of the label at (30, 35).
  SendMessageW(panel.hwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
  EXPECT_EQ(GetPixel(memory, 5, 5), colour);
  // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(panel.hwnd(), screen);
}

TEST_F(WinuiTest, EditKeepsTextWithUmlauts) {
  winui::Edit edit;
  ASSERT_TRUE(edit.Create(host.hwnd(), 1010, {117, 91}));
  EXPECT_EQ(edit.Text(), L"");
  edit.SetText(L"Jürgen Maß");
  EXPECT_EQ(edit.Text(), L"Jürgen Maß");
  EXPECT_EQ(TextOf(edit.hwnd()), L"Jürgen Maß");
  // Text set by message, past SetText, must show up in Text() too, and a lone space must not be
  // trimmed away.
  SendMessageW(edit.hwnd(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L" "));
  EXPECT_EQ(edit.Text(), L" ");
  EXPECT_TRUE(GetWindowLongW(edit.hwnd(), GWL_STYLE) & WS_TABSTOP);
  EXPECT_EQ(SizeOf(edit.hwnd()).cx, 121);
}

TEST(PngResource, DecodesToPremultipliedPixelsWithTransparency) {
  int w = 0, h = 0;
  winui::UniqueBitmap bitmap = winui::LoadPngResource(100, &w, &h);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 33);
  DIBSECTION dib{};
  // The full structure size comes back only for a DIB section, which is what makes the pixel
  // pointer below usable.
  ASSERT_EQ(GetObjectW(bitmap.get(), sizeof dib, &dib), static_cast<int>(sizeof dib));
  ASSERT_EQ(dib.dsBm.bmBitsPixel, 32);
  // Pixels are four bytes in the order blue, green, red, alpha. At 100 pixels a row takes 400
  // bytes, so pixel(8, 24) is at 24 * 400 + 32 = 9632. The pointer is valid only while `bitmap`
  // lives.
  auto pixel = [&](int x, int y) {
    return static_cast<const BYTE*>(dib.dsBm.bmBits) + (y * dib.dsBm.bmWidthBytes + x * 4);
  };
  // Corner outside the pill: fully transparent, premultiplied to black.
  const BYTE* corner = pixel(0, 0);
  EXPECT_EQ(corner[3], 0);
  EXPECT_EQ(corner[0] + corner[1] + corner[2], 0);
  // Inside, left of the word: opaque orange (red above blue).
  const BYTE* inside = pixel(8, 24);
  EXPECT_EQ(inside[3], 255);
  EXPECT_GT(inside[2], inside[0] + 100);
  // Every colour channel is at most its alpha: premultiplied.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Alpha blending adds these channels to the background unscaled, so a value above its alpha
      // would give wrong colours.
      const BYTE* p = pixel(x, y);
      ASSERT_LE(p[0], p[3]);
      ASSERT_LE(p[1], p[3]);
      ASSERT_LE(p[2], p[3]);
    }

  // Failure comes back as an empty bitmap, and the size pointers may be left out.
  EXPECT_FALSE(winui::LoadPngResource(101)) << "not a PNG";
  EXPECT_FALSE(winui::LoadPngResource(4711)) << "no such resource";
}

TEST_F(WinuiTest, PictureClickNotifiesTheFormAndNamesItself) {
  winui::Panel panel;
  ASSERT_TRUE(panel.Create(host.hwnd(), {0, 0, 305, 460, RGB(200, 220, 240)}));
  winui::Picture picture;
  // The top edge works out at 27. The picture has the same 100 x 33 as the image it loads.
  ASSERT_TRUE(picture.Create(panel.hwnd(), 1020, {172, 407 - 380, 100, 33, 100, L"START MASTER PC"}));
  EXPECT_EQ(TextOf(picture.hwnd()), L"START MASTER PC");
  EXPECT_EQ(SizeOf(picture.hwnd()).cx, 100);

  // Press and release inside: one click.
  SendMessageW(picture.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 16));
  SendMessageW(picture.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(50, 16));
  ASSERT_EQ(host.commands.size(), 1u);
  EXPECT_EQ(host.commands[0].id, 1020);
  EXPECT_EQ(host.commands[0].code, STN_CLICKED);
  // The panel lies between picture and form, yet the sender must still be the picture's own
  // window.
  EXPECT_EQ(host.commands[0].from, picture.hwnd());
  // Released outside: no click. A release without a press: no click.
  SendMessageW(picture.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 16));
  // x = 150 is beyond the width of 100. This release must also end the press, or the next one
  // inside would count as a click.
  SendMessageW(picture.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(150, 16));
  SendMessageW(picture.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(50, 16));
  EXPECT_EQ(host.commands.size(), 1u);

  // A picture without its image still exists, but says it failed.
  winui::Picture missing;
  EXPECT_FALSE(missing.Create(panel.hwnd(), 1021, {0, 0, 100, 33, 4711, L"missing"}));
}

TEST_F(WinuiTest, PictureDrawsItsImageOverTheParentsColour) {
  winui::Panel panel;
  // Pure blue has no red in it, so neither the panel nor a missing image can pass the orange check
  // below.
  const COLORREF colour = RGB(0, 0, 255);
  ASSERT_TRUE(panel.Create(host.hwnd(), {0, 0, 305, 200, colour}));
  winui::Picture picture;
  ASSERT_TRUE(picture.Create(panel.hwnd(), 1020, {10, 10, 100, 33, 100, L"START"}));
  HDC screen = GetDC(picture.hwnd());
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 100, 33);
  HGDIOBJ old = SelectObject(memory, bitmap);
  // Only the picture draws into this bitmap, so it has to fetch and paint the panel's colour
  // itself before blending the image.
  SendMessageW(picture.hwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
  EXPECT_EQ(GetPixel(memory, 0, 0), colour) << "transparent corner shows the panel";
  COLORREF inside = GetPixel(memory, 8, 24);
  EXPECT_GT(GetRValue(inside), GetBValue(inside) + 100) << "orange pill";
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(picture.hwnd(), screen);
}

TEST_F(WinuiTest, MemoWrapsAndCountsDisplayedLines) {
  winui::Memo memo;
  ASSERT_TRUE(memo.Create(host.hwnd(), 1030, {18, 13, 297, 121, font.get()}));
  // `lines` counts rows as shown: an empty row in the middle counts, and the last text has no line
  // break but wraps into two.
  struct Case {
    const wchar_t* text;
    int lines;
  } cases[] = {
      {L"Eine Zeile.", 1},
      {L"Eins\r\nZwei.", 2},
      {L"Eins\r\n\r\nDrei.", 3},
      {L"Eins\r\nZwei\r\n", 2},  // an empty last line does not count
      {L"Wort Wort Wort Wort Wort Wort Wort Wort Wort Wort Wort Wort Wort Wort Wort Wort Wort Wort.", 2},
  };
  for (const auto& c : cases) {
    memo.SetText(c.text);
    EXPECT_EQ(memo.LineCount(), c.lines) << memo.Text().size();
    // Wrapping must not leave its own line breaks in the text that is read back.
    EXPECT_EQ(memo.Text(), c.text);
  }
  LONG style = GetWindowLongW(memo.hwnd(), GWL_STYLE);
  EXPECT_TRUE(style & ES_READONLY);
  // With ES_AUTOHSCROLL a multi-line edit would scroll sideways instead of wrapping.
  EXPECT_FALSE(style & ES_AUTOHSCROLL);

  // Alignment is a creation style: the control is remade with text and place.
  memo.Move(16, 45);
  memo.SetText(L"Eine Zeile.");
  memo.SetCentred(true);
  // The handle is asked for anew after each change of alignment, because remaking the control
  // gives it a different window.
  EXPECT_TRUE(GetWindowLongW(memo.hwnd(), GWL_STYLE) & ES_CENTER);
  EXPECT_EQ(memo.Text(), L"Eine Zeile.");
  EXPECT_EQ(PosInParent(memo.hwnd()).x, 16);
  EXPECT_EQ(PosInParent(memo.hwnd()).y, 45);
  // The id has to survive as well, or the form could no longer tell whose notifications it gets.
  EXPECT_EQ(GetDlgCtrlID(memo.hwnd()), 1030);
  memo.SetCentred(false);
  EXPECT_FALSE(GetWindowLongW(memo.hwnd(), GWL_STYLE) & ES_CENTER);
}

TEST_F(WinuiTest, ButtonMovesHidesAndRepaintsItsCaption) {
  winui::Button button;
  ASSERT_TRUE(button.Create(host.hwnd(), 1040, L"ja", {184, 4, 75, 25, font.get(), false}));
  EXPECT_FALSE(button.Visible());
  // Moved while still hidden: the new left edge must hold once it is shown, and the top must stay
  // at 4.
  button.SetLeft(120);
  button.SetVisible(true);
  EXPECT_TRUE(button.Visible());
  EXPECT_EQ(PosInParent(button.hwnd()).x, 120);
  EXPECT_EQ(PosInParent(button.hwnd()).y, 4);
  // Repaint must paint the new caption at once, with no message loop
  // running (the viewer's countdown shows while the thread is busy).
  UpdateWindow(host.hwnd());
  // Clears pending paints before the spy starts recording.
  Pump();
  PaintSpy spy(button.hwnd());
  button.SetCaption(L"( 5 )");
  Pump();
  EXPECT_EQ(TextOf(button.hwnd()), L"( 5 )");
  // Painted over, the button must be drawn again at once, while this thread
  // does not serve its queue.
  std::vector<DWORD> painted = fentest::ClientPixels(button.hwnd());
  ASSERT_FALSE(painted.empty());
  {
    // Drawing straight to the window does not mark it invalid, so no WM_PAINT follows by itself.
    // The block releases the DC before the pixels are read again.
    winui::WindowDc dc(button.hwnd());
    RECT all;
    GetClientRect(button.hwnd(), &all);
    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  // Without this check the final comparison could pass even if Repaint did nothing.
  ASSERT_TRUE(painted != fentest::ClientPixels(button.hwnd())) << "painting over it did not show";
  // Counted right before Repaint with no Pump in between, so the one extra paint can only come
  // from that call.
  const size_t paintsBefore = spy.Paints();
  button.Repaint();
  ASSERT_EQ(spy.Paints(), paintsBefore + 1);
  EXPECT_EQ(spy.Captions().back(), L"( 5 )");
  EXPECT_TRUE(painted == fentest::ClientPixels(button.hwnd())) << "still painted over";
  SendMessageW(button.hwnd(), BM_CLICK, 0, 0);
  Pump();
  ASSERT_FALSE(host.commands.empty());
  EXPECT_EQ(host.commands.back().id, 1040);
}

}  // namespace
