// One input drives all three helpers: the path normaliser and the character
// count on the raw bytes, the splitter on two texts with a short delimiter
// (the second sequence starting after the first was given up).
#include <fuzzer/FuzzedDataProvider.h>

#include "native/support/FenstringsProperties.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string raw(reinterpret_cast<const char*>(bytes), size);
  native::Require(native::CheckNormalisePath(raw));
  native::Require(native::CheckCountChar(raw));

  FuzzedDataProvider data(bytes, size);
  std::string delimiter = data.ConsumeRandomLengthString(4);
  delimiter = delimiter.c_str();
  if (delimiter.empty()) delimiter = "\\";
  const size_t taken = data.ConsumeIntegralInRange<size_t>(0, 8);
  const std::string first = data.ConsumeRandomLengthString(256);
  const std::string second = data.ConsumeRemainingBytesAsString();
  native::Require(native::CheckTokens(first, delimiter));
  native::Require(native::CheckAbandonedSequence(first, taken, second, delimiter));
  return 0;
}
