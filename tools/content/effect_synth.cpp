#include "tools/content/effect_synth.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A fixed-seed generator for noise and timing jitter.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state(seed) {}
  // Uniform in [-1, 1).
  double Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
  }

 private:
  std::uint32_t state;
};

// A struck body's resonance: a sine that dies away exponentially.
struct Mode {
  double frequency;  // Hz
  double decay;      // seconds to fall to 1/e
  double level;
};

struct Voice {
  std::vector<double> v;
  explicit Voice(double seconds) : v(static_cast<std::size_t>(seconds * kSynthRate) & ~std::size_t{1}) {}

  // Adds the modes starting at time t0 (seconds), scaled by gain.
  void Strike(double t0, const std::vector<Mode>& modes, double gain) {
    const std::size_t first = static_cast<std::size_t>(t0 * kSynthRate);
    for (std::size_t i = first; i < v.size(); ++i) {
      const double t = static_cast<double>(i - first) / kSynthRate;
      double s = 0;
      for (const Mode& m : modes) s += m.level * std::exp(-t / m.decay) * std::sin(2 * kPi * m.frequency * t);
      // A short rise keeps the onset from clicking harder than the body rings.
      const double rise = t < 0.0004 ? t / 0.0004 : 1.0;
      v[i] += gain * rise * s;
    }
  }

  // Adds low-passed noise from t0 with an exponential envelope.
  void Rustle(double t0, double decay, double cutoff, double gain, Noise& noise) {
    const std::size_t first = static_cast<std::size_t>(t0 * kSynthRate);
    const double a = 1.0 - std::exp(-2 * kPi * cutoff / kSynthRate);
    double y = 0;
    for (std::size_t i = first; i < v.size(); ++i) {
      const double t = static_cast<double>(i - first) / kSynthRate;
      y += a * (noise.Next() - y);
      v[i] += gain * std::exp(-t / decay) * y * 2.0;
    }
  }

  // Rounds to signed 8 bits with a fade over the last 5 ms.
  std::vector<std::int8_t> Samples() const {
    std::vector<std::int8_t> out(v.size());
    const std::size_t fade = static_cast<std::size_t>(0.005 * kSynthRate);
    for (std::size_t i = 0; i < v.size(); ++i) {
      double s = v[i];
      const std::size_t left = v.size() - i;
      if (left < fade) s *= static_cast<double>(left) / static_cast<double>(fade);
      long q = std::lround(s * 127.0);
      if (q > 127) q = 127;
      if (q < -127) q = -127;
      out[i] = static_cast<std::int8_t>(q);
    }
    return out;
  }
};

const double kStrength[3] = {0.35, 0.65, 0.95};
const char* const kClassName[3] = {"soft", "medium", "hard"};

std::vector<std::int8_t> Tick() {
  Voice v(0.025);
  v.Strike(0, {{3000, 0.003, 1.0}}, 0.3);
  return v.Samples();
}

// Two hard resin balls: bright, very short.
std::vector<std::int8_t> BallClick(int level) {
  Voice v(0.09);
  Noise noise(0xB411u + static_cast<std::uint32_t>(level));
  const double g = kStrength[level];
  v.Strike(0, {{2900, 0.008 + 0.002 * level, 0.55}, {4400, 0.005, 0.28}, {6100, 0.0035, 0.17}}, g);
  v.Rustle(0, 0.0012, 5000, 0.25 * g, noise);
  return v.Samples();
}

// Leather tip on the ball: duller, with a little wood in it.
std::vector<std::int8_t> CueStrike(int level) {
  Voice v(0.12);
  Noise noise(0xC0E0u + static_cast<std::uint32_t>(level));
  const double g = kStrength[level];
  v.Strike(0, {{950, 0.014, 0.5}, {1900, 0.008, 0.2}, {310, 0.025, 0.3}}, g);
  v.Rustle(0, 0.003, 2500, 0.35 * g, noise);
  return v.Samples();
}

// Rubber and cloth: a low thump.
std::vector<std::int8_t> CushionThump(int level) {
  Voice v(0.22);
  Noise noise(0xC054u + static_cast<std::uint32_t>(level));
  const double g = kStrength[level];
  v.Strike(0, {{95, 0.045, 0.5}, {160, 0.03, 0.3}, {420, 0.012, 0.15}}, g);
  v.Rustle(0, 0.02, 900, 0.3 * g, noise);
  return v.Samples();
}

// The drop into the pocket: a thunk, then the ball rattling down the net.
std::vector<std::int8_t> PocketDrop(int level) {
  Voice v(0.6);
  Noise noise(0x90C7u + static_cast<std::uint32_t>(level));
  const double g = kStrength[level];
  v.Strike(0, {{130, 0.04, 0.5}, {260, 0.02, 0.25}}, g);
  double t = 0.04;
  double rattle = 0.45;
  for (int i = 0; i < 5 + level; ++i) {
    t += 0.035 + 0.03 * (noise.Next() + 1.0);
    if (t > 0.5) break;
    const double f = 2200 + 650 * (noise.Next() + 1.0);
    v.Strike(t, {{f, 0.004, 1.0}, {f * 1.47, 0.003, 0.4}}, g * rattle);
    rattle *= 0.75;
  }
  v.Rustle(0.02, 0.15, 400, 0.2 * g, noise);
  return v.Samples();
}

}  // namespace

std::vector<SynthEffect> SynthesiseGameEffects() {
  std::vector<SynthEffect> effects;
  effects.push_back({"tick", Tick()});
  for (int i = 0; i < 3; ++i) effects.push_back({std::string("ball contact, ") + kClassName[i], BallClick(i)});
  for (int i = 0; i < 3; ++i) effects.push_back({std::string("cue strike, ") + kClassName[i], CueStrike(i)});
  for (int i = 0; i < 3; ++i) effects.push_back({std::string("cushion, ") + kClassName[i], CushionThump(i)});
  for (int i = 0; i < 3; ++i) effects.push_back({std::string("pocket drop, ") + kClassName[i], PocketDrop(i)});
  return effects;
}
