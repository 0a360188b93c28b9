// Exact prediction of the next event of a shot: a ball reaching a cushion, a
// pocket, a jaw, changing its motion state, or touching another ball.
#pragma once

#include <cstdint>

#include "simulation/ball_table.h"

struct SimEvent {
  std::int8_t ball;
  std::int8_t contact;  // ContactId
};

constexpr int kMaxEvents = 16;
constexpr int kIgnoreListRoom = 170;

extern std::uint32_t eventTime;  // earliest event after simTime, 8.24; 0xFFFFFFFF for none
extern SimEvent events[kMaxEvents];
extern std::int32_t eventCount;  // length of events in bytes (2 per event)
extern std::uint16_t contactIgnoreList[kIgnoreListRoom];  // other << 8 | ball
extern std::int32_t contactIgnoreLength;                  // in bytes
extern std::uint8_t bestBall;          // 255 = none
extern std::uint8_t touchingContact;   // the best contact is with a travelling ball
extern std::int32_t clusterBaseCount;  // events found before the cluster extension, -1 if not extended

// Counters for reports and benchmarks (not part of the physics).
struct PredictionStats {
  std::uint64_t ballPredictions;  // per-ball table predictions made
  std::uint64_t pairPredictions;  // ball-pair contact predictions made
  std::uint64_t solverCalls;
};
extern PredictionStats predictionStats;

inline int EventListLength() { return eventCount / 2; }

void FindNextEvents();
void PredictBallEvents();
void PredictBallContacts();
void FindEarliestEvents();
void InvalidateBall(int n);
void InvalidateEventBalls();

// Predicted contacts of one ball with all others (fills its contactTimes row).
void ContactTimesOfBall(int ball);

// Table events of a rolling ball in the aim line's order (pockets, jaw
// segments, cushions, jaw points), each keeping the earliest; relative time.
std::uint32_t AimLineTableEvent(int ball, std::uint32_t best);

// Ignore list: pairs resolved at the current instant.
void ClearContactIgnoreList();
void AddIgnoredPair(int ball, int other);  // bounded; matched in either order
bool IsPairIgnored(int ball, int other);
// After a step at the current instant: an entry older than keepFrom (bytes)
// is dropped when one of its balls was struck or rebounded in the step (an
// event other than a change of motion state), the pair itself was not
// resolved in it, and the two balls now close on each other. A glancing pair
// that a later impact of the same instant drives together is then judged
// again on its new motion, instead of the two running into each other
// unseen until one of them changes its motion.
void ReleaseIgnoredPairs(int keepFrom);

// Time (8.24) a ball rolling at speed v needs to cover distance d, or -1.
std::int64_t RollingTravelTime(std::int32_t d, std::int32_t v);

// Quartic P(t) = c4 t^4 + ... + c0 in 1/256 squared radii, t in 8.24 s.
struct ContactPolynomial {
  std::int32_t c0, c1, c2, c3, c4;
  std::int32_t c4x4;  // 4 c4 as formed
  std::uint32_t horizon;
  bool jawPoint;  // a probe at exactly P = 0 counts as a root
};
std::int64_t SolveContactTime(const ContactPolynomial& p);

struct BallState;
// The contact quartic of two balls as the pair prediction forms it from
// their states in one snapshot (relative to that snapshot's time).
ContactPolynomial PairPolynomial(const BallState& a, const BallState& b, std::uint32_t horizon);
std::int64_t NewtonRoot(const ContactPolynomial& p);

struct BallMotion;
// A sliding ball's quartic against a pocket or jaw-point circle of squared
// radius r2 (32.32) around centre, as its table prediction forms it; and
// whether that prediction passes over the circle without a root search (the
// circle is out of the ball's reach, or the quartic stays well above zero,
// before the horizon).
ContactPolynomial SlidingCirclePolynomial(const BallMotion& m, const Vec3& centre, std::int64_t r2,
                                          std::uint32_t horizon, bool jawPoint);
bool SlidingCirclePassedOver(const BallMotion& m, const Vec3& centre, std::int64_t r2, std::uint32_t horizon);
// The same for jaw segment j's line: the times the sliding ball crosses it
// (count returned), and whether the prediction passes over it.
int SlidingSegmentRoots(const BallMotion& m, int j, std::int64_t roots[2]);
bool SlidingSegmentPassedOver(const BallMotion& m, int j, std::uint32_t horizon);
std::int64_t BracketRoot(const ContactPolynomial& p);
