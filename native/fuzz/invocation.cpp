// Random argument lists built from the switches' own words: the parser's
// properties hold for each.
#include <fuzzer/FuzzedDataProvider.h>

#include "native/support/InvocationProperties.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  // Pieces are joined without separators, so "/", "folge", ":" and "Anna" in a row make the one
  // argument "/folge:Anna".
  static const std::wstring kPieces[] = {
      L"/",  L"-",    L":",     L"folge",   L"MASTER",  L"benutzer", L"Anna",  L" ", L"\u00C4", L"einstellungen",
      L"ja", L"Nein", L"still", L"bericht", L"pruefen", L"?",        L"stand", L"\""};
  FuzzedDataProvider data(bytes, size);
  std::vector<std::wstring> arguments;
  // Drawing the piece count uses up input, so the loop ends even when each argument stays empty.
  // Empty input leaves an empty list, which is checked too.
  while (data.remaining_bytes() > 0 && arguments.size() < 10) {
    std::wstring argument;
    // A count of 0 gives an empty argument. Single characters from 0 to 255 mixed in produce
    // misspelt switches.
    for (size_t n = data.ConsumeIntegralInRange<size_t>(0, 6); n > 0 && data.remaining_bytes() > 0; --n)
      argument += data.ConsumeBool() ? kPieces[data.ConsumeIntegralInRange<size_t>(0, std::size(kPieces) - 1)]
                                     : std::wstring(1, static_cast<wchar_t>(data.ConsumeIntegral<uint8_t>()));
    arguments.push_back(argument);
  }
  native::Require(native::CheckInvocation(arguments));
  return 0;
}
