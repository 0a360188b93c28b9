// The computer opponent's skill noise: a binomial draw from the handset
// generator, the rare blunder, and the spoiling of the chosen stroke.
#pragma once

#include <cstdint>

#include "simulation/computer_shot.h"

// Eight words per row (speed, elevation, aim, -, tip side, tip height, -, -),
// rows 1-13 (index 0-12); row 13 is all zero.
extern const std::int32_t kNoiseRows[13][8];
// The noise row of a level (1-13), held to the rows that exist.
const std::int32_t* NoiseRow(int row);

// (set bits of the low 16 bits of NextRandom - 8) x k, clamped to -8..8.
int BinomialNoise(int k);
int BinomialNoiseOf(int random, int k);  // the same for a given draw
// BinomialNoise(2): 8 (a blunder) when 12 or more bits are set.
int BlunderDraw();

// Spoils `shot` (a candidate of `kind`) at the skill level; ballsLeft is the
// shooter's balls-left count of the last evaluation.
void AddAimingNoise(ComputerShot* shot, int kind, int level, int ballsLeft);
