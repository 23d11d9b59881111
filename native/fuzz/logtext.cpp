// A log file of any bytes, read in chunks of any sizes and at growing sizes:
// the pieces equal those of a text-mode line read of the whole file, with the
// numbers of their file lines and the text the reference model shows, and
// the raw bytes decode as the reference decoder does.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>

#include "native/support/Generate.h"
#include "native/support/LogtextProperties.h"

namespace {
// Raw bytes, or a short pattern repeated up to 2,000 bytes so pieces of 124
// bytes and their line ends come quickly.
std::string File(FuzzedDataProvider& data) {
  if (data.ConsumeBool()) return data.ConsumeRemainingBytesAsString();
  const size_t length = data.ConsumeIntegralInRange<size_t>(0, 2000);
  return native::RepeatTo(data.ConsumeRemainingBytesAsString(), length);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  std::vector<size_t> chunks(data.ConsumeIntegralInRange<size_t>(0, 4));
  for (size_t& c : chunks) c = data.ConsumeIntegralInRange<size_t>(1, 300);
  std::vector<size_t> cuts(data.ConsumeIntegralInRange<size_t>(0, 4));
  for (size_t& c : cuts) c = data.ConsumeIntegral<uint16_t>();
  const uint64_t seed = data.ConsumeIntegral<uint64_t>();
  const std::string file = File(data);
  for (size_t& c : cuts) c %= file.size() + 1;
  std::sort(cuts.begin(), cuts.end());

  const vorolog::AnsiTable tables[] = {vorolog::AnsiTable::Cp1252(), native::ShuffledTable(seed)};
  native::Require(native::CheckSplit(file, chunks, tables[seed % 2]));
  native::Require(native::CheckGrowth(file, cuts, chunks, tables[(seed >> 1) % 2]));
  for (const vorolog::AnsiTable& table : tables) native::Require(native::CheckDecode(file, table));

  // Valid UTF-8 from the same bytes read as code points.
  std::vector<uint32_t> codes;
  for (size_t i = 0; i + 4 <= file.size() && codes.size() < 64; i += 4) {
    uint32_t n;
    std::memcpy(&n, file.data() + i, 4);
    codes.push_back(native::ScalarValue(n));
  }
  native::Require(native::CheckUtf8RoundTrip(codes, tables[1]));
  return 0;
}
