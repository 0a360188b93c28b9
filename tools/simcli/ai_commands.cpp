// simcli aiturn and aivsai: the computer's turn driven through
// PollComputerTurn once per 21 ms tick of the virtual clock, its shot played
// through the shot driver and judged by the referee.
#include "tools/simcli/ai_commands.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/backend.h"
#include "platform/headless/virtual_clock.h"
#include "platform/runtime.h"
#include "simulation/ball_motion.h"
#include "simulation/computer_geometry.h"
#include "simulation/computer_plan.h"
#include "simulation/computer_skill.h"
#include "simulation/computer_solvers.h"
#include "simulation/computer_turn.h"
#include "simulation/event_resolution.h"
#include "simulation/game_clock.h"
#include "simulation/match_state.h"
#include "simulation/racks.h"
#include "simulation/referee.h"
#include "simulation/shot_record.h"
#include "simulation/shot_run.h"
#include "simulation/sim_hooks.h"
#include "simulation/table_geometry.h"
#include "tools/simcli/cli.h"
#include "tools/simcli/json.h"
#include "tools/simcli/rules_commands.h"
#include "tools/support/headless_simulation.h"

namespace simcli {

namespace {

// Both commands set up a headless match, let the computer choose a shot and then play and judge
// it, all through the simulation's global state. ComputerTurn leaves its choice in computerShot
// and computerCandidate, and PlayComputerShot copies that into match and runs the shot, so the two
// must alternate in that order. Each turn is also a test: it must end in time and leave the table
// as it found it. RunAiTurn plays one such turn, RunAiVsAi whole games, and both print JSON and
// return 1 when a check fails.
constexpr std::uint32_t kMaxPolls = 20000;  // a turn must end well within this




// Turns 16.16 fixed point into a plain number: 98304 becomes 1.5.
double Radii(std::int64_t v) { return static_cast<double>(v) / 65536.0; }


// The simulation is started before anything else because pocket targets are worked out for the
// chosen table size. match is cleared before raceLength and pointsToWin are stored, or the reset
// would wipe them. A race of 1 makes a single game decide the match.
void SetUpMatch(int game, bool large, std::uint32_t seed, int points) {
  StartHeadlessSimulation(large);
  soundsMuted = 1;
  ComputePocketTargets();
  crt::srand(seed);
  gameType = static_cast<std::int16_t>(game);
  playMode = PlayVsComputer;
  gameBallMask = GameBallMaskOf(game);
  rampingOpponent = 0;
  match = {};
  match.raceLength = 1;
  match.pointsToWin = static_cast<std::int16_t>(points);
}

// The outcome of one turn. violation has text only when ok is false, and polls counts the ticks
// used, the last one included.
struct TurnReport {
  bool ok = true;
  std::string violation;
  std::uint32_t polls = 0;
};

// Compares raw bytes over the whole of tableBalls, so both pointers must refer to kBallCount
// balls. Padding counts too, which works because the snapshot was taken with memcpy.
bool SameTable(const TableBall* a, const TableBall* b) { return std::memcmp(a, b, sizeof(tableBalls)) == 0; }

// One computer turn: StartComputerTurn, then a poll per 21 ms tick.
TurnReport ComputerTurn() {
  TurnReport r;
  TableBall before[kBallCount];
  // The look-ahead plays its trial shots on tableBalls itself, so the snapshot has to be taken
  // before the turn starts.
  std::memcpy(before, tableBalls, sizeof(tableBalls));
  StartComputerTurn();
  for (;;) {
    // Time moves before the poll, so the first poll already sees 21 ms gone. The limit of 20000
    // polls equals 420 seconds of virtual time.
    VirtualClockAdvance(21);
    ++r.polls;
    if (PollComputerTurn()) break;
    if (r.polls >= kMaxPolls) {
      CancelComputerTurn();
      r.ok = false;
      r.violation = "the turn did not end within " + std::to_string(kMaxPolls) + " polls";
      return r;
    }
  }
  // The checks form a chain, so only the first broken rule is reported. They run once the turn has
  // ended by itself; a turn that ran out of polls returned earlier.
  if (!SameTable(before, tableBalls)) {
    r.ok = false;
    r.violation = "the table was not restored after the look-ahead";
  } else if (computerThinking) {
    r.ok = false;
    r.violation = "still thinking after the turn";
  } else if (searchMarks.batchEnd > searchMarks.stackLow) {
    r.ok = false;
    r.violation = "the candidate batch met the save stack";
  }
  return r;
}

// The front end's launch of the computer's shot: the cue ball to the spot,
// the cue parameters from computerShot, the call into computerCall.
void PlayComputerShot() {
  // Only ball in hand or a break lets the computer place the cue ball; otherwise it is played from
  // where it lies. The spot's y becomes z, as table positions keep y for height.
  if (match.flags & (ShotBallInHand | ShotBreak)) {
    tableBalls[0].position = Vec3{computerShot.spotX, 0, computerShot.spotY};
    tableBalls[0].state = kAtRest;
  }
  computerCall = computerCandidate;
  // Once the eight ball is down the call is left alone; until then each shot names the candidate's
  // pocket for it.
  if (tableBalls[8].state != kPocketed) calledEightPocket = computerCandidate.pocket;
  // The table is saved and the judgement opened before StartShot, while the balls still stand as
  // they did when the shot was chosen.
  SaveTableState();
  BeginShotJudgement();
  // match keeps the direction pointing back from the shot, so both parts of the aim change sign: a
  // computer aim of +1.0 along y becomes -0x40000000 in z. tipSide is mirrored with it, while
  // height, elevation and speed carry over unchanged.
  match.aimDirection = Vec3{-computerShot.aimX, 0, -computerShot.aimY};
  match.tipSide = -computerShot.tipSide;
  match.tipHeight = computerShot.tipHeight;
  match.cueElevation = computerShot.elevation;
  match.shotSpeed = computerShot.speed;
  StartShot();
  // FinishShot must come before JudgeShot, which rules on the completed shot. Callers read the
  // verdict, the next shooter and the games won from match afterwards.
  FinishShot();
  JudgeShot();
}

// Lengths and speed are scaled down from 16.16 and the aim from 2.30, so a full-length aim along
// one axis prints as 1. Elevation is printed in its raw units. The int casts make small integer
// fields print as digits, where an eight-bit one would come out as a character.
std::string ShotJson() {
  std::ostringstream o;
  o << "{\"speed\":" << Radii(computerShot.speed) << ",\"aim\":[" << computerShot.aimX / 1073741824.0 << ","
    << computerShot.aimY / 1073741824.0 << "],\"tipSide\":" << Radii(computerShot.tipSide)
    << ",\"tipHeight\":" << Radii(computerShot.tipHeight) << ",\"elevation\":" << computerShot.elevation
    << ",\"spot\":[" << Radii(computerShot.spotX) << "," << Radii(computerShot.spotY) << "],\"kind\":"
    << int(computerCandidate.kind) << ",\"pocket\":" << int(computerCandidate.pocket)
    << ",\"objectBall\":" << int(computerCandidate.objectBall) << ",\"secondBall\":"
    << int(computerCandidate.secondBall) << "}";
  return o.str();
}

// Returns members without the enclosing braces, so that callers can splice them into a larger
// object.
std::string StatsJson(const TurnReport& r) {
  std::ostringstream o;
  o << "\"polls\":" << r.polls << ",\"batches\":" << computerTurnStats.batches << ",\"candidatesPerBatch\":[";
  // The list stops at kMaxSpots entries, while the batches member still gives the full count.
  const std::uint32_t shown = computerTurnStats.batches < kMaxSpots ? computerTurnStats.batches : kMaxSpots;
  for (std::uint32_t k = 0; k < shown; ++k) o << (k ? "," : "") << computerTurnStats.candidatesPerBatch[k];
  o << "],\"candidatesTried\":" << computerTurnStats.candidatesTried
    << ",\"lookAheadShots\":" << computerTurnStats.lookAheadShots
    << ",\"eventsSimulated\":" << computerTurnStats.eventsSimulated
    << ",\"fallback\":" << (computerTurnStats.fallback ? "true" : "false")
    << ",\"break\":" << (computerTurnStats.breakShot ? "true" : "false")
    << ",\"batchHighWater\":" << searchMarks.batchEnd << ",\"saveStackLowWater\":" << searchMarks.stackLow
    << ",\"batchesCapped\":" << searchMarks.batchesCapped
    << ",\"lookAheadWatchdogs\":" << computerTurnStats.lookAheadWatchdogs;
  return o.str();
}

// A missing key yields def unless it is required. A key that is present but not a finite number
// fails even when optional, so a mistyped value is not mistaken for an absent one.
double Number(const Json& o, const char* key, double def, bool required) {
  const Json* v = o.Find(key);
  if (v == nullptr) {
    if (required) Fail(std::string("layout needs \"") + key + "\"");
    return def;
  }
  if (v->kind != Json::Number || !std::isfinite(v->number)) Fail(std::string("\"") + key + "\" must be a number");
  return v->number;
}

// Replaces the table with the one in the file, after SetUpMatch has prepared the geometry that
// positions are checked against. The match flags, group owner and scores are set as well, falling
// back to 0 where the file omits them.
void LoadLayout(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read '" + path + "'");
  std::stringstream ss;
  ss << in.rdbuf();
  Json layout;
  try {
    layout = JsonReader(ss.str()).Parse();
  } catch (const std::runtime_error& e) {
    Fail(e.what());
  }
  if (layout.kind != Json::Object) Fail("the layout must be a JSON object");
  const Json* balls = layout.Find("balls");
  // The code below uses balls straight away, so it depends on Fail not returning.
  if (balls == nullptr || balls->kind != Json::Array) Fail("layout needs a \"balls\" array");
  // All balls start as pocketed and off the table; the listed ones are then brought back, so a
  // layout names only the balls in play.
  for (int n = 0; n < kBallCount; ++n) {
    tableBalls[n].state = kPocketed;
    tableBalls[n].position = Vec3{kAbsentBallX, 0, 0};
    tableBalls[n].orientation = kIdentityQuat;
    tableBalls[n].colour = ballColours[n].colour;
    tableBalls[n].stripe = ballColours[n].stripe;
  }
  LayoutBalls listed;
  for (const Json& b : balls->items) {
    if (b.kind != Json::Object) Fail("each ball must be an object");
    const double n = Number(b, "ball", 0, true);
    // Must pass before n is used as an index. The floor test refuses fractions such as 2.5.
    if (n < 0 || n > 15 || n != std::floor(n)) Fail("ball numbers are 0-15");
    const double x = Number(b, "x", 0, true), y = Number(b, "y", 0, true);
    // Positions are given in the units Radii prints and rounded to the nearest 16.16 step: 1.5
    // becomes 98304.
    const std::int32_t xr = static_cast<std::int32_t>(std::lround(x * 65536.0));
    const std::int32_t yr = static_cast<std::int32_t>(std::lround(y * 65536.0));
    // The limits are inclusive, so a ball exactly at minX or maxX is accepted.
    if (std::fabs(x) > 100 || std::fabs(y) > 100 || xr < tableGeometry.minX || xr > tableGeometry.maxX ||
        yr < tableGeometry.minY || yr > tableGeometry.maxY)
      Fail("ball " + std::to_string(int(n)) + " lies outside the cushions");
    listed.Add(int(n), xr, yr);
    tableBalls[int(n)].position = Vec3{xr, 0, yr};
    tableBalls[int(n)].state = kAtRest;
  }
  if (tableBalls[0].state == kPocketed) Fail("the layout has no cue ball (ball 0)");
  // A layout is not a break, so the cue ball stays put unless ballInHand says otherwise.
  match.flags = 0;
  if (const Json* h = layout.Find("ballInHand")) {
    if (h->kind != Json::String) Fail("ballInHand is none, anywhere or behindHeadString");
    if (h->text == "anywhere") {
      match.flags = ShotBallInHand;
    } else if (h->text == "behindHeadString") {
      // Both flags are needed: PlayComputerShot looks at ShotBallInHand to move the cue ball, and
      // the second flag adds the restriction.
      match.flags = ShotBallInHand | ShotBehindHeadString;
    } else if (h->text != "none") {
      Fail("ballInHand is none, anywhere or behindHeadString");
    }
  }
  const double owner = Number(layout, "groupOwner", 0, false);
  if (owner != 0 && owner != 1 && owner != 2) Fail("groupOwner is 0, 1 or 2");
  match.groupOwner = static_cast<std::int8_t>(owner);
  const double s0 = Number(layout, "score0", 0, false), s1 = Number(layout, "score1", 0, false);
  if (std::fabs(s0) > 150 || std::fabs(s1) > 150) Fail("scores lie within -150..150");
  match.score[0] = static_cast<std::int16_t>(s0);
  match.score[1] = static_cast<std::int16_t>(s1);
}

int ParseGame(const std::string& s) {
  // Values below 1 stand for an unknown name. Stopping them here keeps the result usable as an
  // index into kGameNames.
  const int g = GameFromName(s);
  if (g < 1) Misused("bad game '" + s + "' (straight, eight, nine, rotation, six, ten)");
  return g;
}

}  // namespace

// Plays one turn for shooter 1, from a layout file or a fresh break. The chosen shot and search
// figures are printed even if the turn broke a rule, but then the shot is not played and the
// verdict is absent.
int RunAiTurn(int argc, char** argv) {
  auto a = ParseOptions(argc, argv, 2, {"--game", "--level", "--seed", "--layout", "--table"});
  if (!a.count("--game") || !a.count("--level") || !a.count("--seed")) Misused("aiturn needs --game, --level and --seed");
  const int game = ParseGame(a["--game"]);
  const int level = static_cast<int>(Integer(a["--level"], "level", kMinSkillLevel, kMaxSkillLevel));
  const auto seed = static_cast<std::uint32_t>(Integer(a["--seed"], "seed", 0, 0xFFFFFFFFll));
  bool large = false;
  if (a.count("--table")) {
    if (a["--table"] != "small" && a["--table"] != "large") Misused("bad table '" + a["--table"] + "' (small or large)");
    large = a["--table"] == "large";
  }
  SetUpMatch(game, large, seed, 20);
  skillLevel = static_cast<std::int16_t>(level);
  match.shooter = 1;
  if (a.count("--layout")) {
    LoadLayout(a["--layout"]);
  } else {
    matchFirstRack = 1;
    RackBalls(game);
    match.flags = ShotBreak;
  }
  // Seeded as the game seeds its generator: two draws are discarded.
  crt::srand(seed);
  // The seed is set again after the setup, so numbers drawn while racking do not shift the turn's
  // sequence.
  crt::rand();
  crt::rand();
  const TurnReport r = ComputerTurn();
  std::ostringstream o;
  o << "{\"command\":\"aiturn\",\"game\":\"" << kGameNames[game] << "\",\"level\":" << level << ",\"seed\":" << seed
    << ",\"ok\":" << (r.ok ? "true" : "false");
  // The violation texts contain no quotes or backslashes, so they go into the JSON unescaped.
  if (!r.ok) o << ",\"violation\":\"" << r.violation << "\"";
  o << ",\"shot\":" << ShotJson() << "," << StatsJson(r);
  if (r.ok) {
    PlayComputerShot();
    o << "," << VerdictJson(match.verdict, match.reason) << ",\"firstHit\":" << int(shotRecord.firstBallHit) << ",\"scratch\":" << int(shotRecord.scratch)
      << ",\"pocketed\":[";
    bool first = true;
    for (int n = 0; n < kBallCount; ++n) {
      // The cast keeps the mask to sixteen unsigned bits, one for each of balls 0 to 15, so ball
      // 15's top bit is not spread by sign extension.
      if (static_cast<std::uint16_t>(match.pocketedThisShot) & BallBit(n)) {
        o << (first ? "" : ",") << n;
        first = false;
      }
    }
    // Read after JudgeShot, so this is who plays next.
    o << "],\"nextShooter\":" << int(match.shooter);
  }
  o << "}";
  std::printf("%s\n", o.str().c_str());
  return r.ok ? 0 : 1;
}

// Plays a series of single games in which the computer takes both sides at one level. Each game
// starts from a cleared match and ends with a winner, a broken check or the shot limit. The first
// failure stops the series, since later games would start from a doubtful state.
int RunAiVsAi(int argc, char** argv) {
  auto a = ParseOptions(argc, argv, 2, {"--game", "--games", "--level", "--seed", "--table", "--points", "--max-shots", "--turns"});
  const bool printTurns = a.count("--turns") && a["--turns"] == "1";
  if (!a.count("--game") || !a.count("--games") || !a.count("--level") || !a.count("--seed"))
    Misused("aivsai needs --game, --games, --level and --seed");
  const int game = ParseGame(a["--game"]);
  const int games = static_cast<int>(Integer(a["--games"], "game count", 1, 100000));
  const int level = static_cast<int>(Integer(a["--level"], "level", kMinSkillLevel, kMaxSkillLevel));
  const auto seed = static_cast<std::uint32_t>(Integer(a["--seed"], "seed", 0, 0xFFFFFFFFll));
  const int points = a.count("--points") ? static_cast<int>(Integer(a["--points"], "points", 1, 150)) : 10;
  const int maxShots = a.count("--max-shots") ? static_cast<int>(Integer(a["--max-shots"], "max shots", 1, 100000)) : 400;
  bool large = false;
  if (a.count("--table")) {
    if (a["--table"] != "small" && a["--table"] != "large") Misused("bad table '" + a["--table"] + "' (small or large)");
    large = a["--table"] == "large";
  }
  // Seeds the generator once for the series; the loop below does not seed it again, so later games
  // continue the sequence.
  SetUpMatch(game, large, seed, points);
  int wins[2] = {0, 0};
  int failures = 0;
  for (int g = 0; g < games; ++g) {
    // Clearing match also drops the race length and points target, so both are stored again. The
    // wins have to be kept outside it for the same reason.
    match = {};
    match.raceLength = 1;
    match.pointsToWin = static_cast<std::int16_t>(points);
    // The break alternates: side 0 opens games 0, 2 and 4, side 1 the odd ones.
    match.shooter = static_cast<std::int8_t>(g & 1);
    match.flags = ShotBreak;
    matchFirstRack = 1;
    RackBalls(game);
    int shots = 0, fouls[2] = {0, 0}, fallbacks = 0;
    std::uint32_t maxPolls = 0, maxLook = 0;
    std::string violation;
    int winner = -1;
    while (shots < maxShots) {
      skillLevel = static_cast<std::int16_t>(level);
      // Kept because JudgeShot may pass the turn on; a foul must be charged to the side that shot.
      const int shooter = match.shooter;
      const TurnReport r = ComputerTurn();
      if (!r.ok) {
        violation = r.violation;
        break;
      }
      if (r.polls > maxPolls) maxPolls = r.polls;
      if (computerTurnStats.lookAheadShots > maxLook) maxLook = computerTurnStats.lookAheadShots;
      fallbacks += computerTurnStats.fallback;
      // The judgement reports a finished game by raising gamesWon, so the old counts are needed to
      // notice it.
      const std::int16_t gamesBefore[2] = {match.gamesWon[0], match.gamesWon[1]};
      // Taken before the shot so that the printed turn shows the situation the computer decided
      // on.
      const int flagsBefore = match.flags, ownerBefore = match.groupOwner;
      PlayComputerShot();
      if (printTurns) {
        std::printf("{\"turn\":%d,\"shooter\":%d,\"flags\":%d,\"groupOwner\":%d,\"shot\":%s,%s,%s,\"firstHit\":%d}\n",
                    shots, shooter, flagsBefore, ownerBefore, ShotJson().c_str(), StatsJson(r).c_str(),
                    VerdictJson(match.verdict, match.reason).c_str(), int(shotRecord.firstBallHit));
      }
      ++shots;
      if (match.verdict == VerdictFoul || match.verdict == VerdictScratch) ++fouls[shooter];
      // The shooter indexes fouls on the next pass, so a value other than 0 or 1 must stop the
      // game here.
      if (match.shooter != 0 && match.shooter != 1) {
        violation = "shooter " + std::to_string(match.shooter);
        break;
      }
      // Even after a scratch the judgement has to bring the cue ball back, or the next turn would
      // have nothing to shoot with.
      if (tableBalls[0].state == kPocketed) {
        violation = "no cue ball on the table after the judgement";
        break;
      }
      // Both sides are compared because a shot can also lose the game, giving it to the opponent.
      for (int s = 0; s < 2; ++s) {
        if (match.gamesWon[s] > gamesBefore[s]) winner = s;
      }
      if (winner >= 0) break;
    }
    // Running out of shots counts as a failure, but does not replace an earlier violation. A game
    // won on the very last permitted shot has a winner and passes.
    if (violation.empty() && winner < 0) violation = "the game did not end within " + std::to_string(maxShots) + " shots";
    std::printf("{\"game\":%d,\"rules\":\"%s\",\"level\":%d,\"winner\":%d,\"shots\":%d,\"fouls\":[%d,%d],"
                "\"score\":[%d,%d],\"fallbacks\":%d,\"maxPollsPerTurn\":%u,\"maxLookAheadsPerTurn\":%u%s%s%s}\n",
                g, kGameNames[game], level, winner, shots, fouls[0], fouls[1], match.score[0], match.score[1], fallbacks,
                maxPolls, maxLook, violation.empty() ? "" : ",\"violation\":\"", violation.c_str(),
                violation.empty() ? "" : "\"");
    if (!violation.empty()) {
      ++failures;
      break;
    }
    // Reached only without a violation, which guarantees that winner is 0 or 1.
    ++wins[winner];
  }
  std::printf("{\"ok\":%s,\"rules\":\"%s\",\"level\":%d,\"games\":%d,\"wins\":[%d,%d]}\n", failures ? "false" : "true",
              kGameNames[game], level, games, wins[0], wins[1]);
  return failures ? 1 : 0;
}

}  // namespace simcli
