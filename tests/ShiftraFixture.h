// A real wizard window in this process, with the user's answers given by the
// test: every message is recorded and answered instead of shown.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "Fentext.h"
#include "Installation.h"
#include "Main.h"
#include "Sandbox.h"

namespace fentest {

class WizardTest : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    ClientList.clear();
    PathParts.clear();
    robocopyLog_ = Root() + L"robocopy-args.txt";
    SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_LOG", robocopyLog_.c_str());
    form_ = std::make_unique<TpMainfrm>();
    ASSERT_TRUE(form_->Create());
    form_->SetMessageSink([this](const WizardMessage& m) {
      messages_.push_back(m);
      if (m.style & MB_YESNO) return answerYes_ ? IDYES : IDNO;
      return IDOK;
    });
  }
  void TearDown() override {
    form_.reset();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_LOG", nullptr);
    SetEnvironmentVariableW(L"FENTEST_ROBOCOPY_EXIT", nullptr);
    SandboxTest::TearDown();
  }

  TpMainfrm& Form() { return *form_; }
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
  static std::string A(const std::wstring& w) { return fen::ToAnsi(w); }

  std::vector<std::wstring> Texts() const {
    std::vector<std::wstring> out;
    for (const auto& m : messages_) out.push_back(m.text);
    return out;
  }
  std::string RobocopyCalls() const { return ReadBytes(robocopyLog_); }

  std::vector<WizardMessage> messages_;
  bool answerYes_ = true;

 private:
  std::unique_ptr<TpMainfrm> form_;
  std::wstring robocopyLog_;
};

}  // namespace fentest
