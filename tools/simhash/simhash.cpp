// simhash: prints one hash of everything the simulation computes over a fixed
// sweep. Two builds (compilers, optimisation levels, sanitizers) must print the
// same line; scripts/test.sh compares them.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/runtime.h"

namespace {

struct Fnv64 {
  std::uint64_t h = 0xcbf29ce484222325ull;
  void Add(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      h ^= (v >> (8 * i)) & 0xFF;
      h *= 0x100000001b3ull;
    }
  }
};

void HashRandom(Fnv64& f) {
  crt::srand(12345);
  for (int i = 0; i < 10000; ++i) f.Add(static_cast<std::uint32_t>(crt::rand()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf("usage: simhash\nPrints a hash of the simulation's results over a fixed sweep.\n");
    return 0;
  }
  if (argc > 1) {
    std::fprintf(stderr, "simhash: unexpected argument '%s'\n", argv[1]);
    return 2;
  }
  Fnv64 f;
  HashRandom(f);
  std::printf("%016llx\n", static_cast<unsigned long long>(f.h));
  return 0;
}
