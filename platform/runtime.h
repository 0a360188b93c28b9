// The handset C runtime's pieces the game relies on, where they differ from the
// host's: its random number generator. Kept in a namespace so they never clash
// with the host C library.
#pragma once

namespace crt {

constexpr int RAND_MAX_VALUE = 0x7FFF;

// state = state * 214013 + 2531011; result = (state >> 16) & 0x7FFF.
int rand();
void srand(unsigned seed);

}  // namespace crt
