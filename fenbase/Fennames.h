// Names and paths that come from outside (the client register, the data
// folders it names, the user's input) are checked here before they become
// file or folder names: one rule for a single name, one test that a built
// path stays in its folder.
#pragma once
#include <string>

namespace fen {

// Why a text cannot be used as one file or folder name.
enum class NameProblem {
  None,
  Empty,
  DotName,             // "." or ".."
  BadCharacter,        // \ / : * ? " < > | or a control character
  ReservedDevice,      // CON, PRN, AUX, NUL, COM1-9, LPT1-9 (and ¹²³), CONIN$, CONOUT$, also with an extension
  TrailingDotOrBlank,  // Windows would drop it and use another name
  TooLong,             // more than 255 characters, or too long inside the file name built from it
  LeavesFolder,        // the path built from it does not stay in its folder
};

// The rule for a name that becomes a single file or folder name. The wide
// form is checked as given; the narrow form is ANSI text.
NameProblem SingleNameProblem(const std::wstring& name);
NameProblem SingleNameProblem(const std::string& name);
inline bool IsSingleName(const std::wstring& name) { return SingleNameProblem(name) == NameProblem::None; }
inline bool IsSingleName(const std::string& name) { return SingleNameProblem(name) == NameProblem::None; }

// The reason as the rest of a German sentence whose subject is the name,
// e.g. "ist leer", "enthält ein unzulässiges Zeichen (...)". ANSI text.
std::string NameProblemText(NameProblem problem);

// A name and what is wrong with it; problem None when it is usable.
struct NameCheck {
  std::string name;
  NameProblem problem = NameProblem::None;
  bool ok() const { return problem == NameProblem::None; }
};

// German, ANSI, without a closing full stop (the message window adds one):
//   Der Mandant "a\..\x" kann nicht verwendet werden: sein Name enthält ...
std::string ClientNameMessage(const NameCheck& client);
//   Der Mandant "X" kann nicht verwendet werden: der Name seines Datenordners ".." ist "." oder ".."
std::string ClientFolderMessage(const std::string& client, const NameCheck& folderName);

// True when path, made absolute and with "." and ".." resolved, is folder
// itself or lies below it, and every name below folder is a single name (no
// stream, no device). Compared without regard to case; links and short names
// are not resolved, so build both from the same base. ANSI text.
bool LiesInside(const std::string& folder, const std::string& path);

}  // namespace fen
