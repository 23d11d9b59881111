/*
 * Builds the wizard window and routes its messages. Create makes the form first, then the font,
 * the panels and the rows on them, and shows the window once the controls exist. HandleMessage
 * passes a click on a START picture to pIStartClick or pBBFolgeClick, and `running_` blocks clicks
 * and closing while a sequence works. ShowStepError and ShowMessageBox hand their text to `sink_`
 * when one is set and open a window otherwise.
 */
#include "Main.h"

#include <memory>

#include "Fenmessage.h"
#include "Fentext.h"
#include "Ids.h"
#include "Panel.h"
#include "Picture.h"
#include "resource.h"

std::vector<std::string> ClientList;
std::vector<std::string> PathParts;
// Set near the end of Create and cleared by the destructor, so it is null while no finished window
// exists.
TpMainfrm* pMainfrm = nullptr;

namespace {
constexpr int kClientWidth = 620;
constexpr int kClientHeight = 473;
constexpr COLORREF kFollowColor = RGB(245, 226, 158);
// No sizing frame and no maximise box: the controls sit at fixed coordinates.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

struct LabelRow {
  const char* caption;  // UTF-8
  int x, y;
  bool enabled;
};
}  // namespace

// Members are destroyed in reverse order, so the font, declared first, outlives the labels that
// use its handle.
struct TpMainfrm::Ui {
  winui::UniqueFont font;
  winui::Panel panel2, panel1, panel3;
  // Held by pointer, so a label keeps its address when the vector grows; AddLabel gives out
  // references.
  std::vector<std::unique_ptr<winui::Label>> labels;
  winui::Picture pIStart, pBBFolge;

  winui::Label& AddLabel(HWND parent, const char* utf8, int x, int y, bool enabled = true,
                         bool boldFont = false) {
    labels.push_back(std::make_unique<winui::Label>());
    winui::Label::Options o;
    o.x = x;
    o.y = y;
    o.font = font.get();
    o.enabled = enabled;
    o.bold = boldFont;
    labels.back()->Create(parent, fen::Utf8ToWide(utf8), o);
    return *labels.back();
  }
};

TpMainfrm::TpMainfrm() : ui_(new Ui) {}

TpMainfrm::~TpMainfrm() {
  delete ui_;
  // Another window may have taken the pointer since.
  if (pMainfrm == this) pMainfrm = nullptr;
}

namespace {
void MakeBox(winui::CheckBox& box, HWND parent, int id, int x, int y, bool enabled = true,
             bool visible = true) {
  winui::CheckBox::Options o;
  o.x = x;
  o.y = y;
  o.enabled = enabled;
  box.Create(parent, id, o);
  if (!visible) ShowWindow(box.hwnd(), SW_HIDE);
}
}  // namespace

bool TpMainfrm::Create() {
  // LR_SHARED leaves the icon to the system, so it must not be destroyed here.
  HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_SHIFTRA),
                                             IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
  RECT r = winui::CentredWindowRect(kClientWidth, kClientHeight, kStyle);
  if (!CreateWindowOf(L"TpMainfrm", 0, kStyle, L"Shiftra", r.left, r.top, r.right - r.left, r.bottom - r.top,
                      nullptr, nullptr, nullptr, icon))
    return false;
  HWND form = hwnd();
  Ui& ui = *ui_;
  // Needed before the first label, since AddLabel copies the handle into its options.
  ui.font = winui::MakeFont(L"Arial", 12, false, form);

  // Master panel.
  ui.panel2.Create(form, {0, 0, 305, 460, GetSysColor(COLOR_GRADIENTINACTIVECAPTION)});
  HWND p2 = ui.panel2.hwnd();
  ui.AddLabel(p2, "MASTER PC", 30, 31, true, true);
  ui.AddLabel(p2, "User-Name", 30, 96);
  ui.AddLabel(p2, "Anzahl Mandanten", 30, 131);
  {
    winui::Label::Options o;
    o.x = 159;
    o.y = 131;
    o.font = ui.font.get();
    pLAnzMand.Create(p2, L"0", o);
    // The options above carry no id, so it is set afterwards.
    SetWindowLongPtrW(pLAnzMand.hwnd(), GWLP_ID, shiftra_id::ClientCountLabel);
  }
  MakeBox(pCBCountMand, p2, shiftra_id::CountMand, 250, 131);
  // Captions are UTF-8 and go through Utf8ToWide in AddLabel; the bytes C3 BC are "ü".
  const LabelRow masterRows[] = {
      {"pCloud aktiv", 30, 160, true},
      {"Data kopieren", 30, 181, true},
      {"Mandanten.ini -> p:", 30, 205, true},
      {"Logos kopieren", 30, 230, true},
      {"Mandanten.ini anpassen", 30, 259, true},
      {"Appdata -> p:\\Temp\\Voro  f\xC3\xBCr Folge AP", 30, 286, true},
      {"Mandanten.ini -> c:", 30, 313, false},
      {"c:\\pTarvosSynch", 30, 344, true},
      {"3DB -> pTarvosSynch", 30, 376, true},
  };
  for (const LabelRow& row : masterRows) ui.AddLabel(p2, row.caption, row.x, row.y, row.enabled);
  MakeBox(pCBpCloud, p2, shiftra_id::pCloud, 250, 156);
  MakeBox(pCBDataCopy, p2, shiftra_id::DataCopy, 250, 181);
  MakeBox(pCBMandIniToP, p2, shiftra_id::MandIniToP, 250, 205);
  MakeBox(pCBKopiereLogos, p2, shiftra_id::KopiereLogos, 250, 230);
  MakeBox(pCBMandIni, p2, shiftra_id::MandIni, 250, 259);
  MakeBox(pCBAppdata, p2, shiftra_id::Appdata, 250, 286);
  MakeBox(pCBMandIniToC, p2, shiftra_id::MandIniToC, 250, 315, false);
  ui.pIStart.Create(p2, shiftra_id::StartMaster, {172, 407, 100, 33, IDR_START_PNG, L"START MASTER PC"});

  // Children of the form that lie over the master panel.
  {
    winui::Edit::Options o;
    o.x = 117;
    o.y = 91;
    o.width = 121;
    o.height = 23;
    o.font = ui.font.get();
    pEUsername.Create(form, shiftra_id::UserName, o);
  }
  // Panel2 starts at 0, 0 of the form, so these positions read like those of its own rows.
  MakeBox(pCBTarvosSynch, form, shiftra_id::TarvosSynch, 250, 344);
  MakeBox(pCB3DB, form, shiftra_id::Db3, 250, 384);
  // The edit and the two boxes are siblings of Panel2, which could cover them without this. The
  // zeros are ignored because of SWP_NOMOVE and SWP_NOSIZE.
  for (HWND child : {pEUsername.hwnd(), pCBTarvosSynch.hwnd(), pCB3DB.hwnd()})
    SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

  // Follow side: Panel1 with Panel3 over its upper part. The rows of Panel1
  // beneath Panel3 are never seen; they are kept hidden.
  ui.panel1.Create(form, {311, 8, 300, 452, kFollowColor});
  HWND p1 = ui.panel1.hwnd();
  MakeBox(pCBMandIniToCF, p1, shiftra_id::MandIniToCF, 250, 124, true, false);
  MakeBox(pCBAppDatap2C, p1, shiftra_id::AppDatap2C, 250, 156, true, false);
  MakeBox(pCBTarvosSynchFS, p1, shiftra_id::TarvosSynchFS, 250, 185, true, false);
  MakeBox(pCB3DBFS, p1, shiftra_id::Db3FS, 250, 210, true, false);
  ui.pBBFolge.Create(p1, shiftra_id::StartFollow, {180, 399, 100, 33, IDR_START_PNG, L"START FOLGE PC"});
  // Panel3 starts 5 above Panel1, whose edge clips it: a box at y 78 in Panel3 is at 73 in Panel1.
  ui.panel3.Create(p1, {0, -5, 303, 270, kFollowColor});
  HWND p3 = ui.panel3.hwnd();
  ui.AddLabel(p3, "FOLGE PC", 30, 35, true, true);
  const LabelRow followRows[] = {
      {"pCloud aktiv", 30, 80, true},
      {"Mandanten.ini -> c:", 30, 105, false},
      {"Appdata P: -> C:", 30, 129, true},
      {"3DB -> pTarvosSynch", 30, 157, true},
      {"c:\\pTarvosSynch", 30, 191, true},
  };
  for (const LabelRow& row : followRows) ui.AddLabel(p3, row.caption, row.x, row.y, row.enabled);
  MakeBox(pCBpCloudFL, p3, shiftra_id::pCloudFL, 250, 78);
  MakeBox(pElCheckBoxFL, p3, shiftra_id::ElCheckBoxFL, 250, 103, false);
  MakeBox(pCBAppDatap2CFL, p3, shiftra_id::AppDatap2CFL, 250, 127);
  MakeBox(pCBTarvosSynchFL, p3, shiftra_id::TarvosSynchFL, 250, 159);
  MakeBox(pCBpSynchCFL, p3, shiftra_id::pSynchCFL, 249, 189);

  // Only now do all controls exist, so code that reaches the window through pMainfrm finds them
  // created.
  pMainfrm = this;
  ShowWindow(form, SW_SHOW);
  UpdateWindow(form);
  SetFocus(pEUsername.hwnd());
  return true;
}

LRESULT TpMainfrm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // Both codes are 0; an edit's notifications carry other codes and go on to the base class.
      if (HIWORD(wParam) == STN_CLICKED || HIWORD(wParam) == BN_CLICKED) {
        // A click that arrives while a sequence runs (the wait for robocopy
        // serves the queue) is dropped.
        if (running_) return 0;
        if (LOWORD(wParam) == shiftra_id::StartMaster) pIStartClick();
        else if (LOWORD(wParam) == shiftra_id::StartFollow) pBBFolgeClick();
        return 0;
      }
      break;
    case WM_CLOSE:
      // Refused, not postponed: the user has to close the window again once the sequence is over.
      if (running_) {
        MessageBeep(MB_ICONWARNING);
        return 0;
      }
      // Sends WM_DESTROY, whose PostQuitMessage ends the message loop.
      DestroyWindow(hwnd());
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_CTLCOLORSTATIC: {
      // These two boxes belong to the form but lie over Panel2: they paint
      // on its colour so that they show as part of it.
      HWND control = reinterpret_cast<HWND>(lParam);
      if (control != pCBTarvosSynch.hwnd() && control != pCB3DB.hwnd()) break;
      // Panel2 answers as if it were the parent, and its return value is the brush for the box's
      // background.
      return SendMessageW(ui_->panel2.hwnd(), message, wParam, lParam);
    }
    case WM_CTLCOLOREDIT:
      break;
  }
  return Window::HandleMessage(message, wParam, lParam);
}

void TpMainfrm::ShowStepError(const std::string& ansiText) {
  // The sink's answer is dropped: a failure offers no choice.
  if (sink_) {
    sink_({WizardMessage::StepError, fen::ToWide(ansiText), 0});
    return;
  }
  RECT r;
  GetWindowRect(hwnd(), &r);
  FenMessage().Show(1, 2, ansiText, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// Returns only when the user or the sink has answered, so a step can branch on IDYES or IDNO.
int TpMainfrm::ShowMessageBox(const std::wstring& text, UINT style) {
  if (sink_) return sink_({WizardMessage::Box, text, style});
  return MessageBoxW(hwnd(), text.c_str(), L"Message", style);
}

std::string TpMainfrm::UserName() const { return fen::ToAnsi(pEUsername.Text()); }
