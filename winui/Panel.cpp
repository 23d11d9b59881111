#include "winui/Panel.h"

namespace winui {

bool Panel::Create(HWND parent, const Options& options) {
  color_ = options.color;
  brush_.reset(CreateSolidBrush(color_));
  return CreateWindowOf(L"FenPanel", WS_EX_CONTROLPARENT, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, L"",
                        Scale(parent, options.x), Scale(parent, options.y), Scale(parent, options.width),
                        Scale(parent, options.height), parent, nullptr);
}

LRESULT Panel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(hwnd(), &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, brush_.get());
      return 1;
    }
    case WM_PRINTCLIENT: {
      RECT r;
      GetClientRect(hwnd(), &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, brush_.get());
      return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // Labels, check boxes and read-only edits paint on the panel's colour.
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetBkColor(dc, color_);
      wchar_t cls[16] = L"";
      GetClassNameW(reinterpret_cast<HWND>(lParam), cls, 16);
      // An edit repaints changed text over the old: it needs an opaque background.
      SetBkMode(dc, lstrcmpiW(cls, L"EDIT") == 0 ? OPAQUE : TRANSPARENT);
      return reinterpret_cast<LRESULT>(brush_.get());
    }
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
      // The form handles its controls' events, wherever they sit.
      return SendMessageW(GetParent(hwnd()), message, wParam, lParam);
    default:
      return Window::HandleMessage(message, wParam, lParam);
  }
}

}  // namespace winui
