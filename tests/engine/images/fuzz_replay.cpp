// Runs one fuzz target over garbage: random buffers and mutations (bit flips,
// cuts, overwritten header words) of valid pictures and fonts. Built once per
// target; under the sanitizers any out-of-bounds access fails the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "tests/engine/images/jpeg_fixture.h"
#include "tests/engine/images/font_fixture.h"
#include "tests/engine/images/test_support.h"
#include "tools/content/tga_writer.h"

// The signature is libFuzzer's entry point, so this main can drive any target linked with it. Its
// return value is ignored.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

using namespace testsupport;

// Feeds the target 1000 random buffers, then each of the six seeds unchanged and in 1500 damaged
// copies. The unchanged seeds are not counted, so the total printed is 1000 + 6 * 1500 = 10000.
int main() {
  std::vector<std::vector<std::uint8_t>> seeds;
  std::vector<std::uint32_t> px(13 * 7);
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = (i % 3 ? 0xFF000000u : 0u) | static_cast<std::uint32_t>(i * 0x030507);
  seeds.push_back(WriteTga(px.data(), 13, 7, 32, true));
  seeds.push_back(WriteTga(px.data(), 13, 7, 24, false));
  seeds.push_back(CompressFlat(FlatBlocks(24, 16, 3, {{1, 2, 3}, {200, 100, 50}}), 24, 16, 3));
  seeds.push_back(CompressFlat(FlatBlocks(16, 8, 4, {{1, 2, 3, 4}, {200, 100, 50, 255}}), 16, 8, 4));
  seeds.push_back(WriteFnt(TestFontStrip()));
  std::vector<std::uint8_t> pal = {0x01, 0xD0, 0xAA, 0x0C, 3, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};
  pal.resize(1040 + 6, 0x5A);
  seeds.push_back(pal);

  // The fixed starting value repeats the same inputs on every run, so a failure can be reproduced.
  Lcg rng(12345);
  long runs = 0;
  for (int i = 0; i < 1000; ++i) {  // plain garbage
    // Sizes run from 0 to 1499, so an empty buffer is possible too.
    std::vector<std::uint8_t> b(rng.Next() % 1500);
    for (auto& v : b) v = static_cast<std::uint8_t>(rng.Next());
    LLVMFuzzerTestOneInput(b.data(), b.size());
    ++runs;
  }
  for (const auto& seed : seeds) {
    LLVMFuzzerTestOneInput(seed.data(), seed.size());
    for (int i = 0; i < 1500; ++i) {
      std::vector<std::uint8_t> b = seed;
      const int edits = 1 + static_cast<int>(rng.Next() % 4);
      // A cut can leave the buffer empty; stopping there avoids a remainder by zero when the next
      // position is picked.
      for (int e = 0; e < edits && !b.empty(); ++e) {
        const std::size_t at = rng.Next() % (b.size() < 700 ? b.size() : 700);  // mostly the headers
        switch (rng.Next() % 4) {
          case 0: b[at] ^= static_cast<std::uint8_t>(1u << (rng.Next() % 8)); break;
          case 1: b[at] = static_cast<std::uint8_t>(rng.Next()); break;
          case 2: b.resize(rng.Next() % b.size()); break;
          // Two neighbouring 0xFF bytes push a 16-bit field to 65535; at the last byte only one is
          // written.
          default: b[at] = 0xFF; if (at + 1 < b.size()) b[at + 1] = 0xFF; break;
        }
      }
      LLVMFuzzerTestOneInput(b.data(), b.size());
      ++runs;
    }
  }
  std::printf("%ld inputs\n", runs);
  return 0;
}
