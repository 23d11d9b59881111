/*
 * Turns actions into one-line texts and back, and draws random histories of them from a seed. One
 * table ties each verb to its word and to a shape, the pattern of words that follow it; Format and
 * Parse both switch on that shape, so a changed pattern has to be changed in both. Generate picks
 * actions by weights that depend on what the earlier ones are believed to have achieved. The order
 * of its random draws is part of the result: one draw more or less can change the rest of a seed's
 * history.
 */
#include "tests/office/Actions.h"

#include <sstream>

#include "tests/office/Random.h"

namespace office {

namespace {

// What follows a verb in an action's text.
enum class Shape {
  Run,       // PC [kill:N]
  Follow,    // PC ja|nein [kill:N]
  Check,     // PC master|folge [ja|nein]
  Undo,      // PC [zurueck]
  Database,  // cN doku|projekt #T
  Document,  // cN dN #T
  Client,    // cN #T
  Delete,    // cN dN
  OnC,       // PC cN doku|projekt|dN #T
  Settings,  // PC cN #T
  Sync,      // PC cN doku|projekt #T
};

// `name` must be a single word without spaces, because Parse splits the text at white space and
// compares the first word with it.
struct VerbRow {
  Verb verb;
  const char* name;
  Shape shape;
};

const VerbRow kVerbs[] = {
    {Verb::Master, "master", Shape::Run},
    {Verb::MasterAgain, "master-again", Shape::Run},
    {Verb::Follow, "follow", Shape::Follow},
    {Verb::Check, "pruefen", Shape::Check},
    {Verb::Undo, "undo", Shape::Undo},
    {Verb::GrowOnP, "p-grow", Shape::Database},
    {Verb::ChangeOnP, "p-change", Shape::Database},
    {Verb::EditDocOnP, "p-doc-edit", Shape::Document},
    {Verb::AddDocOnP, "p-doc-add", Shape::Client},
    {Verb::DeleteDocOnP, "p-doc-delete", Shape::Delete},
    {Verb::WorkOnC, "c-work", Shape::OnC},
    {Verb::EditSettings, "settings", Shape::Settings},
    {Verb::WorkInSync, "sync", Shape::Sync},
};

const VerbRow& RowOf(Verb verb) {
  for (const VerbRow& row : kVerbs)
    if (row.verb == verb) return row;
  // Reached only by a verb that has no row in the table; it would be written as "master", so a new
  // verb needs its row.
  return kVerbs[0];
}

// The position is the value of Action::item: 0 for doku, 1 for projekt.
const char* const kDatabases[] = {"doku", "projekt"};

std::string Pc(int pc) { return "PC" + std::to_string(pc); }
std::string Client(int client) { return "c" + std::to_string(client); }
std::string Document(int item) { return "d" + std::to_string(item); }
std::string Token(int token) { return "#" + std::to_string(token); }

// One word of an action's text, read by its prefix.
bool Number(const std::string& word, const char* prefix, int& value) {
  const std::string p = prefix;
  // A bare prefix is refused: "kill:" fails, "kill:3" gives 3. As only digits may follow, a number
  // read from text can't be negative, and a kill that was read can't be mistaken for the -1 that
  // means none.
  if (word.compare(0, p.size(), p) != 0 || word.size() == p.size()) return false;
  for (size_t i = p.size(); i < word.size(); ++i)
    if (word[i] < '0' || word[i] > '9') return false;
  value = std::stoi(word.substr(p.size()));
  return true;
}

bool DatabaseWord(const std::string& word, int& item) {
  for (int i = 0; i < 2; ++i)
    if (word == kDatabases[i]) {
      item = i;
      return true;
    }
  return false;
}

}  // namespace

bool IsRun(const Action& action) {
  switch (action.verb) {
    case Verb::Master:
    case Verb::MasterAgain:
    case Verb::Follow:
    case Verb::Check:
    case Verb::Undo:
      return true;
    default:
      return false;
  }
}

// 0 counts as killed too: the run ends before it has copied a file.
bool Killed(const Action& action) { return action.killAfter >= 0; }

// Writes only the fields that the verb's shape has; whatever else is set in the action is lost and
// reads back as its default. Work on the second database of client 0 with token 5 becomes "c-work
// PC1 c0 projekt #5".
std::string Format(const Action& a) {
  const VerbRow& row = RowOf(a.verb);
  std::string text = row.name;
  const std::string kill = Killed(a) ? " kill:" + std::to_string(a.killAfter) : "";
  switch (row.shape) {
    case Shape::Run:
      return text + " " + Pc(a.pc) + kill;
    case Shape::Follow:
      return text + " " + Pc(a.pc) + (a.fetch ? " ja" : " nein") + kill;
    case Shape::Check:
      // The std::string makes the + a concatenation; two plain literals can't be added.
      return text + " " + Pc(a.pc) + (a.master ? " master" : std::string(" folge") + (a.fetch ? " ja" : " nein"));
    case Shape::Undo:
      return text + " " + Pc(a.pc) + (a.changedBack ? " zurueck" : "");
    case Shape::Database:
      // The mask keeps the index inside the two names: item 3 is written as projekt and reads back
      // as 1.
      return text + " " + Client(a.client) + " " + kDatabases[a.item & 1] + " " + Token(a.token);
    case Shape::Document:
      return text + " " + Client(a.client) + " " + Document(a.item) + " " + Token(a.token);
    case Shape::Client:
      return text + " " + Client(a.client) + " " + Token(a.token);
    case Shape::Delete:
      return text + " " + Client(a.client) + " " + Document(a.item);
    case Shape::OnC:
      return text + " " + Pc(a.pc) + " " + Client(a.client) + " " +
             (a.database ? std::string(kDatabases[a.item & 1]) : Document(a.item)) + " " + Token(a.token);
    case Shape::Settings:
      return text + " " + Pc(a.pc) + " " + Client(a.client) + " " + Token(a.token);
    case Shape::Sync:
      return text + " " + Pc(a.pc) + " " + Client(a.client) + " " + kDatabases[a.item & 1] + " " + Token(a.token);
  }
  return text;
}

// Reads into a local action and copies it out only at the end, so the caller's action is untouched
// on failure. A non-empty `error` is the sign of failure in every step below, which is why it is
// cleared first.
bool Parse(const std::string& text, Action& action, std::string& error) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  error.clear();
  if (words.empty()) {
    error = "empty action";
    return false;
  }
  const VerbRow* row = nullptr;
  for (const VerbRow& r : kVerbs)
    if (words[0] == r.name) row = &r;
  if (!row) {
    error = "unknown action \"" + words[0] + "\"";
    return false;
  }
  Action a;
  a.verb = row->verb;
  size_t next = 1;
  // Past the end this gives an empty word, so a missing word ends in an ordinary error message
  // instead of an access beyond the vector.
  auto word = [&]() -> std::string { return next < words.size() ? words[next++] : std::string(); };
  // Returns whether the text is still free of errors, so a chain with && stops at the first bad
  // word and keeps its message.
  auto take = [&](const char* prefix, int& value) {
    const std::string w = word();
    if (!Number(w, prefix, value)) error = "\"" + w + "\" is not " + prefix + "<number> in \"" + text + "\"";
    return error.empty();
  };
  auto optionalKill = [&] {
    if (next < words.size()) take("kill:", a.killAfter);
  };
  auto database = [&] {
    const std::string w = word();
    if (!DatabaseWord(w, a.item)) error = "\"" + w + "\" is not doku or projekt in \"" + text + "\"";
  };
  switch (row->shape) {
    case Shape::Run:
      if (take("PC", a.pc)) optionalKill();
      break;
    case Shape::Follow:
      if (take("PC", a.pc)) {
        const std::string answer = word();
        if (answer != "ja" && answer != "nein") error = "follow wants ja or nein: \"" + text + "\"";
        a.fetch = answer == "ja";
        // Without this check a bad word after a bad answer would replace the first message.
        if (error.empty()) optionalKill();
      }
      break;
    case Shape::Check:
      if (take("PC", a.pc)) {
        const std::string sequence = word();
        a.master = sequence == "master";
        if (!a.master && sequence != "folge") error = "pruefen wants master or folge: \"" + text + "\"";
        // The answer may be left out: "pruefen PC2 folge" reads as ja.
        if (!a.master) a.fetch = word() != "nein";
      }
      break;
    case Shape::Undo:
      if (take("PC", a.pc)) a.changedBack = word() == "zurueck";
      break;
    case Shape::Database:
      if (take("c", a.client)) database();
      if (error.empty()) take("#", a.token);
      break;
    case Shape::Document:
      if (take("c", a.client) && take("d", a.item)) take("#", a.token);
      break;
    case Shape::Client:
      if (take("c", a.client)) take("#", a.token);
      break;
    case Shape::Delete:
      if (take("c", a.client)) take("d", a.item);
      break;
    case Shape::OnC:
      if (take("PC", a.pc) && take("c", a.client)) {
        const std::string w = word();
        // "doku" also starts with the d of a document, but Number wants digits after it, so the
        // two forms can't be confused. Either one fills `item`.
        a.database = DatabaseWord(w, a.item);
        if (!a.database && !Number(w, "d", a.item)) error = "\"" + w + "\" is no database or document";
        if (error.empty()) take("#", a.token);
      }
      break;
    case Shape::Settings:
      if (take("PC", a.pc) && take("c", a.client)) take("#", a.token);
      break;
    case Shape::Sync:
      if (take("PC", a.pc) && take("c", a.client)) database();
      if (error.empty()) take("#", a.token);
      break;
  }
  // Shapes without a PC word keep the default 1 and pass this check.
  if (error.empty() && (a.pc < 1 || a.pc > 3)) error = "no PC" + std::to_string(a.pc) + " in the office";
  // Catches words beyond the shape, such as the token in "p-doc-delete c0 d1 #4".
  if (error.empty() && next < words.size()) error = "\"" + words[next] + "\" left over in \"" + text + "\"";
  if (!error.empty()) return false;
  action = a;
  return true;
}

std::string FormatList(const std::vector<Action>& actions) {
  std::string text;
  for (const Action& a : actions) text += (text.empty() ? "" : "; ") + Format(a);
  return text;
}

// Stops at the first bad action; `actions` then holds those read before it. Blank parts are
// skipped, so a trailing semicolon or an empty text is fine.
bool ParseList(const std::string& text, std::vector<Action>& actions, std::string& error) {
  actions.clear();
  size_t from = 0;
  while (from <= text.size()) {
    size_t cut = text.find(';', from);
    if (cut == std::string::npos) cut = text.size();
    const std::string part = text.substr(from, cut - from);
    if (part.find_first_not_of(' ') != std::string::npos) {
      Action a;
      if (!Parse(part, a, error)) return false;
      actions.push_back(a);
    }
    // For the last part this goes one past the text's size, which ends the loop.
    from = cut + 1;
  }
  return true;
}

namespace {

// What the generator believes has happened: enough to make a history that
// goes somewhere (a master before most follow runs, office work where
// there is something to work on), never enough to avoid the odd order.
struct Belief {
  bool masterDone = false;
  // Indexed by PC number, 1 to 3; slot 0 is unused.
  bool followed[4] = {false, false, false, false};
  // The file the office worked on last: work on one file from two places
  // (the master PC's C: and P:, a PC's databases and P:) is where a run
  // can lose one of the two.
  bool worked = false;
  int client = 0, item = 0;
  bool database = true;
};

// Goes by the verb, since Action::database has a meaning for WorkOnC only and is true by default,
// even for a document edit.
bool OnDatabase(const Action& a) {
  return a.verb == Verb::GrowOnP || a.verb == Verb::ChangeOnP || a.verb == Verb::WorkInSync ||
         (a.verb == Verb::WorkOnC && a.database);
}

// Indexes into the weights in Generate; kPicks must stay last, as it is their number. kWorkOnP
// stands for five verbs, chosen in a second draw.
enum Pick {
  kMaster,
  kMasterAgain,
  kFollow,
  kCheck,
  kUndo,
  kWorkOnP,
  kWorkOnC,
  kSettings,
  kSync,
  kPicks,
};

}  // namespace

std::vector<Action> Generate(std::uint64_t seed, int clients) {
  Random r(seed, 2);
  const int length = r.Between(8, 15);
  std::vector<Action> actions;
  Belief belief;
  int token = 0;
  // A killed run that someone starts again later: (due index, action).
  std::vector<std::pair<size_t, Action>> restarts;
  while (static_cast<int>(actions.size()) < length) {
    Action a;
    bool restarted = false;
    // A restart that is due goes before any new draw and is erased, so it happens once. One still
    // waiting when the history reaches its length is dropped.
    for (size_t i = 0; i < restarts.size(); ++i)
      if (restarts[i].first <= actions.size()) {
        a = restarts[i].second;
        restarts.erase(restarts.begin() + static_cast<long>(i));
        restarted = true;
        break;
      }
    if (!restarted) {
      std::vector<int> weights(kPicks, 0);
      // Kinds not named in a branch keep weight 0. Before a master run is done, kMaster has 10 of
      // 21; afterwards kFollow has 10 of 37 and kMaster only 1.
      if (!belief.masterDone) {
        weights[kMaster] = 10;
        weights[kWorkOnC] = 4;
        weights[kSettings] = 2;
        weights[kCheck] = 2;
        weights[kFollow] = 2;
        weights[kUndo] = 1;
      } else {
        weights[kFollow] = 10;
        weights[kMasterAgain] = 3;
        weights[kMaster] = 1;
        weights[kCheck] = 2;
        weights[kUndo] = 2;
        weights[kWorkOnP] = 8;
        weights[kWorkOnC] = 3;
        weights[kSettings] = 4;
        weights[kSync] = 4;
      }
      const int pick = r.Weighted(weights);
      // Most work lands on the first client: two writes to one file are
      // where a run can lose one of them.
      a.client = r.Chance(50) ? 0 : r.Below(clients);
      switch (pick) {
        case kMaster:
        case kMasterAgain:
          a.verb = pick == kMaster ? Verb::Master : Verb::MasterAgain;
          a.pc = 1;
          if (r.Chance(25)) a.killAfter = r.Between(0, 6);
          break;
        case kFollow:
          a.verb = Verb::Follow;
          a.pc = r.Between(1, 3);
          a.fetch = r.Chance(70);
          if (a.fetch && r.Chance(20)) a.killAfter = r.Between(0, 2);
          break;
        case kCheck:
          a.verb = Verb::Check;
          a.pc = r.Between(1, 3);
          // PCs 2 and 3 skip the chance draw through the short circuit, so the PC number also
          // affects which random numbers come next.
          a.master = a.pc == 1 && r.Chance(50);
          a.fetch = r.Chance(70);
          break;
        case kUndo:
          a.verb = Verb::Undo;
          a.pc = r.Between(1, 3);
          a.changedBack = r.Chance(30);
          break;
        case kWorkOnP: {
          const Verb onP[] = {Verb::GrowOnP, Verb::ChangeOnP, Verb::EditDocOnP, Verb::AddDocOnP,
                              Verb::DeleteDocOnP};
          // The weights stand in the order of `onP`: growing a database has 4 of 12, deleting a
          // document 1.
          a.verb = onP[r.Weighted({4, 2, 3, 2, 1})];
          a.item = r.Below(2);
          break;
        }
        case kWorkOnC:
          a.verb = Verb::WorkOnC;
          a.pc = 1;
          a.database = r.Chance(60);
          a.item = r.Below(2);
          break;
        case kSettings:
          a.verb = Verb::EditSettings;
          a.pc = r.Between(1, 3);
          break;
        case kSync: {
          // The databases of c:\pTarvosSynch are worked on once the PC's
          // follow run has pointed its register at P:.
          std::vector<int> pcs;
          for (int pc = 1; pc <= 3; ++pc)
            if (belief.followed[pc]) pcs.push_back(pc);
          a.verb = Verb::WorkInSync;
          // With no PC followed yet, any of the three is taken.
          a.pc = pcs.empty() ? r.Between(1, 3) : pcs[static_cast<size_t>(r.Below(static_cast<int>(pcs.size())))];
          a.item = r.Below(2);
          break;
        }
      }
      // In 40 of 100 cases office work returns to the client and item of the last work, whatever
      // the verb, so that one file is changed from several places. This has to come before the
      // belief is updated below, or it would only repeat itself.
      if (!IsRun(a) && belief.worked && r.Chance(40)) {
        a.client = belief.client;
        a.item = belief.item;
        if (a.verb == Verb::WorkOnC) a.database = belief.database;
      }
      if (!IsRun(a)) {
        belief.worked = true;
        belief.client = a.client;
        belief.item = a.item;
        belief.database = OnDatabase(a);
      }
      // Tokens count up from 1 and are not reused, so each write in a history can be told from the
      // others. Deleting writes nothing and takes no number.
      if (!IsRun(a) && a.verb != Verb::DeleteDocOnP) a.token = ++token;
      if (Killed(a) && r.Chance(65)) {
        Action again = a;
        again.killAfter = -1;
        // Killed at index 4, the run is due again at index 5, 6 or 7, so other actions may come
        // between. The copy has its kill removed and therefore can't lead to a further restart.
        restarts.emplace_back(actions.size() + 1 + static_cast<size_t>(r.Below(3)), again);
      }
    }
    // Applies to restarts as well. A killed master run sets this back to false even after a
    // completed one, and the first set of weights returns until a master run goes through.
    if (a.verb == Verb::Master || a.verb == Verb::MasterAgain) belief.masterDone = !Killed(a);
    if (a.verb == Verb::Follow && !Killed(a)) belief.followed[a.pc] = true;
    actions.push_back(a);
  }
  return actions;
}

}  // namespace office
