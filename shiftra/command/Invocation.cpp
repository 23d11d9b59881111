// The command line of an unattended start; no Windows API.
#include "shiftra/command/Invocation.h"

#include <array>

#include "shiftra/engine/Texts.h"

namespace shiftra {

namespace {

// The values index the table of given switches in ParseInvocation, and Count is its size. A new
// switch therefore goes before Count and also needs a row in kSwitches.
enum class Switch { Follow, Master, User, Settings, Silent, Report, Check, Help, Status, Undo, Changed, Count };

struct SwitchRule {
  Switch which;
  const wchar_t* name;  // lower case, without "/"
  // True demands a colon with something after it; false refuses even a bare colon, as in
  // "/still:".
  bool takesValue;
};

// Rows are found by name, so their order is free. Names must be lower case and distinct, because
// the argument is folded before the comparison and a later match would replace an earlier one.
const SwitchRule kSwitches[] = {
    {Switch::Follow, L"folge", false},      {Switch::Master, L"master", false},
    {Switch::User, L"benutzer", true},      {Switch::Settings, L"einstellungen", true},
    {Switch::Silent, L"still", false},      {Switch::Report, L"bericht", true},
    {Switch::Check, L"pruefen", false},     {Switch::Help, L"?", false},
    {Switch::Status, L"stand", false},      {Switch::Undo, L"rueckgaengig", false},
    {Switch::Changed, L"geaenderte", true},
};

// Switch names are ASCII: folding only A-Z keeps a value's umlauts as they are.
std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return text;
}

// A value of one of two words, any case: true for `yes`; none for another.
std::optional<bool> TwoWay(const std::wstring& value, const wchar_t* yes, const wchar_t* no) {
  // Folds a copy, so the caller can still show the value as typed. `yes` and `no` must themselves
  // be lower case to match.
  const std::wstring word = Lower(value);
  if (word != yes && word != no) return std::nullopt;
  return word == yes;
}

// Starts from a fresh Invocation, so nothing read before the error reaches the caller.
Invocation Wrong(const std::wstring& error) {
  Invocation wrong;
  wrong.mode = Invocation::Mode::Usage;
  wrong.error = error;
  return wrong;
}

}  // namespace

Invocation ParseInvocation(const std::vector<std::wstring>& arguments) {
  // Without arguments the default Invocation goes back, and its mode stays as declared.
  if (arguments.empty()) return {};
  // What each switch was given as: present, and its value.
  struct Given {
    bool present = false;
    std::wstring value;
  };
  std::array<Given, static_cast<size_t>(Switch::Count)> given;
  for (const std::wstring& argument : arguments) {
    // A lone "/" is too short to name a switch.
    if (argument.size() < 2 || (argument[0] != L'/' && argument[0] != L'-'))
      return Wrong(text::UnknownArgument(argument));
    // Splits at the first colon, so a value may hold more: "/bericht:C:\a.txt" has its colon at 8,
    // giving the name "bericht" and the value "C:\a.txt".
    const size_t colon = argument.find(L':');
    // With no colon, npos as the length takes the rest; otherwise colon - 1 leaves out the leading
    // sign.
    const std::wstring name = Lower(argument.substr(1, colon == std::wstring::npos ? colon : colon - 1));
    const SwitchRule* rule = nullptr;
    for (const SwitchRule& candidate : kSwitches)
      if (name == candidate.name) rule = &candidate;
    if (!rule) return Wrong(text::UnknownSwitch(argument));
    Given& slot = given[static_cast<size_t>(rule->which)];
    // Errors show the table's spelling, so "-MASTER" is reported as "/master".
    const std::wstring shown = L"/" + std::wstring(rule->name);
    if (slot.present) return Wrong(text::SwitchTwice(shown));
    slot.present = true;
    if (!rule->takesValue) {
      if (colon != std::wstring::npos) return Wrong(text::SwitchTakesNoValue(shown));
      continue;
    }
    // A colon at the very end is fine for substr, which then returns an empty text; both forms of
    // a missing value meet in the next check.
    slot.value = colon == std::wstring::npos ? std::wstring() : argument.substr(colon + 1);
    if (slot.value.empty()) return Wrong(text::SwitchValueMissing(shown));
  }
  auto has = [&](Switch which) { return given[static_cast<size_t>(which)].present; };
  // Gives an empty text for an absent switch, which is why reportCopy can be set below without
  // asking first.
  auto value = [&](Switch which) { return given[static_cast<size_t>(which)].value; };

  Invocation invocation;
  // /? wins over everything else, as with Windows' own tools.
  if (has(Switch::Help)) {
    // Reached after the loop, so an unknown or repeated switch has already returned its error.
    invocation.mode = Invocation::Mode::Help;
    return invocation;
  }
  if (has(Switch::Status)) {
    if (arguments.size() > 1) return Wrong(text::kStatusAlone);
    invocation.mode = Invocation::Mode::Status;
    return invocation;
  }
  if (has(Switch::Undo)) {
    // What remains allowed beside the undo is /still, /bericht and /geaenderte.
    for (Switch run : {Switch::Master, Switch::Follow, Switch::User, Switch::Settings, Switch::Check})
      if (has(run)) return Wrong(text::kUndoAlone);
    if (has(Switch::Changed)) {
      const std::optional<bool> back = TwoWay(value(Switch::Changed), L"zurueck", L"behalten");
      if (!back) return Wrong(text::NotOneOfTwo(L"/geaenderte", L"zurueck", L"behalten", value(Switch::Changed)));
      invocation.changedBack = *back;
    }
    invocation.silent = has(Switch::Silent);
    invocation.reportCopy = value(Switch::Report);
    invocation.mode = Invocation::Mode::Undo;
    return invocation;
  }
  if (has(Switch::Changed)) return Wrong(text::kChangedOnlyWithUndo);
  // Equal means both or neither; the inner test then picks the matching message.
  if (has(Switch::Master) == has(Switch::Follow))
    return Wrong(has(Switch::Master) ? text::kMasterAndFollow : text::kMasterOrFollow);
  invocation.master = has(Switch::Master);
  if (!has(Switch::User)) return Wrong(text::kUserMissing);
  invocation.userName = value(Switch::User);
  if (invocation.master && has(Switch::Settings)) return Wrong(text::kSettingsOnlyFollow);
  if (!invocation.master) {
    // Nobody is there to answer the settings question.
    if (!has(Switch::Settings)) return Wrong(text::kSettingsNeeded);
    // Holds three states: "ja" is true, "nein" false, another word empty. The test below asks
    // whether a value is present, so "nein" passes.
    invocation.fetchSettings = TwoWay(value(Switch::Settings), L"ja", L"nein");
    if (!invocation.fetchSettings)
      return Wrong(text::NotOneOfTwo(L"/einstellungen", L"ja", L"nein", value(Switch::Settings)));
  }
  invocation.silent = has(Switch::Silent);
  invocation.reportCopy = value(Switch::Report);
  // A check has met the same demands as a real run by this point.
  invocation.mode = has(Switch::Check) ? Invocation::Mode::Check : Invocation::Mode::Run;
  return invocation;
}

}  // namespace shiftra
