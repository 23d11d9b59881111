/*
 * Sets up the simulated office on disk, runs the program in it under Wine and records the files
 * that result. The constructor finds the three prefixes and notes what they hold when fresh; Reset
 * deletes what came later and installs a plan. After that, runs and office writes may alternate,
 * with Observe reading the state between them. Office writes share one clock that moves ahead of
 * real time, and keys such as "PC1/..." and "P/..." name files across the drives.
 */
#include "tests/office/World.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <set>
#include <stdexcept>
#include <thread>

#include "tests/office/Files.h"
#include "tests/office/Random.h"

namespace office {

namespace {

// The office's clock starts when the history does. The installation's
// files carry it and the office's writes come later by the hour, and never
// before now: every write is later than the runs before it, as at a real
// desk (a follow run takes a database written after the manifest and waits
// for one older than it).
std::int64_t Now() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::seconds>(now).count();
}

// Windows' own folders below drive_c: no run of ours writes there, and
// Wine changes them as it likes.
const char* const kWindowsOwn[] = {"windows", "Program Files", "Program Files (x86)", "ProgramData",
                                   "users/Public"};
// ... and below the user's folder.
const char* const kUsersOwn[] = {"AppData/Roaming/Microsoft", "AppData/Local/Microsoft", "AppData/LocalLow"};

// The stand-in robocopy's test switches: none of the simulator's own
// environment reaches a run, and a run to be killed gets a slow copy, so
// that the kill lands in it.
constexpr const char* kRobocopyHooks[] = {"FENTEST_ROBOCOPY_DELAY_MS",      "FENTEST_ROBOCOPY_DELAY_SOURCE",
                                          "FENTEST_ROBOCOPY_FILE_DELAY_MS", "FENTEST_ROBOCOPY_EXIT",
                                          "FENTEST_ROBOCOPY_TRUNCATE",      "FENTEST_ROBOCOPY_LOG"};
// As milliseconds this is ten minutes, longer than kRunLimit, so the copy is still waiting when
// the polling loop of Run sees robocopy and kills the run.
constexpr const char kFirstCopyWaits[] = "600000";
// Two seconds per file against a poll of 50 ms: Run can count the copied files between one file
// and the next.
constexpr const char kEachFileWaits[] = "2000";

// A run that takes longer is killed and reported as hung.
constexpr auto kRunLimit = std::chrono::seconds(180);
// How long Run waits, after the run has ended, for its remaining processes to go.
constexpr auto kGoneLimit = std::chrono::seconds(30);
constexpr auto kPoll = std::chrono::milliseconds(50);
constexpr auto kRealTimeStep = std::chrono::milliseconds(2100);

// The eight bytes of the PNG signature. They contain no NUL, so joining them to a std::string as a
// C string loses nothing; Install appends text that makes the image files differ.
const char kTinyPng[] = "\x89PNG\r\n\x1a\n";

// Works byte by byte. The unsigned char parameter matters: std::tolower is undefined for the
// negative values a plain char can have.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Wine maps Z: to the root of the Linux file system, so "/tmp/a/../b.txt" becomes "Z:\tmp\b.txt".
std::string WindowsPath(const fs::path& linux) {
  std::string path = "Z:" + fs::absolute(linux).lexically_normal().string();
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string ReadProc(int pid, const char* what) {
  return ReadBytes(fs::path("/proc") / std::to_string(pid) / what);
}

// Whether a NUL-separated block (a process's environment) holds the entry.
bool HasEntry(const std::string& block, const std::string& entry) {
  // The min covers a last entry without a closing NUL, where find gives npos. Whole entries are
  // compared, so a prefix ending in "pc1" does not match one ending in "pc10".
  for (size_t at = 0; at < block.size();) {
    const size_t end = std::min(block.find('\0', at), block.size());
    if (block.compare(at, end - at, entry) == 0) return true;
    at = end + 1;
  }
  return false;
}

// The line of the report that starts with `label`, and for "Ergebnis: " the
// lines after it too.
std::string ReportValue(const std::string& report, const std::string& label, bool toEnd) {
  // The last line with the label wins. The plain search is for a report that begins with the
  // label, where no newline comes before it.
  const size_t at = report.rfind("\n" + label);
  const size_t from = at == std::string::npos ? report.find(label) : at + 1;
  if (from == std::string::npos) return {};
  std::string value = report.substr(from + label.size());
  if (!toEnd) value = value.substr(0, value.find('\n'));
  // Also drops the '\r' of a Windows line end. For a blank value find_last_not_of gives npos, npos
  // + 1 is 0, and the whole text is erased.
  value.erase(value.find_last_not_of(" \r\n") + 1);
  return value;
}

// mount and umount, waited for; false when they fail.
bool Command(std::vector<std::string> argv) {
  // These pointers lead into the strings of argv, which must stay unchanged until execvp has used
  // them.
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    execvp(args[0], args.data());
    // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent, which exit would run and flush a second time.
    _exit(127);
  }
  int status = 0;
  // The test for child > 0 comes first: after a failed fork, waitpid(-1) would wait for any child
  // at all.
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A folder on another file system than its parent's.
bool MountPoint(const fs::path& folder) {
  struct stat here = {};
  struct stat above = {};
  return stat(folder.c_str(), &here) == 0 && stat(folder.parent_path().c_str(), &above) == 0 &&
         here.st_dev != above.st_dev;
}

}  // namespace

// Draws from stream 1 of the seed. The order of the draws is part of the result: one more draw in
// between would change the installations that existing seeds stand for. "Firma" comes first in
// each plan, followed by one or both of the others.
WorldPlan PlanFor(std::uint64_t seed) {
  Random r(seed, 1);
  // The umlauts are written as UTF-8 bytes. The letter after each escape is not a hex digit;
  // otherwise the compiler would read it as part of the escape.
  const Client firma = {"Firma", "Firma"}, muster = {"Muster GmbH", "Muster_GmbH"},
               mueller = {"M\xC3\xBCller & S\xC3\xB6hne", "Mueller_Soehne"};
  WorldPlan plan;
  plan.clients = {firma};
  if (r.Chance(50)) {
    plan.clients.push_back(muster);
    plan.clients.push_back(mueller);
  } else {
    plan.clients.push_back(r.Chance(50) ? muster : mueller);
  }
  plan.documents = r.Between(2, 3);
  plan.smallDriveP = r.Chance(20);
  return plan;
}

// For example, the register of PC 2 gives "PC2/Tarvos/Voro/Mandanten.ini". World::PathOf turns
// such a key back into a path.
std::string Pc::Key(const fs::path& path) const {
  return "PC" + std::to_string(number) + "/" + fs::relative(path, DriveC()).generic_string();
}

// The office path is made absolute because Wine wants an absolute WINEPREFIX, and Lingering looks
// for that same text in the environment of processes. The members built from office_ rely on its
// being declared before them.
World::World(const fs::path& office, const fs::path& shiftra, bool realTimes)
    : office_(fs::absolute(office)),
      shiftra_(shiftra),
      p_(office_ / "P"),
      runsFolder_(office_ / "runs"),
      realTimes_(realTimes) {
  if (!IsFile(shiftra_)) throw std::runtime_error("no Shiftra.exe at " + shiftra_.string());
  for (int n = 1; n <= 3; ++n) {
    Pc pc;
    pc.number = n;
    pc.name = "BUERO" + std::to_string(n);
    pc.prefix = office_ / ("pc" + std::to_string(n));
    std::vector<std::string> users;
    std::error_code error;
    // With an error code a missing users folder gives an empty loop instead of an exception, and
    // the check below reports the missing prefix.
    for (const auto& entry : fs::directory_iterator(pc.prefix / "drive_c" / "users", error))
      if (entry.path().filename() != "Public") users.push_back(entry.path().filename().string());
    if (users.empty())
      throw std::runtime_error("no Wine prefix at " + pc.prefix.string() + ": start through scripts/simulate.sh");
    // Directory order is unspecified; sorting makes the choice among several users repeatable.
    std::sort(users.begin(), users.end());
    pc.user = users.front();
    pcs_.push_back(pc);
  }
  fs::create_directories(p_);
  // A small drive left mounted by a run that was stopped.
  mounted_ = MountPoint(p_);
  // The baseline is written once, while the prefix is still fresh. Written again after a history,
  // it would list that history's files, and Reset would keep them.
  for (const Pc& pc : pcs_)
    if (!IsFile(pc.prefix / ".office-baseline")) WriteBaseline(pc);
}

// Lists files and folders below drive_c as sorted relative paths, using a stack of folders still
// to be read. A skipped folder is not entered, so its contents stay out as well. Reset,
// WriteBaseline and Observe all depend on this list, so a change to what is skipped affects all
// three.
std::vector<std::string> World::Walk(const Pc& pc) const {
  std::set<std::string> skipped(std::begin(kWindowsOwn), std::end(kWindowsOwn));
  for (const char* own : kUsersOwn) skipped.insert("users/" + pc.user + "/" + own);
  std::vector<std::string> found;
  std::vector<fs::path> folders = {pc.DriveC()};
  while (!folders.empty()) {
    const fs::path folder = folders.back();
    folders.pop_back();
    std::error_code error;
    std::vector<fs::path> children;
    for (const auto& entry : fs::directory_iterator(folder, error)) children.push_back(entry.path());
    std::sort(children.begin(), children.end());
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
      const std::string rel = fs::relative(*child, pc.DriveC()).generic_string();
      // symlink_status looks at the link itself. Wine can link a user's folders to the Linux home,
      // and following such a link would let Reset delete files outside the prefix.
      const fs::file_status status = fs::symlink_status(*child, error);
      if (skipped.count(rel) || fs::is_symlink(status)) continue;
      found.push_back(rel);
      if (fs::is_directory(status)) folders.push_back(*child);
    }
  }
  // Sorting puts a folder before what it contains: "Bilder" comes before "Bilder/Firma".
  std::sort(found.begin(), found.end());
  return found;
}

// One path per line, the form in which Reset reads it back.
void World::WriteBaseline(const Pc& pc) const {
  std::string list;
  for (const std::string& rel : Walk(pc)) list += rel + "\n";
  WriteBytes(pc.prefix / ".office-baseline", list);
}

// Empties and unmounts a small drive. A P: that is a plain folder keeps its contents.
World::~World() { MountDriveP(false); }

// Removes the entries but not the folder itself, which may be a mount point.
void World::ClearDriveP() {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(p_, error)) fs::remove_all(entry.path(), error);
}

// Acts only on a change: a small drive that is already mounted is kept for the next small plan,
// and a plain folder stays as it is. mounted_ changes after the command has succeeded, so it still
// tells the truth when one throws.
void World::MountDriveP(bool small) {
  if (mounted_ && !small) {
    ClearDriveP();
    if (!Command({"umount", p_.string()}))
      throw std::runtime_error("cannot unmount the small drive P: at " + p_.string());
    mounted_ = false;
  }
  if (small && !mounted_) {
    // A file system of its own: free space is what P: says it has left.
    if (geteuid() != 0) throw std::runtime_error("a history on a small drive P: mounts a tmpfs, which needs root");
    if (!Command({"mount", "-t", "tmpfs", "-o", "size=" + std::to_string(kSmallDriveMegabytes) + "m", "office-p",
                  p_.string()}))
      throw std::runtime_error("cannot mount a small drive P: at " + p_.string());
    mounted_ = true;
  }
}

// Must be called before the first Run or office write, since it sets the plan, the clock and the
// installed files. No process of an earlier run should still be writing here.
void World::Reset(const WorldPlan& plan) {
  for (const Pc& pc : pcs_) {
    std::set<std::string> baseline;
    std::ifstream in(pc.prefix / ".office-baseline");
    for (std::string line; std::getline(in, line);) baseline.insert(line);
    // What is not Wine's own was written by a history; a folder of Wine's
    // own may hold such things too.
    for (const std::string& rel : Walk(pc)) {
      // When a folder is removed, its contents later in the list are already gone; remove_all
      // accepts a path that does not exist.
      if (baseline.count(rel)) continue;
      std::error_code error;
      fs::remove_all(pc.DriveC() / rel, error);
    }
  }
  // Cleared before mounting, because a mount on top would only hide old files, and they would show
  // again after the unmount.
  ClearDriveP();
  MountDriveP(plan.smallDriveP);
  std::error_code error;
  fs::remove_all(runsFolder_, error);
  fs::create_directories(runsFolder_);
  plan_ = plan;
  // The last history left the clock hours ahead. It starts again from now, before Install stamps
  // its first file.
  clock_ = Now();
  Install(plan);
}

// Moves the clock without touching a file; the next Stamp uses the new hour.
void World::NextHour() {
  clock_ += 3600;
  // Real times: the next write must be newer than the last beyond the two
  // seconds robocopy allows a cloud drive's times.
  if (realTimes_) std::this_thread::sleep_for(kRealTimeStep);
}

// Each stamped file is a minute later than the one before: a clock at 10:00 gives 10:01, then
// 10:02. The max takes over when real time has passed the clock, for example after long runs.
void World::Stamp(const fs::path& file) {
  if (realTimes_) return;
  clock_ = std::max(clock_, Now()) + 60;
  SetWriteTime(file, clock_);
}

// The time must be set last, as writing the bytes sets it to the present.
void World::OfficeWrite(const fs::path& file, const std::string& bytes) {
  WriteBytes(file, bytes);
  Stamp(file);
}

// Reset must have emptied the drives and set the clock. P: gets nothing here: the clients' data
// starts on PC1's drive C.
void World::Install(const WorldPlan& plan) {
  // PC1 holds the installation; PC2 and PC3 have the register PC1 had
  // before the migration, and settings of their own users.
  std::string reg;
  // The register has one section per client, such as "[Firma]" with the path
  // "C:\Voro4000Data\Firma". The name is converted to ANSI, as the comparison in Office.cpp
  // expects.
  for (const Client& c : plan.clients)
    reg += "[" + Utf8ToAnsi(c.name) + "]\r\nVoroIniPfad=C:\\Voro4000Data\\" + c.folder + "\r\n";
  const std::string active = "[Mandant]\r\naktiv=" + Utf8ToAnsi(plan.clients.front().name) + "\r\n";
  for (const Pc& pc : pcs_) {
    fs::create_directories(pc.ProgramFolder());
    fs::copy_file(shiftra_, pc.ProgramFolder() / "Shiftra.exe", fs::copy_options::overwrite_existing);
    OfficeWrite(pc.Register(), reg);
    OfficeWrite(pc.Settings() / "AktMandant.fen", active);
    for (const Client& c : plan.clients) {
      // The file name keeps the UTF-8 name, unlike the ANSI text inside the files. EditSettings in
      // Office.cpp builds the same name, so the two must change together.
      const fs::path settings = pc.Settings() / ("VoroAppData_" + c.name + ".fen");
      // The printer line carries the computer name, so the settings of PC2 and PC3 differ and a
      // mix-up shows in the contents.
      if (pc.number != 1) {
        OfficeWrite(settings, "[Allgemein]\r\nSchreibeLog=1\r\nDrucker=Drucker " + pc.name + "\r\n");
        continue;
      }
      const fs::path data = pc.DataRoot() / c.folder;
      std::string filler;
      for (int line = 0; line < 40; ++line) filler += "Satz " + std::to_string(line) + " " + c.folder + "\r\n";
      OfficeWrite(data / "Stammdaten" / "Doku.3db", "Doku " + c.folder + "\r\n" + filler);
      OfficeWrite(data / "Stammdaten" / "Projekt.3db", "Projekt " + c.folder + "\r\n" + filler + filler);
      // Comparing addresses finds the first client, which works because c is a reference into
      // plan.clients and not a copy.
      if (plan.smallDriveP && &c == &plan.clients.front()) {
        std::string archive;
        // The loop below adds this line until the text reaches 20 << 20 = 20971520 bytes,
        // overshooting by less than one line.
        const std::string line = "Archiv " + c.folder + " 2019, Belege und Scans\r\n";
        while (archive.size() < static_cast<size_t>(kArchiveMegabytes) << 20) archive += line;
        OfficeWrite(data / "Dokumente" / "Archiv 2019.zip", archive);
      }
      for (int d = 0; d < plan.documents; ++d)
        OfficeWrite(data / "Dokumente" / ("Brief" + std::to_string(d + 1) + ".txt"),
                    "Brief " + std::to_string(d + 1) + " an " + c.folder + "\r\n");
      // The same folder as the Linux path below, but as Windows names it, since the settings file
      // stores it that way.
      const std::string images = "C:\\Bilder\\" + c.folder + "\\";
      OfficeWrite(pc.DriveC() / "Bilder" / c.folder / "logo.png", kTinyPng + c.folder);
      OfficeWrite(pc.DriveC() / "Bilder" / c.folder / "fuss.png", kTinyPng + c.folder + " Fuss");
      OfficeWrite(settings, "[Allgemein]\r\nSchreibeLog=0\r\n[Logo1]\r\nPfad=" + images +
                                "logo.png\r\n[FussLogo1]\r\nPfad=" + images + "fuss.png\r\n");
    }
  }
}

// Finds processes by the WINEPREFIX in their environment rather than by parent, since Wine's
// processes need not be children of the simulator. This also keeps the three PCs apart.
std::vector<std::string> World::Lingering(const Pc& pc) const {
  const std::string prefix = "WINEPREFIX=" + pc.prefix.string();
  std::vector<std::string> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    // Entries of /proc that are not all digits are not processes, and std::stoi would throw on
    // them.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const int pid = std::stoi(name);
    if (!HasEntry(ReadProc(pid, "environ"), prefix)) continue;
    std::string command = ReadProc(pid, "cmdline");
    std::replace(command.begin(), command.end(), '\0', ' ');
    const std::string lower = Lower(command);
    // Compared in lower case, because a Windows command line may spell a program's name in any
    // case.
    if (lower.find("robocopy.exe") != std::string::npos || lower.find("shiftra.exe") != std::string::npos)
      found.push_back(name + " " + command);
  }
  std::sort(found.begin(), found.end());
  return found;
}

bool World::RobocopyRunning(const Pc& pc) const {
  for (const std::string& process : Lingering(pc))
    if (Lower(process).find("robocopy.exe") != std::string::npos) return true;
  return false;
}

std::vector<std::string> World::RobocopyLogs(const Pc& pc) const {
  std::vector<std::string> logs;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(p_ / "Temp" / "Shiftra", error)) {
    const std::string name = entry.path().filename().string();
    const std::string tail = " robocopy.txt";
    // The space after the computer name keeps "BUERO1" from matching "BUERO10". The size check
    // comes before the subtraction, which would wrap around for a shorter name.
    if (name.compare(0, pc.name.size() + 1, pc.name + " ") == 0 && name.size() > tail.size() &&
        name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
      logs.push_back(name);
  }
  // CopiedFiles searches this list with binary_search, which needs it sorted.
  std::sort(logs.begin(), logs.end());
  return logs;
}

// Sums over the logs that are new since logsBefore: with one old log and two new ones showing 3
// and 1 copied files, the result is 4.
int World::CopiedFiles(const Pc& pc, const std::vector<std::string>& logsBefore) const {
  int files = 0;
  for (const std::string& log : RobocopyLogs(pc)) {
    if (std::binary_search(logsBefore.begin(), logsBefore.end(), log)) continue;
    files += FilesCopiedIn(ReadBytes(p_ / "Temp" / "Shiftra" / log));
  }
  return files;
}

// Starts the program in a child process, polls until it ends or is killed, waits for its remaining
// processes and then reads the report. The run number is part of the file names and is not set
// back by Reset.
RunOutcome World::Run(const Pc& pc, const std::vector<std::string>& arguments, const KillPoint& kill) {
  ++runs_;
  const std::string stem = pc.name + "-" + std::to_string(runs_);
  const fs::path copy = runsFolder_ / (stem + ".txt"), output = runsFolder_ / (stem + ".out");
  std::error_code error;
  fs::remove(copy, error);
  // Taken before the fork, so that logs of earlier runs do not count towards the kill point.
  const std::vector<std::string> logsBefore = RobocopyLogs(pc);
  std::vector<std::string> argv = {"wine", "C:\\Tarvos\\Voro\\Shiftra.exe"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  argv.push_back("/bericht:" + WindowsPath(copy));
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);

  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // Set in the child after the fork, so the simulator's own environment stays unchanged and the
    // next run starts from it again.
    setenv("WINEPREFIX", pc.prefix.c_str(), 1);
    for (const char* hook : kRobocopyHooks) unsetenv(hook);
    // The default of -1 matches neither condition, so a run without a kill point copies at normal
    // speed.
    if (kill.files == 0) setenv("FENTEST_ROBOCOPY_DELAY_MS", kFirstCopyWaits, 1);
    if (kill.files > 0) setenv("FENTEST_ROBOCOPY_FILE_DELAY_MS", kEachFileWaits, 1);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
      // Output and errors share one file, which supplies the message when the run leaves no
      // report.
      dup2(out, 1);
      dup2(out, 2);
      close(out);
    }
    execvp("wine", args.data());
    _exit(127);
  }

  RunOutcome outcome;
  const auto started = std::chrono::steady_clock::now();
  int status = 0;
  for (;;) {
    // WNOHANG returns at once while the child is still running, leaving the loop free to watch the
    // kill point and the time limit. After a kill the loop goes on until the child has been
    // collected.
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (kill.files >= 0 && !outcome.killed) {
      const bool reached = kill.files == 0 ? RobocopyRunning(pc) : CopiedFiles(pc, logsBefore) >= kill.files;
      if (reached) {
        ::kill(child, SIGKILL);
        outcome.killed = true;
      }
    }
    // Also ends a run whose kill point is never reached.
    if (!outcome.killed && std::chrono::steady_clock::now() - started > kRunLimit) {
      ::kill(child, SIGKILL);
      outcome.killed = outcome.hung = true;
    }
    std::this_thread::sleep_for(kPoll);
  }
  // A child may exit by itself just before the signal arrives. It still counts as killed, and its
  // code stays -1.
  if (WIFEXITED(status) && !outcome.killed) {
    outcome.code = WEXITSTATUS(status);
    outcome.killMissed = kill.files >= 0;
  }
  // Wine ends what the killed run started (robocopy in its job) once it has
  // seen the run end: the next action must not meet it.
  for (auto waited = std::chrono::steady_clock::now();;) {
    // Done after ordinary runs too. What is still there at the time limit stays in the outcome for
    // the caller to judge.
    outcome.lingering = Lingering(pc);
    if (outcome.lingering.empty() || std::chrono::steady_clock::now() - waited > kGoneLimit) break;
    std::this_thread::sleep_for(kPoll);
  }
  const std::string report = ReadBytes(copy);
  outcome.message = ReportValue(report, "Ergebnis: ", true);
  outcome.pcInReport = ReportValue(report, "PC: ", false);
  // A run that left no report copy: what it or Wine said instead.
  if (outcome.message.empty() && !outcome.killed) {
    std::string said = ReadBytes(output);
    // Output of nothing but blanks gives npos here, which erases it all and leads to "none".
    said.erase(0, said.find_first_not_of(" \r\n"));
    outcome.message = "(no report; its output: " + (said.empty() ? std::string("none") : said) + ")";
  }
  return outcome;
}

// Reads each listed file in full, for its size, fingerprint and tokens. PCs come before P:, each
// in sorted order, which fixes the order of the keys under a token.
Observation World::Observe() const {
  Observation seen;
  auto add = [&](const std::string& key, const fs::path& path) {
    std::error_code error;
    FileState state;
    state.folder = fs::is_directory(fs::symlink_status(path, error));
    if (!state.folder) {
      const std::string bytes = ReadBytes(path);
      state.size = bytes.size();
      state.fingerprint = Fingerprint(bytes);
      for (const std::string& token : TokensIn(bytes)) {
        std::vector<std::string>& keys = seen.tokens[token];
        // A token found twice in one file is listed once. Looking at the last key is enough,
        // because files are added one after another.
        if (keys.empty() || keys.back() != key) keys.push_back(key);
      }
    }
    seen.entries[key] = state;
  };
  for (const Pc& pc : pcs_)
    for (const std::string& rel : Walk(pc)) add("PC" + std::to_string(pc.number) + "/" + rel, pc.DriveC() / rel);
  std::error_code error;
  std::vector<fs::path> onP;
  // The iterator does not enter linked folders by default, and the check below leaves out the
  // links themselves.
  for (fs::recursive_directory_iterator it(p_, error), end; it != end; it.increment(error)) {
    if (error) break;
    if (!it->is_symlink(error)) onP.push_back(it->path());
  }
  std::sort(onP.begin(), onP.end());
  for (const fs::path& path : onP) add("P/" + fs::relative(path, p_).generic_string(), path);
  return seen;
}

// "PC2/Bilder/logo.png" becomes "PC2 C:\Bilder\logo.png", while a key on P: loses its drive part
// to "P:\".
std::string World::Show(const std::string& key) {
  const size_t slash = key.find('/');
  std::string below = key.substr(slash + 1);
  std::replace(below.begin(), below.end(), '/', '\\');
  const std::string drive = key.substr(0, slash);
  return drive == "P" ? "P:\\" + below : drive + " C:\\" + below;
}

bool World::Live(const std::string& key) const {
  auto starts = [&](const std::string& text, const std::string& head) {
    return text.compare(0, head.size(), head) == 0;
  };
  // On P: everything counts except what lies below Temp/Shiftra, so "P/Temp/Mandanten.ini" is
  // live.
  if (starts(key, "P/")) return !starts(key, "P/Temp/Shiftra/");
  const size_t slash = key.find('/');
  if (slash == std::string::npos) return false;
  const std::string rel = key.substr(slash + 1);
  // In "PC2/..." the slash is at 3, so one character from position 2 is read: the number 2. Keys
  // must have this form, as std::stoi throws on anything else.
  const Pc& owner = pc(std::stoi(key.substr(2, slash - 2)));
  return rel == "Tarvos/Voro/Mandanten.ini" || starts(rel, "Voro4000Data/") || starts(rel, "Bilder/") ||
         starts(rel, "pTarvosSynch/") || starts(rel, "users/" + owner.user + "/AppData/Roaming/Voro/");
}

// The reverse of the keys that Observe builds. It does not check that the file exists.
fs::path World::PathOf(const std::string& key) const {
  const size_t slash = key.find('/');
  const std::string drive = key.substr(0, slash), rel = key.substr(slash + 1);
  if (drive == "P") return p_ / rel;
  return pc(std::stoi(drive.substr(2))).DriveC() / rel;
}

}  // namespace office
