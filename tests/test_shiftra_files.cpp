// The one folder walk, under the proof's listing and the folder copy, on real
// trees: nested and empty folders, names the ANSI code page cannot hold, a
// path beyond MAX_PATH below a short folder, a drive that is gone.
#include <gtest/gtest.h>

#include <set>

#include "fenbase/Fentext.h"
#include "shiftra/engine/Files.h"
#include "shiftra/engine/Proof.h"
#include "tests/support/Sandbox.h"

namespace {
using namespace fentest;

std::string Ansi(const std::wstring& w) { return fen::ToAnsi(w); }

class FolderWalkTest : public SandboxTest {
 protected:
  // A file of the test tree: its path below the tree's folder, its bytes.
  struct File {
    std::wstring path;
    std::string bytes;
  };
  std::vector<File> Tree() const {
    // Far beyond MAX_PATH together with the sandbox's own path.
    std::wstring deep = L"Tief";
    for (int i = 0; i < 6; ++i) deep += L"\\" + std::wstring(50, static_cast<wchar_t>(L'a' + i));
    return {{L"a.txt", "1"},
            {L"Ordner\\b.txt", "22"},
            {L"\u041E\u0442\u0447\u0451\u0442\\\u0141\u00F3d\u017A.txt", "333"},
            {deep + L"\\d.txt", "4444"}};
  }
  void Build(const std::wstring& folder) const {
    for (const File& file : Tree()) {
      const std::wstring path = shiftra::LongPath(folder + L"\\" + file.path);
      for (size_t at = path.find(L'\\', 7); at != std::wstring::npos; at = path.find(L'\\', at + 1))
        CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
      WriteBytes(path, file.bytes);
    }
    CreateDirectoryW((folder + L"\\Ordner\\Leer").c_str(), nullptr);
  }
};

TEST_F(FolderWalkTest, ListsEveryFileWithItsSizeAndTimeAtAnyDepth) {
  const std::wstring source = Root() + L"quelle";
  Build(source);
  ASSERT_GT(source.size() + Tree().back().path.size(), static_cast<size_t>(MAX_PATH));

  shiftra::FileTimes times;
  const shiftra::FileSizes listed = shiftra::FilesBelow(Ansi(source), &times);
  shiftra::FileSizes expected;
  for (const File& file : Tree()) expected[file.path] = file.bytes.size();
  EXPECT_EQ(expected, listed);
  ASSERT_EQ(expected.size(), times.size());
  for (const File& file : Tree()) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(
        GetFileAttributesExW(shiftra::LongPath(source + L"\\" + file.path).c_str(), GetFileExInfoStandard, &data));
    const std::uint64_t written =
        (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
    EXPECT_EQ(written, times[file.path]) << U8(file.path);
  }

  // Every entry once, each folder before what it holds; a visit that answers
  // false ends the walk there.
  std::set<std::wstring> seen;
  bool parentsFirst = true;
  EXPECT_TRUE(shiftra::WalkFolder(source, shiftra::Unreadable::Stop, [&](const shiftra::FolderEntry& entry) {
    const size_t cut = entry.below.rfind(L'\\');
    if (cut != std::wstring::npos && !seen.count(entry.below.substr(0, cut))) parentsFirst = false;
    EXPECT_EQ(source + L"\\" + entry.below, entry.folder + L"\\" + entry.name);
    EXPECT_TRUE(seen.insert(entry.below).second) << U8(entry.below);
    return true;
  }));
  EXPECT_TRUE(parentsFirst);
  EXPECT_TRUE(seen.count(L"Ordner\\Leer"));
  EXPECT_EQ(4u + 2u + 1u + 7u, seen.size()) << "files, Ordner and Leer, the wide folder, Tief and its six";
  int visits = 0;
  EXPECT_FALSE(shiftra::WalkFolder(source, shiftra::Unreadable::Stop, [&](const shiftra::FolderEntry&) {
    ++visits;
    return false;
  }));
  EXPECT_EQ(1, visits);
}

TEST_F(FolderWalkTest, CopiesTheWholeTreeAtAnyDepth) {
  const std::wstring source = Root() + L"quelle", target = Root() + L"ziel";
  Build(source);
  ASSERT_TRUE(shiftra::CopyFolderFiles(Ansi(source), Ansi(target)));
  EXPECT_EQ(shiftra::FilesBelow(Ansi(source)), shiftra::FilesBelow(Ansi(target)));
  for (const File& file : Tree())
    EXPECT_TRUE(shiftra::SameContent(source + L"\\" + file.path, target + L"\\" + file.path)) << U8(file.path);
  EXPECT_TRUE(IsFolder(target + L"\\Ordner\\Leer")) << "an empty folder comes along";
}

// A folder link (a reparse point) is walked into like any folder, as robocopy
// follows it: its files are listed and copied as files of the tree.
TEST_F(FolderWalkTest, AFolderLinkIsWalkedInto) {
  const std::wstring source = Root() + L"quelle", elsewhere = Root() + L"anderswo", target = Root() + L"ziel";
  WriteBytes(source + L"\\a.txt", "1");
  WriteBytes(elsewhere + L"\\e.txt", "55555");
  // Without the right to make links, or where the call makes none (Wine 8
  // answers TRUE and leaves nothing), there is nothing to walk.
  CreateSymbolicLinkW((source + L"\\Verweis").c_str(), elsewhere.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
  const DWORD link = GetFileAttributesW((source + L"\\Verweis").c_str());
  if (link == INVALID_FILE_ATTRIBUTES || !(link & FILE_ATTRIBUTE_REPARSE_POINT))
    GTEST_SKIP() << "no folder link could be made here";
  const shiftra::FileSizes expected{{L"a.txt", 1}, {L"Verweis\\e.txt", 5}};
  EXPECT_EQ(expected, shiftra::FilesBelow(Ansi(source)));
  ASSERT_TRUE(shiftra::CopyFolderFiles(Ansi(source), Ansi(target)));
  EXPECT_EQ(expected, shiftra::FilesBelow(Ansi(target)));
}

// A copy stops at the first file it cannot copy, with that error; a folder it
// cannot list stops it too, while the listing leaves it out.
TEST_F(FolderWalkTest, FailuresStopTheCopyAndLeaveTheListingEmpty) {
  const std::wstring source = Root() + L"quelle", target = Root() + L"ziel";
  Build(source);
  WriteBytes(target + L"\\Ordner\\b.txt", "schon da");
  EXPECT_FALSE(shiftra::CopyFolderFiles(Ansi(source), Ansi(target)));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_EXISTS), GetLastError());
  EXPECT_EQ("schon da", ReadBytes(target + L"\\Ordner\\b.txt"));

  WriteBytes(L"P:\\Temp\\Voro\\x.txt", "x");
  DriveP::TakeAway();
  EXPECT_TRUE(shiftra::FilesBelow("p:\\Temp\\Voro").empty());
  EXPECT_FALSE(shiftra::CopyFolderFiles("p:\\Temp\\Voro", Ansi(Root() + L"ziel2")));
  EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), GetLastError());
  DriveP::GiveBack();
  EXPECT_EQ((shiftra::FileSizes{{L"x.txt", 1}}), shiftra::FilesBelow("p:\\Temp\\Voro"));
}

}  // namespace
