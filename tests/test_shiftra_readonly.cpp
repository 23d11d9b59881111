// Read-only files where the wizard writes: a logo that robocopy brings to P:
// read-only before the logo copy replaces it, the settings files, the client
// register, a follow PC's databases from an earlier run. Each run must finish
// with the files of a run on writable files. Root ignores the read-only
// attribute under Wine: scripts/as-user.sh runs this as an unprivileged user.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/EndState.h"
#include "tests/ShiftraFixture.h"

namespace {
using namespace fentest;

// Whether the read-only attribute stops a write here.
bool ReadOnlyHolds(const std::wstring& folder) {
  const std::wstring probe = folder + L"\\read-only probe";
  WriteBytes(probe, "x");
  SetFileAttributesW(probe.c_str(), FILE_ATTRIBUTE_READONLY);
  HANDLE write = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  const bool holds = write == INVALID_HANDLE_VALUE;
  if (!holds) CloseHandle(write);
  SetFileAttributesW(probe.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(probe.c_str());
  return holds;
}

bool IsReadOnly(const std::wstring& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY);
}

using Files = std::function<std::vector<std::wstring>()>;
const std::vector<std::string> kClients = {"Eins", "Zwei"};

class ReadOnlyTest : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    master_ = {ExeFolder(), AppData()};
    follow_ = {ExeFolder(), Root() + L"appdata2"};
    if (!ReadOnlyHolds(Root())) {
      GTEST_SKIP() << "the read-only attribute does not hold for this user (root?): run the test as an "
                      "unprivileged user, as scripts/as-user.sh does";
    }
  }
  void TearDown() override {
    master_.Use();
    WizardTest::TearDown();
  }

  // The clients keep their logos in their data folders: robocopy carries
  // them to P: where the logo copy puts them again.
  InstallationPlan Installation() const {
    InstallationPlan plan = Plan(kClients);
    plan.imageRoot = plan.dataRoot;
    return plan;
  }
  std::wstring DataFolder(const std::string& client) const {
    return Installation().dataRoot + L"\\" + ClientFolder(client);
  }
  std::wstring SettingsFile(const Pc& pc, const std::string& client) const {
    return pc.Settings() + L"\\VoroAppData_" + fen::ToWide(client) + L".fen";
  }

  void Fresh() {
    ClearPcs({Installation().dataRoot, master_.appData, follow_.appData, Temp()});
    MakeFolders(Temp());
    master_.Use();
    MakeInstallation(Installation());
    View().ClearBoxes();
  }

  bool Run(bool master) {
    messages_.clear();
    const bool ok =
        (master ? M().RunMaster(L"Anna") : M().RunFollow(L"Bert")) == shiftra::Migration::Outcome::Completed;
    if (!ok) {
      std::string told;
      for (const Told& m : messages_) told += "[" + U8(m.text) + "] ";
      ADD_FAILURE() << (master ? "master" : "follow") << " run stopped: " << told;
    }
    return ok;
  }

  // A master run, then the follow PC (this test's program folder, settings
  // and a sync folder of its own from earlier work) ready for its run.
  bool MasterDoneThenFollowPc() {
    if (!Run(true)) return false;
    RemoveTree(L"c:\\pTarvosSynch");
    for (const std::string& client : kClients)
      WriteBytes(L"c:\\pTarvosSynch\\SQL_DB\\" + ClientFolder(client) + L"\\Doku.3db", "eine alte Kopie");
    WriteBytes(follow_.Settings() + L"\\AktMandant.fen", "[Mandant]\r\naktiv=Zwei\r\n");
    WriteBytes(SettingsFile(follow_, "Eins"), "[Allgemein]\r\nSchreibeLog=1\r\n");
    follow_.Use();
    View().ClearBoxes();
    return true;
  }

  // Each case on a fresh installation, its files made read-only before the
  // run; the end state must be that of the run on writable files.
  struct Case {
    const char* what;
    Files readOnly;
  };
  void RunCases(bool master, const std::vector<Case>& cases) {
    const Pc& pc = master ? master_ : follow_;
    Fresh();
    ASSERT_TRUE(master || MasterDoneThenFollowPc());
    ASSERT_TRUE(Run(master));
    const Snapshot expected = EndState(pc);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      Fresh();
      ASSERT_TRUE(master || MasterDoneThenFollowPc());
      for (const std::wstring& file : c.readOnly()) {
        ASSERT_TRUE(Exists(file)) << U8(file);
        SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
      }
      const bool ok = Run(master);
      const std::vector<std::string> differs =
          ok ? UnexpectedChanges(expected, EndState(pc), {}) : std::vector<std::string>{};
      EXPECT_EQ(differs, std::vector<std::string>{});
      TallyCase(!differs.empty(), !differs.empty());
    }
  }

  Pc master_, follow_;
};

TEST_F(ReadOnlyTest, MasterRunReplacesReadOnlyFiles) {
  auto logos = [this] {
    std::vector<std::wstring> files;
    for (const std::string& client : kClients)
      for (const FileEntry& entry : kFileEntries)
        files.push_back(DataFolder(client) + L"\\" + FromUtf8(entry.section) + FromUtf8(entry.key) + L".png");
    return files;
  };
  // The logo copy meets the copies robocopy made: read-only, as their source.
  M().SetStepHook([this](const char* step) {
    if (std::string(step) == "CopyLogos" && IsReadOnly(DataFolder("Eins") + L"\\Logo1Pfad.png")) {
      EXPECT_TRUE(IsReadOnly(OnP(DataFolder("Eins")) + L"\\Logo1Pfad.png")) << "robocopy keeps the attribute";
    }
  });
  RunCases(true, {
                     {"the logos inside the data folders", logos},
                     {"the settings files",
                      [this] {
                        return std::vector<std::wstring>{SettingsFile(master_, "Eins"),
                                                         SettingsFile(master_, "Zwei"),
                                                         master_.Settings() + L"\\AktMandant.fen"};
                      }},
                     {"the client register", [this] { return std::vector<std::wstring>{master_.Register()}; }},
                 });
}

TEST_F(ReadOnlyTest, FollowRunReplacesReadOnlyFiles) {
  RunCases(false, {
                      {"the client register", [this] { return std::vector<std::wstring>{follow_.Register()}; }},
                      {"the settings files",
                       [this] {
                         return std::vector<std::wstring>{SettingsFile(follow_, "Eins"),
                                                          follow_.Settings() + L"\\AktMandant.fen"};
                       }},
                      {"the databases of an earlier run",
                       [] {
                         std::vector<std::wstring> files;
                         for (const std::string& client : kClients)
                           files.push_back(L"c:\\pTarvosSynch\\SQL_DB\\" + ClientFolder(client) + L"\\Doku.3db");
                         return files;
                       }},
                  });
}

}  // namespace
