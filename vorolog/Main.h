// The log viewer's window: the log in a view that follows it, a "Clear"
// button above it, logging switched on while the window is open.
#pragma once
#include <windows.h>

#include <string>

#include <optional>

#include "Button.h"
#include "FindBar.h"
#include "FolderWatch.h"
#include "LogSearch.h"
#include "LogSession.h"
#include "LogText.h"
#include "LogView.h"
#include "StatusBar.h"
#include "Window.h"

class TpMainfrm : public winui::Window {
 public:
  TpMainfrm();
  ~TpMainfrm() override;
  // Creates the window (FormCreate runs before it is shown) and shows it centred.
  bool Create();

  void FormCreate();
  void FormCloseQuery();
  // A reload: every 5 s, and soon after something changed in the log's folder.
  void pTimer1Timer();
  void pLMDCaptionButtons1Buttons0Click();
  void ClearLog();
  // What closing does, also when the session ends: logging off, log deleted. Once.
  void Shutdown();
  // Find: Ctrl+F opens the find field, F3 and Shift+F3 step through the
  // matches, Escape closes it.
  void OpenFind();
  void CloseFind();
  void FindNext(bool forward);
  // "Speichern unter…" and Ctrl+S: the log as it is on disk, to a file the
  // user picks in the standard save dialog.
  void SaveAs();
  // The name the save dialog proposes: VoroLog-<date>-<time>.txt.
  static std::wstring ProposedName(const SYSTEMTIME& now);

  // What the window shows, for tests and the benchmark.
  size_t LineCount() const { return pAdvMemo1.LineCount(); }
  std::wstring LineText(size_t index) const { return pAdvMemo1.LineText(index); }
  // The gutter's number: the file line.
  size_t LineNumber(size_t index) const { return content_.Number(index); }
  // The status line: logging on or off, the log's size, its lines, the
  // time of the last read, and what is under way or went wrong.
  enum StatusPart { kLoggingPart, kSizePart, kLinesPart, kReadPart, kActivityPart };
  std::wstring StatusText(StatusPart part = kActivityPart) const { return pStatusBar.Text(part); }
  // A whole read (first sight of a log, a replaced log) runs on a worker
  // thread; true until its lines are in the view.
  bool Loading() const { return session_.Loading(); }
  vorolog::LogSession& Session() { return session_; }
  bool Searching() const { return search_.Searching(); }
  vorolog::LogSearch& Search() { return search_; }

  winui::LogView pAdvMemo1;
  winui::Button pClear;
  winui::Button pSave;
  winui::StatusBar pStatusBar;
  vorolog::FindBar pFind;

  static constexpr const wchar_t* kClassName = L"TpMainfrmVoroLog";
  static constexpr UINT kTimerId = 1;
  static constexpr UINT kWakeTimerId = 2;
  static constexpr UINT kProgressTimerId = 3;
  static constexpr UINT kStateTimerId = 4;
  static constexpr UINT kIntervalMs = 5000;
  static constexpr int kClearId = 1001;
  static constexpr int kViewId = 1002;
  static constexpr int kFindId = 1003;
  static constexpr int kMatchCaseId = 1004;
  static constexpr int kSaveId = 1005;
  static constexpr int kStatusId = 1006;
  static constexpr UINT kMsgLoaded = WM_APP + 1;
  static constexpr UINT kMsgFolderChanged = WM_APP + 2;
  static constexpr UINT kMsgSearched = WM_APP + 3;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The view's lines, decoded when they come into sight, with the search's matches.
  class Lines : public winui::LogView::Source {
   public:
    Lines(const vorolog::LogLines& lines, const vorolog::LogSearch& search) : lines_(lines), search_(search) {}
    size_t LineCount() const override { return lines_.Count(); }
    std::wstring Line(size_t index) const override;
    size_t Number(size_t index) const override { return lines_.FileLine(index) + 1; }
    void Marks(size_t index, const std::wstring& text, std::vector<Mark>& marks) const override;
    std::optional<vorolog::LogSearch::Match> current;  // the match F3 went to

   private:
    const vorolog::LogLines& lines_;
    const vorolog::LogSearch& search_;
  };

  void Layout();
  // Fonts and metrics for the DPI of the window's monitor.
  void ApplyDpi(UINT dpi);
  int Px(int pixels96) const { return MulDiv(pixels96, static_cast<int>(dpi_), 96); }
  void OnKey(WPARAM key);
  void FindChanged();
  void ShowMatch();
  void ShowFindCount();
  void Tell(const std::wstring& text);
  // What a Clear or a save reported, until the next one.
  void ShowMessage(const std::wstring& text);
  void ShowState();
  // After lines arrived: at once, or within a second when the status line
  // changed less than a second ago.
  void ShowStateSoon();
  void ShowLogging();
  void Show(const vorolog::LogSession::Update& update);
  void Wake();

  vorolog::LogSession session_;
  vorolog::LogSearch search_;
  Lines content_;
  vorolog::FolderWatch watch_;
  DWORD lastTick_ = 0;
  DWORD lastState_ = 0;
  bool stateDue_ = false;
  UINT dpi_ = 96;
  std::wstring message_;
  // Why the viewer cannot reach the log or the logging switch (a folder the
  // code page cannot hold, an active client whose name cannot be a file
  // name); shown whenever no other message is.
  std::wstring setupProblem_;
  bool shutDown_ = false;
  winui::UniqueFont font_;
  winui::UniqueIcon bigIcon_, smallIcon_;
};

extern TpMainfrm* pMainfrm;
