// Three texts of any bytes and any length up to 12,000: the line keeps its
// columns and never passes the buffer.
#include <fuzzer/FuzzedDataProvider.h>

#include "native/support/FenloglineProperties.h"
#include "native/support/Generate.h"

namespace {
// Either raw bytes, or a short pattern repeated to a length of up to 12,000
// so cuts at the buffer's end are reached quickly.
std::string Text(FuzzedDataProvider& data) {
  if (data.ConsumeBool()) return data.ConsumeRandomLengthString(600);
  const size_t length = data.ConsumeIntegralInRange<size_t>(0, 12000);
  return native::RepeatTo(data.ConsumeRandomLengthString(8), length);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  const std::string first = Text(data), second = Text(data), third = Text(data);
  native::Require(native::CheckFormatLine(first, second, third));
  return 0;
}
