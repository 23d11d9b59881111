/*
 * Ties C++ objects to Win32 windows and supplies the scaling, font, bitmap and message-loop
 * helpers they use. CreateWindowOf hands the object to Procedure through the creation parameters;
 * Procedure keeps it in the window's user data and routes later messages to the virtual
 * HandleMessage. Exceptions from handlers end in ShowException, whose caption is a process-wide
 * title set through SetApplicationTitle. Layout sizes are written for 96 DPI and converted with
 * the value DpiOf returns.
 */
#include "winui/Window.h"

#include <commctrl.h>

#include <exception>
#include <set>

#include "fenbase/Fentext.h"

namespace winui {

namespace {
// The string is built on first use, so it can be reached even during static initialisation
// elsewhere.
std::wstring& Title() {
  static std::wstring title;
  return title;
}
}  // namespace

Window::~Window() {
  if (hwnd_) {
    // Detaching first sends the messages raised by DestroyWindow to DefWindowProcW; the derived
    // part of the object is already gone here.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

bool Window::CreateWindowOf(const wchar_t* className, DWORD exStyle, DWORD style, const std::wstring& text, int x,
                            int y, int width, int height, HWND parent, HMENU menuOrId, HBRUSH background,
                            HICON icon) {
  static std::set<std::wstring> registered;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  // The first successful call for a name fixes its background and icon; later calls with that name
  // ignore theirs.
  if (!registered.count(className)) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = &Window::Procedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Windows accepts a system colour index plus one in place of a brush handle.
    wc.hbrBackground = background ? background : reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = className;
    wc.hIcon = icon;
    wc.hIconSm = icon;
    if (!RegisterClassExW(&wc)) return false;
    registered.insert(className);
  }
  return CreateWindowExW(exStyle, className, text.c_str(), style, x, y, width, height, parent, menuOrId, instance,
                         this) != nullptr;
}

LRESULT Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK Window::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* self;
  if (message == WM_NCCREATE) {
    self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    // Set before CreateWindowExW returns, so handlers running during creation can already use
    // hwnd_.
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  // Messages can arrive before WM_NCCREATE, for example WM_GETMINMAXINFO, and after detaching.
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  try {
    LRESULT result = self->HandleMessage(message, wParam, lParam);
    // This is a window's last message. Detaching after the handler leaves hwnd_ usable inside it,
    // and the null handle then keeps the destructor from destroying the window again. The handler
    // must not delete the object, which is still touched here.
    if (message == WM_NCDESTROY) {
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      self->hwnd_ = nullptr;
    }
    return result;
  } catch (const std::exception& e) {
    ShowException(hwnd, fen::ToWide(e.what()));
  } catch (...) {
    ShowException(hwnd, L"");
  }
  // After an exception, 0 refuses creation for WM_NCCREATE but lets it continue for WM_CREATE.
  return 0;
}

HFONT InheritedFont(HWND parent, HFONT own) {
  if (own) return own;
  if (HFONT inherited = reinterpret_cast<HFONT>(SendMessageW(parent, WM_GETFONT, 0, 0))) return inherited;
  return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

HWND CreateChild(HWND parent, const ChildControl& control) {
  // For a child window the menu argument carries the control id.
  HWND child = CreateWindowExW(
      control.exStyle, control.className, control.text.c_str(), WS_CHILD | control.style, Scale(parent, control.x),
      Scale(parent, control.y), Scale(parent, control.width), Scale(parent, control.height), parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)), GetModuleHandleW(nullptr), nullptr);
  // The control does not take ownership of the font, so the font must outlive its use there.
  if (child) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(InheritedFont(parent, control.font)), FALSE);
  return child;
}

std::wstring TextOf(HWND window) {
  if (!window) return {};
  // The extra character holds the terminator: "abc" needs 4, and the resize to the copied count
  // leaves 3.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, &text[0], static_cast<int>(text.size()))));
  return text;
}

void ShowException(HWND owner, const std::wstring& text) {
  MessageBoxW(owner, text.c_str(), ApplicationTitle().c_str(), MB_OK | MB_ICONERROR);
}

void SetApplicationTitle(const std::wstring& title) { Title() = title; }

const std::wstring& ApplicationTitle() { return Title(); }

UINT DpiOf(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  // Looked up once at run time because older Windows versions lack this function; without it the
  // device context's DPI is used.
  static auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (window && getDpiForWindow) {
    UINT dpi = getDpiForWindow(window);
    if (dpi) return dpi;
  }
  UINT dpi = static_cast<UINT>(GetDeviceCaps(WindowDc(nullptr).get(), LOGPIXELSY));
  return dpi ? dpi : 96;
}

// MulDiv rounds to nearest: 5 pixels at 120 DPI are 6.25 and become 6.
int Scale(HWND window, int pixels96) { return MulDiv(pixels96, static_cast<int>(DpiOf(window)), 96); }

int ScaleForSystem(int pixels96) { return Scale(nullptr, pixels96); }

UniqueFont MakeFont(const wchar_t* face, int heightPx96, bool bold, HWND forWindow) {
  return MakeFontAt(face, heightPx96, DpiOf(forWindow), bold);
}

UniqueFont MakeFontAt(const wchar_t* face, int heightPx96, UINT dpi, bool bold) {
  LOGFONTW lf{};
  // A negative height selects by character height; 12 at 144 DPI gives -18.
  lf.lfHeight = -MulDiv(heightPx96, static_cast<int>(dpi), 96);
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = CLEARTYPE_QUALITY;
  lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
  return UniqueFont(CreateFontIndirectW(&lf));
}

UniqueBitmap MakeDib32(int width, int height, void** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  *bits = nullptr;
  // The pixels belong to the bitmap, so the pointer in bits is valid only while the bitmap lives.
  UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0));
  if (!*bits) bitmap.reset();
  return bitmap;
}

RECT CentredWindowRect(int clientWidth96, int clientHeight96, DWORD style) {
  RECT r{0, 0, ScaleForSystem(clientWidth96), ScaleForSystem(clientHeight96)};
  AdjustWindowRectEx(&r, style, FALSE, 0);
  // The adjusted rectangle usually starts at negative coordinates, so the size must come from
  // differences. A width of 800 in a work area from 0 to 1920 gives x = 560.
  int width = r.right - r.left, height = r.bottom - r.top;
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  int x = work.left + (work.right - work.left - width) / 2;
  int y = work.top + (work.bottom - work.top - height) / 2;
  return {x, y, x + width, y + height};
}

void RunShowingExceptions(const std::function<void()>& body) {
  try {
    body();
  } catch (const std::exception& e) {
    ShowException(nullptr, fen::ToWide(e.what()));
  } catch (...) {
    ShowException(nullptr, L"");
  }
}

int RunMessageLoop() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

DWORD WaitPumping(HANDLE handle) {
  bool quit = false;
  WPARAM quitCode = 0;
  for (;;) {
    DWORD r = MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_ALLINPUT);
    // WAIT_OBJECT_0 + 1 means queue input; any other result, including failure, ends the wait and
    // is returned.
    if (r != WAIT_OBJECT_0 + 1) {
      if (quit) PostQuitMessage(static_cast<int>(quitCode));
      return r;
    }
    MSG msg;
    // The queue is emptied before waiting again, since messages already seen by a peek would not
    // wake the wait.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // Held back until the wait ends; posted at once, it would be picked up by this same loop
        // again and again.
        quit = true;
        quitCode = msg.wParam;
        continue;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

}  // namespace winui
