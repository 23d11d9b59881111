// Building a command line that CommandLineToArgvW splits back into exactly
// the arguments given.
#pragma once
#include <string>
#include <vector>

namespace shiftra {

// One argument quoted so that CommandLineToArgvW gives it back unchanged.
std::wstring QuoteArgument(const std::wstring& argument);
std::wstring BuildCommandLine(const std::wstring& program, const std::vector<std::wstring>& arguments);

}  // namespace shiftra
