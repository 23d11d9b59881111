// The wizard window: a "MASTER PC" panel and a "FOLGE PC" panel, one row per
// step, and the two sequences started by the START pictures.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "CheckBox.h"
#include "Edit.h"
#include "Iniaccessor.h"
#include "Label.h"
#include "Window.h"

// Run state shared by the steps, for the life of the program.
extern std::vector<std::string> ClientList;
extern std::vector<std::string> PathParts;

// What the wizard tells the user: a step's failure in the message window, or a
// standard message box (information, question).
struct WizardMessage {
  enum Kind { StepError, Box } kind;
  std::wstring text;  // as handed over (the message window appends its full stop)
  UINT style;         // message-box style; 0 for StepError
};

class TpMainfrm : public winui::Window {
 public:
  // Tests answer in place of the user: the sink gets every message instead of
  // a window and returns the answer (IDOK, IDYES, IDNO).
  using MessageSink = std::function<int(const WizardMessage&)>;
  void SetMessageSink(MessageSink sink) { sink_ = std::move(sink); }
  // Tests act between steps (take drive P: away, lock a file): the hook gets
  // each step's name just before the sequence runs it.
  using StepHook = std::function<void(const char* step)>;
  void SetStepHook(StepHook hook) { stepHook_ = std::move(hook); }

  TpMainfrm();
  ~TpMainfrm() override;
  bool Create();  // creates and shows the window, centred on the screen

  // Click handlers of the two START pictures.
  void pIStartClick();
  void pBBFolgeClick();

  // Steps: true = go on, false = stop (IsAlreadyMigrated: true = stop).
  void ResetProgress();
  bool CountClients();
  bool CheckCloudDrive(bool follow);
  bool IsAlreadyMigrated();
  bool CopyDataFolder();
  bool SplitPath(std::string path);
  bool CopyLogos();
  bool TransferLogoFiles(const std::string& client, const std::string& targetFolder);
  bool PublishClientRegister();
  bool AdjustClientRegister();
  bool FetchClientRegister(bool follow);
  bool CopySettingsToCloud();
  bool FetchSettings();
  bool CreateSyncFolders(bool follow);
  bool CopyLocalDatabases(bool follow);

  bool Running() const { return running_; }

  // Master panel
  winui::Label pLAnzMand;
  winui::Edit pEUsername;
  winui::CheckBox pCBCountMand, pCBpCloud, pCBDataCopy, pCBMandIniToP, pCBKopiereLogos, pCBMandIni,
      pCBAppdata, pCBMandIniToC, pCBTarvosSynch, pCB3DB;
  // Follow panel (Panel3)
  winui::CheckBox pCBpCloudFL, pElCheckBoxFL, pCBAppDatap2CFL, pCBTarvosSynchFL, pCBpSynchCFL;
  // Hidden beneath Panel3
  winui::CheckBox pCBMandIniToCF, pCBAppDatap2C, pCBTarvosSynchFS, pCB3DBFS;
  // The window's INI accessor, re-pointed by the logo and register steps.
  IniAccessor pLMDIniCtrl1;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // A step's failure: the message window with one OK button and the error picture.
  void ShowStepError(const std::string& ansiText);
  // Standard message box with caption "Message"; returns its answer.
  int ShowMessageBox(const std::wstring& text, UINT style);
  std::string UserName() const;  // the edit's text, ANSI
  bool RunSequence(bool master);
  // robocopy SOURCE TARGET; a run that cannot start or fails is reported.
  bool RunCopy(const std::string& source, const std::string& target);
  // One database file of one client into its sync folder; see CopyLocalDatabases.
  bool CopyDatabase(const std::string& client, const char* file);

  bool running_ = false;
  MessageSink sink_;
  StepHook stepHook_;
  struct Ui;  // panels, labels, pictures, fonts: owned by the window unit
  Ui* ui_ = nullptr;
};

extern TpMainfrm* pMainfrm;
