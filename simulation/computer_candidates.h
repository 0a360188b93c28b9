// The computer opponent's candidate shots: the builders of each kind, the
// per-game rules that decide which balls and kinds a batch proposes, and the
// cue-ball spots searched when the computer has ball in hand.
#pragma once

#include <cstdint>

#include "simulation/shot_candidate.h"

// The cue ball is placed by the computer, and only behind the head string.
bool CueBallInHand();
bool CueBehindHeadString();

// Fills one batch for the current cue spot (planBalls[0]) behind the spot
// list; sets batchCount. The batch is capped at BatchCapacity().
void GenerateCandidates();
// Cue-ball spots for the turn into the spot list; sets spotCount (at least 1).
void BuildSpotList();

// Builders for object ball b (append to the batch; false once it is full).
void AddPots(int b);
void AddCombos(int b);
void AddKicks(int b);
void AddKickCombos(int b);
void AddSoftTouch(int b);
void AddHardHit(int b, std::uint8_t kind = ShotHardHit);

// Cosine of the cut (2.30): candidate's target direction against the aim.
std::int32_t CutCosine(const ShotCandidate& c);
