// The wizard window: a "MASTER PC" panel and a "FOLGE PC" panel, one row per
// step, and the two sequences started by the START pictures.
#pragma once
#include <windows.h>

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

class TpMainfrm : public winui::Window {
 public:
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
  struct Ui;  // panels, labels, pictures, fonts: owned by the window unit
  Ui* ui_ = nullptr;
};

extern TpMainfrm* pMainfrm;
