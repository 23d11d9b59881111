#include "Fenlogfile.h"

#include <windows.h>

#include <cstring>

#include "Fenappdata.h"
#include "Fenpcloud.h"
#include "Fentext.h"

namespace {
constexpr size_t kBuffer = 512;
constexpr size_t kSecond = 35;
constexpr size_t kThird = 70;

void Place(char* buffer, size_t at, const std::string& text, size_t room) {
  // The texts are C strings to the writer: a NUL ends them.
  size_t n = strnlen(text.c_str(), text.size());
  std::memcpy(buffer + at, text.data(), n < room ? n : room);
}
}  // namespace

std::string FenLogfile::FormatLine(const std::string& first, const std::string& second,
                                   const std::string& third) {
  char buffer[kBuffer];
  std::memset(buffer, ' ', sizeof buffer);
  Place(buffer, 0, first, kBuffer);
  Place(buffer, kSecond, second, kBuffer - kSecond);
  // The terminator needs the last position.
  size_t thirdLength = strnlen(third.c_str(), third.size());
  if (thirdLength > kBuffer - kThird - 1) thirdLength = kBuffer - kThird - 1;
  std::memcpy(buffer + kThird, third.data(), thirdLength);
  return std::string(buffer, kThird + thirdLength);
}

void FenLogfile::Write(const std::string& first, const std::string& second,
                       const std::string& third) {
  FenPfade folders;
  FenAppData settings;
  if (!settings.ReadBool("Allgemein", "SchreibeLog", false)) return;
  std::wstring path = fen::ToWide(folders.TempFolder() + "\\VoroLog.txt");
  // Share delete too: the viewer deletes the log while writers come and go.
  HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  // Text-mode output: every line feed goes out as CR LF.
  std::string line;
  for (char c : FormatLine(first, second, third) + "\n") {
    if (c == '\n') line += '\r';
    line += c;
  }
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
}
