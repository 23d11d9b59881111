/*
 * Shows a PNG resource in a window of its own class that acts as a clickable control. Creation
 * decodes the image through WIC into a bitmap and hangs it, with its size and the pressed flag, on
 * the window's user data. The window procedure reads that state to paint and to track clicks, and
 * frees it when the window is destroyed.
 */
#include "winui/Picture.h"

#include <objbase.h>
#include <wincodec.h>

#include "winui/Window.h"

namespace winui {

namespace {

// Releases its interface at the end of the scope. The address operator hands out the slot without
// releasing what it holds, so use it only while the pointer is empty.
template <typename T>
struct ComPtr {
  T* p = nullptr;
  ~ComPtr() {
    if (p) p->Release();
  }
  T** operator&() { return &p; }
  T* operator->() const { return p; }
};

// COM for this thread for the length of a decode, unless someone set it up already.
class ComScope {
 public:
  // S_FALSE (already set up in the same mode) is a success too and needs its own CoUninitialize.
  // If the thread has another mode the call fails, nothing is undone later, and the decode uses
  // COM as it stands.
  ComScope() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(hr_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT hr_;
};

// The window owns its image: it must stay valid for as long as the window can paint.
struct PictureState {
  UniqueBitmap bitmap;
  int width = 0, height = 0;
  bool pressed = false;
};

// Null until Create attaches the state and again after WM_NCDESTROY, so callers must check it.
PictureState* StateOf(HWND hwnd) {
  return reinterpret_cast<PictureState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

void Paint(HWND hwnd, HDC dc) {
  RECT r;
  GetClientRect(hwnd, &r);
  // Transparent: the parent's colour behind, as it gives it to its statics.
  HWND parent = GetParent(hwnd);
  auto brush = reinterpret_cast<HBRUSH>(
      SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
  FillRect(dc, &r, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
  PictureState* state = StateOf(hwnd);
  if (!state || !state->bitmap) return;
  MemoryDc memory(CreateCompatibleDC(dc));
  SelectedObject selected(memory.get(), state->bitmap.get());
  // A disabled picture shows faded, as a disabled button shows greyed.
  const BYTE opacity = IsWindowEnabled(hwnd) ? 255 : 80;
  // AC_SRC_ALPHA expects premultiplied colours, which LoadPngResource delivers. The opacity
  // applies on top: at 80 an opaque pixel keeps 80/255, about 31 percent.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, opacity, AC_SRC_ALPHA};
  SetStretchBltMode(dc, HALFTONE);
  AlphaBlend(dc, 0, 0, r.right, r.bottom, memory.get(), 0, 0, state->width, state->height, blend);
}

LRESULT CALLBACK PictureProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  PictureState* state = StateOf(hwnd);
  switch (message) {
    case WM_PAINT: {
      PaintDc paint(hwnd);
      Paint(hwnd, paint.dc());
      return 0;
    }
    case WM_PRINTCLIENT:
      Paint(hwnd, reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the whole client area itself, so a separate erase would only flicker.
      return 1;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
      if (state) state->pressed = true;
      SetCapture(hwnd);
      return 0;
    case WM_LBUTTONUP: {
      // Read before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED, which clears
      // the flag.
      bool wasPressed = state && state->pressed;
      if (state) state->pressed = false;
      if (GetCapture() == hwnd) ReleaseCapture();
      RECT r;
      GetClientRect(hwnd, &r);
      // While the mouse is captured the release can lie left of or above the window, so the words
      // are read as signed: 0xFFFB is -5, not 65531.
      POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      // A click is a press and release inside, as with any control.
      if (wasPressed && PtInRect(&r, pt)) {
        // The parent may destroy this window while it handles the click, so the state must not be
        // touched after this call.
        SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), STN_CLICKED),
                     reinterpret_cast<LPARAM>(hwnd));
      }
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (state) state->pressed = false;
      return 0;
    case WM_NCDESTROY:
      delete state;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

const wchar_t kPictureClass[] = L"FenPicture";

bool RegisterPictureClass() {
  // Only a success is remembered; after a failed registration the next Create tries again.
  static bool registered = false;
  if (registered) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = PictureProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_HAND);
  wc.lpszClassName = kPictureClass;
  registered = RegisterClassExW(&wc) != 0;
  return registered;
}

}  // namespace

bool Picture::Create(HWND parent, int id, const Options& options) {
  if (!RegisterPictureClass()) return false;
  auto* state = new PictureState;
  state->bitmap = LoadPngResource(options.pngResource, &state->width, &state->height);
  // Messages sent during creation arrive before the state is attached and find none. Until the
  // window exists the state belongs to this function, which frees it on failure; afterwards
  // WM_NCDESTROY does.
  hwnd_ = CreateChild(parent, {kPictureClass, options.accessibleName ? options.accessibleName : L"", WS_VISIBLE, 0,
                               options.x, options.y, options.width, options.height, id, nullptr});
  if (!hwnd_) {
    delete state;
    return false;
  }
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
  // A paint that came before the state was attached drew only the background, so ask for another.
  InvalidateRect(hwnd_, nullptr, TRUE);
  // False when the image did not load, yet the window exists then and hwnd() is set.
  return static_cast<bool>(state->bitmap);
}

UniqueBitmap LoadPngResource(int resourceId, int* width, int* height) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (!found) return {};
  HGLOBAL loaded = LoadResource(module, found);
  DWORD size = SizeofResource(module, found);
  auto* bytes = static_cast<BYTE*>(LockResource(loaded));
  if (!bytes || !size) return {};

  // Declared before the interface pointers so that it is destroyed after them: they must be
  // released before COM is closed.
  ComScope com;
  ComPtr<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(&factory))))
    return {};
  ComPtr<IWICStream> stream;
  if (FAILED(factory->CreateStream(&stream)) || FAILED(stream->InitializeFromMemory(bytes, size))) return {};
  ComPtr<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnLoad, &decoder)))
    return {};
  ComPtr<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, &frame))) return {};
  ComPtr<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(&converter)) ||
      FAILED(converter->Initialize(frame.p, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom)))
    return {};
  UINT w = 0, h = 0;
  if (FAILED(converter->GetSize(&w, &h)) || w == 0 || h == 0) return {};

  void* bits = nullptr;
  // Top-down, as WIC delivers rows.
  UniqueBitmap bitmap = MakeDib32(static_cast<int>(w), static_cast<int>(h), &bits);
  if (!bitmap) return {};
  // Four bytes a pixel without row padding: 10 by 5 pixels give a stride of 40 and a buffer of 200
  // bytes.
  if (FAILED(converter->CopyPixels(nullptr, w * 4, w * h * 4, static_cast<BYTE*>(bits)))) return {};
  GdiFlush();
  if (width) *width = static_cast<int>(w);
  if (height) *height = static_cast<int>(h);
  return bitmap;
}

}  // namespace winui
