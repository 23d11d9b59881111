/*
 * Plays a list of actions against a freshly reset world and collects every broken invariant in one
 * HistoryResult. Run sends each action through DoAction, which either does office work or starts a
 * command, and then calls Settle to drive each PC to a finished state. All commands go through
 * RunChecked, which observes the world before and after the run and compares the two. The members
 * place_ and label_ say where a violation happened, so they must be set before RunChecked is
 * called; fetch_ and masterFinished_ carry what the actions did over into the settling.
 */
#include "tests/office/History.h"

#include <ostream>
#include <stdexcept>

#include "tests/office/Files.h"
#include "tests/office/Office.h"

namespace office {

namespace {

// The user name each PC's runs are given (the folder p:\pTarvosSynch\<name>).
const char* const kUserNames[] = {"", "anna", "bert", "cora"};

// A stop that needs a person says what to do; the simulator does it.
const char kFinishTheMaster[] = "MASTER PC die Umstellung zu Ende f\xC3\xBChren";
// Compared with the start of a message: a master run that stops with this counts as finished when
// settling.
const char kMasterFinishedAlready[] = "Eine zweite Umstellung ist nicht m\xC3\xB6glich!";
// Compared with the start of a message: it decides which check a follow run with exit 0 gets.
const char kSetUpAlready[] = "Dieser PC ist schon eingerichtet";

constexpr size_t kShownChanges = 6;

std::string FirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  line.erase(line.find_last_not_of(" \r") + 1);
  // A longer line is cut to 137 bytes plus the dots, 140 in all.
  return line.size() > 140 ? line.substr(0, 137) + "..." : line;
}

// A message without its figures (sizes, times, codes), to tell one stop
// from another.
std::string Gist(const std::string& message) {
  std::string gist;
  for (char c : FirstLine(message)) {
    const bool digit = c >= '0' && c <= '9';
    // A run of digits becomes a single N: "12:30, 4096 Bytes" gives "N:N, N Bytes". Stops that
    // differ only in figures thus get the same cause.
    if (!digit || gist.empty() || gist.back() != 'N') gist += digit ? 'N' : c;
  }
  return gist.size() > 60 ? gist.substr(0, 60) : gist;
}

std::string Listed(const std::vector<std::string>& lines) {
  std::string text;
  // With eight lines the first six are shown, followed by "; and 2 more".
  for (size_t i = 0; i < lines.size() && i < kShownChanges; ++i) text += (i ? "; " : "") + lines[i];
  if (lines.size() > kShownChanges) text += "; and " + std::to_string(lines.size() - kShownChanges) + " more";
  return text;
}

}  // namespace

void HistoryResult::Count(const Violation& v) {
  switch (v.invariant) {
    case Invariant::Lost:
      // Lost adds up tokens; the other kinds count one per violation, whatever its v.count says.
      lost += v.count;
      break;
    case Invariant::Blocked:
      ++blocked;
      break;
    case Invariant::ExitOneChanged:
      ++exitOneChanged;
      break;
    case Invariant::NotIdempotent:
      ++notIdempotent;
      break;
    default:
      ++other;
      break;
  }
  violations.push_back(v);
}

void HistoryRunner::Say(const std::string& line) {
  // Quiet silences violations as well; they still reach the caller through result_.
  if (!quiet_) out_ << line << std::endl;
}

void HistoryRunner::Violated(Invariant invariant, const std::string& evidence, int count,
                             const std::string& cause) {
  Violation v;
  v.invariant = invariant;
  // Place and label come from the members, so a violation is charged to whichever run set them
  // last.
  v.action = place_;
  v.actionText = label_;
  v.evidence = evidence;
  v.cause = cause;
  v.count = count;
  result_.Count(v);
  Say("     VIOLATION seed " + std::to_string(seed_) + ", " +
      (place_ ? "action " + std::to_string(place_) : std::string("settling")) + " (" + label_ +
      "): " + NameOf(invariant) + ": " + evidence);
}

HistoryResult HistoryRunner::Run(std::uint64_t seed, const std::vector<Action>& actions, bool quiet) {
  quiet_ = quiet;
  seed_ = seed;
  // The runner can be used for several histories, so whatever an earlier one left is cleared
  // first.
  result_ = HistoryResult();
  masterFinished_ = false;
  // A PC that never gets a follow action is settled with its settings fetched.
  for (bool& f : fetch_) f = true;
  const int runsBefore = world_.runs();
  const WorldPlan plan = PlanFor(seed);
  world_.Reset(plan);
  std::string clients;
  for (const Client& c : plan.clients) clients += (clients.empty() ? "" : ", ") + c.name;
  Say("history seed " + std::to_string(seed) + " (" + clients + "; " + std::to_string(plan.documents) +
      " documents each" +
      (plan.smallDriveP ? "; P: of " + std::to_string(kSmallDriveMegabytes) + " MB, an archive of " +
                              std::to_string(kArchiveMegabytes) + " MB"
                        : std::string()) +
      "): " + std::to_string(actions.size()) + " actions");
  for (size_t i = 0; i < actions.size(); ++i) {
    place_ = static_cast<int>(i) + 1;
    label_ = Format(actions[i]);
    DoAction(actions[i]);
  }
  place_ = 0;
  Settle();
  // The difference counts this history's runs, those of the settling included.
  result_.runs = world_.runs() - runsBefore;
  return result_;
}

void HistoryRunner::DoAction(const Action& a) {
  const std::string head = "  " + std::to_string(place_) + ". " + label_;
  if (!IsRun(a)) {
    // Office work is done without any check, since the invariants judge only what a run does.
    Say(head + ": " + DoOfficeWork(world_, a, seed_).what);
    return;
  }
  if (a.verb == Verb::MasterAgain) {
    // The guide's "Umstellung wiederholen": the mark deleted on P:, then the
    // master again on the same PC.
    std::error_code error;
    // The error is ignored on purpose of the call's form: without a mark to delete, the master
    // simply runs.
    fs::remove(world_.P() / "Temp" / "Mandanten.ini", error);
  }
  // The last choice made for this PC is the one Settle repeats, so that settling does not ask for
  // something else.
  if (a.verb == Verb::Follow) fetch_[a.pc] = a.fetch;
  // MasterAgain falls through to Master; the two differ only in the deleted mark.
  const Command command = a.verb == Verb::Follow  ? Command::Follow
                          : a.verb == Verb::Check ? Command::Check
                          : a.verb == Verb::Undo  ? Command::Undo
                                                  : Command::Master;
  RunChecked(a.pc, command, a, head);
}

HistoryRunner::Step HistoryRunner::RunChecked(int pcNumber, Command command, const Action& a,
                                              const std::string& label) {
  const Pc& pc = world_.pc(pcNumber);
  const std::string user = std::string("/benutzer:") + kUserNames[pcNumber];
  const std::string settings = a.fetch ? "/einstellungen:ja" : "/einstellungen:nein";
  std::vector<std::string> arguments;
  switch (command) {
    case Command::Master:
      arguments = {"/master", user, "/still"};
      break;
    case Command::Follow:
      arguments = {"/folge", user, settings, "/still"};
      break;
    case Command::Check:
      arguments = a.master ? std::vector<std::string>{"/pruefen", "/master", user, "/still"}
                           : std::vector<std::string>{"/pruefen", "/folge", user, settings, "/still"};
      break;
    case Command::Undo:
      arguments = {"/rueckgaengig", "/still"};
      // Goes between "/rueckgaengig" and "/still".
      if (a.changedBack) arguments.insert(arguments.begin() + 1, "/geaenderte:zurueck");
      break;
  }
  KillPoint kill;
  kill.files = a.killAfter;
  Step step;
  // The observations must enclose the run directly: anything that changed the world in between
  // would be blamed on the run.
  step.before = world_.Observe();
  step.outcome = world_.Run(pc, arguments, kill);
  step.after = world_.Observe();
  const RunOutcome& o = step.outcome;
  std::string said = o.hung     ? "never ended, killed"
                     : o.killed ? "killed after " + std::to_string(a.killAfter) + " copied files"
                                : std::to_string(o.code) + (o.killMissed ? " (ended before its kill point)" : "");
  if (!o.message.empty()) said += ": " + FirstLine(o.message);
  Say(label + " -> " + said);
  // A wrong computer name is a fault of the setup, not of the program under test, and own traces
  // are recognised by that name; so the whole history is abandoned instead of noting a violation.
  if (o.code >= 0 && !o.pcInReport.empty() && o.pcInReport != pc.name)
    throw std::runtime_error(pc.name + " names itself " + o.pcInReport +
                             " in its report: its computer name is not set (start through scripts/simulate.sh)");

  // Checked after every run, whatever its exit code, killed runs included.
  const std::vector<LostToken> lost = LostTokens(world_, pc, step.before, step.after);
  if (!lost.empty()) {
    std::vector<std::string> lines;
    for (const LostToken& t : lost) lines.push_back(t.text);
    // Where the office's work was tells one fault from another.
    Violated(Invariant::Lost, Listed(lines), static_cast<int>(lost.size()), lost.front().place);
  }
  const bool checkOnly = command == Command::Check;
  // A killed check is left out, as its traces need not be gone; exit 1 is held to this rule for
  // every command.
  if (o.code == 1 || (checkOnly && !o.killed)) {
    // A check-only run leaves no trace at all; a run that did not start
    // only its own.
    const std::vector<std::string> changes =
        Changes(world_, step.before, step.after, {}, checkOnly ? nullptr : &pc);
    if (!changes.empty())
      Violated(Invariant::ExitOneChanged, "exit " + std::to_string(o.code) + ", yet " + Listed(changes),
               static_cast<int>(changes.size()));
  }
  // sizeof counts the closing zero byte, hence the -1. A message shorter than the text compares as
  // unequal.
  const bool setUpAlready = o.message.compare(0, sizeof kSetUpAlready - 1, kSetUpAlready) == 0;
  if (command == Command::Follow && o.code == 0 && setUpAlready) {
    // It takes nothing: the PC keeps the work done on it since it was set up.
    const std::vector<std::string> changes = Changes(world_, step.before, step.after, {}, &pc);
    if (!changes.empty())
      Violated(Invariant::NotIdempotent, "set up already, yet " + Listed(changes),
               static_cast<int>(changes.size()));
  } else if (command == Command::Follow && o.code == 0) {
    // Only a follow run that really took something is compared with P:; one that was set up
    // already may rightly differ from it by now.
    const std::vector<std::string> differ = FollowDifferences(world_, pc, a.fetch, step.before, step.after);
    if (!differ.empty())
      Violated(Invariant::FollowDiffers, "exit 0, yet " + Listed(differ), static_cast<int>(differ.size()));
  }
  if (o.hung) Violated(Invariant::Blocked, "the run did not end within 3 minutes");
  if (!o.lingering.empty()) Violated(Invariant::RobocopyLeft, "still running: " + Listed(o.lingering));
  // Spares Settle the master run on PC1.
  if (command == Command::Master && o.code == 0) masterFinished_ = true;
  return step;
}

bool HistoryRunner::Drive(int pcNumber, bool master) {
  Action command;
  command.verb = master ? Verb::Master : Verb::Follow;
  command.pc = pcNumber;
  command.fetch = fetch_[pcNumber];
  std::string last, cause;
  int code = -1;
  for (int tries = 0; tries < 3; ++tries) {
    label_ = "settle " + Format(command);
    const Step step = RunChecked(pcNumber, master ? Command::Master : Command::Follow, command, "  " + label_);
    code = step.outcome.code;
    if (code == 0) return true;
    // Both start from this try's message; `cause` is replaced below only if the master run asked
    // for fails as well.
    last = cause = step.outcome.message;
    // This stop comes with an exit code other than 0, yet it means the master's work is done.
    if (master && last.compare(0, sizeof kMasterFinishedAlready - 1, kMasterFinishedAlready) == 0) {
      masterFinished_ = true;
      return true;
    }
    // Does what the person would do, then lets the loop try the PC's own command again.
    if (last.find(kFinishTheMaster) != std::string::npos) {
      Action finish;
      finish.verb = Verb::Master;
      finish.pc = 1;
      label_ = "settle master PC1, as the stop says";
      const Step done = RunChecked(1, Command::Master, finish, "  " + label_);
      // What keeps the master from finishing keeps this PC too.
      if (done.outcome.code != 0) cause = done.outcome.message;
    }
  }
  // The master run may have changed the label, so it is set back before the violation is noted.
  label_ = "settle " + Format(command);
  std::string evidence = world_.pc(pcNumber).name + ": \"" + Format(command) + "\" three times, last exit " +
                         std::to_string(code) + ": " + FirstLine(last);
  if (cause != last) evidence += "; the master on PC1, as the stop says, stops with: " + FirstLine(cause);
  // The evidence keeps the full figures for the reader, while the cause drops them so that equal
  // faults compare equal.
  Violated(Invariant::Blocked, evidence, 1, Gist(cause));
  return false;
}

void HistoryRunner::Settle() {
  for (int n = 1; n <= 3; ++n) {
    // If the master does not get through, PC1's follow is skipped; PC2 and PC3 are still tried.
    if (n == 1 && !masterFinished_ && !Drive(1, true)) continue;
    if (!Drive(n, false)) continue;
    Action again;
    again.verb = Verb::Follow;
    again.pc = n;
    again.fetch = fetch_[n];
    label_ = "settle " + Format(again) + " once more";
    // Drive has just returned true, so this second follow run should find nothing left to do.
    const Step step = RunChecked(n, Command::Follow, again, "  " + label_);
    const Pc& pc = world_.pc(n);
    std::vector<std::string> changes =
        Changes(world_, step.before, step.after, {"PC" + std::to_string(n) + "/", "P/"}, &pc);
    // An exit code other than 0 is a violation even when no file changed, and is listed first.
    if (step.outcome.code != 0) changes.insert(changes.begin(), "exit " + std::to_string(step.outcome.code));
    if (!changes.empty())
      Violated(Invariant::NotIdempotent, pc.name + ": " + Listed(changes), static_cast<int>(changes.size()));
  }
}

}  // namespace office
