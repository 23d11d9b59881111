// The system's own words for a Windows error code.
#pragma once
#include <windows.h>

#include <string>

namespace fen {

// "<system text> (Fehler <code>)", without the text's trailing line end and
// full stop, so that it can stand inside a sentence of ours.
std::wstring SystemMessage(DWORD error);

}  // namespace fen
