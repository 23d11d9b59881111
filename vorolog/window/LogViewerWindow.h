// The log viewer's window: the log in a view that follows it, a "Clear"
// button above it, logging switched on while the window is open. It can
// show only the lines with matches, tints errors and warnings, shows when
// each line arrived, takes markers, and keeps its place per Windows user.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "vorolog/log/FolderWatch.h"
#include "vorolog/log/LogHighlights.h"
#include "vorolog/log/LogSearch.h"
#include "vorolog/log/LogSession.h"
#include "vorolog/log/LogText.h"
#include "vorolog/log/Texts.h"
#include "vorolog/window/FindBar.h"
#include "winui/Button.h"
#include "winui/LogView.h"
#include "winui/StatusBar.h"
#include "winui/Window.h"

class LogViewerWindow : public winui::Window {
 public:
  LogViewerWindow();
  ~LogViewerWindow() override;
  // Creates the window (logging is switched on before it is shown) and shows it centred.
  bool Create();

  // A reload: every 5 s, and soon after something changed in the log's folder.
  void Reload();
  // "Clear": the log deleted and the view emptied; markers stay.
  void Clear();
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
  // The question "Speichern unter…" asks while lines carry arrival times.
  static constexpr const wchar_t* kSaveTimesQuestion = vorolog::text::kSaveTimesQuestion;
  // "Nur Treffer" and Ctrl+L: only the lines with matches, each with its file line number.
  void ToggleFilter();
  bool Filtering() const;
  // Ctrl+T: the column with each line's arrival time.
  void ToggleTimes();
  bool TimesShown() const;
  // Ctrl+M and "Markierung": a marker line after the last line.
  void AddMarker();
  // "Hervorhebungen…": the user's own words in the dialog, kept per Windows user.
  void EditHighlights();

  // What the window shows, for tests and the benchmark.
  size_t LineCount() const { return logView_.LineCount(); }
  std::wstring LineText(size_t index) const { return logView_.LineText(index); }
  // The gutter's number: the file line.
  size_t LineNumber(size_t index) const;
  // The time column's text of a line (empty: none).
  std::wstring LineTime(size_t index) const;
  COLORREF LineTint(size_t index) const;
  bool Highlighting() const { return highlights_.Scanning(); }
  vorolog::LogHighlights& Highlights() { return highlights_; }
  // The status line: logging on or off, the log's size, its lines, the
  // time of the last read, and what is under way or went wrong.
  enum StatusPart { kLoggingPart, kSizePart, kLinesPart, kReadPart, kActivityPart };
  std::wstring StatusText(StatusPart part = kActivityPart) const { return statusBar_.Text(part); }
  // A whole read (first sight of a log, a replaced log) runs on a worker
  // thread; true until its lines are in the view.
  bool Loading() const { return session_.Loading(); }
  vorolog::LogSession& Session() { return session_; }
  bool Searching() const { return search_.Searching(); }
  vorolog::LogSearch& Search() { return search_; }

  // The window's parts, for tests and the benchmark.
  winui::LogView& View() { return logView_; }
  const winui::LogView& View() const { return logView_; }
  winui::Button& ClearButton() { return clearButton_; }
  winui::Button& SaveButton() { return saveButton_; }
  winui::Button& MarkerButton() { return markerButton_; }
  winui::Button& HighlightsButton() { return highlightsButton_; }
  winui::StatusBar& StatusLine() { return statusBar_; }
  vorolog::FindBar& FindField() { return findBar_; }

  // A second start finds the open viewer by this name: it stays what earlier versions registered.
  static constexpr const wchar_t* kClassName = L"TpMainfrmVoroLog";
  // Tests play the reload timer and the workers' notices.
  static constexpr UINT kReloadTimerId = 1;
  static constexpr UINT kMsgLoaded = WM_APP + 1;
  static constexpr UINT kMsgSearched = WM_APP + 3;
  static constexpr int kDefaultFontPx = 13;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // On opening: the log cleared, logging switched on (read back for the status line).
  void SwitchLoggingOn();
  // On closing: the log cleared, logging switched off.
  void SwitchLoggingOff();

  // The view's rows: the row model over the session, the search and the highlights.
  class Rows;

  // One handler per message; those returning false leave the message to the default handling.
  bool OnTimer(WPARAM id);
  // A whole read ended: its lines in the view.
  void OnLoaded();
  void OnFolderChanged(WPARAM folder);
  void OnHighlighted();
  bool OnCommand(WPARAM wParam);
  void OnDpiChanged(UINT dpi, const RECT& suggested);
  void OnClose();
  void OnEndSession(bool ending);
  void OnDestroy();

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
  // Pieces from `firstChanged` on are new or changed: the rows from there.
  void RowsAppended(size_t firstChanged);
  // The filter is on while "Nur Treffer" is ticked and something is searched.
  void FilterChanged();
  void SearchResults(WPARAM detail);
  void SaveWindowPlace();
  void Wake();

  winui::LogView logView_;
  winui::Button clearButton_;
  winui::Button saveButton_;
  winui::Button markerButton_;
  winui::Button highlightsButton_;
  winui::StatusBar statusBar_;
  vorolog::FindBar findBar_;
  vorolog::LogSession session_;
  vorolog::LogSearch search_;
  vorolog::LogHighlights highlights_;
  std::unique_ptr<Rows> content_;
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
