/*
 * Lets the user add and remove highlight words in a modal dialog. Edit builds the template in
 * memory, copies the caller's list into a State and passes its address to DialogProc, which keeps
 * it in DWLP_USER. Each change goes into that copy first and FillList then rebuilds the list box
 * from it. The caller's list is replaced on OK alone.
 */
#include "vorolog/window/HighlightDialog.h"

#include <cstring>
#include <string>

#include "winui/Window.h"

namespace vorolog {

namespace {

// A dialog template built in memory: the viewer's resources stay one icon,
// and the tests that link the window need no resource file.
class DialogTemplate {
 public:
  // The order is fixed by the Windows dialog template format: header, menu, class, title and then,
  // because of DS_SETFONT, point size and face name. `items` must equal the number of Item calls
  // that follow.
  DialogTemplate(const wchar_t* title, short width, short height, WORD items) {
    DLGTEMPLATE head{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER,
                     0,
                     items,
                     0,
                     0,
                     width,
                     height};
    Raw(&head, sizeof head);
    data_.push_back(0);  // no menu
    data_.push_back(0);  // the standard dialog class
    Text(title);
    data_.push_back(8);
    Text(L"MS Shell Dlg");
  }
  // `kind`: the atom of a standard control class (0x80 button … 0x85 combo box).
  void Item(WORD kind, DWORD style, short x, short y, short width, short height, WORD id, const wchar_t* text) {
    // data_ counts 16-bit words, so an odd count is not on a DWORD boundary and one word of
    // padding is added: 23 words become 24.
    if (data_.size() % 2) data_.push_back(0);  // items start on a DWORD
    DLGITEMTEMPLATE item{style | WS_CHILD | WS_VISIBLE, 0, x, y, width, height, id};
    Raw(&item, sizeof item);
    // 0xFFFF announces that an atom follows instead of a class name.
    data_.push_back(0xFFFF);
    data_.push_back(kind);
    Text(text);
    data_.push_back(0);  // no creation data
  }
  // The pointer goes into data_, so a later Item call may invalidate it; fetch it when the
  // template is complete.
  const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(data_.data()); }

 private:
  void Raw(const void* data, size_t bytes) {
    size_t at = data_.size();
    // `bytes` must be even, as the buffer grows by whole words: each of the two template
    // structures has 18 bytes and so takes 9.
    data_.resize(at + bytes / sizeof(WORD));
    memcpy(data_.data() + at, data, bytes);
  }
  void Text(const wchar_t* text) {
    for (; *text; ++text) data_.push_back(static_cast<WORD>(*text));
    data_.push_back(0);
  }
  std::vector<WORD> data_;
};

constexpr WORD kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83, kComboBox = 0x85;

struct State {
  std::vector<HighlightWord> words;
};

std::wstring EntryText(const HighlightWord& w) {
  return std::wstring(w.word.begin(), w.word.end()) + L"  \u2014  " + kHighlightColours[w.colour].name;
}

// The list box has no sorting style, so row i is words[i]; removing by the selected row depends on
// that. Rebuilding also drops the selection.
void FillList(HWND dialog, const State& state) {
  HWND list = GetDlgItem(dialog, HighlightDialog::kListId);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (const HighlightWord& w : state.words)
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(EntryText(w).c_str()));
  EnableWindow(GetDlgItem(dialog, HighlightDialog::kRemoveId), !state.words.empty());
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored the pointer; messages that come before it must not use the
  // state.
  auto* state = reinterpret_cast<State*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      state = reinterpret_cast<State*>(lParam);
      HWND colours = GetDlgItem(dialog, HighlightDialog::kColourId);
      // Added in array order to an unsorted combo box, so the selected index is the index into
      // kHighlightColours.
      for (const HighlightColour& c : kHighlightColours)
        SendMessageW(colours, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c.name));
      SendMessageW(colours, CB_SETCURSEL, 0, 0);
      FillList(dialog, *state);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case HighlightDialog::kAddId: {
          std::wstring word = winui::TextOf(GetDlgItem(dialog, HighlightDialog::kWordId));
          LRESULT colour = SendDlgItemMessageW(dialog, HighlightDialog::kColourId, CB_GETCURSEL, 0, 0);
          // An empty word or a missing colour adds nothing. LoadHighlightWords would skip an entry
          // with an empty word anyway.
          if (word.empty() || colour < 0 || colour >= kColourCount) return TRUE;
          state->words.push_back({LogString(word.begin(), word.end()), static_cast<uint8_t>(colour)});
          SetDlgItemTextW(dialog, HighlightDialog::kWordId, L"");
          FillList(dialog, *state);
          return TRUE;
        }
        case HighlightDialog::kRemoveId: {
          LRESULT at = SendDlgItemMessageW(dialog, HighlightDialog::kListId, LB_GETCURSEL, 0, 0);
          // Without a selection LB_GETCURSEL gives LB_ERR, which is -1, and nothing is removed.
          if (at >= 0 && static_cast<size_t>(at) < state->words.size())
            state->words.erase(state->words.begin() + at);
          FillList(dialog, *state);
          return TRUE;
        }
        // Escape and the close box also arrive as IDCANCEL.
        case IDOK:
        case IDCANCEL:
          EndDialog(dialog, LOWORD(wParam));
          return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

bool HighlightDialog::Edit(HWND owner, std::vector<HighlightWord>& words) {
  // The 8 is the number of items added below; adding or removing one means changing it too.
  DialogTemplate t(kTitle, 230, 150, 8);
  t.Item(kStatic, SS_LEFT, 7, 9, 30, 10, 0xFFFF, vorolog::text::kWordLabel);
  t.Item(kEdit, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 38, 7, 90, 13, kWordId, L"");
  // For a drop-down the height of 100 includes the opened list, not just the closed field.
  t.Item(kComboBox, WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 132, 7, 50, 100, kColourId, L"");
  t.Item(kButton, WS_TABSTOP | BS_PUSHBUTTON, 186, 6, 40, 14, kAddId, vorolog::text::kAddButton);
  t.Item(kListBox, WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY, 7, 26, 175, 96, kListId, L"");
  t.Item(kButton, WS_TABSTOP | BS_PUSHBUTTON, 186, 26, 40, 14, kRemoveId, vorolog::text::kRemoveButton);
  t.Item(kButton, WS_TABSTOP | BS_DEFPUSHBUTTON, 132, 129, 44, 14, IDOK, L"OK");
  t.Item(kButton, WS_TABSTOP | BS_PUSHBUTTON, 180, 129, 46, 14, IDCANCEL, vorolog::text::kCancelButton);
  State state{words};
  // Cancelling and a dialog that could not be created both give something other than IDOK, and
  // `words` stays untouched.
  if (DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.get(), owner, DialogProc,
                              reinterpret_cast<LPARAM>(&state)) != IDOK)
    return false;
  words = std::move(state.words);
  return true;
}

}  // namespace vorolog
