// "Stand der PCs": one row per PC from the files every run leaves on P:
// (PcStatus), the master first. A click on a column's title sorts by it;
// Ctrl+C or "Kopieren" puts the table on the clipboard as text.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "shiftra/engine/PcStatus.h"
#include "shiftra/engine/Texts.h"
#include "winui/Button.h"
#include "winui/Window.h"

class StatusWindow : public winui::Window {
 public:
  enum : int { IdList = 300, IdCopy, IdRefresh, IdNote };
  static constexpr const wchar_t* kCaption = shiftra::text::kStatusCaption;

  // `main`: the program's only window (/stand); closing it ends the program.
  bool Create(HWND owner, bool main);
  // Reads the PCs' files again.
  void Refresh();
  // Sorts by the column, as a click on its title does (a second click on
  // the same column turns the order round).
  void SortBy(shiftra::StatusColumn column);
  // What "Kopieren" puts on the clipboard.
  std::wstring TableText() const { return shiftra::TableText(rows_); }
  const std::vector<shiftra::PcStatus>& Rows() const { return rows_; }
  HWND List() const { return list_; }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Fill();
  void Copy();
  void Layout();

  bool main_ = false;
  std::vector<shiftra::PcStatus> rows_;
  HWND list_ = nullptr;
  HWND note_ = nullptr;
  winui::Button copy_, refresh_;
  int sortColumn_ = -1;  // -1: master first, then by PC
  bool descending_ = false;
};
