// Any text: accepted exactly when the reference accepts it, with its value.
#include "native/support/IninumberProperties.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  native::Require(native::CheckIniInteger(std::string(reinterpret_cast<const char*>(bytes), size)));
  return 0;
}
