#include "fenbase/Fenlogfile.h"

#include <windows.h>

#include "fenbase/Fenappdata.h"
#include "fenbase/Fenhandles.h"
#include "fenbase/Fenpcloud.h"
#include "fenbase/Fentext.h"

void FenLogfile::Write(const std::string& first, const std::string& second, const std::string& third) {
  FenPfade folders;
  FenAppData settings;
  if (!settings.ReadBool("Allgemein", "SchreibeLog", false)) return;
  std::wstring path = fen::ToWide(folders.TempFolder() + "\\VoroLog.txt");
  // Share delete too: the viewer deletes the log while writers come and go.
  fen::UniqueFile file(CreateFileW(path.c_str(), FILE_APPEND_DATA,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  // Text-mode output: every line feed goes out as CR LF.
  std::string line;
  for (char c : FormatLine(first, second, third) + "\n") {
    if (c == '\n') line += '\r';
    line += c;
  }
  DWORD written = 0;
  WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}
