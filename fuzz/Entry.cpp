// The libFuzzer entry of one target, chosen when the program is built.
#include "FuzzTargets.h"

#ifndef WIREDEMO_FUZZ_TARGET
#error "build with -DWIREDEMO_FUZZ_TARGET=<one of the functions in FuzzTargets.h>"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return WIREDEMO_FUZZ_TARGET(data, size);
}
