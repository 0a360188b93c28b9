// Runs a fuzz entry point without libFuzzer: every seed file of the corpus
// folder given on the command line, a few thousand deterministic mutations of
// them (bit flips, truncations, byte runs), and random buffers. A crash, a
// sanitizer report or a hang fails the test.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Buffer = std::vector<std::uint8_t>;

void Run(const Buffer& b) { LLVMFuzzerTestOneInput(b.data(), b.size()); }

Buffer Mutate(const Buffer& seed, std::mt19937& rng) {
  Buffer b = seed;
  int edits = 1 + static_cast<int>(rng() % 8);
  for (int e = 0; e < edits; ++e) {
    switch (rng() % 5) {
      case 0:  // flip a bit
        if (!b.empty()) b[rng() % b.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        break;
      case 1:  // truncate
        if (!b.empty()) b.resize(rng() % b.size());
        break;
      case 2:  // an extreme byte
        if (!b.empty()) b[rng() % b.size()] = (rng() & 1) ? 0xFF : 0x00;
        break;
      case 3:  // overwrite a 32-bit word with an extreme value
        if (b.size() >= 4) {
          std::size_t at = rng() % (b.size() - 3);
          std::uint32_t v = (rng() % 3 == 0) ? 0xFFFFFFFFu : (rng() % 2 ? 0x7FFFFFFFu : static_cast<std::uint32_t>(rng()));
          for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        }
        break;
      default:  // insert random bytes
        if (b.size() < (1u << 20)) {
          std::size_t at = b.empty() ? 0 : rng() % b.size();
          std::size_t n = 1 + rng() % 16;
          for (std::size_t i = 0; i < n; ++i) b.insert(b.begin() + static_cast<long>(at), static_cast<std::uint8_t>(rng()));
        }
        break;
    }
  }
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Buffer> seeds;
  if (argc > 1 && std::filesystem::is_directory(argv[1])) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1]))
      if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
      std::ifstream in(f, std::ios::binary);
      seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  std::mt19937 rng(20261219);
  std::size_t runs = 0;
  for (const Buffer& s : seeds) {
    Run(s);
    ++runs;
  }
  const int mutations = seeds.empty() ? 0 : 3000;
  for (int i = 0; i < mutations; ++i) {
    Run(Mutate(seeds[rng() % seeds.size()], rng));
    ++runs;
  }
  for (int i = 0; i < 1000; ++i) {
    Buffer b(rng() % 2048);
    for (auto& c : b) c = static_cast<std::uint8_t>(rng());
    Run(b);
    ++runs;
  }
  Run(Buffer{});
  std::printf("%zu inputs, no failure\n", runs + 1);
  return 0;
}
