/*
 * Turns command-line text into checked values and refuses anything malformed with one line on
 * stderr and exit status 2. A command passes its arguments to ParseOptions, then hands single
 * values to Integer or GameFromName. Both ParseOptions and Integer end in Misused, so their
 * callers get a good value or never regain control, whereas GameFromName leaves the refusal to its
 * caller. The usage line is shared state: it must be set before the first check that could print
 * it.
 */
#include "tools/simcli/cli.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "simulation/match_state.h"
#include "tools/support/usage_error.h"

namespace simcli {

void Fail(const std::string& what) {
  std::fprintf(stderr, "simcli: %s\n", what.c_str());
  std::exit(2);
}

namespace {
std::string usageLine = "simcli break|selfplay|shot|fuzz|aiturn|aivsai ... (see simcli --help)";
}

void Misused(const std::string& what) { UsageError("simcli", what, usageLine.c_str()); }

void SetUsageLine(const std::string& line) { usageLine = line; }

long long Integer(const std::string& s, const char* what, long long lo, long long hi) {
  char* end = nullptr;
  // strtoll reports overflow through errno but never clears it, so an earlier error would
  // otherwise condemn a good number.
  errno = 0;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  // An empty string needs its own test, because there *end is already the terminator. Trailing
  // text such as "12x" leaves *end at 'x'.
  if (s.empty() || *end != '\0' || errno != 0 || v < lo || v > hi)
    Misused(std::string("bad ") + what + " '" + s + "' (" + std::to_string(lo) + "-" + std::to_string(hi) + ")");
  return v;
}

Options ParseOptions(int argc, char** argv, int from, std::initializer_list<const char*> allowed) {
  Options a;
  for (int i = from; i < argc; ++i) {
    const std::string k = argv[i];
    bool ok = false;
    for (const char* al : allowed) ok = ok || k == al;
    if (!ok) Misused("unknown option '" + k + "'");
    if (i + 1 >= argc) Misused("missing value for " + k);
    // The next argument is taken as the value even if it begins with "--". A key given twice keeps
    // its last value.
    a[k] = argv[++i];
  }
  return a;
}

const char* const kGameNames[7] = {"practice", "straight", "eight", "nine", "rotation", "six", "ten"};

int GameFromName(const std::string& name) {
  static const char* const alt[7] = {"practice", "straight", "8-ball", "9-ball", "rotation", "6-ball", "10-ball"};
  for (int i = 0; i < 7; ++i) {
    if (name == kGameNames[i] || name == alt[i]) return i;
  }
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '6') return name[0] - '0';
  return -1;
}

namespace {

const char* VerdictName(int v) {
  switch (v) {
    case VerdictNone: return "none";
    case VerdictGameEnded: return "gameEnded";
    case VerdictScratch: return "scratch";
    case VerdictFoul: return "foul";
    case VerdictMiscall: return "miscall";
    case VerdictMatchConceded: return "matchConceded";
    default: return "unknown";
  }
}

// Reason 0 qualifies only a scratch; beside any other verdict it means none.
const char* ReasonName(int verdict, int r) {
  static const char* const names[13] = {"scratch",         "side0Wins",    "side1Wins",     "side0Loses",
                                        "side1Loses",      "side0Resigns", "side1Resigns",  "lowBallNotFirst",
                                        "noRail",          "illegalBreak", "ownGroupNotFirst", "eightNotFirst",
                                        "noBallHit"};
  if (r == 0 && verdict != VerdictScratch) return "none";
  return r >= 0 && r <= 12 ? names[r] : "unknown";
}

}  // namespace

std::string VerdictJson(int verdict, int reason) {
  return "\"verdict\":" + std::to_string(verdict) + ",\"verdictName\":\"" + VerdictName(verdict) +
         "\",\"reason\":" + std::to_string(reason) + ",\"reasonName\":\"" + ReasonName(verdict, reason) + "\"";
}

std::string VerdictText(int verdict, int reason) {
  return std::string(VerdictName(verdict)) + " (" + std::to_string(verdict) + "), " + ReasonName(verdict, reason) +
         " (" + std::to_string(reason) + ")";
}

void LayoutBalls::Add(int ball, std::int32_t x, std::int32_t y) {
  if (listed[ball]) Fail("ball " + std::to_string(ball) + " is listed twice");
  // Touching balls written with six decimals may come out a hair closer.
  constexpr std::int64_t kTwoRadii = 2 * 65536 - 16;
  for (int other = 0; other < 16; ++other) {
    if (!listed[other]) continue;
    // Widened to 64 bits before subtracting, since the squares of table distances overflow 32
    // bits.
    const std::int64_t dx = std::int64_t{x} - xs[other], dy = std::int64_t{y} - ys[other];
    // Compares squares to avoid a root. The limit is 131056 units, about 1.9998 radii, so a pair
    // exactly that far apart passes.
    if (dx * dx + dy * dy < kTwoRadii * kTwoRadii) {
      char apart[32];
      std::snprintf(apart, sizeof apart, "%.4f", std::sqrt(static_cast<double>(dx * dx + dy * dy)) / 65536.0);
      Fail("balls " + std::to_string(other) + " and " + std::to_string(ball) + " overlap (" + apart +
           " radii apart, 2 at least)");
    }
  }
  listed[ball] = true;
  xs[ball] = x;
  ys[ball] = y;
}

// Each mask equals 0x8000 >> ball: 0x8000 >> 9 is 0x0040, and 0x8000 >> 6 is 0x0200.
std::uint32_t GameBallMaskOf(int game) {
  switch (game) {
    case GameNineBall: return 0x0040;
    case GameSixBall: return 0x0200;
    case GameTenBall: return 0x0020;
    default: return 0;
  }
}

}  // namespace simcli
