/*
 * Starts a program and works its windows from outside: windows are found by process id through
 * EnumWindows, read with messages that have a time limit, and driven by posted input. FindTop
 * fills a Search for both WaitWindow and ShownPrompt, WaitPrompt repeats the latter, and Answer
 * presses a button in the prompt it returned. Posted input returns before the program has handled
 * it, so a caller has to wait for its effect, for instance with WaitGone after Answer. The waits
 * poll with GetTickCount differences, which stay right when the counter wraps.
 */
#include "tests/support/GuiDriver.h"

#include <wincodec.h>

#include "fenmessage/Fenmessage.h"
#include "winui/Window.h"

namespace fentest {

// Ends a program that still runs, so a test that stops early leaves no window behind for the next
// one. The handle goes last because Running and Kill need it.
AppProcess::~AppProcess() {
  if (Running()) Kill();
  if (process_) CloseHandle(process_);
}

bool AppProcess::Start(const std::wstring& exe, const std::wstring& arguments) {
  // Keeps the trailing separator: "C:\app\x.exe" gives "C:\app\". A bare file name gives npos + 1
  // = 0 and so an empty folder, and the child then inherits our working folder.
  std::wstring folder = exe.substr(0, exe.find_last_of(L"\\/") + 1);
  std::wstring commandLine = L"\"" + exe + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
  // constant.
  if (!CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &si, &pi))
    return false;
  CloseHandle(pi.hThread);
  // While this handle is open the system does not reuse the process id, so the window searches by
  // pid_ cannot hit another program.
  process_ = pi.hProcess;
  pid_ = pi.dwProcessId;
  // The result is not looked at: a program that is still busy after ten seconds counts as started,
  // and the callers wait for its windows themselves.
  WaitForInputIdle(process_, 10000);
  return true;
}

namespace {

// Carries the question into the EnumWindows callback and the answer out of it. With a caption only
// `found` is filled, without one only `prompt`.
struct Search {
  DWORD pid;
  const wchar_t* caption;  // nullptr: any prompt
  HWND found;
  Prompt prompt;
};

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = L"";
  GetClassNameW(window, name, 64);
  return name;
}

// Returning TRUE goes on to the next window, FALSE stops at the first match. The process id is
// compared before any text is read, so windows of other programs are sent no message.
BOOL CALLBACK FindTop(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != search->pid || !IsWindowVisible(window)) return TRUE;
  if (search->caption) {
    if (TextOf(window) == search->caption) {
      search->found = window;
      return FALSE;
    }
    return TRUE;
  }
  std::wstring cls = ClassOf(window);
  // The class of standard dialogs, message boxes among them.
  if (cls == L"#32770") {
    search->prompt.kind = Prompt::Box;
    // The message box keeps its text in a static of id 0xFFFF.
    search->prompt.text = TextOf(GetDlgItem(window, 0xFFFF));
  } else if (cls == TpMessagefrm::kClassName) {
    search->prompt.kind = Prompt::Message;
    // Searches all descendants, as the memo need not be a direct child of the window; GetDlgItem
    // sees direct children only.
    search->prompt.text = TextOf(FindControl(window, TpMessagefrm::IdMemo));
  } else {
    return TRUE;
  }
  search->prompt.window = window;
  search->prompt.caption = TextOf(window);
  return FALSE;
}

}  // namespace

// Looks at least once, even with a timeout of 0. It gives up early when the process has ended,
// since no window can follow then.
HWND AppProcess::WaitWindow(const wchar_t* caption, DWORD timeoutMs) const {
  DWORD start = GetTickCount();
  do {
    Search search{pid_, caption, nullptr, {}};
    EnumWindows(&FindTop, reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    if (!Running()) return nullptr;
    Sleep(50);
  } while (GetTickCount() - start < timeoutMs);
  return nullptr;
}

bool AppProcess::WaitExit(DWORD timeoutMs, DWORD* code) const {
  if (!process_ || WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0) return false;
  if (code) GetExitCodeProcess(process_, code);
  return true;
}

bool AppProcess::Running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

// TerminateProcess only starts the ending, hence the wait of up to five seconds. WaitExit then
// reports 99 as the exit code.
void AppProcess::Kill() {
  if (!process_) return;
  TerminateProcess(process_, 99);
  WaitForSingleObject(process_, 5000);
}

std::vector<HWND> TopWindows(DWORD pid) {
  struct Found {
    DWORD pid;
    std::vector<HWND> windows;
  } found{pid, {}};
  // A lambda without captures converts to the callback type, so the list travels through the
  // LPARAM. It returns TRUE throughout to visit every window.
  EnumWindows(
      [](HWND window, LPARAM param) {
        auto* f = reinterpret_cast<Found*>(param);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == f->pid) f->windows.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found.windows;
}

// A message window whose text is still empty comes back as None, which makes WaitPrompt look again
// 50 ms later.
Prompt ShownPrompt(const AppProcess& app) {
  Search search{app.Pid(), nullptr, nullptr, {}};
  EnumWindows(&FindTop, reinterpret_cast<LPARAM>(&search));
  // Our message window lays itself out when it becomes active.
  if (search.prompt.kind == Prompt::Message && search.prompt.text.empty()) return {};
  return search.prompt;
}

Prompt WaitPrompt(const AppProcess& app, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  do {
    Prompt prompt = ShownPrompt(app);
    if (prompt.kind != Prompt::None) return prompt;
    if (!app.Running()) return {};
    Sleep(50);
  } while (GetTickCount() - start < timeoutMs);
  return {};
}

std::wstring TakeReport(Prompt& prompt) {
  // Tries both line endings. "Fertig.\n\nBericht: C:\r.txt" matches the second at 7; the separator
  // has 11 characters, so the path starts at 18 and the text shrinks to "Fertig.". Without a match
  // the text stays as it is and the result is empty.
  for (const std::wstring separator : {L"\r\n\r\nBericht: ", L"\n\nBericht: "}) {
    const size_t at = prompt.text.rfind(separator);
    if (at == std::wstring::npos) continue;
    std::wstring report = prompt.text.substr(at + separator.size());
    prompt.text.erase(at);
    return report;
  }
  return {};
}

// True means only that the click was queued. A prompt of kind None, or one without that button,
// gives false.
bool Answer(const Prompt& prompt, int button) {
  HWND target = nullptr;
  if (prompt.kind == Prompt::Box) {
    target = GetDlgItem(prompt.window, button);
  } else if (prompt.kind == Prompt::Message) {
    target = FindControl(prompt.window, button == IDNO ? TpMessagefrm::IdLeft : TpMessagefrm::IdRight);
  }
  if (!target) return false;
  return PostMessageW(target, BM_CLICK, 0, 0) != FALSE;
}

// A window that is merely hidden counts as gone too.
bool WaitGone(HWND window, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  while (IsWindow(window) && IsWindowVisible(window)) {
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(20);
  }
  return true;
}

// Tests each child before its descendants and finishes one branch before the next sibling, so with
// repeated ids the first in that order wins.
HWND FindControl(HWND root, int id) {
  for (HWND child = GetWindow(root, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetDlgCtrlID(child) == id) return child;
    if (HWND inner = FindControl(child, id)) return inner;
  }
  return nullptr;
}

// Sends WM_GETTEXT because GetWindowText does not read a control's text in another process. The
// text is cut at 4095 characters; a null window or one that does not answer within five seconds
// gives an empty string.
std::wstring TextOf(HWND window) {
  if (!window) return {};
  wchar_t buffer[4096] = L"";
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer), SMTO_BLOCK, 5000, &copied))
    return {};
  return buffer;
}

// Without an answer `state` stays 0, which reads as unchecked; the third, indeterminate state is
// not checked either.
bool IsChecked(HWND checkBox) {
  DWORD_PTR state = 0;
  SendMessageTimeoutW(checkBox, BM_GETCHECK, 0, 0, SMTO_BLOCK, 5000, &state);
  return state == BST_CHECKED;
}

// Posts characters without key-down messages, one per UTF-16 unit; the 1 is the repeat count.
void TypeText(HWND edit, const std::wstring& text) {
  for (wchar_t c : text) PostMessageW(edit, WM_CHAR, c, 1);
}

// Selects everything, then deletes the selection with a backspace. Both go through the queue, so
// text typed afterwards arrives after the clearing.
void ClearEdit(HWND edit) {
  PostMessageW(edit, EM_SETSEL, 0, -1);
  PostMessageW(edit, WM_CHAR, VK_BACK, 1);
}

void Click(HWND control) {
  RECT r;
  GetClientRect(control, &r);
  // Client coordinates: a control of 80 by 24 is clicked at (40, 12).
  LPARAM at = MAKELPARAM((r.right - r.left) / 2, (r.bottom - r.top) / 2);
  PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(control, WM_LBUTTONUP, 0, at);
}

namespace {

// A copy of what a window's DC (null: the screen) shows from its top left.
winui::UniqueBitmap Capture(HWND window, int width, int height, void** bits) {
  winui::UniqueBitmap bitmap = winui::MakeDib32(width, height, bits);
  if (!bitmap) return {};
  winui::WindowDc source(window);
  winui::MemoryDc memory(CreateCompatibleDC(source.get()));
  winui::SelectedObject selected(memory.get(), bitmap.get());
  BitBlt(memory.get(), 0, 0, width, height, source.get(), 0, 0, SRCCOPY);
  // GDI may batch drawing calls; the flush makes sure the copy is done before the caller reads
  // `bits` directly.
  GdiFlush();
  return bitmap;
}

}  // namespace

std::vector<DWORD> ClientPixels(HWND window) {
  RECT r{};
  if (!GetClientRect(window, &r) || r.right <= 0 || r.bottom <= 0) return {};
  void* bits = nullptr;
  winui::UniqueBitmap bitmap = Capture(window, r.right, r.bottom, &bits);
  if (!bitmap) return {};
  auto* first = static_cast<const DWORD*>(bits);
  // Copies the pixels out because `bits` belongs to the bitmap, which is released on return. A
  // client area of 200 by 100 gives 20000 values.
  return std::vector<DWORD>(first, first + static_cast<size_t>(r.right) * static_cast<size_t>(r.bottom));
}

bool SaveScreenshot(const std::wstring& pngPath) {
  int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  void* bits = nullptr;
  winui::UniqueBitmap bitmap = Capture(nullptr, w, h, &bits);
  if (!bitmap) return false;

  bool ok = false;
  // Success includes S_FALSE, when COM was already set up on this thread, and needs its own
  // CoUninitialize. In a thread with another threading model the call fails and must not be
  // balanced.
  HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IWICImagingFactory* factory = nullptr;
  IWICStream* stream = nullptr;
  IWICBitmapEncoder* encoder = nullptr;
  IWICBitmapFrameEncode* frame = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                 reinterpret_cast<void**>(&factory))) &&
      SUCCEEDED(factory->CreateStream(&stream)) &&
      SUCCEEDED(stream->InitializeFromFilename(pngPath.c_str(), GENERIC_WRITE)) &&
      SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
      SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
      SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
      SUCCEEDED(frame->SetSize(static_cast<UINT>(w), static_cast<UINT>(h)))) {
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGR;
    // SetPixelFormat writes back the format the encoder takes. A different one would not fit the
    // 4-byte pixels passed here, so it counts as failure. The frame has to be committed before the
    // encoder.
    ok =
        SUCCEEDED(frame->SetPixelFormat(&format)) && IsEqualGUID(format, GUID_WICPixelFormat32bppBGR) &&
        SUCCEEDED(frame->WritePixels(static_cast<UINT>(h), static_cast<UINT>(w) * 4,
                                     static_cast<UINT>(w) * 4 * static_cast<UINT>(h), static_cast<BYTE*>(bits))) &&
        SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
  }
  // The chain above stops at the first failure and leaves later pointers null. All interfaces are
  // released before COM is closed.
  if (frame) frame->Release();
  if (encoder) encoder->Release();
  if (stream) stream->Release();
  if (factory) factory->Release();
  if (SUCCEEDED(init)) CoUninitialize();
  return ok;
}

}  // namespace fentest
