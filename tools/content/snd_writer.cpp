/*
 * Serialises the bank in one forward pass into a growing byte vector, PutWord emitting the count
 * and each size low byte first, so an empty bank is four zero bytes.
 */
#include "tools/content/snd_writer.h"

namespace {

void PutWord(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> WriteSnd(const std::vector<std::vector<std::int8_t>>& effects) {
  std::vector<std::uint8_t> out;
  PutWord(out, static_cast<std::uint32_t>(effects.size()));
  for (const std::vector<std::int8_t>& e : effects) {
    PutWord(out, static_cast<std::uint32_t>(e.size()));
    for (std::int8_t s : e) out.push_back(static_cast<std::uint8_t>(s));
  }
  return out;
}
