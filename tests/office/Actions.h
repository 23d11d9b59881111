// What happens in the office, one action at a time: a run of the real
// Shiftra.exe on a PC, or a piece of office work between runs. An action
// is abstract (client 1, its second document); the world resolves it when
// it happens, so that a history still means something after the shrinker
// took actions out of it. Each action has a one-line text form, which the
// regression rows are written in.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace office {

enum class Verb {
  // runs
  Master,       // /master on PC1
  MasterAgain,  // p:\Temp\Mandanten.ini deleted, then /master ("Umstellung wiederholen")
  Follow,       // /folge /einstellungen:ja|nein, also as a logon task repeats it
  Check,        // /pruefen /master|/folge
  Undo,         // /rueckgaengig [/geaenderte:zurueck]
  // office work, each write carrying the action's token
  GrowOnP,       // a database on P: grows
  ChangeOnP,     // a database on P: is rewritten
  EditDocOnP,    // a document on P: is changed
  AddDocOnP,     // a document is added on P:
  DeleteDocOnP,  // a document on P: is deleted
  WorkOnC,       // the master PC works on its C: data (until its own follow run)
  EditSettings,  // a user's settings file of a client on a PC
  WorkInSync,    // a database in c:\pTarvosSynch on a PC
};

struct Action {
  Verb verb = Verb::Master;
  int pc = 1;                // 1..3
  bool fetch = true;         // Follow, Check of a follow run: /einstellungen:ja
  bool master = false;       // Check: of a master run
  bool changedBack = false;  // Undo: /geaenderte:zurueck
  int killAfter = -1;        // runs: killed after this many copied files; -1: not killed
  int client = 0;            // office work: index into the history's clients
  bool database = true;      // WorkOnC: a database, else a document
  int item = 0;              // database (0 Doku.3db, 1 Projekt.3db) or document index
  int token = 0;             // office work that writes: its token's number
};

bool IsRun(const Action& action);
bool Killed(const Action& action);

std::string Format(const Action& action);
// False, with the reason, for a line that is no action.
bool Parse(const std::string& text, Action& action, std::string& error);
// Actions joined by "; ", and back.
std::string FormatList(const std::vector<Action>& actions);
bool ParseList(const std::string& text, std::vector<Action>& actions, std::string& error);

// The random history of a seed: 8 to 15 actions, for an installation of
// `clients` clients.
std::vector<Action> Generate(std::uint64_t seed, int clients);

}  // namespace office
