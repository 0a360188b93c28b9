/*
 * Makes a planned stroke less exact by adding random errors sized by the table row for the skill
 * level. Random bits become small centred steps that multiply the row's factors. Every draw
 * advances the generator, so the number and order of draws affect the result.
 */
#include "simulation/computer_noise.h"

#include "simulation/computer_skill.h"
#include "simulation/game_clock.h"
#include "simulation/physics_math.h"

using namespace phys;

const std::int32_t kNoiseRows[13][8] = {
    {65536, 0, 384, 0, 1024, 1024, 0, 0}, {65536, 0, 256, 0, 768, 768, 0, 0},
    {49152, 0, 192, 0, 384, 384, 0, 0},   {196608, 0, 160, 0, 320, 320, 0, 0},
    {-8192, 0, 128, 0, 256, 256, 0, 0},   {32768, 0, 96, 0, 192, 192, 0, 0},
    {16384, 0, 64, 0, 128, 128, 0, 0},    {12288, 0, 48, 0, 64, 64, 0, 0},
    {6144, 0, 24, 0, 24, 24, 0, 0},       {4096, 0, 16, 0, 16, 16, 0, 0},
    {2048, 0, 8, 0, 8, 8, 0, 0},          {1024, 0, 4, 0, 4, 4, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
};

const std::int32_t* NoiseRow(int row) {
  if (row < 1) row = 1;
  if (row > 13) row = 13;
  return kNoiseRows[row - 1];
}

int BinomialNoiseOf(int random, int k) {
  const int bits = __builtin_popcount(static_cast<unsigned>(random) & 0xFFFFu);
  // With k = 2, 11 set bits give 6 and 12 or more reach 8; with k = 5, 10 bits already do.
  int v = (bits - 8) * k;
  if (v > 8) v = 8;
  if (v < -8) v = -8;
  return v;
}

int BinomialNoise(int k) { return BinomialNoiseOf(NextRandom(), k); }
int BlunderDraw() { return BinomialNoise(2); }

void AddAimingNoise(ComputerShot* shot, int kind, int level, int ballsLeft) {
  if (level < kMinSkillLevel) level = kMinSkillLevel;
  if (level > kMaxSkillLevel) level = kMaxSkillLevel;
  if (BlunderDraw() == 8) level = 1;
  const int g = BlunderDraw();
  if (g >= 6 || g < -5) {
    shot->tipSide = 0;
    shot->tipHeight = 0;
  }
  // The top level, unless a blunder lowered it, keeps its exact aim and speed, though the draw
  // above may have cleared its spin.
  if (level >= kMaxSkillLevel) return;
  // Fewer than three balls left widen the spread: k is 3 for two balls, 4 for one, 5 for none.
  const int k = ballsLeft < 3 ? 5 - ballsLeft : 2;
  const std::int32_t* row = NoiseRow(level);
  int aimRow;
  if (kind <= 4 || kind > 7) {
    aimRow = level + 1;
  } else if (kind <= 6) {
    aimRow = level - 3;
  } else {
    aimRow = level - 7;
  }
  const std::int32_t aimFactor = NoiseRow(aimRow)[2];
  // The multiplier runs from -2 to 14, not evenly about zero: a middle draw in row 1 adds 6 x
  // 65536.
  i64 speed = static_cast<i64>(shot->speed) + static_cast<i64>(row[0]) * (BinomialNoise(k) + 6);
  if (speed < 0x10000) speed = 0x10000;
  if (speed > 0x7FFFFFFF) speed = 0x7FFFFFFF;
  shot->speed = static_cast<i32>(speed);
  shot->elevation = Add(shot->elevation, row[1] * BinomialNoise(k));
  shot->tipSide = Add(shot->tipSide, row[4] * BinomialNoise(k));
  shot->tipHeight = Add(shot->tipHeight, row[5] * BinomialNoise(k));
  const i32 angle = aimFactor * BinomialNoise(k);
  SinCosPair sc;
  SinCos(angle, &sc);
  Vec2 aim{R30(Mul(shot->aimX, sc.cos) - Mul(shot->aimY, sc.sin)),
           R30(Mul(shot->aimX, sc.sin) + Mul(shot->aimY, sc.cos))};
  NormalizePairPrescaled(&aim);
  shot->aimX = aim.x;
  shot->aimY = aim.y;
}
