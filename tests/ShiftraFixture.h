// The migration engine on real files with drive P: mapped, seen through a
// view that records what the user would be shown and answers for the user.
#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "fenbase/Fentext.h"
#include "shiftra/engine/Migration.h"
#include "shiftra/engine/Steps.h"
#include "tests/Finished.h"
#include "tests/support/Installation.h"
#include "tests/support/Sandbox.h"

namespace shiftra {
// The tests' way to a single step: the run state it works on.
struct StepSeam {
  static RunContext& Of(Migration& migration) { return *migration.run_; }
};
}  // namespace shiftra

namespace fentest {

// What the engine told, as the wizard's window would show it: a step's
// failure in the message window, a standard message box (information,
// question), or the error box of an error that left a step.
struct Told {
  enum Kind { StepError, Box, Error } kind;
  std::wstring text;
  UINT style;           // message-box style; 0 otherwise
  std::wstring report;  // with a message that ends a run: where its report is
};

// Records ticks, the count and every message; answers questions as told.
class RecordingView : public shiftra::MigrationView {
 public:
  void Tick(shiftra::Box box, bool ticked) override { ticked_[box] = ticked; }
  void ShowClientCount(int count) override { count_ = std::to_wstring(count); }
  void Tell(shiftra::Note kind, const std::wstring& text, const std::wstring& report) override {
    if (kind == shiftra::Note::StepFailed)
      messages.push_back({Told::StepError, text, 0, report});
    else if (kind == shiftra::Note::Error)
      messages.push_back({Told::Error, text, 0, report});
    else
      messages.push_back({Told::Box, text, MB_OK | MB_ICONINFORMATION, report});
  }
  bool Ask(const std::wstring& question) override {
    messages.push_back({Told::Box, question, MB_YESNO | MB_ICONQUESTION, L""});
    return answerYes;
  }

  void ShowProgress(shiftra::Box box, const shiftra::StepProgress& shown) override {
    progress.push_back({box, shown.text});
  }

  bool Ticked(shiftra::Box box) const {
    auto found = ticked_.find(box);
    return found != ticked_.end() && found->second;
  }
  void Untick(shiftra::Box box) { ticked_[box] = false; }
  void Set(shiftra::Box box) { ticked_[box] = true; }
  const std::wstring& Count() const { return count_; }
  void ClearBoxes() { ticked_.clear(); }

  std::vector<Told> messages;
  std::vector<std::pair<shiftra::Box, std::wstring>> progress;  // each figure shown, by its row
  bool answerYes = true;

 private:
  std::map<shiftra::Box, bool> ticked_;
  std::wstring count_ = L"0";
};

class WizardTest : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    robocopyLog_ = Root() + L"robocopy-args.txt";
    SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_LOG", robocopyLog_.c_str());
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_LOG", nullptr);
    SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_EXIT", nullptr);
    SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_DELAY_MS", nullptr);
    SandboxTest::TearDown();
  }

  shiftra::Migration& M() { return migration_; }
  // The run state, to drive a single step on it.
  shiftra::RunContext& RunState() { return shiftra::StepSeam::Of(migration_); }
  bool Ticked(shiftra::Box box) const { return view_.Ticked(box); }
  RecordingView& View() { return view_; }

  // The installation of DefaultClients() below the sandbox.
  InstallationPlan Plan(std::vector<std::string> clients = DefaultClients()) const {
    InstallationPlan plan;
    plan.programFolder = ExeFolder();
    plan.appData = AppData();
    plan.dataRoot = Root() + L"Voro4000Data";
    plan.imageRoot = Root() + L"Bilder";
    plan.clients = std::move(clients);
    return plan;
  }
  // The same path on drive P: (drive letter replaced).
  static std::wstring OnP(const std::wstring& path) { return L"p" + path.substr(1); }
  static std::string Ansi(const std::wstring& w) { return fen::ToAnsi(w); }

  std::vector<std::wstring> Texts() const {
    std::vector<std::wstring> out;
    for (const auto& m : view_.messages) out.push_back(m.text);
    return out;
  }
  std::string RobocopyCalls() const { return ReadBytes(robocopyLog_); }
  // Where the master prepares the register for P:.
  std::wstring Staged() const { return Temp() + L"\\Shiftra\\Mandanten.ini"; }

  std::vector<Told>& messages_ = view_.messages;

 private:
  RecordingView view_;
  shiftra::Migration migration_{view_};
  std::wstring robocopyLog_;
};

}  // namespace fentest
