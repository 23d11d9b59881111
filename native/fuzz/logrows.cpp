// The viewer's rows over any pieces, filter, markers and highlights: every
// row, every piece's row, the numbered piece and the strip's marks equal the
// reference model's; the highlight index answers ranges as its colours do.
#include <fuzzer/FuzzedDataProvider.h>

#include "native/support/LogrowsProperties.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  native::RowsInput in;
  in.pieces = data.ConsumeIntegralInRange<size_t>(0, 600);
  in.filtered = data.ConsumeBool();
  const size_t markers = data.ConsumeIntegralInRange<size_t>(0, 12);
  for (size_t m = 0; m < markers; ++m)
    in.markers.push_back({data.ConsumeIntegralInRange<size_t>(0, in.pieces + 1), 0});
  std::sort(in.markers.begin(), in.markers.end(),
            [](const vorolog::LogMarker& a, const vorolog::LogMarker& b) { return a.before < b.before; });
  const std::vector<int> strips = {data.ConsumeIntegralInRange<int>(1, 40),
                                   data.ConsumeIntegralInRange<int>(1, 2000)};
  const size_t cut = data.ConsumeIntegralInRange<size_t>(0, in.pieces);
  // One byte a piece: its colour (7 and up: none) and whether it matches.
  in.colours.assign(in.pieces, vorolog::kNoHighlight);
  for (size_t p = 0; p < in.pieces && data.remaining_bytes() > 0; ++p) {
    const uint8_t b = data.ConsumeIntegral<uint8_t>();
    if ((b & 7) < 6) in.colours[p] = b & 7;
    if (b & 8) in.matches.push_back(p);
  }
  native::Require(native::CheckRows(in, strips));
  native::Require(native::CheckIndex(in.colours, cut));
  return 0;
}
