/*
 * Keeps images in an image list and draws the one chosen by index on a solid colour. Create makes
 * the list and has to succeed before Add can take an image. Add grows names_ in step with the
 * list, so one index serves both, and SetIndex stores the choice and asks for the repaint that
 * Paint carries out.
 */
#include "winui/ImageListView.h"

namespace winui {

bool ImageListView::Create(HWND parent, int id, const Options& options) {
  brush_.reset(CreateSolidBrush(options.color));
  int w = Scale(parent, options.width), h = Scale(parent, options.height);
  list_.reset(ImageList_Create(w, h, ILC_COLOR32, 4, 4));
  if (!list_) return false;
  return CreateWindowOf(L"FenImageListView", 0, WS_CHILD | WS_VISIBLE, L"", Scale(parent, options.x),
                        Scale(parent, options.y), w, h, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
}

int ImageListView::Add(UniqueBitmap image, const std::wstring& name) {
  if (!list_ || !image) return -1;
  // The list copies the bitmap; ours is freed when `image` goes.
  int index = ImageList_Add(list_.get(), image.get(), nullptr);
  if (index >= 0) names_.resize(static_cast<size_t>(index) + 1), names_[static_cast<size_t>(index)] = name;
  return index;
}

void ImageListView::SetIndex(int index) {
  // Any value is accepted: outside 0..Count() - 1 the window text is empty and Paint shows the
  // colour alone.
  index_ = index;
  SetWindowTextW(hwnd(), index >= 0 && index < Count() ? names_[static_cast<size_t>(index)].c_str() : L"");
  InvalidateRect(hwnd(), nullptr, TRUE);
}

void ImageListView::Paint(HDC dc) {
  RECT r;
  GetClientRect(hwnd(), &r);
  FillRect(dc, &r, brush_.get());
  if (index_ >= 0 && index_ < Count()) ImageList_Draw(list_.get(), index_, dc, 0, 0, ILD_TRANSPARENT);
}

LRESULT ImageListView::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      // Paint fills the whole client area, so erasing first would only flicker.
      return 1;
    case WM_PAINT: {
      PaintDc paint(hwnd());
      Paint(paint.dc());
      return 0;
    }
    case WM_PRINTCLIENT:
      Paint(reinterpret_cast<HDC>(wParam));
      return 0;
    default:
      return Window::HandleMessage(message, wParam, lParam);
  }
}

}  // namespace winui
