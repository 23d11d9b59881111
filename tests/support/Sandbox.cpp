/*
 * Gives each test a folder of its own below the executable, with the file helpers to fill, read,
 * list and clear it. SetUp clears what an earlier run left, points the per-user environment
 * variables into the sandbox and empties the folder that stands for drive P:. DriveP takes that
 * folder away by renaming it, and both SetUp and TearDown bring it back, so a test that failed in
 * between does not spoil the next one.
 */
#include "tests/support/Sandbox.h"

#include <algorithm>
#include <functional>

namespace fentest {

// The result ends with a backslash, so callers append names directly.
std::wstring ExeFolder() {
  wchar_t buffer[MAX_PATH * 4];
  DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH * 4);
  std::wstring path(buffer, n);
  return path.substr(0, path.rfind(L'\\') + 1);
}

std::wstring FromUtf8(const std::string& utf8) {
  // The first call measures, the second converts. Explicit lengths keep a terminator out of the
  // result, and empty input gives 0 and an empty string.
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string U8(const std::wstring& wide) {
  int n =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(const std::wstring& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

void MakeFolders(const std::wstring& path) {
  std::wstring p = path;
  while (!p.empty() && p.back() == L'\\') p.pop_back();
  if (p.empty() || IsFolder(p)) return;
  size_t cut = p.rfind(L'\\');
  // Creates the parents first: "C:\a\b" calls itself for "C:\a", whose cut at 2 ends the recursion
  // before the bare drive "C:". A failure is not reported here; in WriteBytes it shows when the
  // file cannot be created.
  if (cut != std::wstring::npos && cut > 2) MakeFolders(p.substr(0, cut));
  CreateDirectoryW(p.c_str(), nullptr);
}

namespace {
// Calls `visit` with the name of each entry of the folder and whether it is a
// folder itself.
void ForEachEntry(const std::wstring& folder, const std::function<void(const std::wstring&, bool)>& visit) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    // "." and ".." are left out; following them would make the recursive callers run in circles.
    if (name != L"." && name != L"..") visit(name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

std::wstring WithoutTrailingSeparators(std::wstring path) {
  while (!path.empty() && path.back() == L'\\') path.pop_back();
  return path;
}
}  // namespace

// Keeps the folder itself and removes only what is in it.
void EmptyFolder(const std::wstring& path) {
  const std::wstring base = WithoutTrailingSeparators(path);
  ForEachEntry(base, [&](const std::wstring& name, bool folder) {
    const std::wstring child = base + L"\\" + name;
    // A read-only file or folder cannot be deleted, so the attributes are reset first.
    SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (folder) {
      EmptyFolder(child);
      RemoveDirectoryW(child.c_str());
    } else {
      DeleteFileW(child.c_str());
    }
  });
}

void RemoveTree(const std::wstring& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return;
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (a & FILE_ATTRIBUTE_DIRECTORY) {
    EmptyFolder(path);
    RemoveDirectoryW(path.c_str());
  } else {
    DeleteFileW(path.c_str());
  }
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
  size_t cut = path.rfind(L'\\');
  if (cut != std::wstring::npos) MakeFolders(path.substr(0, cut));
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  // A failed assertion leaves only this function: the test is marked as failed, but the caller
  // goes on.
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << "cannot create " << U8(path);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// Shares reading, writing and deleting, so a file another program holds open can be read if that
// program allows it. A missing file and an empty one both give an empty string.
std::string ReadBytes(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string out;
  char buffer[65536];
  DWORD n = 0;
  while (ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) out.append(buffer, n);
  CloseHandle(file);
  return out;
}

bool SetWrittenAfter(const std::wstring& path, const std::wstring& reference, long long seconds) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(reference.c_str(), GetFileExInfoStandard, &data)) return false;
  ULARGE_INTEGER when{};
  when.LowPart = data.ftLastWriteTime.dwLowDateTime;
  when.HighPart = data.ftLastWriteTime.dwHighDateTime;
  // File times count 100 ns steps, ten million to the second. Negative seconds work as well: the
  // unsigned addition wraps and gives an earlier time.
  when.QuadPart += static_cast<ULONGLONG>(seconds * 10000000ll);
  const FILETIME written{when.LowPart, when.HighPart};
  HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // The two null arguments leave the creation and access times alone.
  const bool set = SetFileTime(file, nullptr, nullptr, &written) != 0;
  CloseHandle(file);
  return set;
}

std::vector<std::string> ListTree(const std::wstring& folder) {
  std::vector<std::string> out;
  // A std::function, so that the lambda can call itself by name.
  std::function<void(const std::wstring&, const std::string&)> walk = [&](const std::wstring& dir,
                                                                          const std::string& prefix) {
    ForEachEntry(dir, [&](const std::wstring& name, bool isFolder) {
      if (isFolder) {
        out.push_back(prefix + U8(name) + "\\");
        walk(dir + L"\\" + name, prefix + U8(name) + "\\");
      } else {
        out.push_back(prefix + U8(name));
      }
    });
  };
  walk(WithoutTrailingSeparators(folder), "");
  // The search order depends on the file system; sorting makes two listings comparable. Folders
  // end in a backslash, as in "a\" followed by "a\x.txt".
  std::sort(out.begin(), out.end());
  return out;
}

// Handles the messages already waiting and returns once the queue is empty.
void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Holds the file open for the object's lifetime; `share` decides what others may do with it
// meanwhile. OPEN_ALWAYS creates a missing file but keeps the content of an existing one.
HeldOpen::HeldOpen(const std::wstring& path, bool create, DWORD share)
    : handle_(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                          create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}

HeldOpen::~HeldOpen() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

std::wstring DriveP::Folder() {
  wchar_t buffer[4096];
  DWORD n = GetEnvironmentVariableW(L"FENTEST_PDRIVE", buffer, 4096);
  // 0 means unset or empty. From 4096 on, the value did not fit and n is the size it needs, not a
  // length.
  if (n == 0 || n >= 4096) return {};
  return std::wstring(buffer, n);
}

void DriveP::TakeAway() {
  std::wstring folder = Folder();
  ASSERT_FALSE(folder.empty()) << "FENTEST_PDRIVE is not set: run the tests through scripts/test.sh";
  ASSERT_TRUE(MoveFileW(folder.c_str(), (folder + L".away").c_str())) << GetLastError();
}

void DriveP::GiveBack() {
  std::wstring folder = Folder();
  if (folder.empty()) return;
  // Moves the folder back only when it is missing and the renamed one exists, so repeated calls do
  // no harm. If neither is there, the next line makes an empty one.
  if (!IsFolder(folder) && IsFolder(folder + L".away")) MoveFileW((folder + L".away").c_str(), folder.c_str());
  if (!IsFolder(folder)) MakeFolders(folder);
}

bool DriveP::Mounted() { return IsFolder(L"P:\\"); }

void SandboxTest::SetUp() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  // Parameterised tests have slashes in their names: "All/Wizard.Runs/0" becomes
  // "All_Wizard.Runs_0", a single folder name.
  for (char& c : name)
    if (c == '/' || c == '\\' || c == ':') c = '_';
  root_ = ExeFolder() + L"sandbox\\" + FromUtf8(name) + L"\\";
  // Clearing happens at the start and not in TearDown, so a test's files stay on disk until it
  // runs again.
  RemoveTree(root_);
  MakeFolders(root_ + L"appdata");
  MakeFolders(root_ + L"localappdata");
  MakeFolders(root_ + L"temp");
  // Programs started from here on inherit these variables and keep their per-user files in the
  // sandbox.
  SetEnvironmentVariableW(L"APPDATA", (root_ + L"appdata").c_str());
  SetEnvironmentVariableW(L"LOCALAPPDATA", (root_ + L"localappdata").c_str());
  SetEnvironmentVariableW(L"TEMP", (root_ + L"temp").c_str());
  SetEnvironmentVariableW(L"TMP", (root_ + L"temp").c_str());
  // The register and every backup the wizard kept of it.
  for (const std::string& file : ListTree(ExeFolder()))
    if (file.rfind("Mandanten.", 0) == 0) RemoveTree(ExeFolder() + FromUtf8(file));
  ASSERT_FALSE(DriveP::Folder().empty()) << "FENTEST_PDRIVE is not set: run the tests through scripts/test.sh";
  // Has to come before the emptying: a folder still renamed away would be missed and its old
  // content would return later.
  DriveP::GiveBack();
  EmptyFolder(DriveP::Folder());
  RemoveTree(L"c:\\pTarvosSynch");
}

void SandboxTest::TearDown() { DriveP::GiveBack(); }

// The last line gets its line end too; an empty list writes an empty file.
void SandboxTest::WriteText(const std::wstring& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  WriteBytes(path, text);
}

}  // namespace fentest
