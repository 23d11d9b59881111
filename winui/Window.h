// Base of every window class of ours: the object is attached at WM_NCCREATE
// and no exception ever leaves a window procedure.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "winui/Handles.h"

namespace winui {

class Window {
 public:
  Window() = default;
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND hwnd() const { return hwnd_; }

 protected:
  // Registers the class once per name and creates the window.
  bool CreateWindowOf(const wchar_t* className, DWORD exStyle, DWORD style, const std::wstring& text, int x, int y,
                      int width, int height, HWND parent, HMENU menuOrId, HBRUSH background = nullptr,
                      HICON icon = nullptr);
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  HWND hwnd_ = nullptr;
};

// Shows an error that escaped a handler the way the framework would: a
// standard error box over the window; the window stays open.
void ShowException(HWND owner, const std::wstring& text);
// The application's title, used as the caption of that error box.
void SetApplicationTitle(const std::wstring& title);
const std::wstring& ApplicationTitle();

// A child control at a place given in 96-DPI pixels, scaled for the parent's
// monitor, with the given font (null: the parent's, else the default GUI font).
struct ChildControl {
  const wchar_t* className;
  const std::wstring& text;
  DWORD style;  // WS_CHILD is added
  DWORD exStyle;
  int x, y, width, height;
  int id;
  HFONT font;
};
HWND CreateChild(HWND parent, const ChildControl& control);
// The font a child without its own takes: the parent's, else the default GUI font.
HFONT InheritedFont(HWND parent, HFONT own = nullptr);
// A window's whole text.
std::wstring TextOf(HWND window);

// Pixels at 96 DPI to pixels on this window's monitor.
int Scale(HWND window, int pixels96);
int ScaleForSystem(int pixels96);
// The DPI of the window's monitor (the system's for none).
UINT DpiOf(HWND window);
// A font by face and cell height in pixels at 96 DPI.
UniqueFont MakeFont(const wchar_t* face, int heightPx96, bool bold = false, HWND forWindow = nullptr);
// The same for a given DPI, e.g. the one WM_DPICHANGED brings.
UniqueFont MakeFontAt(const wchar_t* face, int heightPx96, UINT dpi, bool bold = false);

// A 32-bit top-down DIB section; `bits` gets its pixels. Null on failure.
UniqueBitmap MakeDib32(int width, int height, void** bits);

// Window rectangle for a client area given in 96-DPI pixels, centred in the
// work area of the primary monitor.
RECT CentredWindowRect(int clientWidth96, int clientHeight96, DWORD style);
// Runs a program's start-up and message loop; an exception that escapes is
// shown in the framework's error box (an unknown one with an empty message).
void RunShowingExceptions(const std::function<void()>& body);

// Runs the message loop until WM_QUIT; returns its exit code.
int RunMessageLoop();
// Waits for a handle while the message queue keeps being served, so windows
// repaint and stay responsive. A WM_QUIT seen meanwhile is posted again.
DWORD WaitPumping(HANDLE handle);

}  // namespace winui
