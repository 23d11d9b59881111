// Conversion between the library's narrow ANSI text and the UTF-16 of the W API.
#pragma once
#include <cstdint>
#include <string>

namespace fen {

std::wstring ToWide(const std::string& ansi);
// Characters the code page lacks become their best fit ("Ł" -> "L").
std::string ToAnsi(const std::wstring& wide);
// True when the ANSI code page holds the text exactly.
bool FitsAnsi(const std::wstring& wide);
// Characters the code page lacks become "?": a path that names no file.
std::string ToAnsiNoBestFit(const std::wstring& wide);
// For literals in the (UTF-8) source that must reach ANSI text, e.g. German messages.
std::string Utf8ToAnsi(const std::string& utf8);
std::wstring Utf8ToWide(const std::string& utf8);
// For files stored as UTF-8: every name as Windows has it.
std::string ToUtf8(const std::wstring& wide);

// A size in German, in steps of 1024: "512 Bytes", "1,5 KB", "12,3 MB".
// Below100: from 100 on without tenths ("123 MB"), as the wizard says it;
// there one byte is "1 Bytes", in the viewer's status line "1 Byte".
enum class Tenths { Always, Below100 };
std::wstring SizeText(std::uint64_t bytes, Tenths tenths = Tenths::Always);

}  // namespace fen
