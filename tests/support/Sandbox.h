// Test fixtures: a fresh sandbox per test (APPDATA, LOCALAPPDATA, TEMP, TMP,
// an empty drive P:, no register in the program folder, no c:\pTarvosSynch),
// and helpers for real files.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fentest {

std::wstring ExeFolder();  // with trailing backslash
std::wstring FromUtf8(const std::string& utf8);
std::string U8(const std::wstring& wide);

bool Exists(const std::wstring& path);
bool IsFolder(const std::wstring& path);
void MakeFolders(const std::wstring& path);
void RemoveTree(const std::wstring& path);
void EmptyFolder(const std::wstring& path);
void WriteBytes(const std::wstring& path, const std::string& bytes);
std::string ReadBytes(const std::wstring& path);
// Gives the file the last write time of `reference` plus `seconds` (negative:
// earlier), as an edit that long after it would.
bool SetWrittenAfter(const std::wstring& path, const std::wstring& reference, long long seconds);
// Relative paths below a folder, sorted, folders ending in "\".
std::vector<std::string> ListTree(const std::wstring& folder);

// Dispatches what waits in this thread's queue.
void Pump();

// Holds a file open without any share rights: other opens fail with error 32,
// on Windows and under Wine alike. With `share`, other programs may still do
// that much (FILE_SHARE_READ: read it, but not write it).
class HeldOpen {
 public:
  explicit HeldOpen(const std::wstring& path, bool create = true, DWORD share = 0);
  ~HeldOpen();
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// Drive P: is a folder the harness maps; FENTEST_PDRIVE names it.
class DriveP {
 public:
  static std::wstring Folder();
  static void TakeAway();
  static void GiveBack();
  static bool Mounted();
};

class SandboxTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::wstring Root() const { return root_; }
  std::wstring AppData() const { return root_ + L"appdata"; }
  std::wstring SettingsDir() const { return root_ + L"appdata\\Voro"; }
  std::wstring Temp() const { return root_ + L"temp"; }
  std::wstring ProgramFolder() const { return ExeFolder(); }
  std::wstring Register() const { return ExeFolder() + L"Mandanten.ini"; }

  // Writes an INI-like text file, lines joined with CR LF.
  void WriteText(const std::wstring& path, const std::vector<std::string>& lines);

 private:
  std::wstring root_;
};

}  // namespace fentest
