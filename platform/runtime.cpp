#include "platform/runtime.h"

#include <cstdint>

namespace crt {
namespace {
std::uint32_t randState = 1;  // the runtime starts as if seeded with 1
}

int rand() {
  randState = randState * 214013u + 2531011u;
  return static_cast<int>((randState >> 16) & 0x7FFF);
}

void srand(unsigned seed) { randState = seed; }

}  // namespace crt
