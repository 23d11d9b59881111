/*
 * Runs the find field, its two check boxes and the count label as plain child windows of the
 * parent. The bar holds no copy of the query or the options: the getters ask the controls each
 * time, and changes reach the owner through the parent's WM_COMMAND. EditProc sits in front of the
 * edit control and hands the search and shortcut keys to the parent. Create must succeed before
 * the other methods have controls to work on.
 */
#include "vorolog/window/FindBar.h"

#include <commctrl.h>

#include "vorolog/log/Texts.h"
#include "winui/LogView.h"
#include "winui/Window.h"

namespace vorolog {

bool FindBar::Create(HWND parent, int editId, int matchCaseId, int filterId, HFONT font) {
  parent_ = parent;
  // Hidden until Ctrl+F; placed by Place.
  edit_ = winui::CreateChild(
      parent, {L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 0, 0, 0, 0, editId, font});
  matchCase_ = winui::CreateChild(parent, {L"BUTTON", vorolog::text::kMatchCase, WS_TABSTOP | BS_AUTOCHECKBOX, 0,
                                           0, 0, 0, 0, matchCaseId, font});
  filter_ = winui::CreateChild(parent, {L"BUTTON", vorolog::text::kOnlyMatches, WS_TABSTOP | BS_AUTOCHECKBOX, 0, 0,
                                        0, 0, 0, filterId, font});
  count_ = winui::CreateChild(parent,
                              {L"STATIC", L"", SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE, 0, 0, 0, 0, 0, -1, font});
  if (!edit_ || !matchCase_ || !filter_ || !count_) return false;
  // EditProc gets this object back from the reference data, so the bar must keep its address for
  // as long as the edit control lives.
  SetWindowSubclass(edit_, &FindBar::EditProc, 1, reinterpret_cast<DWORD_PTR>(this));
  return true;
}

LRESULT CALLBACK FindBar::EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                   DWORD_PTR data) {
  auto* self = reinterpret_cast<FindBar*>(data);
  const bool control = GetKeyState(VK_CONTROL) < 0;
  switch (message) {
    case WM_KEYDOWN:
      // The keys are swallowed here, and other Ctrl combinations such as Ctrl+C still reach the
      // edit. The message carries no modifiers: as it is sent, not posted, the parent can read
      // Ctrl and Shift itself while handling it.
      if (wParam == VK_F3 || wParam == VK_RETURN || wParam == VK_ESCAPE ||
          (control && (wParam == 'F' || wParam == 'S' || wParam == 'L' || wParam == 'T' || wParam == 'M'))) {
        SendMessageW(self->parent_, winui::LogView::kMsgKey, wParam, 0);
        return 0;
      }
      break;
    case WM_CHAR:
      // Enter and Escape act on key down; the edit would only beep.
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) return 0;
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(hwnd, &FindBar::EditProc, 1);
      break;
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

// Left to right, each control starts where the last one ended plus the gap: x 454, edit 200,
// options 90 and gap 8 give 454, 662, 760 and 858.
void FindBar::Place(int x, int y, int height, int editWidth, int optionWidth, int gap) {
  MoveWindow(edit_, x, y, editWidth, height, TRUE);
  x += editWidth + gap;
  MoveWindow(matchCase_, x, y, optionWidth, height, TRUE);
  x += optionWidth + gap;
  MoveWindow(filter_, x, y, optionWidth, height, TRUE);
  x += optionWidth + gap;
  MoveWindow(count_, x, y, optionWidth, height, TRUE);
}

void FindBar::Show(bool visible) {
  visible_ = visible;
  for (HWND control : {edit_, matchCase_, filter_, count_}) ShowWindow(control, visible ? SW_SHOW : SW_HIDE);
}

std::wstring FindBar::Query() const { return winui::TextOf(edit_); }

bool FindBar::MatchCase() const { return SendMessageW(matchCase_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

bool FindBar::FilterOnly() const { return SendMessageW(filter_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// BM_SETCHECK raises no BN_CLICKED, so the caller has to apply the new state itself.
void FindBar::SetFilterOnly(bool on) { SendMessageW(filter_, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }

void FindBar::SetCount(const std::wstring& text) {
  // An unchanged text is not set again, which spares the label a repaint while results keep
  // coming.
  if (Count() != text) SetWindowTextW(count_, text.c_str());
}

std::wstring FindBar::Count() const { return winui::TextOf(count_); }

}  // namespace vorolog
