// The libFuzzer entry of one target: each fuzz_NAME executable is this file compiled with
// SBS_FUZZ_ENTRY naming its target function.
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return sbs::fuzz::SBS_FUZZ_ENTRY(data, size);
}
