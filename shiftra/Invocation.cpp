// The command line of an unattended start; no Windows API.
#include "Invocation.h"

#include <array>

namespace shiftra {

namespace {

// The values index the `given` array in ParseInvocation; Count is its size and must stay last.
enum class Switch { Follow, Master, User, Settings, Silent, Report, Check, Help, Status, Undo, Changed, Count };

struct SwitchRule {
  Switch which;
  const wchar_t* name;  // lower case, without "/"
  bool takesValue;
};

// Each switch needs a row here, or the parser reports it as unknown. Names are compared after
// Lower, so a row with a capital letter would never match.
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
  // Only `value` is folded, so callers must pass `yes` and `no` in lower case.
  const std::wstring word = Lower(value);
  if (word != yes && word != no) return std::nullopt;
  return word == yes;
}

std::wstring TwoWayError(const wchar_t* name, const wchar_t* yes, const wchar_t* no, const std::wstring& value) {
  return std::wstring(name) + L" nimmt " + yes + L" oder " + no + L", nicht \"" + value + L"\".";
}

// Refused command lines leave through here, so a rejected call carries Usage and its reason but
// none of the settings gathered so far.
Invocation Wrong(const std::wstring& error) {
  Invocation wrong;
  wrong.mode = Invocation::Mode::Usage;
  wrong.error = error;
  return wrong;
}

}  // namespace

// Works in two passes: the loop files each argument under its switch and refuses what is malformed
// by itself, then the code after it checks which switches go together. The order of those later
// checks decides which message a call with several mistakes gets.
Invocation ParseInvocation(const std::vector<std::wstring>& arguments) {
  // No arguments is not an error: a default Invocation goes back, and the usage text promises the
  // window for this case.
  if (arguments.empty()) return {};
  // What each switch was given as: present, and its value.
  struct Given {
    bool present = false;
    std::wstring value;
  };
  // One slot per switch, so the order of the arguments does not matter.
  std::array<Given, static_cast<size_t>(Switch::Count)> given;
  for (const std::wstring& argument : arguments) {
    // A lone "/" has no name and is refused like a word without a prefix.
    if (argument.size() < 2 || (argument[0] != L'/' && argument[0] != L'-'))
      return Wrong(L"Unbekannte Angabe: \"" + argument + L"\"");
    // The first colon separates name and value, so a value may hold more of them:
    // "/bericht:C:\a.txt" gives "C:\a.txt".
    const size_t colon = argument.find(L':');
    // For "/Benutzer:Anna" the colon is at 9, so 8 characters from position 1 give "benutzer".
    // Without a colon the count is npos, which takes the rest.
    const std::wstring name = Lower(argument.substr(1, colon == std::wstring::npos ? colon : colon - 1));
    const SwitchRule* rule = nullptr;
    for (const SwitchRule& candidate : kSwitches)
      if (name == candidate.name) rule = &candidate;
    if (!rule) return Wrong(L"Unbekannter Schalter: " + argument);
    Given& slot = given[static_cast<size_t>(rule->which)];
    const std::wstring shown = L"/" + std::wstring(rule->name);
    if (slot.present) return Wrong(shown + L" ist doppelt angegeben.");
    slot.present = true;
    if (!rule->takesValue) {
      // The colon alone is enough to refuse: "/still:" fails although nothing follows it.
      if (colon != std::wstring::npos) return Wrong(shown + L" nimmt keinen Wert.");
      continue;
    }
    slot.value = colon == std::wstring::npos ? std::wstring() : argument.substr(colon + 1);
    // Catches both "/benutzer" and "/benutzer:", so the checks after the loop can rely on a
    // present value switch having a value.
    if (slot.value.empty()) return Wrong(L"Bei " + shown + L" fehlt der Wert nach dem Doppelpunkt.");
  }
  auto has = [&](Switch which) { return given[static_cast<size_t>(which)].present; };
  auto value = [&](Switch which) { return given[static_cast<size_t>(which)].value; };

  Invocation invocation;
  // /? wins over everything else, as with Windows' own tools.
  if (has(Switch::Help)) {
    // Reached only after the loop accepted all arguments, so "/? /xyz" is still a usage error.
    invocation.mode = Invocation::Mode::Help;
    return invocation;
  }
  if (has(Switch::Status)) {
    if (arguments.size() > 1) return Wrong(L"/stand steht allein.");
    invocation.mode = Invocation::Mode::Status;
    return invocation;
  }
  if (has(Switch::Undo)) {
    // These belong to a run or its check. /still and /bericht are allowed here as well.
    for (Switch run : {Switch::Master, Switch::Follow, Switch::User, Switch::Settings, Switch::Check})
      if (has(run))
        return Wrong(L"/rueckgaengig steht ohne /master, /folge, /benutzer, /einstellungen und /pruefen.");
    if (has(Switch::Changed)) {
      const std::optional<bool> back = TwoWay(value(Switch::Changed), L"zurueck", L"behalten");
      if (!back) return Wrong(TwoWayError(L"/geaenderte", L"zurueck", L"behalten", value(Switch::Changed)));
      // Without /geaenderte the member keeps the default that Invocation gives it.
      invocation.changedBack = *back;
    }
    invocation.silent = has(Switch::Silent);
    invocation.reportCopy = value(Switch::Report);
    invocation.mode = Invocation::Mode::Undo;
    return invocation;
  }
  if (has(Switch::Changed)) return Wrong(L"/geaenderte gilt nur mit /rueckgaengig.");
  // From here on the call is a run or a check. Equal flags mean both switches or neither, and the
  // inner test picks the message.
  if (has(Switch::Master) == has(Switch::Follow))
    return Wrong(has(Switch::Master) ? L"/master und /folge schlie\u00DFen sich aus."
                                     : L"Es fehlt /master oder /folge.");
  invocation.master = has(Switch::Master);
  if (!has(Switch::User)) return Wrong(L"Es fehlt /benutzer:NAME.");
  invocation.userName = value(Switch::User);
  if (invocation.master && has(Switch::Settings))
    return Wrong(L"/einstellungen gilt nur mit /folge: der MASTER PC fragt nichts.");
  if (!invocation.master) {
    // Nobody is there to answer the settings question.
    if (!has(Switch::Settings))
      return Wrong(L"Mit /folge ist /einstellungen:ja oder /einstellungen:nein n\u00F6tig.");
    // An optional: "nein" stores false and passes the test below, which only catches a word that
    // is neither of the two.
    invocation.fetchSettings = TwoWay(value(Switch::Settings), L"ja", L"nein");
    if (!invocation.fetchSettings)
      return Wrong(TwoWayError(L"/einstellungen", L"ja", L"nein", value(Switch::Settings)));
  }
  invocation.silent = has(Switch::Silent);
  invocation.reportCopy = value(Switch::Report);
  // Decided last, so /pruefen needs the same switches as the run it checks.
  invocation.mode = has(Switch::Check) ? Invocation::Mode::Check : Invocation::Mode::Run;
  return invocation;
}

// Nothing ties this text to the parser: a change to kSwitches, to the accepted words or to the
// rules in ParseInvocation has to be repeated here by hand.
std::wstring UsageText() {
  return L"Shiftra \u2013 Umstellung auf das pCloud-Laufwerk P:\n"
         L"\n"
         L"Ohne Angaben \u00F6ffnet sich das Fenster. Ohne Fenster und ohne Fragen:\n"
         L"\n"
         L"Shiftra.exe /master /benutzer:NAME [/still] [/bericht:DATEI]\n"
         L"Shiftra.exe /folge /benutzer:NAME /einstellungen:ja|nein [/still] [/bericht:DATEI]\n"
         L"Shiftra.exe /pruefen /master ... oder /pruefen /folge ... (wie oben)\n"
         L"Shiftra.exe /stand\n"
         L"Shiftra.exe /rueckgaengig [/geaenderte:behalten|zurueck] [/still] [/bericht:DATEI]\n"
         L"\n"
         L"/master\t\tAblauf MASTER PC (einmal, auf dem ersten PC)\n"
         L"/folge\t\tAblauf FOLGE PC (auf jedem weiteren PC)\n"
         L"/benutzer:NAME\tder User-Name, mit Leerzeichen in Anf\u00FChrungszeichen:\n"
         L"\t\t/benutzer:\"Anna Muster\"\n"
         L"/einstellungen:ja|nein\n"
         L"\t\tdie Antwort auf \"Einstellungen nach %AppData% kopieren?\"\n"
         L"\t\t(nur mit /folge, dort n\u00F6tig)\n"
         L"/still\t\tkein Fenster; sonst zeigt das Fenster den Lauf und schlie\u00DFt sich\n"
         L"/bericht:DATEI\tden Bericht auch in DATEI schreiben\n"
         L"/pruefen\t\tnur die Pr\u00FCfungen: \u00E4ndert nichts auf C: und P:\n"
         L"/stand\t\tzeigt, wo jeder PC steht\n"
         L"/rueckgaengig\tmacht die letzte Umstellung dieses PCs f\u00FCr diesen Windows-Benutzer\n"
         L"\t\tr\u00FCckg\u00E4ngig (aus ihren Sicherungen; P: bleibt, wie es ist)\n"
         L"/geaenderte:behalten|zurueck\n"
         L"\t\tseit der Umstellung ge\u00E4nderte Dateien: behalten (so ohne Angabe) oder\n"
         L"\t\tdas Original zur\u00FCck, die ge\u00E4nderte Datei daneben behalten\n"
         L"/?\t\tdiese Hilfe\n"
         L"Statt / geht auch -, Gro\u00DF- und Kleinschreibung gilt gleich.\n"
         L"\n"
         L"R\u00FCckgabewert (ERRORLEVEL):\n"
         L"0\tfertig (\"Verarbeitung OK\"); mit /pruefen: der Lauf ginge durch\n"
         L"1\tnicht begonnen: eine Pr\u00FCfung vor jeder \u00C4nderung schlug fehl\n"
         L"\t(nichts ge\u00E4ndert, sp\u00E4ter erneut versuchen); mit /pruefen: ginge nicht durch\n"
         L"2\tnach \u00C4nderungen angehalten: derselbe Aufruf noch einmal f\u00FChrt zu Ende\n"
         L"3\tfalscher Aufruf, nichts getan\n"
         L"4\tauf diesem PC l\u00E4uft schon eine Umstellung\n"
         L"\n"
         L"Mit /rueckgaengig:\n"
         L"0\tr\u00FCckg\u00E4ngig gemacht\n"
         L"1\tnichts ge\u00E4ndert: nichts r\u00FCckg\u00E4ngig zu machen (keine Aufzeichnung, oder schon\n"
         L"\tr\u00FCckg\u00E4ngig gemacht), oder ein Original fehlt oder l\u00E4sst sich nicht kopieren\n"
         L"2\tangehalten, ein Teil ist zur\u00FCck: derselbe Aufruf noch einmal f\u00FChrt zu Ende\n"
         L"3, 4\twie oben\n";
}

}  // namespace shiftra
