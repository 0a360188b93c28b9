// The computer opponent's solvers: each turns a candidate of its kind into a
// concrete stroke (speed, aim, cue-tip offsets) in computerShot, whose aim and
// spot are already set from the candidate.
//
// Tip height follows the strike model of the ball physics: a positive height
// strikes below the centre (back spin), and -0.4 is the natural-roll height
// (the ball leaves the cue rolling). So the "draw" kinds 4 and 6 send the cue
// ball rolling from the strike (a follow shot), and the plain pots strike low
// enough that the cue ball arrives at the object ball without spin (a stun).
#pragma once

#include <cstdint>

#include "simulation/computer_shot.h"
#include "simulation/shot_candidate.h"

extern ComputerShot computerShot;

constexpr std::int32_t kHardHitSpeed = 0x1800000;   // 384.0
constexpr std::int32_t kSoftTouchSpeed = 0x200000;  // 32.0
constexpr std::int32_t kRailShotSpeed = 0x800000;   // 128.0

// Object-ball speed (16.16) that carries it a distance D (16.16) to rest.
std::uint32_t RollSpeed(std::uint32_t distance);
// Tip offsets and speed from the side speed a, the start speed b and the
// arrival speed v; a zero b gives a zero shot.
void SolveSpinAndSpeed(std::uint32_t a, std::uint32_t b, std::uint32_t v);
// Travel of the cue ball from the spot to its contact point with `ball` along the aim.
std::int32_t GhostDistance(int ball);

void SolveHardHit(const ShotCandidate& c);
void SolveArriveHit(const ShotCandidate& c);
void SolveSoftTouch(const ShotCandidate& c);
void SolvePot(const ShotCandidate& c);
void SolvePotDraw(const ShotCandidate& c);
void SolveCombo(const ShotCandidate& c);
void SolveComboDraw(const ShotCandidate& c);
void SolveRailShot(const ShotCandidate& c);
// Runs the solver of the candidate's kind.
void SolveCandidate(const ShotCandidate& c);
