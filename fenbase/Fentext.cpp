/*
 * Converts between UTF-16 and the ANSI or UTF-8 form of a text, and words byte counts in German.
 * The conversions share Decode and Encode, which call the Windows function twice, once for the
 * length and once to fill the string. Lengths are passed explicitly, so a NUL inside the text does
 * not end it.
 */
#include "fenbase/Fentext.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <iterator>

namespace fen {
namespace {

std::wstring Decode(UINT codePage, const std::string& text) {
  // The API fails on a length of zero, so empty text is answered here.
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

// The round trip shows a replacement: "Ł" becomes "L", which comes back as a different character.
bool FitsAnsi(const std::wstring& wide) { return ToWide(ToAnsi(wide)) == wide; }

std::string Utf8ToAnsi(const std::string& utf8) { return ToAnsi(Utf8ToWide(utf8)); }

std::wstring SizeText(std::uint64_t bytes, Tenths tenths) {
  if (bytes < 1024)
    return std::to_wstring(bytes) + (bytes == 1 && tenths == Tenths::Always ? L" Byte" : L" Bytes");
  const wchar_t* units[] = {L"KB", L"MB", L"GB", L"TB"};
  double value = static_cast<double>(bytes) / 1024;
  // 1536 bytes give 1.5 and stay in KB; 1048576 divide once more to 1.0 MB. TB is the last unit,
  // so larger sizes just get a larger number.
  size_t unit = 0;
  while (value >= 1024 && unit + 1 < std::size(units)) value /= 1024, ++unit;
  wchar_t text[32];
  std::swprintf(text, 32, tenths == Tenths::Below100 && value >= 100 ? L"%.0f %ls" : L"%.1f %ls", value,
                units[unit]);
  std::wstring out = text;
  std::replace(out.begin(), out.end(), L'.', L',');
  return out;
}

}  // namespace fen
