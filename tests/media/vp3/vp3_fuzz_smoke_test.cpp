// Runs the decoder's fuzz entry point on seeded random inputs, so the target
// is exercised (under the sanitizers in that build) without a fuzzing engine.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

TEST(Vp3Fuzz, SeededRandomInputs) {
  uint32_t state = 7;
  auto next = [&state]() {
    state = state * 22695477u + 1u;
    return static_cast<uint8_t>(state >> 16);
  };
  for (int n = 0; n < 300; ++n) {
    std::vector<uint8_t> input(static_cast<size_t>(next()) * 4 + 1);
    for (uint8_t& byte : input) byte = next();
    // Frame sizes within the input, and key frames now and then.
    if (input.size() > 3) {
      input[1] = static_cast<uint8_t>(input.size() / 3);
      input[2] = 0;
      input[3] &= 0x7F;
    }
    EXPECT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0);
  }
  EXPECT_EQ(LLVMFuzzerTestOneInput(nullptr, 0), 0);
}
