// The fixed corpus of random shots the physics benchmark and the instruction
// budgets run: layouts of 1-16 balls (or a fixed number) without overlaps on
// either table, and strokes of any speed, spin and elevation.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "tools/simcli/shot_setup.h"

namespace simcli {

struct CorpusShot {
  bool large;
  std::vector<Vec3> balls;
  Stroke stroke;
};

// n shots; balls = 0 draws 1-16 balls a layout, otherwise that many (as many as fit).
inline std::vector<CorpusShot> MakeShotCorpus(int n, int balls = 0) {
  std::mt19937_64 rng(12345);
  std::vector<CorpusShot> corpus;
  for (int k = 0; k < n; ++k) {
    CorpusShot s;
    s.large = (rng() & 1) != 0;
    SetUpTable(s.large);
    const int drawn = 1 + static_cast<int>(rng() % 16);
    const int count = balls > 0 ? balls : drawn;
    for (int tries = 0; static_cast<int>(s.balls.size()) < count && tries < 2000; ++tries) {
      const std::int32_t x = tableGeometry.minX + static_cast<std::int32_t>(rng() % static_cast<std::uint64_t>(tableGeometry.maxX - tableGeometry.minX));
      const std::int32_t y = tableGeometry.minY + static_cast<std::int32_t>(rng() % static_cast<std::uint64_t>(tableGeometry.maxY - tableGeometry.minY));
      bool free = true;
      for (const Vec3& b : s.balls) {
        const double dx = (x - b.x) / 65536.0, dy = (y - b.y) / 65536.0;
        free = free && dx * dx + dy * dy >= 4.0;
      }
      if (free) s.balls.push_back(Vec3{x, 0, y});
    }
    SinCosPair sc;
    SinCos(static_cast<std::int32_t>(rng() % 0x40000), &sc);
    Vec2 d{sc.cos, sc.sin};
    NormalizePairPrescaled(&d);
    s.stroke = Stroke{d.x, d.y, static_cast<std::int32_t>(rng() % (640u << 16)),
                      static_cast<std::int32_t>(rng() % 0x8000) - 0x4000,
                      static_cast<std::int32_t>(rng() % 0x8000) - 0x4000, static_cast<std::int32_t>(rng() % 0x1000)};
    corpus.push_back(s);
  }
  return corpus;
}

// The shot's table and layout, and its stroke.
inline void StrikeCorpusShot(const CorpusShot& s) {
  SetUpTable(s.large);
  ClearTable();
  for (std::size_t i = 0; i < s.balls.size(); ++i) PlaceBall(static_cast<int>(i), s.balls[i].x, s.balls[i].y);
  Strike(s.stroke);
}

}  // namespace simcli
