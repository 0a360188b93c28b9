// The snapshot ring, integration and interpolation, the event list's rules,
// the referee's facts, the sounds and the aim line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "physics_support.h"
#include "simulation/ball_collisions.h"
#include "simulation/game_clock.h"
#include "simulation/shot_record.h"

using namespace physics_test;

namespace {

// Runs the simulation on small staged tables and checks its global state against values worked out
// by hand. A typical test empties the table, places balls, copies them into snapshot 0 with a
// chosen motion, then predicts, steps or simulates to rest and reads the snapshots, event list or
// shot record. Sound tests install a recorder as a simulation hook and inspect what it gathered.
// Hooks and the mute, look-ahead and thinking flags are global and reset by EmptyTable, so a test
// sets them after that call.
struct SoundCall {
  int index, delay;
};
std::vector<SoundCall> soundCalls;
// Matches the sound hook's signature but keeps just the index and delay. It appends to the shared
// list, so a test clears that list before the shot it wants to measure.
void RecordSound(const void*, const void*, int, int delay, int, std::int16_t index) {
  soundCalls.push_back(SoundCall{index, delay});
}

TEST(SnapshotRing, IndicesWrapAndTheFinalSnapshotLastsForEver) {
  EmptyTable();
  simcli::PlaceBall(0, 0, 0);
  StartFromTable();
  for (int k = 0; k < 255; ++k) CommitSnapshot();
  EXPECT_EQ(currentSlot, 255u);
  // The index counts ball states, 16 to a snapshot: slot 255 starts at 255 * 16 = 4080, and slot 1
  // later gives 16.
  EXPECT_EQ(snapshotIndex, 4080u);
  EXPECT_EQ(writeIndex, 0u);
  EXPECT_EQ(nextSlot, 0u);
  // The largest 32-bit time marks the newest snapshot as having no end, so a reader can't run past
  // it.
  EXPECT_EQ(snapshotTimes[255], 0xFFFFFFFFu);
  CommitSnapshot();
  EXPECT_EQ(currentSlot, 0u);
  EXPECT_EQ(snapshotIndex, 0u);
  EXPECT_EQ(writeIndex, 16u);
  // The pending count does not wrap with the slots: it stands at 257 after 256 commits, although
  // the current slot is 0 again.
  EXPECT_EQ(pendingSnapshots, 257u);
}

TEST(Integration, ZeroTimeStepCopiesTheSnapshot) {
  EmptyTable();
  simcli::PlaceBall(0, 0, 0);
  StartFromTable([](BallState* s) { SetSliding(&s[0], 30, Unit(1, 2), 5, 3, -4); });
  eventTime = 0;
  IntegrateToEvent();
  EXPECT_EQ(simTime, 0u);
  // The comparison is byte for byte, so a zero step may not even renormalise a direction or round
  // an orientation.
  EXPECT_EQ(std::memcmp(BuiltSnapshot(), CurrentSnapshot(), sizeof(BallState) * kBallCount), 0);
}

TEST(Integration, InterpolationAgreesWithIntegration) {
  // Kind 0 rolls, 1 slides and 2 spins in place, so each motion formula is compared in both
  // routines.
  for (int kind = 0; kind < 3; ++kind) {
    EmptyTable();
    simcli::PlaceBall(5, Fix(1), Fix(-3));
    StartFromTable([kind](BallState* s) {
      if (kind == 0) SetRolling(&s[5], 12, Unit(0.6, 0.8));
      if (kind == 1) SetSliding(&s[5], 30, Unit(-0.3, 0.9), 10, 4, -20);
      if (kind == 2) {
        s[5].state = kSpinning;
        s[5].spinRate = Fix(25);
        s[5].spinAxis = Vec3{0, -kUnitOne, 0};
      }
    });
    // The motion was given to snapshot 0 alone, so the table balls still hold their old states;
    // they are brought into line before interpolation writes to them.
    for (int t = 0; t < kBallCount; ++t) tableBalls[t].state = snapshotRing[t].state;
    const std::uint32_t dt = 0x180000;  // 0.09375 s, within every segment here
    InterpolateSnapshot(0, dt);
    EXPECT_EQ(motionRunning, 1);
    // Setting the event time by hand skips prediction and makes the integrator cover exactly the
    // interpolated interval. Nothing is committed, so the result is read from the snapshot being
    // built.
    eventTime = dt;
    IntegrateToEvent();
    const BallState& b = BuiltSnapshot()[5];
    // Four units of 16.16 are about 0.00006, which leaves room for rounding but not for a
    // different path.
    EXPECT_NEAR(tableBalls[5].position.x, b.position.x, 4) << kind;
    EXPECT_NEAR(tableBalls[5].position.y, b.position.y, 4) << kind;
    const Quat& q = tableBalls[5].orientation;
    EXPECT_NEAR(q.w, b.orientation.w, 1 << 16) << kind;  // different rounding of the turn
    EXPECT_NEAR(q.x, b.orientation.x, 1 << 16) << kind;
  }
}

TEST(Integration, PocketedBallsReadAsOriginAndStillTablesStopMotion) {
  EmptyTable();
  simcli::PlaceBall(0, Fix(3), Fix(4));
  simcli::PlaceBall(7, Fix(5), Fix(6));
  StartFromTable([](BallState* s) { s[7].state = kPocketed; });
  InterpolateSnapshot(0, 1000);
  // The table still held (5, 6) for this ball, so the zero shows that interpolation overwrites the
  // position of a pocketed ball.
  EXPECT_EQ(tableBalls[7].position.x, 0);
  EXPECT_EQ(tableBalls[7].position.y, 0);
  EXPECT_EQ(tableBalls[7].state, kPocketed);
  EXPECT_EQ(motionRunning, 0);
}

TEST(Integration, OrientationsStayUnitAfterABreak) {
  EmptyTable();
  simcli::RackTriangle(Fix(1.5));
  const Vec2 d = simcli::DirectionTo(0, 0, simcli::FootSpotY());
  simcli::Strike(simcli::Stroke{d.x, d.y, Fix(500), Fix(0.2), Fix(-0.3), 768});
  ASSERT_EQ(SimulateToRest(kDefaultSimulateLimits, nullptr, nullptr, nullptr), SimulateAtRest);
  for (int i = 0; i < kBallCount; ++i) {
    const Quat& q = CurrentSnapshot()[i].orientation;
    // Each product is taken in double because two 2.30 values multiplied as 32-bit integers would
    // overflow. The root is then in 2.30 units, and dividing by kU makes a unit quaternion come
    // out as 1.
    const double n = std::sqrt((double(q.w) * q.w + double(q.x) * q.x + double(q.h) * q.h + double(q.y) * q.y)) / kU;
    EXPECT_NEAR(n, 1.0, 1e-3) << i;
  }
}

TEST(Integration, LookAheadLeavesOrientationsAndGivesTheSamePositions) {
  std::vector<simcli::LoggedEvent> logs[2];
  BallState finals[2][kBallCount];
  // The same break runs once normally and once with the computer thinking. Times, contacts and
  // final positions must be equal to the last bit, or a shot planned by looking ahead would play
  // out differently on the table.
  for (int thinking = 0; thinking < 2; ++thinking) {
    EmptyTable();
    computerThinking = static_cast<std::uint8_t>(thinking);
    simcli::RackTriangle(0);
    ComputerShot shot{Fix(400), 768, 0, kUnitOne, 0, 0, 0, 0};
    SetUpShotFrom(shot);
    simcli::ShotLog log;
    simcli::RunLogged(&log);
    logs[thinking] = log.events;
    std::memcpy(finals[thinking], CurrentSnapshot(), sizeof(finals[0]));
  }
  computerThinking = 0;
  // Equal lengths are required first, since the loop below indexes both logs with one counter.
  ASSERT_EQ(logs[0].size(), logs[1].size());
  for (std::size_t k = 0; k < logs[0].size(); ++k) {
    EXPECT_EQ(logs[0][k].time, logs[1][k].time);
    EXPECT_EQ(logs[0][k].contact, logs[1][k].contact);
  }
  for (int i = 0; i < kBallCount; ++i) {
    EXPECT_EQ(finals[0][i].position.x, finals[1][i].position.x);
    EXPECT_EQ(finals[0][i].position.y, finals[1][i].position.y);
  }
}

TEST(Strike, ComputerShotNegatesTheTipSideAndUsesTheAimAsGiven) {
  EmptyTable();
  simcli::PlaceBall(0, 0, 0);
  const ComputerShot shot{Fix(50), 0x1000, 0, -kUnitOne, Fix(0.25), Fix(0.1), 0, 0};
  SetUpShotFrom(shot);
  EXPECT_EQ(cueFrame.tipSide, -Fix(0.25));
  EXPECT_EQ(cueFrame.tipHeight, Fix(0.1));
  SinCosPair sc;
  SinCos(0x1000, &sc);
  EXPECT_EQ(cueFrame.cosElevation, sc.cos);
  EXPECT_EQ(snapshotRing[0].direction.y, -kUnitOne);
  EXPECT_EQ(strikeSpeed, Fix(50));
  EXPECT_EQ(replayBlocked, 1);
}

TEST(Strike, PlayerStrikeSetsMotionAndPlaysTheStrikeSound) {
  EmptyTable();
  soundsMuted = 0;
  soundCalls.clear();
  simulationHooks.playSoundEffect = RecordSound;
  simcli::PlaceBall(0, 0, 0);
  // Cleared first, so that the check after the strike proves the strike itself set it.
  motionRunning = 0;
  simcli::Strike(simcli::Stroke{0, kUnitOne, Fix(600), 0, 0, 768});
  EXPECT_EQ(motionRunning, 1);
  ASSERT_EQ(soundCalls.size(), 1u);
  EXPECT_EQ(soundCalls[0].index, 4 + 2);
  EXPECT_EQ(soundCalls[0].delay, 1);
  ResetSimulationHooks();
}

TEST(Strike, APocketedCueBallStaysOffTheTable) {
  EmptyTable();
  simcli::PlaceBall(0, 0, 0);
  tableBalls[0].state = kPocketed;
  simcli::Strike(simcli::Stroke{0, kUnitOne, Fix(300), 0, 0, 768});
  EXPECT_EQ(snapshotRing[0].state, kPocketed);
  EXPECT_EQ(snapshotRing[0].speed, 0);
}

TEST(Sounds, LevelsAndMutedShots) {
  struct Case {
    std::int32_t x;
    int effectClass, delayPart;
  };
  // The delay part drops by 16 for each 1 << 21: 63 - 16 = 47, then 63 - 48 = 15. At 4 << 21 it
  // would be -1 and is held at 0, as it is for the largest input; a negative input gives the same
  // result as zero.
  const Case cases[] = {{-5, 0, 63}, {0, 0, 63}, {1 << 21, 1, 47}, {3 << 21, 2, 15}, {4 << 21, 2, 0},
                        {0x7FFFFFFF, 2, 0}};
  for (const Case& c : cases) {
    const SoundLevelResult r = SoundLevel(c.x);
    EXPECT_EQ(r.effectClass, c.effectClass) << c.x;
    EXPECT_EQ(r.delayPart, c.delayPart) << c.x;
  }
  // A full break with sound: every request in range; muted or looking ahead: none.
  for (int mode = 0; mode < 3; ++mode) {
    EmptyTable();
    soundsMuted = mode == 1;
    lookAheadActive = mode == 2;
    soundCalls.clear();
    simulationHooks.playSoundEffect = RecordSound;
    simcli::RackTriangle(0);
    const Vec2 d = simcli::DirectionTo(0, 0, simcli::FootSpotY());
    simcli::Strike(simcli::Stroke{d.x, d.y, Fix(640), 0, 0, 768});
    SimulateToRest(kDefaultSimulateLimits, nullptr, nullptr, nullptr);
    if (mode == 0) {
      EXPECT_GT(soundCalls.size(), 10u);
      for (const SoundCall& c : soundCalls) {
        EXPECT_GE(c.index, 1);
        EXPECT_LE(c.index, 12);
        EXPECT_GE(c.delay, 1);
      }
    } else {
      EXPECT_TRUE(soundCalls.empty());
    }
  }
  lookAheadActive = 0;
  ResetSimulationHooks();
}

TEST(Sounds, DelayCountsClockUnitsUntilTheDisplayReachesTheEvent) {
  ResetFrameTimer();
  snapshotTimes[nextSlot] = 1u << 24;  // one second after the strike: 250 units
  // 250 units to the second makes a unit 4 ms, so the tolerance is 8 ms.
  EXPECT_NEAR(SoundDelay(), 250, 2);
  snapshotTimes[nextSlot] = 0;  // already shown: as soon as possible
  EXPECT_EQ(SoundDelay(), 1);
}

TEST(ShotFacts, FirstHitRailsAndPockets) {
  ClearShotFacts();
  // Overwrites the list from its start and sets the count to two per event, the unit eventCount
  // uses. Facts are cleared just once in this test, so they build up from one list to the next.
  auto set = [](std::vector<SimEvent> e) {
    for (std::size_t k = 0; k < e.size(); ++k) events[k] = e[k];
    eventCount = static_cast<std::int32_t>(2 * e.size());
  };
  set({{4, 17}});  // before the first contact a cushion counts for nothing
  RecordShotFacts();
  EXPECT_EQ(shotRecord.railAfterContact[4], 0);
  set({{0, 0}, {0, 9}});  // a state change of the cue ball ends the search
  RecordShotFacts();
  EXPECT_EQ(shotRecord.firstBallHit, 0);
  set({{0, 5}, {3, 16}});  // a rail in the step of the first contact counts
  RecordShotFacts();
  EXPECT_EQ(shotRecord.firstBallHit, 5);
  EXPECT_EQ(shotRecord.railAfterContact[3], 1);
  set({{5, 25}, {2, 44}});
  RecordShotFacts();
  // Contacts 22 to 27 are the pockets, so 25 gives pocket 25 - 22 = 3. Being pocketed also counts
  // as a rail for ball 5, as touching jaw point 44 does for ball 2.
  EXPECT_EQ(shotRecord.pocketOfBall[5], 3);
  EXPECT_EQ(shotRecord.railAfterContact[5], 1);
  EXPECT_EQ(shotRecord.railAfterContact[2], 1);
  set({{0, 7}});
  RecordShotFacts();
  // A later contact of the cue ball does not replace the first one.
  EXPECT_EQ(shotRecord.firstBallHit, 5);
}

TEST(IgnoreList, MatchesEitherOrderAndStaysInBounds) {
  ClearContactIgnoreList();
  AddIgnoredPair(3, 9);
  EXPECT_TRUE(IsPairIgnored(3, 9));
  EXPECT_TRUE(IsPairIgnored(9, 3));
  EXPECT_FALSE(IsPairIgnored(3, 8));
  AddIgnoredPair(9, 3);
  // The length counts two entries per pair, and the reversed pair was recognised as already
  // present, so it stays at 2.
  EXPECT_EQ(contactIgnoreLength, 2);
  // Forty numbers make 780 different pairs, meant to overfill the list; additions beyond its room
  // are dropped.
  for (int a = 0; a < 40; ++a) {
    for (int b = a + 1; b < 40; ++b) AddIgnoredPair(a, b);
  }
  EXPECT_EQ(contactIgnoreLength, 2 * kIgnoreListRoom);
  ClearContactIgnoreList();
}

TEST(Prediction, RollingToTheLeftCushion) {
  // From x = 0 at 10.0 the ball stops first (Q = 100 - 112.5 < 0).
  EmptyTable();
  simcli::PlaceBall(0, 0, Fix(5));
  StartFromTable([](BallState* s) { SetRolling(&s[0], 10, Vec3{-kUnitOne, 0, 0}); });
  FindNextEvents();
  // A contact equal to the ball's own number means a change of state, here coming to rest after
  // 100 / 7.5 = 13.3 of the 15 to the cushion.
  EXPECT_EQ(events[0].contact, 0);
  // At 12.0 the cushion comes at (12 - root(31.5)) / 3.75 s.
  StartFromTable([](BallState* s) { SetRolling(&s[0], 12, Vec3{-kUnitOne, 0, 0}); });
  FindNextEvents();
  EXPECT_EQ(events[0].contact, 16);
  // With deceleration 3.75 and 15 to travel, Q = 144 - 2 * 3.75 * 15 = 31.5. The smaller root is
  // the first arrival, about 1.70 s.
  EXPECT_NEAR(Sec(eventTime), (12 - std::sqrt(31.5)) / 3.75, 1e-5);  // root truncated to 16.16
}

TEST(Prediction, SideCushionSpans) {
  // Rolling straight at the left cushion at a given y: 2.69 lies in the side
  // pocket's opening, l - 3.15 on the cushion, l - 3.14 in the corner's jaws.
  struct Case {
    double y;
    bool cushion;
  };
  const double l = 32.0;
  // The negative y repeats the cushion case on the other half of the table, so the span must hold
  // for the distance from the middle.
  for (const Case c : {Case{2.69, false}, Case{l - 3.15, true}, Case{l - 3.14, false}, Case{-(l - 3.15), true}}) {
    EmptyTable();
    simcli::PlaceBall(0, 0, Fix(c.y));
    StartFromTable([](BallState* s) { SetRolling(&s[0], 40, Vec3{-kUnitOne, 0, 0}); });
    FindNextEvents();
    EXPECT_EQ(events[0].contact == 16, c.cushion) << c.y << " gives " << int(events[0].contact);
  }
}

TEST(Prediction, StateChangesTieAndNoContactIsNotRecomputed) {
  EmptyTable();
  simcli::PlaceBall(1, Fix(-10), 0);
  simcli::PlaceBall(2, Fix(10), 0);
  StartFromTable([](BallState* s) {
    SetRolling(&s[1], 3, Vec3{0, 0, kUnitOne});
    SetRolling(&s[2], 3, Vec3{0, 0, kUnitOne});
  });
  FindNextEvents();
  ASSERT_EQ(EventListLength(), 2);
  EXPECT_EQ(events[0].contact, 1);
  EXPECT_EQ(events[1].contact, 2);
  EXPECT_EQ(contactTimes[1][2], kContactNone);
  const auto before = predictionStats.pairPredictions;
  PredictBallContacts();
  // A stored "no contact" is an answer, not a gap: asking again must not search the pair a second
  // time.
  EXPECT_EQ(predictionStats.pairPredictions, before);
}

TEST(Prediction, ThreeStillBallsWithinASixteenthOfASecondFormOneList) {
  EmptyTable();
  simcli::PlaceBall(0, 0, 0);
  simcli::PlaceBall(1, 0, Fix(10));
  simcli::PlaceBall(2, Fix(-1.9), Fix(10.6));
  simcli::PlaceBall(3, Fix(1.9), Fix(10.6));
  StartFromTable([](BallState* s) { SetRolling(&s[0], 40, Vec3{0, 0, kUnitOne}); });
  FindNextEvents();
  // The cue ball's centre meets ball 1 at y = 8 and the outer two at 10.6 - root(4 - 1.9 * 1.9) =
  // 9.98, about 0.05 s later and so inside the sixteenth.
  ASSERT_EQ(EventListLength(), 3);
  EXPECT_EQ(events[0].contact, 1);
  EXPECT_EQ(clusterBaseCount, 1);
}

// Degrees from the +x axis, so straight up the table is 90 and 30 degrees to its left is 120.
double AngleOf(const BallState& b) { return std::atan2(b.direction.y, b.direction.x) * 180 / M_PI; }

TEST(Collision, TwoBallsStruckAtOnceShareTheImpulse) {
  // The cue ball meets two touching balls at the same instant, each 30
  // degrees off its line: an elastic sharing gives each J = a / (1 + c / 2)
  // with a = v cos 30 and c = cos 60; the cluster then keeps 7/8 of it.
  EmptyTable();
  const double v = 600;
  simcli::PlaceBall(0, 0, 0);
  simcli::PlaceBall(1, Fix(-1.0), Fix(10 + std::sqrt(3.0)));
  simcli::PlaceBall(2, Fix(1.0), Fix(10 + std::sqrt(3.0)));
  StartFromTable([v](BallState* s) { SetSliding(&s[0], v, Vec3{0, 0, kUnitOne}, 0, 0, 0); });
  FindNextEvents();
  ASSERT_EQ(EventListLength(), 2);
  // Speed at the moment of contact: a ball sliding without spin loses 256 * 2 / 7 = 73.1 per
  // second, which leaves about 598.8 of 600. It is read before the step, which replaces the
  // current snapshot.
  const double a = Speed(CurrentSnapshot()[0]) - Sec(eventTime) * 256.0 * 2 / 7;
  RunSimulationStep();
  const BallState* s = CurrentSnapshot();
  EXPECT_EQ(s[1].speed, s[2].speed);
  EXPECT_NEAR(s[1].direction.x, -s[2].direction.x, 1024);
  const double J = a * std::cos(M_PI / 6) / (1 + 0.5 / 2);
  // J is about 598.8 * 0.866 / 1.25 = 415, so each ball should leave at about 363.
  EXPECT_NEAR(Speed(s[1]), J * 7 / 8, 0.05 * J);
  EXPECT_NEAR(AngleOf(s[1]), 120.0, 1.0);
}

TEST(Collision, ClusterShareFactorGuards) {
  EXPECT_EQ(ClusterShareFactor(10, 0), 65536);
  EXPECT_EQ(ClusterShareFactor(0, -1), 0);   // nothing to share by
  EXPECT_EQ(ClusterShareFactor(4, -2), 0);   // the denominator would be zero
  EXPECT_EQ(ClusterShareFactor(4, -3), 0);
  // This equals 65536 * 18 / (18 + 2 * 2), cut to an integer. The same form has denominator 4 - 4
  // = 0 for (4, -2) and a negative one for (4, -3), the cases that return 0 above.
  EXPECT_EQ(ClusterShareFactor(18, 2), 53620);
}

TEST(Step, EventsAtOneInstantShareOneSnapshot) {
  EmptyTable();
  simcli::PlaceBall(0, 0, 0);
  simcli::PlaceBall(1, 0, Fix(2.0));
  StartFromTable([](BallState* s) { SetRolling(&s[0], 5, Vec3{0, 0, kUnitOne}); });
  FindNextEvents();
  // The balls start exactly one diameter apart and closing, so the contact is due at once.
  ASSERT_EQ(eventTime, 0u);
  const std::uint32_t slot = currentSlot, pending = pendingSnapshots;
  RunSimulationStep();
  // No time passed, so the step writes its result into the current slot instead of committing a
  // new one; a second snapshot would have the same time.
  EXPECT_EQ(currentSlot, slot);
  EXPECT_EQ(pendingSnapshots, pending);
  EXPECT_GT(CurrentSnapshot()[1].speed, 0);
  EXPECT_EQ(std::memcmp(CurrentSnapshot(), BuiltSnapshot(), sizeof(BallState) * kBallCount), 0);
}

TEST(AimLine, DistanceToACushionAndToABallInThePath) {
  EmptyTable();
  simcli::PlaceBall(0, 0, Fix(10));
  aimLineBall = 0;
  // The distance is that of the ball's centre, from x = 0 to the line at -15 where it meets the
  // cushion.
  EXPECT_NEAR(Val(PredictAimLine(-kUnitOne, 0)), 15.0, 2e-3);
  EXPECT_EQ(replayBlocked, 1);
  // Straight at the side pocket the line ends where the capture circle begins.
  simcli::PlaceBall(0, 0, 0);
  EXPECT_NEAR(Val(PredictAimLine(-kUnitOne, 0)), 16.0, 2e-3);
  simcli::PlaceBall(0, 0, Fix(10));
  for (double e : {0.0, 1.0, 1.9}) {
    simcli::PlaceBall(1, Fix(-8), Fix(10 + e));
    // The line ends where the centres are 2 apart: 6 for a full hit, 8 - 1.732 = 6.268 at offset
    // 1, and 7.376 at 1.9, close to a miss.
    EXPECT_NEAR(Val(PredictAimLine(-kUnitOne, 0)), 8 - std::sqrt(4 - e * e), 2e-3) << e;
  }
}

}  // namespace
