#include "fenbase/Fentext.h"

#include <windows.h>

namespace fen {
namespace {

std::wstring Decode(UINT codePage, const std::string& text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string Encode(UINT codePage, DWORD flags, const std::wstring& wide) {
  if (wide.empty()) return {};
  int n = WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                              nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

}  // namespace

std::wstring ToWide(const std::string& ansi) { return Decode(CP_ACP, ansi); }

std::wstring Utf8ToWide(const std::string& utf8) { return Decode(CP_UTF8, utf8); }

std::string ToAnsi(const std::wstring& wide) { return Encode(CP_ACP, 0, wide); }

std::string ToAnsiNoBestFit(const std::wstring& wide) { return Encode(CP_ACP, WC_NO_BEST_FIT_CHARS, wide); }

std::string ToUtf8(const std::wstring& wide) { return Encode(CP_UTF8, 0, wide); }

bool FitsAnsi(const std::wstring& wide) { return ToWide(ToAnsi(wide)) == wide; }

std::string Utf8ToAnsi(const std::string& utf8) { return ToAnsi(Utf8ToWide(utf8)); }

}  // namespace fen
