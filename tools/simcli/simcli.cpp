// simcli: the simulation's command-line driver. Lays out a table, strikes a
// shot, runs it to rest and prints every event and the final table as JSON;
// or fuzzes random layouts and strokes against the physics invariants.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

#include "simulation/sim_hooks.h"
#include "tools/simcli/cli.h"
#include "tools/simcli/ai_commands.h"
#include "tools/simcli/json.h"
#include "tools/simcli/rules_commands.h"
#include "tools/simcli/shot_setup.h"

using namespace simcli;

namespace {

// Turns a command line into one simulated shot or many, and reports the outcome as JSON and an
// exit code. Set-up, stroke and result all live in the simulation's global state, so each path
// keeps one order: table first, then balls, Strike, RunLogged, and printing or hashing before the
// next shot overwrites that state. The fuzz path hooks into every step as well: CapturePredictions
// saves the contact predictions beforehand and CheckStep judges the new table against them, the
// two sharing one FuzzState. A non-zero exit code marks bad usage, a shot that did not come to
// rest or a broken invariant.
constexpr const char* kUsage =
    "usage:\n"
    "  simcli break --game G --table small|large --seed N [--speed S]\n"
    "  simcli selfplay --game G --shots N --seed S [--table small|large] [--race R] [--points P]\n      [--balls K] [--mode two|computer]\n"
    "  simcli shot --layout FILE.json --stroke FILE.json\n"
    "  simcli fuzz --shots N --seed S [--print K]\n"
    "break: the opening rack of game G (shuffled and jittered from the seed), the\n"
    "  cue ball on the head spot (moved across by the seed), struck at the foot\n"
    "  spot at S radii/s (default 640, Straight Pool 144). G is practice, straight,\n"
    "  eight, nine, rotation, six, ten (or 8-ball ... 10-ball, or 0-6).\n"
    "selfplay: N shots of random legal strokes, shown on the virtual 21 ms clock\n"
    "  and judged by the referee; one JSON line per shot, a summary line at the\n"
    "  end; checks the referee's invariants and that no ball ends outside the\n"
    "  cushion lines (but in a pocket's mouth), and exits 1 at the first violation.\n"
    "  --race: games that win the match (3); --points: Straight Pool points (20);\n"
    "  --balls: Straight Pool starts from K object balls; --mode computer: side 1\n"
    "  calls its shots (the referee tests the calls).\n"
    "shot: layout {\"table\":\"small\",\"balls\":[{\"ball\":0,\"x\":0,\"y\":-24},...]}\n"
    "  (radii); stroke {\"direction\":[dx,dy],\"speed\":S,\"tipSide\":a,\n"
    "  \"tipHeight\":b,\"elevation\":E} (radii, radii/s, 18-bit turn).\n"
    "Both print JSON: events, final table, counts and the event-log hash.\n"
    "fuzz: N random legal layouts and strokes; checks that every shot ends,\n"
    "  that balls never overlap by more than 0.035 radii after an event (except\n"
    "  where the model predicts no contact, or a quartic contact up to 0.0675\n"
    "  radii late: both counted), stay within 0.035 radii\n"
    "  of the cushion lines or in a pocket region, that pocketed balls never move\n"
    "  and that sound requests are in range. Exits 1 at the first violation.\n"
    "  --print K prints shot K's events and final table instead. The summary\n"
    "  line carries one hash over every shot's event log.\n"
    "  simcli aiturn --game G --level L --seed S [--layout FILE.json] [--table small|large]\n"
    "  simcli aivsai --game G --games N --level L --seed S [--table small|large] [--points P]\n"
    "      [--max-shots M] [--turns 1]\n"
    "aiturn: the computer (level 1-14) plays one turn, the break of a fresh rack or\n"
    "  from a layout {\"table\":...,\"balls\":[...],\"ballInHand\":\"none|anywhere|\n"
    "  behindHeadString\",\"groupOwner\":0-2,\"score0\":a,\"score1\":b} (side 1 shoots),\n"
    "  polled once per 21 ms tick; prints the shot, candidates per batch, look-ahead\n"
    "  shots, events simulated, the batch and save-stack high-water marks and the verdict.\n"
    "aivsai: N games between two computer players judged by the referee; a line per\n"
    "  game (winner, shots, fouls); exits 1 on an invariant break or a game that does\n"
    "  not end within M shots (400). Straight Pool games go to P points (10).\n"
    "  --turns 1 adds a line per turn (shot, search counters, verdict).\n";


// The synopsis of one command from the usage text (with its continuation
// lines), or the list of commands.
std::string CommandUsage(const std::string& cmd) {
  // The usage text doubles as data here, so its indentation matters: a synopsis starts with two
  // spaces and "simcli", and its continuation lines start with six spaces. The space after the
  // command name in the search string stops a shorter name from matching a longer one.
  const std::string text = kUsage;
  const std::size_t at = text.find("\n  simcli " + cmd + " ");
  if (at == std::string::npos) return "simcli break|selfplay|shot|fuzz|aiturn|aivsai ... (see simcli --help)";
  std::string line;
  // Skips the newline and the two spaces of indentation, so the result begins at "simcli".
  std::size_t from = at + 3;
  for (;;) {
    const std::size_t end = text.find('\n', from);
    std::string part = text.substr(from, end - from);
    part.erase(0, part.find_first_not_of(' '));
    line += (line.empty() ? "" : " ") + part;
    // For selfplay the next line starts with six spaces and is joined on with a single space; for
    // break the next line is another command with only two, so the loop ends.
    if (end == std::string::npos || text.compare(end + 1, 6, "      ") != 0) break;
    from = end + 1;
  }
  return line;
}

// 16.16 fixed point to radii: 98304 gives 1.5. A double holds each 32-bit value exactly, and
// dividing by a power of two loses nothing.
double Radii(std::int32_t v) { return v / 65536.0; }
// The limit keeps the conversion inside 32 bits: 30000 * 65536 is 1,966,080,000, below 2^31. NaN
// and infinity are refused first, since lround has no meaningful result for them. `what` only
// names the field in the error message.
std::int32_t FromRadii(double v, const char* what) {
  if (!std::isfinite(v) || std::fabs(v) > 30000.0) Fail(std::string("value out of range: ") + what);
  return static_cast<std::int32_t>(std::lround(v * 65536.0));
}

// These words are output values of the final table in PrintShot, so renaming one changes the JSON
// that readers of it see.
const char* StateName(int s) {
  switch (s) {
    case kAtRest: return "rest";
    case kSpinning: return "spinning";
    case kRolling: return "rolling";
    case kSliding: return "sliding";
    case kPocketed: return "pocketed";
    default: return "unknown";
  }
}

// Decodes the contact number by ranges: 0-15 a ball, 16-21 a cushion, 22-27 a pocket, 28-39 a jaw
// segment, 40 and up a jaw point. Contact 24 therefore prints as pocket 2, and 45 as jaw 5.
std::string EventJson(const LoggedEvent& e) {
  std::ostringstream o;
  // Time is 8.24 fixed point, so dividing by 2^24 gives seconds. The ball is an int8_t and would
  // be streamed as a character without the cast to int.
  o << "{\"time\":" << e.time << ",\"seconds\":" << (e.time / 16777216.0) << ",\"ball\":" << int(e.ball);
  const int c = e.contact;
  // Must be tested before the ball range: a ball paired with its own number marks a change of its
  // motion, and that number is also below 16.
  if (c == e.ball) {
    o << ",\"kind\":\"state\"";
  } else if (c < 16) {
    o << ",\"kind\":\"ball\",\"other\":" << c;
  } else if (c <= 21) {
    // Indexed by contact - 16. Contacts 18 and 19 stand for no cushion, and CheckStep reports them
    // as bad events; the "?" entries only keep head and foot at 20 and 21.
    static const char* names[6] = {"left", "right", "?", "?", "head", "foot"};
    o << ",\"kind\":\"cushion\",\"cushion\":\"" << names[c - 16] << "\"";
  } else if (c <= 27) {
    o << ",\"kind\":\"pocket\",\"pocket\":" << (c - 22);
  } else if (c <= 39) {
    o << ",\"kind\":\"jawSegment\",\"jaw\":" << (c - 28);
  } else {
    o << ",\"kind\":\"jawPoint\",\"jaw\":" << (c - 40);
  }
  o << "}";
  return o.str();
}

// `header` is pasted in right after the opening brace, so it must be complete JSON members ending
// in a comma. Final positions, simTime and the hash come from the current global state rather than
// from the log alone, so this must run before another table is set up.
void PrintShot(const ShotLog& log, const std::string& header) {
  std::printf("{%s\"events\":[", header.c_str());
  for (std::size_t k = 0; k < log.events.size(); ++k) {
    std::printf("%s\n  %s", k ? "," : "", EventJson(log.events[k]).c_str());
  }
  std::printf("\n],\"final\":[");
  const BallState* last = CurrentSnapshot();
  for (int i = 0; i < kBallCount; ++i) {
    // The decimal coordinates are rounded to six places; xRaw and yRaw carry the exact 16.16
    // values for comparing runs bit by bit.
    std::printf("%s\n  {\"ball\":%d,\"state\":\"%s\",\"x\":%.6f,\"y\":%.6f,\"xRaw\":%d,\"yRaw\":%d}", i ? "," : "", i,
                StateName(last[i].state), Radii(last[i].position.x), Radii(last[i].position.y), last[i].position.x,
                last[i].position.y);
  }
  std::printf("\n],\"result\":\"%s\",\"steps\":%u,\"eventCount\":%zu,\"simulatedSeconds\":%.6f,"
              "\"ballPredictions\":%llu,\"pairPredictions\":%llu,\"solverCalls\":%llu,\"hash\":\"%016llx\"}\n",
              log.result == SimulateAtRest ? "rest" : (log.result == SimulateStuck ? "stuck" : "tooManySteps"),
              log.stats.steps, log.events.size(), simTime / 16777216.0,
              static_cast<unsigned long long>(log.ballPredictions), static_cast<unsigned long long>(log.pairPredictions),
              static_cast<unsigned long long>(log.solverCalls), static_cast<unsigned long long>(log.Hash()));
}

struct Args {
  std::map<std::string, std::string> values;
  // An option that was not given yields `def`. Callers that must tell a missing option from an
  // empty one ask Has first.
  std::string Get(const std::string& k, const std::string& def = "") const {
    auto it = values.find(k);
    return it == values.end() ? def : it->second;
  }
  bool Has(const std::string& k) const { return values.count(k) != 0; }
};

// `from` is 2 in the callers here, which skips the program name and the command word.
Args ParseArgs(int argc, char** argv, int from, std::initializer_list<const char*> allowed) {
  return Args{ParseOptions(argc, argv, from, allowed)};
}


// GameFromName signals an unknown name with a negative number, which must not reach the rack
// set-up.
int GameNumber(const std::string& s) {
  const int game = GameFromName(s);
  if (game < 0) Misused("bad game '" + s + "' (practice, straight, eight, nine, rotation, six, ten)");
  return game;
}

// Returns true for the large table. No value follows the last line, so this relies on Misused not
// returning.
bool TableArg(const std::string& s) {
  if (s == "small") return false;
  if (s == "large") return true;
  Misused("bad table '" + s + "' (small or large)");
}

int RunBreak(int argc, char** argv) {
  const Args a = ParseArgs(argc, argv, 2, {"--game", "--table", "--seed", "--speed"});
  if (!a.Has("--game") || !a.Has("--table") || !a.Has("--seed")) Misused("break needs --game, --table and --seed");
  const int game = GameNumber(a.Get("--game"));
  const bool large = TableArg(a.Get("--table"));
  // The upper bound is the largest 32-bit value, so the cast cannot fold two different seeds into
  // the same rack.
  const auto seed = static_cast<std::uint32_t>(Integer(a.Get("--seed"), "seed", 0, 0xFFFFFFFFll));
  // Game 1 is Straight Pool, whose opening stroke is much softer than the full-speed break of the
  // other games.
  double speed = game == 1 ? 144.0 : 640.0;
  if (a.Has("--speed")) {
    speed = std::atof(a.Get("--speed").c_str());
    // Written as a negated range so that NaN, for which each comparison is false, is refused too.
    if (!(speed >= 0 && speed <= 640.0)) Misused("bad speed (0 to 640)");
  }
  // SetUpGameBreak lays out the table and returns the stroke, and being the argument it finishes
  // before Strike reads the table. The speed goes in as 16.16, so 144 becomes 9437184.
  Strike(SetUpGameBreak(game, large, seed, FromRadii(speed, "speed")));
  ShotLog log;
  RunLogged(&log);
  std::ostringstream h;
  h << "\"command\":\"break\",\"game\":" << game << ",\"table\":\"" << (large ? "large" : "small")
    << "\",\"seed\":" << seed << ",\"speed\":" << speed << ",";
  PrintShot(log, h.str());
  // The JSON is printed in either case; the exit code alone tells a script that the shot got stuck
  // or ran out of steps.
  return log.result == SimulateAtRest ? 0 : 1;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  // The limit is 1 MiB, and a file of exactly 1048576 bytes still passes. It is checked after the
  // whole file has been read.
  if (s.str().size() > (1u << 20)) Fail(path + " is too large");
  return s.str();
}

// `def` is used only when an optional field is absent. A field that is present with the wrong type
// fails even if it is optional, so a mistyped value is not silently replaced by the default.
double NumberField(const Json& o, const char* key, double def, bool required) {
  const Json* v = o.Find(key);
  if (v == nullptr) {
    if (required) Fail(std::string("missing field '") + key + "'");
    return def;
  }
  if (v->kind != Json::Number) Fail(std::string("field '") + key + "' must be a number");
  return v->number;
}

// Within 5 radii of a pocket's drop point: its mouth and jaws.
bool InPocketRegion(const Vec3& p) {
  // Compares squared distances, so no root is needed, and the edge counts as inside: a ball 3
  // radii across and 4 along from a drop point gives 9 + 16 = 25 and passes.
  for (int k = 0; k < 6; ++k) {
    const double dx = Radii(p.x - tableGeometry.pocketDrop[k].x), dy = Radii(p.y - tableGeometry.pocketDrop[k].y);
    if (dx * dx + dy * dy <= 5.0 * 5.0) return true;
  }
  return false;
}

int RunShot(int argc, char** argv) {
  const Args a = ParseArgs(argc, argv, 2, {"--layout", "--stroke"});
  if (!a.Has("--layout") || !a.Has("--stroke")) Misused("shot needs --layout and --stroke");
  Json layout, stroke;
  try {
    layout = JsonReader(ReadFile(a.Get("--layout"))).Parse();
    stroke = JsonReader(ReadFile(a.Get("--stroke"))).Parse();
  } catch (const std::runtime_error& e) {
    Fail(e.what());
  }
  if (layout.kind != Json::Object || stroke.kind != Json::Object) Fail("layout and stroke must be JSON objects");
  bool large = false;
  if (const Json* t = layout.Find("table")) {
    if (t->kind != Json::String || (t->text != "small" && t->text != "large")) Fail("table must be \"small\" or \"large\"");
    large = t->text == "large";
  }
  // The table size has to be set before the balls are read, because the cushion and pocket tests
  // below use tableGeometry. ClearTable then marks every ball pocketed, so a ball the layout
  // leaves out is out of play.
  SetUpTable(large);
  ClearTable();
  const Json* balls = layout.Find("balls");
  if (balls == nullptr || balls->kind != Json::Array) Fail("layout needs a \"balls\" array");
  LayoutBalls listed;
  for (const Json& b : balls->items) {
    if (b.kind != Json::Object) Fail("each ball must be an object");
    const double n = NumberField(b, "ball", 0, true);
    // The whole-number test matters because the later cast truncates: 2.5 would otherwise place
    // ball 2. The range keeps the number a valid index into tableBalls.
    if (n < 0 || n > 15 || n != std::floor(n)) Fail("ball numbers are 0-15");
    const std::int32_t x = FromRadii(NumberField(b, "x", 0, true), "x");
    const std::int32_t y = FromRadii(NumberField(b, "y", 0, true), "y");
    // Inside the cushion lines, or in a pocket's mouth where a shot can leave a
    // ball (so that a table captured from self-play can be replayed).
    if ((x < tableGeometry.minX || x > tableGeometry.maxX || y < tableGeometry.minY || y > tableGeometry.maxY) &&
        !InPocketRegion(Vec3{x, 0, y}))
      Fail("ball " + std::to_string(int(n)) + " lies outside the cushions");
    listed.Add(static_cast<int>(n), x, y);
    PlaceBall(static_cast<int>(n), x, y);
  }
  // Ball 0 is still pocketed only if no entry placed it, as PlaceBall sets kAtRest.
  if (tableBalls[0].state == kPocketed) Fail("the layout has no cue ball (ball 0)");
  const Json* dir = stroke.Find("direction");
  if (dir == nullptr || dir->kind != Json::Array || dir->items.size() != 2 || dir->items[0].kind != Json::Number ||
      dir->items[1].kind != Json::Number)
    Fail("stroke needs \"direction\": [dx, dy]");
  const double dx = dir->items[0].number, dy = dir->items[1].number;
  const double len = std::hypot(dx, dy);
  // The division below needs a non-zero, finite length; very large components can make hypot
  // overflow to infinity.
  if (!(len > 1e-9) || !std::isfinite(len)) Fail("direction must not be zero");
  // Scales to 2.30 fixed point, where 1073741823 is 2^30 - 1. A direction of [3, 4] has length 5
  // and gives 644245094 and 858993458. Neither component can exceed the scale, so both fit in 32
  // bits.
  Vec2 d{static_cast<std::int32_t>(std::lround(dx / len * 1073741823.0)),
         static_cast<std::int32_t>(std::lround(dy / len * 1073741823.0))};
  NormalizePairPrescaled(&d);
  const double speed = NumberField(stroke, "speed", 0, true);
  if (!(speed >= 0 && speed <= 640)) Fail("speed must be 0 to 640");
  const double side = NumberField(stroke, "tipSide", 0, false);
  const double height = NumberField(stroke, "tipHeight", 0, false);
  // Limits the offset as a distance, not per axis: 0.8 to the side and 0.8 up are each below 1 but
  // together about 1.13, and are refused.
  if (std::hypot(side, height) > 1.0) Fail("the tip offset must lie within one radius");
  // Elevation counts 262144 to the full turn, so the default 768 is about 1.05 degrees, the same
  // as in StrikeTriangleBreak, and the upper limit 65536 is a cue held vertically.
  const double elevation = NumberField(stroke, "elevation", 768, false);
  if (!(elevation >= 0 && elevation <= 0x10000)) Fail("elevation must be 0 to 65536");
  Strike(Stroke{d.x, d.y, FromRadii(speed, "speed"), FromRadii(side, "tipSide"), FromRadii(height, "tipHeight"),
                static_cast<std::int32_t>(elevation)});
  ShotLog log;
  RunLogged(&log);
  PrintShot(log, "\"command\":\"shot\",\"table\":\"" + std::string(large ? "large" : "small") + "\",");
  return log.result == SimulateAtRest ? 0 : 1;
}

// --- fuzz -----------------------------------------------------------------

constexpr double kOverlapTolerance = 0.035;  // radii
// The contact quartic accepts a time where |d|^2 - 4 is as low as -64/256
// squared radii: a contact it predicts may come up to 2 - root(3.75) radii
// late. (Rounding of its coefficients adds a little over long times.)
constexpr double kQuarticLateness = 0.0635 + 0.004;

// Tally of the sound requests of one shot. Only the latest bad index and delay are kept, enough
// for the violation message.
struct SoundCheck {
  int bad = 0;
  int lastIndex = 0;
  int lastDelay = 0;
  int count = 0;
};
// Global because RecordSound is installed as a plain function and has no FuzzState to write to.
// RunFuzz resets it for each shot, and CheckStep reads it after each step.
SoundCheck sounds;

// Accepts indices 1 to 12 and delays of at least 1. It only records a bad request; CheckStep turns
// that into a violation once the step is over.
void RecordSound(const void*, const void*, int, int delay, int, std::int16_t index) {
  ++sounds.count;
  if (index < 1 || index > 12 || delay < 1) {
    ++sounds.bad;
    sounds.lastIndex = index;
    sounds.lastDelay = delay;
  }
}

// State of one fuzzed shot, carried from step to step through the observers' context pointer.
// RunFuzz value-initializes it, so flags and counts start at zero and the violation empty, then
// fills in `previous` and `worstOverlap` itself.
struct FuzzState {
  BallState previous[kBallCount];  // the table after the previous step
  std::uint32_t previousTime;
  std::uint32_t predicted[kBallCount][kBallCount];  // the contact predictions of this step
  int rollingMisses;               // overlaps of contacts the model predicts none for
  double worstRollingOverlap;
  int lateContacts;                // overlaps of quartic contacts predicted a little late
  double worstLateOverlap;
  // Latched at the first step that sees the ball pocketed and not cleared again during the shot;
  // pocketedAt holds the position it must keep.
  bool pocketed[kBallCount];
  Vec3 pocketedAt[kBallCount];
  // Empty means no fault so far. RunFuzz goes by this text, not by how the simulation ended.
  std::string violation;
  std::uint32_t lastTime;
  // Two radii minus the distance between centres, so a negative value is a gap.
  double worstOverlap;
};


// The model predicts no contact for some pairs that do meet: two rolling balls
// are searched with Newton's method alone, which gives up on a flat, slow
// approach; and two sliding balls that have just parted but are curved back
// into each other by the cloth stay below the solver's resolution. Such balls
// run into each other until one of them changes its motion, when the contact
// is found "now" and resolved. An overlap is put down to that rule when the
// prediction that held through this step said "no contact" for the pair (or
// still held a contact of an earlier instant, already resolved).
bool MissedByRollingRule(const FuzzState& st, int i, int j) {
  // A pair has an entry under either order of its indices, so both are read. With a previous time
  // of 5000, the entries "unknown" and 4000 count as a miss, while a 6000 in either place means
  // the contact was foreseen and the overlap is not excused here.
  for (const std::uint32_t p : {st.predicted[i][j], st.predicted[j][i]}) {
    if (p == kContactUnknown) continue;
    if (p == kContactNone || p < st.previousTime) continue;
    return false;  // a contact was predicted for this pair: it must have been resolved
  }
  return true;
}

// The pair's quartic prediction (every pairing but a rolling ball against a
// still one) still lies ahead: the balls meet a little before it.
bool LateQuarticContact(const FuzzState& st, int i, int j) {
  const BallState& a = st.previous[i];
  const BallState& b = st.previous[j];
  // One ball rolling and the other not travelling is the pairing left out of the quartic rule, so
  // a late contact is no excuse for it. The states come from `previous`, those in force while the
  // step ran.
  const bool straight = (a.state == kRolling && !(b.state & kTravelling)) || (b.state == kRolling && !(a.state & kTravelling));
  if (straight) return false;
  for (const std::uint32_t p : {st.predicted[i][j], st.predicted[j][i]}) {
    if (p < kContactNone && p > simTime) return true;
  }
  return false;
}

// Passed to RunLogged as the `before` observer. The copy must be taken ahead of the step, because
// CheckStep needs the predictions that held during it and not those left afterwards.
bool CapturePredictions(void* context) {
  FuzzState* st = static_cast<FuzzState*>(context);
  std::memcpy(st->predicted, contactTimes, sizeof(st->predicted));
  return true;
}

// Runs after each step and looks for the first broken rule: the loops stop as soon as the message
// stream holds text. On a fault it stores the message and returns false.
bool CheckStep(void* context) {
  FuzzState* st = static_cast<FuzzState*>(context);
  const BallState* s = CurrentSnapshot();
  std::ostringstream o;
  // Equal times are allowed, since several steps can fall on the same instant; only a decrease is
  // a fault.
  if (simTime < st->lastTime) o << "simulation time went back";
  st->lastTime = simTime;
  for (int k = 0; k < EventListLength() && o.str().empty(); ++k) {
    const int c = events[k].contact;
    // The same numbering as in EventJson: 51 is the highest jaw point (40 + 11), and 18 and 19
    // name no cushion.
    if (c < 0 || c > 51 || c == 18 || c == 19 || events[k].ball < 0 || events[k].ball > 15)
      o << "bad event (" << int(events[k].ball) << ", " << c << ")";
  }
  for (int i = 0; i < kBallCount && o.str().empty(); ++i) {
    // Once latched, the ball must keep its state and its exact raw position, with no tolerance. It
    // takes no part in the cushion and overlap tests.
    if (st->pocketed[i]) {
      if (s[i].state != kPocketed || s[i].position.x != st->pocketedAt[i].x || s[i].position.y != st->pocketedAt[i].y)
        o << "pocketed ball " << i << " moved again";
      continue;
    }
    if (s[i].state == kPocketed) {
      st->pocketed[i] = true;
      st->pocketedAt[i] = s[i].position;
      continue;
    }
    // An overlap fix beside a cushion may push a ball as far into it as the
    // overlap was deep: the same bound as for two balls.
    const double tol = kOverlapTolerance;
    const bool inside = Radii(s[i].position.x) >= Radii(tableGeometry.minX) - tol &&
                        Radii(s[i].position.x) <= Radii(tableGeometry.maxX) + tol &&
                        Radii(s[i].position.y) >= Radii(tableGeometry.minY) - tol &&
                        Radii(s[i].position.y) <= Radii(tableGeometry.maxY) + tol;
    // A ball beyond the cushion lines is legal near a pocket, where it may be on its way in or
    // resting in the mouth.
    if (!inside && !InPocketRegion(s[i].position))
      o << "ball " << i << " left the table at (" << Radii(s[i].position.x) << ", " << Radii(s[i].position.y) << ")";
    // Starts at i + 1, so each pair is measured once per step.
    for (int j = i + 1; j < kBallCount && o.str().empty(); ++j) {
      if (s[j].state == kPocketed) continue;
      const double dx = Radii(s[i].position.x - s[j].position.x), dy = Radii(s[i].position.y - s[j].position.y);
      // Balls have radius 1 and touch at a distance of 2: centres 1.95 apart give an overlap of
      // 0.05.
      const double overlap = 2.0 - std::sqrt(dx * dx + dy * dy);
      if (overlap > st->worstOverlap) st->worstOverlap = overlap;
      if (overlap > kOverlapTolerance) {
        // The order decides the count. A pair with no live prediction is a miss however deep the
        // overlap; otherwise 0.05 passes as late if its quartic contact still lies ahead, while
        // 0.1 exceeds the 0.0675 limit and is a violation.
        if (MissedByRollingRule(*st, i, j)) {
          ++st->rollingMisses;
          if (overlap > st->worstRollingOverlap) st->worstRollingOverlap = overlap;
        } else if (overlap <= kQuarticLateness && LateQuarticContact(*st, i, j)) {
          ++st->lateContacts;
          if (overlap > st->worstLateOverlap) st->worstLateOverlap = overlap;
        } else {
          o << "balls " << i << " and " << j << " overlap by " << overlap << " radii (predicted "
            << st->predicted[i][j] << "/" << st->predicted[j][i] << ", states " << int(st->previous[i].state) << "/"
            << int(st->previous[j].state) << ", from " << st->previousTime << " to " << simTime << ")";
        }
      }
    }
  }
  // Saved only after the checks, which need the states and time from before this step.
  std::memcpy(st->previous, s, sizeof(st->previous));
  st->previousTime = simTime;
  if (sounds.bad) o << "sound request out of range: index " << sounds.lastIndex << ", delay " << sounds.lastDelay;
  if (!o.str().empty()) {
    st->violation = o.str();
    return false;
  }
  return true;
}

// A random legal layout: 1-16 balls inside the cushions, none closer than
// 2.0 radii to another, and a random stroke of the cue ball.
Stroke RandomShot(std::mt19937_64& rng, bool* large) {
  *large = (rng() & 1) != 0;
  // Fills tableGeometry, from which the spans below are taken. Each random draw comes from the one
  // generator in a fixed order, so adding or moving a draw changes every later layout and stroke
  // for a given seed.
  SetUpTable(*large);
  ClearTable();
  // 1 to 16 balls, the cue ball included.
  const int count = 1 + static_cast<int>(rng() % 16);
  const std::int64_t spanX = tableGeometry.maxX - tableGeometry.minX, spanY = tableGeometry.maxY - tableGeometry.minY;
  int placed = 0;
  // The cap ends the search on a crowded table, so fewer than `count` balls may be placed. The
  // first try always succeeds, as there is nothing to collide with, so the cue ball is always
  // present.
  for (int tries = 0; placed < count && tries < 2000; ++tries) {
    // The + 1 makes the far cushion line itself a possible position.
    const std::int32_t x = tableGeometry.minX + static_cast<std::int32_t>(rng() % static_cast<std::uint64_t>(spanX + 1));
    const std::int32_t y = tableGeometry.minY + static_cast<std::int32_t>(rng() % static_cast<std::uint64_t>(spanY + 1));
    bool free = true;
    for (int j = 0; j < placed && free; ++j) {
      const double dx = Radii(x - tableBalls[j].position.x), dy = Radii(y - tableBalls[j].position.y);
      // Compares squares: 4.0 is a distance of 2 radii, so balls that just touch are accepted.
      free = dx * dx + dy * dy >= 4.0;
    }
    if (!free) continue;
    // Numbers balls in order of placement, which is why the loop above can test indices 0 to
    // placed - 1 and why ball 0 is the first one down.
    PlaceBall(placed++, x, y);
  }
  // Some shots aim straight at another ball, the rest anywhere.
  Vec2 d;
  // Two in three shots aim at a ball when there is one. The placed > 1 test also keeps the modulus
  // below from being zero.
  if (placed > 1 && (rng() % 3) != 0) {
    // Picks from 1 to placed - 1, so the cue ball is never its own target.
    const int target = 1 + static_cast<int>(rng() % static_cast<std::uint64_t>(placed - 1));
    // The offset is applied along x only, from -131072 to 131072 in 16.16, so aim varies from full
    // hits to misses.
    const std::int32_t off = static_cast<std::int32_t>(rng() % 262145) - 131072;  // up to 2 radii off centre
    d = DirectionTo(0, tableBalls[target].position.x + off, tableBalls[target].position.y);
  } else {
    SinCosPair sc;
    // 0x40000 is one full turn in 18-bit units, so every direction can occur.
    SinCos(static_cast<std::int32_t>(rng() % 0x40000), &sc);
    d = Vec2{sc.cos, sc.sin};
    NormalizePairPrescaled(&d);
  }
  Stroke s;
  s.dirX = d.x;
  s.dirY = d.y;
  s.speed = static_cast<std::int32_t>(rng() % (640u * 65536u + 1));
  // Replaces the speed in one shot of four with at most 20 radii/s; a uniform draw up to 640 would
  // seldom be that slow.
  if (rng() % 4 == 0) s.speed = static_cast<std::int32_t>(rng() % (20u * 65536u + 1));  // slow ones too
  // Tip offset in polar form: at most 0.8 radii from the centre in any direction, within the one
  // radius that RunShot allows.
  const double r = static_cast<double>(rng() % 10001) / 10000.0 * 0.8;
  const double ang = static_cast<double>(rng() % 3600) / 3600.0 * 6.283185307179586;
  s.tipSide = static_cast<std::int32_t>(std::lround(r * std::cos(ang) * 65536.0));
  s.tipHeight = static_cast<std::int32_t>(std::lround(r * std::sin(ang) * 65536.0));
  // Below 8192 of 262144 units, so the cue is raised by less than 11.25 degrees.
  s.elevation = static_cast<std::int32_t>(rng() % 0x2000);
  return s;
}

int RunFuzz(int argc, char** argv) {
  const Args a = ParseArgs(argc, argv, 2, {"--shots", "--seed", "--print"});
  // Shots are numbered from 0, so -1 matches none and means that nothing is printed.
  const long long print = a.Has("--print") ? Integer(a.Get("--print"), "shot to print", 0, 100000000) : -1;
  if (!a.Has("--shots") || !a.Has("--seed")) Misused("fuzz needs --shots and --seed");
  const long long shots = Integer(a.Get("--shots"), "shot count", 1, 100000000);
  const auto seed = static_cast<std::uint64_t>(Integer(a.Get("--seed"), "seed", 0, 0x7FFFFFFFFFFFFFFFll));
  simulationHooks.playSoundEffect = RecordSound;
  std::mt19937_64 rng(seed);
  std::uint64_t totalEvents = 0, totalSteps = 0, maxEvents = 0, rollingMisses = 0, shotsWithMisses = 0;
  double worst = -2.0, worstRolling = 0.0, worstLate = 0.0;
  std::uint64_t lateContacts = 0;
  Fnv64 hash;  // over every shot's event-log hash
  for (long long shot = 0; shot < shots; ++shot) {
    bool large = false;
    const Stroke s = RandomShot(rng, &large);
    // Reset before Strike, so that a request made during the strike is charged to this shot and
    // not to the last one.
    sounds = SoundCheck{};
    Strike(s);
    FuzzState st{};
    st.worstOverlap = -2.0;
    // Taken after Strike, so that the first step is judged against the table as struck.
    std::memcpy(st.previous, CurrentSnapshot(), sizeof(st.previous));
    ShotLog log;
    // CheckStep runs after each step, once its events are logged, and CapturePredictions before
    // it; both receive &st.
    RunLogged(&log, CheckStep, &st, CapturePredictions);
    // The shots before K are still played and checked, because the generator must advance through
    // them to reach the same layout; a violation among them ends the run first. Shot K returns 0
    // even when it breaks a rule, and the header carries the message.
    if (shot == print) {
      PrintShot(log, "\"command\":\"fuzz\",\"shot\":" + std::to_string(shot) + ",\"violation\":\"" + st.violation + "\",");
      return 0;
    }
    // A violation found by CheckStep takes precedence over these later tests, so the message names
    // the first cause and not its consequence.
    if (st.violation.empty() && log.result != SimulateAtRest) st.violation = "the shot did not end (watchdog)";
    if (st.violation.empty() && log.stats.steps > 20000) st.violation = "the shot took more than 20000 steps";
    if (st.violation.empty()) {
      const BallState* fin = CurrentSnapshot();
      for (int i = 0; i < kBallCount; ++i) {
        if (fin[i].state != kAtRest && fin[i].state != kPocketed) st.violation = "a ball still moves at the end";
      }
    }
    if (!st.violation.empty()) {
      // The seed and shot number are enough to see the shot again: run with the same seed, more
      // shots than this number, and --print set to it.
      std::printf("{\"ok\":false,\"seed\":%llu,\"shot\":%lld,\"table\":\"%s\",\"violation\":\"%s\",\"simTime\":%u}\n",
                  static_cast<unsigned long long>(seed), shot, large ? "large" : "small", st.violation.c_str(), simTime);
      return 1;
    }
    const std::uint64_t shotHash = log.Hash();
    // Add takes 32 bits, so the 64-bit shot hash goes in as its low half and then its high half.
    // The order of shots matters to the result.
    hash.Add(static_cast<std::uint32_t>(shotHash));
    hash.Add(static_cast<std::uint32_t>(shotHash >> 32));
    totalEvents += log.events.size();
    totalSteps += log.stats.steps;
    if (log.events.size() > maxEvents) maxEvents = log.events.size();
    // Only shots free of missed and late contacts count here, so the figure can be held against
    // the 0.035 bound. It stays at -2 if no shot qualifies or no pair came closer than 4 radii
    // between centres.
    if (st.worstOverlap > worst && st.rollingMisses == 0 && st.lateContacts == 0) worst = st.worstOverlap;
    lateContacts += static_cast<std::uint64_t>(st.lateContacts);
    if (st.worstLateOverlap > worstLate) worstLate = st.worstLateOverlap;
    rollingMisses += static_cast<std::uint64_t>(st.rollingMisses);
    if (st.worstRollingOverlap > worstRolling) worstRolling = st.worstRollingOverlap;
    // Counts shots, whereas rollingMisses grows by one for each overlapping pair in each step, so
    // one slow approach can add many.
    shotsWithMisses += st.rollingMisses ? 1 : 0;
  }
  std::printf("{\"ok\":true,\"seed\":%llu,\"shots\":%lld,\"events\":%llu,\"steps\":%llu,\"maxEventsPerShot\":%llu,"
              "\"worstOverlapRadii\":%.6f,\"overlapBoundRadii\":%.3f,\"missedContactOverlapSteps\":%llu,"
              "\"shotsWithMissedContactOverlaps\":%llu,\"worstMissedContactOverlapRadii\":%.6f,"
              "\"lateQuarticContactSteps\":%llu,\"worstLateQuarticOverlapRadii\":%.6f,\"hash\":\"%016llx\"}\n",
              static_cast<unsigned long long>(seed), shots, static_cast<unsigned long long>(totalEvents),
              static_cast<unsigned long long>(totalSteps), static_cast<unsigned long long>(maxEvents), worst,
              kOverlapTolerance, static_cast<unsigned long long>(rollingMisses),
              static_cast<unsigned long long>(shotsWithMisses), worstRolling,
              static_cast<unsigned long long>(lateContacts), worstLate, static_cast<unsigned long long>(hash.h));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The argument count is tested first, so argv[1] is read only when it exists. Help that was
  // asked for goes to stdout with exit code 0; a bare call gets the same text on stderr with exit
  // code 2.
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(kUsage, argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  const std::string cmd = argv[1];
  // Set before the dispatch, so the synopsis is in place by the time a command rejects its
  // options. An unknown command gets the general list from CommandUsage.
  SetUsageLine(CommandUsage(cmd));
  if (cmd == "break") return RunBreak(argc, argv);
  if (cmd == "shot") return RunShot(argc, argv);
  if (cmd == "fuzz") return RunFuzz(argc, argv);
  if (cmd == "selfplay") return RunSelfplay(argc, argv);
  if (cmd == "aiturn") return RunAiTurn(argc, argv);
  if (cmd == "aivsai") return RunAiVsAi(argc, argv);
  Misused("unknown command '" + cmd + "'");
}
