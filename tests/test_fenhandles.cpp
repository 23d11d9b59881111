// The owners of kernel handles on real handles, and the scope guard.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "fenbase/Fenhandles.h"
#include "tests/support/Sandbox.h"

namespace {
using namespace fentest;

class FenHandlesTest : public SandboxTest {};

// An open search holds its folder: while it is open the folder cannot be
// renamed, so a search left open shows as a folder that stays stuck.
TEST_F(FenHandlesTest, SearchEndsWithItsLastOwner) {
  const std::wstring folder = Root() + L"Suche", renamed = Root() + L"Suche weg";
  WriteBytes(folder + L"\\eins.txt", "1");
  {
    WIN32_FIND_DATAW found;
    fen::UniqueFind search(FindFirstFileW((folder + L"\\*").c_str(), &found));
    ASSERT_TRUE(search);
    ASSERT_FALSE(MoveFileW(folder.c_str(), renamed.c_str())) << "an open search no longer holds its folder here";
    // Moved on, it is still open, and closed once, by its new owner.
    fen::UniqueFind taken = std::move(search);
    EXPECT_FALSE(search);
    EXPECT_TRUE(taken);
    EXPECT_FALSE(MoveFileW(folder.c_str(), renamed.c_str()));
  }
  EXPECT_TRUE(MoveFileW(folder.c_str(), renamed.c_str())) << "the search was left open";

  WIN32_FIND_DATAW found;
  fen::UniqueFind missing(FindFirstFileW((Root() + L"fehlt\\*").c_str(), &found));
  EXPECT_FALSE(missing) << "a search that failed owns nothing";
}

// Each way out of a scope runs the guard once: the end, an early return, an
// exception; a dismissed guard never runs.
TEST(ScopeExitTest, RunsOnceOnEveryWayOut) {
  enum class Way { End, EarlyReturn, Exception, Dismissed };
  struct Row {
    Way way;
    int runs;
  } rows[] = {{Way::End, 1}, {Way::EarlyReturn, 1}, {Way::Exception, 1}, {Way::Dismissed, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.way));
    int runs = 0;
    std::vector<std::string> order;
    auto leave = [&](Way way) {
      fen::ScopeExit guard([&] {
        ++runs;
        order.push_back("guard");
      });
      if (way == Way::Dismissed) guard.Dismiss();
      if (way == Way::EarlyReturn) return;
      if (way == Way::Exception) throw std::runtime_error("weg");
      order.push_back("end of scope");
    };
    try {
      leave(row.way);
    } catch (const std::runtime_error&) {
      order.push_back("caught");
    }
    EXPECT_EQ(row.runs, runs);
    if (row.way == Way::Exception) {
      EXPECT_EQ((std::vector<std::string>{"guard", "caught"}), order);
    }
    if (row.way == Way::End) {
      EXPECT_EQ((std::vector<std::string>{"end of scope", "guard"}), order);
    }
  }
}

}  // namespace
