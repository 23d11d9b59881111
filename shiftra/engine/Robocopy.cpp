#include "shiftra/engine/Robocopy.h"

#include "fenbase/Fenhandles.h"

namespace shiftra {

std::wstring RobocopyPath() {
  wchar_t folder[MAX_PATH];
  UINT n = GetSystemDirectoryW(folder, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  return std::wstring(folder, n) + L"\\robocopy.exe";
}

RunResult RunAndWait(const std::wstring& program, const std::vector<std::wstring>& arguments,
                     const std::function<bool()>& whileRunning) {
  RunResult result;
  std::wstring commandLine = BuildCommandLine(program, arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWMINNOACTIVE;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into the command line: hand it a writable copy.
  std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
  buffer.push_back(L'\0');
  // The job ends the copy with us: a wizard that is killed or crashes must not
  // leave a copy running on its own.
  fen::UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job) SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
  // A console of its own can fail to come up with an internal error while the
  // machine is busy (seen under Wine); a moment later it starts.
  for (int tries = 1;; ++tries) {
    if (CreateProcessW(program.c_str(), buffer.data(), nullptr, nullptr, FALSE,
                       CREATE_NEW_CONSOLE | CREATE_SUSPENDED, nullptr, nullptr, &startup, &pi))
      break;
    result.error = GetLastError();
    if (result.error != ERROR_INTERNAL_ERROR || tries == 3) return result;
    Sleep(250);
    buffer.assign(commandLine.begin(), commandLine.end());
    buffer.push_back(L'\0');
  }
  result.error = 0;
  fen::ProcessInfo process(pi);
  if (job) AssignProcessToJobObject(job.get(), process.process());
  ResumeThread(process.thread());
  result.started = true;
  // Runs on the wizard's worker thread: a plain wait keeps no window waiting.
  while (WaitForSingleObject(process.process(), whileRunning ? 250 : INFINITE) == WAIT_TIMEOUT) {
    if (whileRunning()) continue;
    // Asked to stop (a stalled drive): the copy ends with its job.
    result.stopped = true;
    if (!job || !TerminateJobObject(job.get(), 1)) TerminateProcess(process.process(), 1);
    WaitForSingleObject(process.process(), 10000);
    break;
  }
  if (!GetExitCodeProcess(process.process(), &result.exitCode)) result.exitCode = 16;
  return result;
}

RunResult RunRobocopy(const std::wstring& source, const std::wstring& target, const std::wstring& logFile,
                      bool onlyNew, const std::function<bool()>& whileRunning) {
  std::vector<std::wstring> arguments = {source, target, L"/e"};
  if (onlyNew) arguments.insert(arguments.end(), {L"/XC", L"/XN", L"/XO"});
  arguments.insert(arguments.end(), {L"/R:2", L"/W:5"});
  if (!logFile.empty()) {
    arguments.push_back(L"/NP");
    arguments.push_back(L"/BYTES");
    // Unicode: a log in the OEM code page garbles every name it cannot hold.
    arguments.push_back(L"/UNILOG+:" + logFile);
  }
  return RunAndWait(RobocopyPath(), arguments, whileRunning);
}

}  // namespace shiftra
