// Random program names and argument vectors must split back unchanged.
#include <fuzzer/FuzzedDataProvider.h>

#include "native/support/CmdlineProperties.h"

namespace {
// Low byte values stand for the characters the quoting cares about.
wchar_t Char(uint8_t b) {
  static const wchar_t special[] = {L'\\', L'"', L' ', L'\t', L'\n', L'\u00E4', L'\u20AC', L'\xFFFF'};
  return b < 8 ? special[b] : static_cast<wchar_t>(b);
}

std::wstring Text(FuzzedDataProvider& data, size_t maxLength) {
  std::wstring out;
  for (uint8_t b : data.ConsumeBytes<uint8_t>(data.ConsumeIntegralInRange<size_t>(0, maxLength))) out += Char(b);
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  std::wstring program = Text(data, 40);
  if (!native::UsableProgram(program)) program = L"robocopy.exe";
  std::vector<std::wstring> arguments;
  while (data.remaining_bytes() > 0 && arguments.size() < 16) arguments.push_back(Text(data, 64));
  native::Require(native::CheckCommandLine(program, arguments));
  return 0;
}
