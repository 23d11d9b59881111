// The log viewer's window: the log in a view that is reloaded every 5 s, a
// "Clear" button above it, logging switched on while the window is open.
#pragma once
#include <windows.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Button.h"
#include "Label.h"
#include "LogFile.h"
#include "LogText.h"
#include "LogView.h"
#include "Window.h"

class TpMainfrm : public winui::Window {
 public:
  TpMainfrm();
  ~TpMainfrm() override;
  // Creates the window (FormCreate runs before it is shown) and shows it centred.
  bool Create();

  void FormCreate();
  void FormCloseQuery();
  void pTimer1Timer();
  void pLMDCaptionButtons1Buttons0Click();
  void ClearLog();
  // What closing does, also when the session ends: logging off, log deleted. Once.
  void Shutdown();

  // What the window shows, for tests and the benchmark.
  size_t LineCount() const { return pAdvMemo1.LineCount(); }
  std::wstring LineText(size_t index) const { return pAdvMemo1.LineText(index); }
  // The gutter's number: the file line.
  size_t LineNumber(size_t index) const { return content_.Number(index); }
  std::wstring StatusText() const { return pStatus.Caption(); }
  // A whole read (first sight of a log, a replaced log) runs on a worker
  // thread; true until its lines are in the view.
  bool Loading() const { return loading_; }

  winui::LogView pAdvMemo1;
  winui::Button pClear;
  winui::Label pStatus;

  static constexpr const wchar_t* kClassName = L"TpMainfrmVoroLog";
  static constexpr UINT kTimerId = 1;
  static constexpr UINT kIntervalMs = 5000;
  static constexpr int kClearId = 1001;
  static constexpr int kViewId = 1002;
  static constexpr UINT kMsgLoaded = WM_APP + 1;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The view's lines, decoded when they come into sight.
  class Lines : public winui::LogView::Source {
   public:
    size_t LineCount() const override { return lines.Count(); }
    std::wstring Line(size_t index) const override;
    size_t Number(size_t index) const override { return lines.FileLine(index) + 1; }
    vorolog::LogLines lines;
  };

  std::wstring LogPath() const;
  void Layout();
  void ShowStatus(const std::wstring& text);

  struct WholeRead {
    vorolog::LogFileReader reader;
    vorolog::LogLines lines;
    vorolog::LogFileReader::Outcome outcome = vorolog::LogFileReader::Outcome::Missing;
    unsigned generation = 0;
  };
  void StartWholeRead(const std::wstring& path);
  void FinishWholeRead();
  void JoinWorker();

  Lines content_;
  vorolog::LogFileReader reader_;
  std::thread worker_;
  std::mutex doneLock_;
  std::unique_ptr<WholeRead> done_;  // handed over by the worker
  bool loading_ = false;
  bool shutDown_ = false;
  unsigned generation_ = 0;  // ClearLog moves it on: a read begun before is dropped
  winui::UniqueFont font_;
  winui::UniqueIcon bigIcon_, smallIcon_;
};

extern TpMainfrm* pMainfrm;
