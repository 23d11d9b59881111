// Drives a program of ours in another process through its real windows, as a
// user would: typing, clicking, reading what the windows show, answering the
// message windows. Also takes screenshots.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace fentest {

class AppProcess {
 public:
  AppProcess() = default;
  ~AppProcess();
  AppProcess(const AppProcess&) = delete;
  AppProcess& operator=(const AppProcess&) = delete;

  // Starts the program with its own folder as the working folder;
  // `arguments` follow its quoted name on the command line.
  bool Start(const std::wstring& exe, const std::wstring& arguments = L"");
  // The visible top-level window with this caption, once it is there.
  HWND WaitWindow(const wchar_t* caption, DWORD timeoutMs = 20000) const;
  // True when the process ended within the time; its exit code in `code`.
  bool WaitExit(DWORD timeoutMs, DWORD* code = nullptr) const;
  bool Running() const;
  void Kill();
  DWORD Pid() const { return pid_; }

 private:
  HANDLE process_ = nullptr;
  DWORD pid_ = 0;
};

// The process's top-level windows, hidden ones too.
std::vector<HWND> TopWindows(DWORD pid);

// A window that asks the user something: a standard message box or our own
// message window.
struct Prompt {
  enum Kind { None, Box, Message } kind = None;
  HWND window = nullptr;
  std::wstring caption;
  std::wstring text;
};

// Waits until the process shows a prompt; None when it ended or time ran out.
Prompt WaitPrompt(const AppProcess& app, DWORD timeoutMs = 30000);
// The prompt the process shows now, without waiting (None: none, or one
// still laying itself out).
Prompt ShownPrompt(const AppProcess& app);
// A message that ends a wizard run names the run's report last,
// "...\n\nBericht: <path>", nothing after the path. Takes that part off the
// prompt's text and returns the path.
std::wstring TakeReport(Prompt& prompt);
// Presses a button of the prompt: IDOK, IDYES or IDNO for a message box; for
// the message window IDOK and IDYES press the right button, IDNO the left.
bool Answer(const Prompt& prompt, int button);
// Waits until the prompt has gone.
bool WaitGone(HWND window, DWORD timeoutMs = 20000);

// The descendant with this control id (depth first).
HWND FindControl(HWND root, int id);
std::wstring TextOf(HWND window);
bool IsChecked(HWND checkBox);
// Types into an edit as key presses (replacing nothing: call ClearEdit first).
void TypeText(HWND edit, const std::wstring& text);
void ClearEdit(HWND edit);
// A left click in the middle of the control.
void Click(HWND control);

// The pixels a window's client area shows now, read back through its device
// context (works from any thread; empty when the window has no area).
std::vector<DWORD> ClientPixels(HWND window);

// Saves the whole screen as a PNG file.
bool SaveScreenshot(const std::wstring& pngPath);

}  // namespace fentest
