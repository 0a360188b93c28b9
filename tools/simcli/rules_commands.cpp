// simcli break's real racks and simcli selfplay: matches of random legal
// strokes played through the shot driver on the virtual clock and judged by
// the referee, with the referee's invariants checked after every shot.
#include "tools/simcli/rules_commands.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "platform/backend.h"
#include "platform/headless/virtual_clock.h"
#include "platform/runtime.h"
#include "simulation/ball_motion.h"
#include "simulation/event_resolution.h"
#include "simulation/game_clock.h"
#include "simulation/match_state.h"
#include "simulation/racks.h"
#include "simulation/referee.h"
#include "simulation/shot_facts.h"
#include "simulation/shot_record.h"
#include "simulation/shot_run.h"
#include "simulation/sim_hooks.h"
#include "simulation/table_geometry.h"
#include "tools/simcli/cli.h"
#include "tools/support/headless_simulation.h"

namespace simcli {

namespace {

constexpr std::int32_t kOne = 0x10000;
constexpr double kOverlapTolerance = 0.035;  // radii, as the physics allows after an event



// Lengths are fixed-point with 65536 to one ball radius: 98304 is 1.5 radii.
double Radii(std::int64_t v) { return static_cast<double>(v) / 65536.0; }


bool OnTable(int n) { return tableBalls[n].state != kPocketed; }

bool SpotFree(std::int32_t x, std::int32_t y) {
  // The table's y goes in the third place of the initialiser, with 0 in the second. The loop below
  // starts at 1 so that the cue ball does not block its own placing.
  const Vec3 p{x, 0, y};
  for (int n = 1; n < kBallCount; ++n) {
    if (OnTable(n) && CentresTouch(p, tableBalls[n].position)) return false;
  }
  return true;
}

// Ball in hand: a random free spot, behind the head string when the rules say so.
void PlaceCueBall(std::mt19937_64& rng, bool behindHeadString) {
  const std::int32_t minX = tableGeometry.minX, maxX = tableGeometry.maxX;
  const std::int32_t minY = tableGeometry.minY;
  // The head end has negative y. The extra -1 keeps the cue ball strictly behind the string, not
  // on it.
  const std::int32_t maxY = behindHeadString ? -(tableHalfLength >> 1) - 1 : tableGeometry.maxY;
  for (int tries = 0; tries < 2000; ++tries) {
    // The + 1 lets both limits be drawn.
    const std::int32_t x = minX + static_cast<std::int32_t>(rng() % static_cast<std::uint64_t>(maxX - minX + 1));
    const std::int32_t y = minY + static_cast<std::int32_t>(rng() % static_cast<std::uint64_t>(maxY - minY + 1));
    if (SpotFree(x, y)) {
      tableBalls[0].position = {x, 0, y};
      tableBalls[0].state = kAtRest;
      tableBalls[0].redraw = 1;
      return;
    }
  }
  // Reached when 2000 draws found no free spot, so a crowded area cannot hold the run up for ever.
  PlaceCueBehindHeadString();
}

// Compares squared distances to the drop points; on a tie the lower pocket index wins.
int NearestPocket(const Vec3& p) {
  int best = 0;
  double bestD = 1e30;
  for (int k = 0; k < kPocketCount; ++k) {
    const double dx = Radii(p.x - tableGeometry.pocketDrop[k].x), dy = Radii(p.y - tableGeometry.pocketDrop[k].y);
    if (dx * dx + dy * dy < bestD) {
      bestD = dx * dx + dy * dy;
      best = k;
    }
  }
  return best;
}

// The ball a sensible player would play: the lowest ball in the rotation
// games, one of the own group (or the eight when it is cleared) in 8-Ball.
int ChooseTarget(std::mt19937_64& rng) {
  int candidates[16];
  int count = 0;
  for (int n = 1; n < kBallCount; ++n) {
    if (OnTable(n)) candidates[count++] = n;
  }
  // 0 is the cue ball's number, so it can stand for "no target"; the callers test for it.
  if (count == 0) return 0;
  // Two strokes in ten pick any ball on the table, so wrong-ball-first fouls come up as well as
  // legal hits.
  const bool sensible = rng() % 10 < 8;
  if (sensible) {
    // The candidates were gathered in rising order, so the first is the lowest ball if the record
    // names none.
    if (gameType >= GameNineBall) return shotRecord.lowestBall ? shotRecord.lowestBall : candidates[0];
    if (gameType == GameEightBall && match.groupOwner != 0) {
      // groupOwner is 0 while the table is open, else the side with the solids plus one. With
      // groupOwner 2, shooter 1 plays 1-7 and shooter 0 plays 9-15.
      const bool solids = match.groupOwner == match.shooter + 1;
      int own[16], n = 0;
      for (int i = 0; i < count; ++i) {
        const int b = candidates[i];
        if ((solids && b < 8) || (!solids && b > 8)) own[n++] = b;
      }
      if (n == 0 && OnTable(8)) return 8;
      if (n > 0) return own[rng() % n];
    }
    if (gameType == GameEightBall) {
      int open[16], n = 0;
      for (int i = 0; i < count; ++i) {
        // On an open table the eight is left out. If it is the only ball left, the draw at the end
        // picks it.
        if (candidates[i] != 8) open[n++] = candidates[i];
      }
      if (n > 0) return open[rng() % n];
    }
  }
  return candidates[rng() % count];
}

// The stroke in the simulation's own units: direction is a unit vector scaled by 2^30, speed and
// tip offsets have 65536 to one, and elevation is a plain integer.
struct PlayedStroke {
  Vec2 direction;
  std::int32_t speed;
  std::int32_t tipSide;
  std::int32_t tipHeight;
  std::int32_t elevation;
};

// Builds the stroke in three steps: direction, speed, then tip offset and elevation. The cue ball
// must already be in place, because the aim is measured from it.
PlayedStroke RandomStroke(std::mt19937_64& rng, int target, bool isBreak) {
  PlayedStroke s{};
  Vec2 d;
  const Vec3 cue = tableBalls[0].position;
  // One stroke in eight ignores its target and goes in a random direction, as does each stroke
  // without a target.
  if (target != 0 && rng() % 8 != 0) {
    const Vec3 t = tableBalls[target].position;
    const std::int32_t off = static_cast<std::int32_t>(rng() % 131073) - 65536;  // up to 1 radius off centre
    d = Vec2{t.x - cue.x, t.y - cue.y};
    // The sideways shift below needs a unit vector, whose 2^30 scale the >> 30 takes out again.
    // With d along +x and off = 32768, the aim point moves half a radius in y and none in x.
    NormalizePairPrescaled(&d);
    // Aim at a point beside the ball, across the line of aim.
    const std::int64_t px = static_cast<std::int64_t>(t.x) - ((static_cast<std::int64_t>(d.y) * off) >> 30);
    const std::int64_t py = static_cast<std::int64_t>(t.y) + ((static_cast<std::int64_t>(d.x) * off) >> 30);
    d = Vec2{static_cast<std::int32_t>(px - cue.x), static_cast<std::int32_t>(py - cue.y)};
  } else {
    SinCosPair sc;
    SinCos(static_cast<std::int32_t>(rng() % 0x40000), &sc);
    d = Vec2{sc.cos, sc.sin};
  }
  // A zero vector has no direction to normalise, so a fixed one stands in.
  if (d.x == 0 && d.y == 0) d = Vec2{0, kOne};
  NormalizePairPrescaled(&d);
  s.direction = d;
  if (isBreak) {
    // Breaks outside Straight Pool run from 400 to 640 in whole steps; Straight Pool's is fixed at
    // 144.
    s.speed = (gameType == GameStraightPool ? 144 : 400 + static_cast<int>(rng() % 241)) * kOne;
  } else {
    const int kind = static_cast<int>(rng() % 10);
    // One stroke in ten is soft, eight are medium and one is hard. The draw below starts at 1, so
    // the speeds stay under 21, 121 and 641.
    const std::uint32_t top = kind < 1 ? 20 : (kind < 9 ? 120 : 640);
    s.speed = static_cast<std::int32_t>(kOne + rng() % (top * kOne));
    // Most strokes are hard enough to carry the cue ball to its ball and the
    // balls on to a cushion.
    if (target != 0 && kind >= 1) {
      const double dx = Radii(tableBalls[target].position.x - cue.x), dy = Radii(tableBalls[target].position.y - cue.y);
      // The least speed grows with the root of the distance: a ball 34 radii away needs sqrt(8 *
      // 50) = 20. Soft strokes skip this, so some still fall short.
      const double need = std::sqrt(8.0 * (std::sqrt(dx * dx + dy * dy) + 16.0));
      if (Radii(s.speed) < need) s.speed = static_cast<std::int32_t>(need * 65536.0);
    }
  }
  // The tip offset is drawn in polar form, which keeps it within 0.35 of a radius of the centre in
  // each direction. Drawing the two parts separately would reach further in the corners.
  const double r = static_cast<double>(rng() % 1001) / 1000.0 * 0.35;
  const double ang = static_cast<double>(rng() % 3600) / 3600.0 * 6.283185307179586;
  s.tipSide = static_cast<std::int32_t>(std::lround(r * std::cos(ang) * 65536.0));
  s.tipHeight = static_cast<std::int32_t>(std::lround(r * std::sin(ang) * 65536.0));
  s.elevation = 768 + static_cast<std::int32_t>(rng() % 2048);
  return s;
}

bool InsideTable(const Vec3& p) {
  const double tol = 1.0 / 4096;
  if (Radii(p.x) >= Radii(tableGeometry.minX) - tol && Radii(p.x) <= Radii(tableGeometry.maxX) + tol &&
      Radii(p.y) >= Radii(tableGeometry.minY) - tol && Radii(p.y) <= Radii(tableGeometry.maxY) + tol)
    return true;
  // A ball at a pocket may lie beyond the cushion limits, so anything within 5 radii (25 squared)
  // of a drop point counts as inside.
  for (int k = 0; k < kPocketCount; ++k) {
    const double dx = Radii(p.x - tableGeometry.pocketDrop[k].x), dy = Radii(p.y - tableGeometry.pocketDrop[k].y);
    if (dx * dx + dy * dy <= 25.0) return true;
  }
  return false;
}

// What the referee must never leave behind. Empty when all holds.
std::string CheckInvariants(std::uint32_t offBefore, std::uint32_t placedMask, long long& physicsOverlaps) {
  // Checks run from simple ranges to whole-table rules and stop at the first that fails. They
  // compare against the state SaveTableState took before the shot, so they hold only between
  // JudgeShot and the next save.
  std::ostringstream o;
  const MatchState& m = match;
  if (m.shooter != 0 && m.shooter != 1) o << "shooter " << int(m.shooter);
  if (m.breaker != 0 && m.breaker != 1) o << "breaker " << int(m.breaker);
  for (int s = 0; s < 2 && o.str().empty(); ++s) {
    if (m.score[s] < -99) o << "score of side " << s << " below -99: " << m.score[s];
    if (gameType == GameRotation && m.score[s] > 120) o << "rotation score above 120: " << m.score[s];
    if (m.fouls[s] < 0 || m.fouls[s] > 3) o << "fouls of side " << s << ": " << m.fouls[s];
    if (m.gamesWon[s] < 0 || m.gamesWon[s] > m.raceLength) o << "games won of side " << s << ": " << m.gamesWon[s];
  }
  if (!o.str().empty()) return o.str();
  if (m.groupOwner < 0 || m.groupOwner > 2) return "group owner " + std::to_string(m.groupOwner);
  if (m.flags > 15) return "flags " + std::to_string(m.flags);
  const int v = m.verdict, r = m.reason;
  if (v != 0 && v != 1 && v != 2 && v != 3 && v != 4) return "verdict " + std::to_string(v);
  // Reasons 7 to 12 are the fouls in ReasonName's table, from lowBallNotFirst to noBallHit; 1 to 4
  // are the wins and losses by side.
  if (v == 3 && (r < 7 || r > 12)) return "foul with reason " + std::to_string(r);
  if (v == 1 && (r < 1 || r > 4)) return "game ended with reason " + std::to_string(r);
  if ((v == 0 || v == 2 || v == 4) && r != 0) return "reason " + std::to_string(r) + " with verdict " + std::to_string(v);
  if (v == 2 && !shotRecord.scratch) return "scratch verdict without a scratch";
  // A scratch may be overshadowed by the end of a game or a miscall, but must not pass as a plain
  // foul or as no verdict.
  if (shotRecord.scratch && v != 1 && v != 2 && v != 4) return "a scratch judged as verdict " + std::to_string(v);
  const int race = gameType == GameStraightPool ? 1 : m.raceLength;  // Straight Pool is one game
  if ((m.flags & ShotMatchOver) && m.gamesWon[0] < race && m.gamesWon[1] < race)
    return "match over with neither side at the race";
  // Practice and the two games below 8-Ball in the numbering are left out; Straight Pool has its
  // own checks next.
  if (playMode != PlayPractice && gameType >= GameEightBall && (v == 2 || v == 3) && !(m.flags & ShotBallInHand))
    return "foul without ball in hand";
  if (gameType == GameStraightPool && v == 2 && m.flags != 6) return "straight pool scratch flags " + std::to_string(m.flags);
  if (gameType == GameStraightPool && v == 3 && (m.flags & ShotBallInHand)) return "straight pool foul with ball in hand";
  // When the turn has passed, shooter ^ 1 is the side that just played. If its score rose on a
  // shot with no verdict, it should have kept the table.
  if (gameType == GameStraightPool && v == 0 && m.score[m.shooter ^ 1] > savedMatch.score[m.shooter ^ 1] &&
      m.shooter != savedMatch.shooter)
    return "points scored and the turn passed";
  // The balls: all at rest or off, exactly one cue ball, nothing overlapping,
  // everything inside the cushions.
  if (motionRunning) return "balls still moving after the shot";
  // A scratched cue ball must have been put back by now, even when the next player may still move
  // it.
  if (tableBalls[0].state != kAtRest) return "the cue ball is not on the table";
  std::uint32_t onAfter = 0;
  for (int n = 0; n < kBallCount; ++n) {
    const TableBall& b = tableBalls[n];
    if (b.state != kAtRest && b.state != kPocketed) return "ball " + std::to_string(n) + " in state " + std::to_string(b.state);
    if (b.state == kPocketed) continue;
    onAfter |= BallBit(n);
    if (!InsideTable(b.position))
      return "ball " + std::to_string(n) + " placed off the cloth at (" + std::to_string(Radii(b.position.x)) + ", " +
             std::to_string(Radii(b.position.y)) + ")";
    // Balls the referee placed (spotted, racked, re-racked, returned) must
    // be clear of every other ball by the placing rule; overlaps the physics
    // itself leaves between two rolling balls are only counted.
    for (int j = 0; j < n; ++j) {
      if (tableBalls[j].state == kPocketed) continue;
      const bool placed = placedMask & (BallBit(n) | BallBit(j));
      if (placed && CentresTouch(b.position, tableBalls[j].position)) {
        return "placed ball " + std::to_string(placedMask & BallBit(n) ? n : j) + " touches ball " +
               std::to_string(placedMask & BallBit(n) ? j : n);
      }
      const double dx = Radii(static_cast<std::int64_t>(b.position.x) - tableBalls[j].position.x);
      const double dy = Radii(static_cast<std::int64_t>(b.position.y) - tableBalls[j].position.y);
      // Counts how deep two balls sit in each other: centres 1.95 radii apart overlap by 0.05 and
      // count, while 1.97 gives 0.03 and does not. As j stays below n, each pair is seen once.
      if (2.0 - std::sqrt(dx * dx + dy * dy) > kOverlapTolerance) ++physicsOverlaps;
    }
  }
  // A ball off the table before the shot comes back only with a new rack (also
  // the one made when a game ends), a Straight Pool re-rack or a miscall undone.
  const std::uint32_t back = offBefore & onAfter & 0x7FFF;
  if (back) {
    const bool racked = (m.flags & ShotBreak) != 0;
    // 0x7FFF leaves out the cue ball's bit, so only object balls are counted.
    const int onCount = __builtin_popcount(onAfter & 0x7FFF);
    const bool reRacked = gameType == GameStraightPool && onCount >= 14;
    // Verdict 4 is the miscall and 1 the ended game; both may rightly bring balls back.
    if (!racked && !reRacked && v != 4 && v != 1) return "a ball pocketed earlier came back without a rack";
  }
  return "";
}

// A ball the physics left outside the cushions and pocket regions is no
// matter for the referee but a fault of the physics: it is reported with the
// shot that sent it there (as a layout and stroke for simcli shot), taken off
// the table, and fails the run.
int TakeOffEscapedBalls(std::uint32_t placedMask, long long shot, const PlayedStroke& s) {
  int escaped = 0;
  for (int n = 0; n < kBallCount; ++n) {
    TableBall& b = tableBalls[n];
    // Balls the referee placed are passed over here, so that CheckInvariants can blame a bad
    // placing on the referee and not on the physics.
    if (b.state == kPocketed || (placedMask & BallBit(n)) || InsideTable(b.position)) continue;
    std::printf("{\"physicsAnomaly\":\"ball %d left the table\",\"shot\":%lld,\"at\":[%.17g,%.17g],"
                "\"layout\":{\"table\":\"%s\",\"balls\":[",
                n, shot, Radii(b.position.x), Radii(b.position.y),
                tableHalfLength == kLargeTableHalfLength ? "large" : "small");
    bool first = true;
    for (int k = 0; k < kBallCount; ++k) {
      // Prints the balls as SaveTableState kept them before the stroke, not where they ended, so
      // the layout and stroke together replay the shot. %.17g is enough digits to read back the
      // same double.
      if (savedBalls[k].state == kPocketed) continue;
      std::printf("%s{\"ball\":%d,\"x\":%.17g,\"y\":%.17g}", first ? "" : ",", k, Radii(savedBalls[k].position.x),
                  Radii(savedBalls[k].position.y));
      first = false;
    }
    // The stroke appears twice: scaled to readable units, and as the raw integers, which involve
    // no conversion.
    std::printf("]},\"stroke\":{\"direction\":[%.17g,%.17g],\"speed\":%.17g,\"tipSide\":%.17g,"
                "\"tipHeight\":%.17g,\"elevation\":%d},\"strokeRaw\":[%d,%d,%d,%d,%d,%d]}\n",
                s.direction.x / 1073741824.0, s.direction.y / 1073741824.0, Radii(s.speed), Radii(s.tipSide),
                Radii(s.tipHeight), s.elevation, s.direction.x, s.direction.y, s.speed, s.tipSide, s.tipHeight,
                s.elevation);
    b.state = kPocketed;
    ++escaped;
  }
  return escaped;
}

// Straight Pool from a thinned rack: only `keep` object balls stay, so the
// re-racks come within reach of random play.
void ThinRack(std::mt19937_64& rng, int keep) {
  // Counts on a full rack of 15, so it must follow RackBalls directly. With keep at 15 the loop
  // does not run and draws nothing from rng, which is why games with smaller racks can call it
  // too.
  int on = 15;
  while (on > keep) {
    const int n = 1 + static_cast<int>(rng() % 15);
    if (!OnTable(n)) continue;
    tableBalls[n].state = kPocketed;
    --on;
  }
}

const char* BallInHandName(int flags) {
  // The head-string flag means something only together with ball in hand, so that is tested first.
  if (!(flags & ShotBallInHand)) return "none";
  return (flags & ShotBehindHeadString) ? "behindHeadString" : "anywhere";
}

}  // namespace


// Game type, mode and game ball are set before RackBalls runs, and the generator is seeded before
// it, so whatever the racking draws from crt follows the seed. cueX comes last because racking
// would overwrite it; the other coordinates stay as racked.
void RackForBreak(int game, std::uint32_t seed, std::int32_t cueX) {
  BuildRackLayouts();
  effectsLoaded = 0;
  playMode = game == GamePractice ? PlayPractice : PlayTwoPlayers;
  gameType = static_cast<std::int16_t>(game);
  gameBallMask = GameBallMaskOf(game);
  crt::srand(seed);
  RackBalls(game);
  tableBalls[0].position.x = cueX;
}

Stroke SetUpGameBreak(int game, bool large, std::uint32_t seed, std::int32_t speed) {
  SetUpTable(large);
  std::mt19937 rng(seed);
  // The draw gives 0 to 524288 in steps of 256, a span of 8 radii, which is then shifted down by 4
  // * kFixOne.
  const std::int32_t cueX = static_cast<std::int32_t>(rng() % 2049) * 256 - 4 * kFixOne;
  RackForBreak(game, seed, cueX);
  const Vec2 d = DirectionTo(0, 0, FootSpotY());
  return Stroke{d.x, d.y, speed, 0, 0, 768};
}

// Plays the shots one after another, each passing through placing, stroke, simulation, judgement
// and checks, and prints a JSON line for each. Returns 1 at the first violation, or 0 after a
// summary when all shots pass.
int RunSelfplay(int argc, char** argv) {
  Options args = ParseOptions(argc, argv, 2, {"--game", "--shots", "--seed", "--table", "--race", "--mode", "--points", "--balls"});
  if (!args.count("--game") || !args.count("--shots") || !args.count("--seed"))
    Misused("selfplay needs --game, --shots and --seed");
  const int game = GameFromName(args["--game"]);
  if (game < 0) Misused("bad game '" + args["--game"] + "' (practice, straight, eight, nine, rotation, six, ten)");
  const long long shots = Integer(args["--shots"], "shot count", 1, 10000000);
  const auto seed = static_cast<std::uint64_t>(Integer(args["--seed"], "seed", 0, 0x7FFFFFFFFFFFFFFFll));
  const int race = args.count("--race") ? static_cast<int>(Integer(args["--race"], "race", 1, 99)) : 3;
  const int points = args.count("--points") ? static_cast<int>(Integer(args["--points"], "points", 1, 150)) : 20;
  const int keepBalls = args.count("--balls") ? static_cast<int>(Integer(args["--balls"], "balls", 1, 15)) : 15;
  if (keepBalls < 15 && game != GameStraightPool) Fail("--balls is for Straight Pool");
  bool large = false;
  if (args.count("--table")) {
    if (args["--table"] == "large") {
      large = true;
    } else if (args["--table"] != "small") {
      Misused("bad table '" + args["--table"] + "' (small or large)");
    }
  }
  bool vsComputer = false;
  if (args.count("--mode")) {
    if (args["--mode"] == "computer") {
      vsComputer = true;
    } else if (args["--mode"] != "two") {
      Misused("bad mode '" + args["--mode"] + "' (two or computer)");
    }
  }

  StartHeadlessSimulation(large);
  soundsMuted = 1;
  crt::srand(static_cast<unsigned>(seed));
  // Two generators share the seed: crt's for the simulation and this one for the tool's own
  // choices. Adding, removing or reordering a draw from rng changes the shots that follow it, so a
  // reported seed would no longer lead to the same violation.
  std::mt19937_64 rng(seed);

  gameType = static_cast<std::int16_t>(game);
  playMode = game == GamePractice ? PlayPractice : (vsComputer ? PlayVsComputer : PlayTwoPlayers);
  gameBallMask = GameBallMaskOf(game);
  rampingOpponent = 0;
  match = {};
  match.raceLength = static_cast<std::int16_t>(race);
  match.pointsToWin = static_cast<std::int16_t>(points);
  // Set before RackBalls here, and again for each new match below.
  matchFirstRack = 1;
  RackBalls(game);
  ThinRack(rng, keepBalls);

  std::map<std::string, long long> counts;
  long long matches = 0;
  long long physicsOverlaps = 0;
  long long escapedBalls = 0;
  for (long long shot = 0; shot < shots; ++shot) {
    // Between shots: ball in hand, the call of the eight, the computer's call.
    if (match.flags & ShotBallInHand) PlaceCueBall(rng, (match.flags & ShotBehindHeadString) != 0);
    // Read now, because JudgeShot rewrites the flags and the shooter for the next shot.
    const bool isBreak = (match.flags & ShotBreak) != 0;
    const int shooterBefore = match.shooter;
    // Saved after ball in hand is settled, so the saved layout shows the cue ball where it was
    // really played from.
    SaveTableState();
    BeginShotJudgement();
    const int target = isBreak ? 0 : ChooseTarget(rng);
    PlayedStroke s = RandomStroke(rng, target, isBreak);
    // RandomStroke has already set the speed, tip and elevation; only its direction is replaced.
    // The break aims up to one radius either side of the centre line, at half the table's half
    // length up the foot end.
    if (isBreak) {
      Vec2 d{static_cast<std::int32_t>(rng() % 131073) - 65536 - tableBalls[0].position.x,
             (tableHalfLength >> 1) - tableBalls[0].position.y};
      NormalizePairPrescaled(&d);
      s.direction = d;
    }
    if (OnTable(8)) calledEightPocket = NearestPocket(tableBalls[8].position);
    if (target != 0) {
      // The call names the pocket nearest the target, whatever the line of the stroke, so many
      // pots will not match it.
      computerCall = {ShotPot, static_cast<std::uint8_t>(NearestPocket(tableBalls[target].position)),
                      static_cast<std::uint8_t>(target), 0, 0, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
    } else {
      computerCall.kind = ShotNoCall;
    }
    // Taken before the stroke, so that CheckInvariants can tell which balls were already off and
    // must not reappear.
    std::uint32_t offBefore = 0;
    for (int n = 0; n < kBallCount; ++n) {
      if (!OnTable(n)) offBefore |= BallBit(n);
    }
    // The match keeps the aim reversed, hence both signs are turned.
    match.aimDirection = {-s.direction.x, 0, -s.direction.y};
    match.tipSide = s.tipSide;
    match.tipHeight = s.tipHeight;
    match.cueElevation = s.elevation;
    match.shotSpeed = s.speed;

    // The shot, one AdvanceShot per 21 ms tick; now and then skipped to its end.
    StartShot();
    // One shot in six is cut short once 0 to 19 frames have been shown, which exercises FinishShot
    // from many points. With 0 it is called before any AdvanceShot; -1 means play to the end.
    const int skipAfter = rng() % 6 == 0 ? static_cast<int>(rng() % 20) : -1;
    long long calls = 0;
    bool ended = false;
    // The cap is 200000 ticks of 21 ms, or 70 minutes of virtual time. A shot that reaches it is
    // reported as a violation instead of hanging the run.
    while (calls < 200000) {
      VirtualClockAdvance(21);
      ++calls;
      if (skipAfter >= 0 && static_cast<int>(shotClock.framesShown) >= skipAfter) {
        FinishShot();
        ended = true;
        break;
      }
      if (AdvanceShot() == -1) {
        ended = true;
        break;
      }
    }
    std::string violation;
    if (!ended) violation = "the shot never ended";
    const int scratch = shotRecord.scratch;
    if (violation.empty()) {
      // A copy from before the judgement: a ball whose state or position differs afterwards was
      // moved by the referee. A scratched cue ball is marked outright, as it could be put back
      // just where it was.
      TableBall shotEnd[kBallCount];
      for (int n = 0; n < kBallCount; ++n) shotEnd[n] = tableBalls[n];
      JudgeShot();
      // The balls the judgement moved, and a scratched cue ball put back.
      std::uint32_t placed = scratch ? BallBit(0) : 0;
      for (int n = 0; n < kBallCount; ++n) {
        const TableBall& a = shotEnd[n];
        const TableBall& b = tableBalls[n];
        if (a.state != b.state || a.position.x != b.position.x || a.position.y != b.position.y) placed |= BallBit(n);
      }
      const int escaped = TakeOffEscapedBalls(placed, shot, s);
      escapedBalls += escaped;
      // An escaped ball fails the run by itself; the invariants are checked only when there is
      // none.
      violation = escaped ? "a ball left the table (physicsAnomaly above)"
                          : CheckInvariants(offBefore, placed, physicsOverlaps);
    }

    std::ostringstream line;
    line << "{\"shot\":" << shot << ",\"game\":\"" << kGameNames[game] << "\",\"break\":" << (isBreak ? "true" : "false")
         << ",\"shooter\":" << shooterBefore << ",\"target\":" << target << ",\"speed\":" << Radii(s.speed)
         << ",\"firstHit\":" << int(shotRecord.firstBallHit) << ",\"scratch\":" << scratch << ",\"pocketed\":[";
    bool first = true;
    for (int n = 0; n < kBallCount; ++n) {
      if (static_cast<std::uint16_t>(match.pocketedThisShot) & BallBit(n)) {
        line << (first ? "" : ",") << n;
        first = false;
      }
    }
    line << "]," << VerdictJson(match.verdict, match.reason) << ",\"score\":["
         << match.score[0] << "," << match.score[1] << "],\"gamesWon\":[" << match.gamesWon[0] << ","
         << match.gamesWon[1] << "],\"fouls\":[" << match.fouls[0] << "," << match.fouls[1]
         << "],\"next\":" << int(match.shooter) << ",\"ballInHand\":\"" << BallInHandName(match.flags)
         << "\",\"newRack\":" << ((match.flags & ShotBreak) ? "true" : "false")
         << ",\"matchOver\":" << ((match.flags & ShotMatchOver) ? "true" : "false")
         << ",\"objectBallsOn\":" << __builtin_popcount([] {
              // Counted after the judgement, so a new rack shows its full number and not what the
              // shot left.
              std::uint32_t on = 0;
              for (int n = 1; n < kBallCount; ++n) on |= OnTable(n) ? BallBit(n) : 0;
              return on;
            }())
         << ",\"frames\":" << shotClock.framesShown << ",\"searches\":" << shotClock.stepCount;
    if (!violation.empty()) {
      // The seed goes into the failing line so that the run can be repeated up to this shot.
      line << ",\"ok\":false,\"seed\":" << seed << ",\"violation\":\"" << violation << "\"}";
      std::printf("%s\n", line.str().c_str());
      return 1;
    }
    line << "}";
    std::printf("%s\n", line.str().c_str());
    ++counts[VerdictText(match.verdict, match.reason)];

    if (match.flags & ShotMatchOver) {
      // A new match: Straight Pool starts from nothing; in the other games the
      // next break clears the decided match's games (races of two or more).
      ++matches;
      // These resets are needed where no later break clears the old result, as in a race of one.
      if (game == GameStraightPool || race < 2) {
        match.score[0] = match.score[1] = 0;
        match.gamesWon[0] = match.gamesWon[1] = 0;
        match.fouls[0] = match.fouls[1] = 0;
      }
      match.shooter = 0;
      matchFirstRack = 1;
      RackBalls(game);
      // A new rack brings all the balls back, so it has to be thinned again.
      ThinRack(rng, keepBalls);
    } else if ((shotRecord.onTableMask & 0x7FFF) == 0 || game == GamePractice) {
      // Practice has no referee: rack again once the table is cleared.
      bool any = false;
      for (int n = 1; n < kBallCount; ++n) any |= OnTable(n);
      // The balls themselves decide: a rack is set only when no object ball is left on the table.
      if (!any) RackBalls(game);
    }
  }
  std::ostringstream summary;
  summary << "{\"ok\":true,\"game\":\"" << kGameNames[game] << "\",\"shots\":" << shots << ",\"seed\":" << seed
          << ",\"matchesFinished\":" << matches << ",\"physicsOverlapPairs\":" << physicsOverlaps
          << ",\"ballsLeftTheTable\":" << escapedBalls
          << ",\"verdicts\":{";
  bool first = true;
  // std::map iterates in key order, so equal runs print their verdicts in the same order.
  for (const auto& [k, n] : counts) {
    summary << (first ? "" : ",") << "\"" << k << "\":" << n;
    first = false;
  }
  summary << "}}";
  std::printf("%s\n", summary.str().c_str());
  return 0;
}

}  // namespace simcli
