/*
 * Turns a Windows error code into display text; when the system has no text for it, only the code
 * part remains.
 */
#include "fenbase/Fenerrortext.h"

#include "fenbase/Fenhandles.h"

namespace fen {

std::wstring SystemMessage(DWORD error) {
  wchar_t* text = nullptr;
  DWORD n =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // Owns the system's buffer before the string copy, which may throw.
  UniqueLocal owned(text);
  std::wstring message = n ? std::wstring(text, n) : std::wstring();
  while (!message.empty() &&
         (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ' || message.back() == L'.'))
    message.pop_back();
  return message + L" (Fehler " + std::to_wstring(error) + L")";
}

}  // namespace fen
