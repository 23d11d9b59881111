#include "winui/Clipboard.h"

#include <cstring>

namespace winui {

bool PutTextOnClipboard(HWND owner, const std::wstring& text) {
  OpenedClipboard clipboard(owner);
  if (!clipboard.open()) return false;
  EmptyClipboard();
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!memory) return false;
  bool taken = false;
  if (void* target = GlobalLock(memory)) {
    memcpy(target, text.c_str(), bytes);
    GlobalUnlock(memory);
    taken = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  }
  // The clipboard owns the memory once it took it; until then it is ours.
  if (!taken) GlobalFree(memory);
  return taken;
}

}  // namespace winui
