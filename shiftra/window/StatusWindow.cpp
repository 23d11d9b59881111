/*
 * Shows the status of the PCs as a sortable table with a note and two buttons beneath. Refresh
 * reads the statuses into rows_, and Fill rebuilds the list from rows_ whenever they are read or
 * sorted anew. The sort column and direction are kept between refreshes. Create builds the
 * controls before the first Refresh and Layout, which use their handles; after that HandleMessage
 * turns clicks, keys and resizing into calls to these methods.
 */
#include "shiftra/window/StatusWindow.h"

#include <commctrl.h>

#include "winui/Clipboard.h"

using shiftra::StatusColumn;
namespace text = shiftra::text;

namespace {
// Column numbers in the list equal StatusColumn values, which lets a clicked column be cast
// straight back in HandleMessage.
constexpr int kColumns = static_cast<int>(StatusColumn::Count);
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
}  // namespace

bool StatusWindow::Create(HWND owner, bool main) {
  main_ = main;
  RECT r = winui::CentredWindowRect(820, 360, kStyle);
  if (!CreateWindowOf(L"ShiftraStand", 0, kStyle, kCaption, r.left, r.top, r.right - r.left, r.bottom - r.top,
                      owner, nullptr))
    return false;
  // The size is a placeholder until Layout places the controls.
  list_ = winui::CreateChild(hwnd(), {WC_LISTVIEWW, L"", WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS,
                                      WS_EX_CLIENTEDGE, 0, 0, 100, 100, IdList, nullptr});
  ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_LABELTIP);
  for (int c = 0; c < kColumns; ++c) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    // The structure wants a non-const pointer because it also serves for reading; inserting a
    // column doesn't write to the text.
    column.pszText = const_cast<wchar_t*>(shiftra::ColumnTitle(static_cast<StatusColumn>(c)));
    column.cx = winui::Scale(hwnd(), 100);
    ListView_InsertColumn(list_, c, &column);
  }
  note_ = winui::CreateChild(hwnd(),
                             {L"STATIC", L"", WS_VISIBLE | SS_LEFTNOWORDWRAP, 0, 0, 0, 100, 20, IdNote, nullptr});
  copy_.Create(hwnd(), IdCopy, text::kCopyButton, {});
  refresh_.Create(hwnd(), IdRefresh, text::kRefreshButton, {});
  Refresh();
  Layout();
  ShowWindow(hwnd(), SW_SHOW);
  SetFocus(list_);
  return true;
}

void StatusWindow::Refresh() {
  rows_ = shiftra::ReadStatuses();
  // A negative sortColumn_ means no column is chosen, and the rows stay in the order they were
  // read.
  if (sortColumn_ >= 0) shiftra::SortStatuses(rows_, static_cast<StatusColumn>(sortColumn_), descending_);
  Fill();
  const std::wstring folder = shiftra::kStatusFolder;
  // The missing drive is tested first, since an empty table would otherwise read as if no PC had
  // reported.
  SetWindowTextW(note_, (GetFileAttributesW(L"p:\\") == INVALID_FILE_ATTRIBUTES ? text::kStatusDriveMissing
                         : rows_.empty()                                        ? text::NoPcReported(folder)
                                         : text::PcsReported(rows_.size(), folder))
                            .c_str());
}

void StatusWindow::SortBy(StatusColumn column) {
  const int chosen = static_cast<int>(column);
  // Must come before sortColumn_ is overwritten. A first click on column 2 sorts ascending, a
  // second descending, a third ascending again; another column starts ascending.
  descending_ = chosen == sortColumn_ && !descending_;
  sortColumn_ = chosen;
  shiftra::SortStatuses(rows_, column, descending_);
  Fill();
}

void StatusWindow::Fill() {
  // Painting is held back while the rows are replaced, which avoids flicker.
  SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
  ListView_DeleteAllItems(list_);
  for (size_t i = 0; i < rows_.size(); ++i) {
    for (int c = 0; c < kColumns; ++c) {
      std::wstring text = shiftra::CellText(rows_[i], static_cast<StatusColumn>(c));
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = static_cast<int>(i);
      item.iSubItem = c;
      item.pszText = text.data();
      // Column 0 creates the row; the other cells can only be set on a row that exists.
      if (c == 0)
        ListView_InsertItem(list_, &item);
      else
        ListView_SetItem(list_, &item);
    }
  }
  // A long message would push the user's name out of sight: such a cell is
  // cut, and shows whole as a tip.
  const int widest = winui::Scale(hwnd(), 320);
  for (int c = 0; c < kColumns; ++c) {
    // This fits the wider of title and cells, but stretches the last column over the remaining
    // width, so the cap can shorten that one too.
    ListView_SetColumnWidth(list_, c, LVSCW_AUTOSIZE_USEHEADER);
    if (ListView_GetColumnWidth(list_, c) > widest) ListView_SetColumnWidth(list_, c, widest);
  }
  SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list_, nullptr, TRUE);
}

void StatusWindow::Copy() { winui::PutTextOnClipboard(hwnd(), TableText()); }

// Works upwards from the bottom edge. Unscaled, a client area of 800 by 300 puts the buttons at y
// 267, with Refresh at x 584 and Copy at x 692. The list runs from y 8 to 259, and the note ends
// at x 584, where Refresh begins.
void StatusWindow::Layout() {
  RECT client;
  GetClientRect(hwnd(), &client);
  const int margin = winui::Scale(hwnd(), 8), button = winui::Scale(hwnd(), 25), width = winui::Scale(hwnd(), 100);
  const int bottom = client.bottom - margin - button;
  MoveWindow(list_, margin, margin, client.right - 2 * margin, bottom - 2 * margin, TRUE);
  MoveWindow(note_, margin, bottom + winui::Scale(hwnd(), 4), client.right - 3 * margin - 2 * width, button, TRUE);
  MoveWindow(refresh_.hwnd(), client.right - 2 * (margin + width), bottom, width, button, TRUE);
  MoveWindow(copy_.hwnd(), client.right - margin - width, bottom, width, button, TRUE);
}

LRESULT StatusWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      // Creating the window can send WM_SIZE before the list exists.
      if (list_) Layout();
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == IdCopy) Copy();
      if (LOWORD(wParam) == IdRefresh) Refresh();
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->idFrom != IdList) break;
      if (header->code == LVN_COLUMNCLICK)
        SortBy(static_cast<StatusColumn>(reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem));
      // GetKeyState is negative while the key is held, so this is Ctrl+C in the list.
      if (header->code == LVN_KEYDOWN && reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey == 'C' &&
          GetKeyState(VK_CONTROL) < 0)
        Copy();
      return 0;
    }
    case WM_DESTROY:
      // Only the main window ends the message loop; closing it as a secondary window leaves the
      // program running.
      if (main_) PostQuitMessage(0);
      return 0;
  }
  return Window::HandleMessage(message, wParam, lParam);
}
