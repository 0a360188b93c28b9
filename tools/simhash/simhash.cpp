// simhash: prints one hash of everything the simulation computes over a fixed
// sweep. Two builds (compilers, optimisation levels, sanitizers) must print the
// same line; scripts/test.sh compares them.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/runtime.h"
#include "simulation/sim_hooks.h"
#include "tools/simcli/shot_setup.h"
#include "simulation/table_geometry.h"
#include "simulation/fixed_math.h"
#include "tools/simhash/rules_hash.h"
#include "tools/support/usage_error.h"

namespace {

// FNV-1a over 32-bit words, fed low byte first so that the host's byte order doesn't matter. The
// order of the Add calls does.
struct Fnv64 {
  std::uint64_t h = 0xcbf29ce484222325ull;
  void Add(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      h ^= (v >> (8 * i)) & 0xFF;
      h *= 0x100000001b3ull;
    }
  }
};

// Seeding here makes the 10000 values independent of earlier draws from the generator.
void HashRandom(Fnv64& f) {
  crt::srand(12345);
  for (int i = 0; i < 10000; ++i) f.Add(static_cast<std::uint32_t>(crt::rand()));
}

// Deterministic operands of every magnitude: a 32-bit xorshift word, shifted
// right by a varying amount so that short values occur as often as long ones.
struct Sweep {
  // Must not be zero, because xorshift maps zero to itself and the sweep would then repeat one
  // operand.
  std::uint32_t state = 0x2545F491u;
  std::uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  // Takes two draws, a word and a shift of 0 to 31. The shift is made on the signed value and
  // keeps the sign: 0x80000000 shifted by 31 gives -1, and 0x7FFFFFFF gives 0.
  std::int32_t Signed() {
    const std::uint32_t w = Next();
    const int shift = static_cast<int>(Next() % 32);
    return static_cast<std::int32_t>(w) >> shift;
  }
  // Takes three draws. Braces evaluate their elements from left to right, and since C++17 a shift
  // evaluates its left operand first, so the draws fall in a fixed order.
  Pair64 Wide() { return Pair64{Next(), Next() >> (Next() % 32)}; }
};

void AddPair(Fnv64& f, Pair64 p) {
  f.Add(p.lo);
  f.Add(p.hi);
}

void AddVec(Fnv64& f, const Vec3& v) {
  f.Add(static_cast<std::uint32_t>(v.x));
  f.Add(static_cast<std::uint32_t>(v.h));
  f.Add(static_cast<std::uint32_t>(v.y));
}

// Runs four sweeps off one generator: 32-bit products, 64-bit arithmetic, vectors, then angles.
// Adding or removing a single draw changes the operands of everything after it.
void HashFixedMath(Fnv64& f) {
  constexpr int kInputs = 20000;
  Sweep g;
  for (int i = 0; i < kInputs; ++i) {
    const std::int32_t a = g.Signed(), b = g.Signed();
    const std::uint32_t ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(b);
    Pair64 p{};
    UMul64(ua, ub, &p);
    AddPair(f, p);
    SMul64(a, b, &p);
    AddPair(f, p);
    SSquare64(a, &p);
    AddPair(f, p);
    USquare64(ua, &p);
    AddPair(f, p);
    f.Add(UFixMul16(ua, ub));
    f.Add(static_cast<std::uint32_t>(FixMul16(a, b)));
    f.Add(UFixMul24(ua, ub));
    f.Add(static_cast<std::uint32_t>(FixMul24(a, b)));
    f.Add(UFixMul28(ua, ub));
    f.Add(static_cast<std::uint32_t>(FixMul28(a, b)));
    f.Add(UFixMul30(ua, ub));
    f.Add(static_cast<std::uint32_t>(FixMul30(a, b)));
  }
  for (int i = 0; i < kInputs; ++i) {
    const Pair64 a = g.Wide(), b = g.Wide();
    const std::int32_t d = g.Signed();
    Pair64 p{};
    Add64(a, b, &p);
    AddPair(f, p);
    Sub64(a, b, &p);
    AddPair(f, p);
    // The remainder by 33 gives shifts of 0 to 32, so both ends, no shift and a whole word, are
    // covered.
    f.Add(Shr64(a, static_cast<int>(g.Next() % 33)));
    f.Add(Shr64Round8(a));
    f.Add(Shr64Round16(a));
    f.Add(Shr64Round24(a));
    f.Add(Shr64Round28(a));
    f.Add(Shr64Round29(a));
    f.Add(Shr64Round30(a));
    // The divisor can be zero, since a small word shifted far right becomes 0, so zero divisors
    // belong to the sweep too.
    SDiv64By32(a, d, &p);
    AddPair(f, p);
    UDiv64By32(a, d, &p);
    AddPair(f, p);
    f.Add(Sqrt64(a));
  }
  for (int i = 0; i < kInputs; ++i) {
    const Vec3 a{g.Signed(), g.Signed(), g.Signed()};
    const Vec3 b{g.Signed(), g.Signed(), g.Signed()};
    f.Add(static_cast<std::uint32_t>(Dot2(Vec2{a.x, a.y}, Vec2{b.x, b.y})));
    f.Add(static_cast<std::uint32_t>(Dot3Q30(a, b)));
    f.Add(Length3(a));
    f.Add(Length2(a));
    // The normalisers work in place, so v is copied from a again before each one. Otherwise the
    // second would be given a vector that is already normalised.
    Vec3 v = a;
    Normalize3(&v);
    AddVec(f, v);
    v = a;
    Normalize2(&v);
    AddVec(f, v);
    v = a;
    Normalize3Prescaled(&v);
    AddVec(f, v);
    v = a;
    Normalize2Prescaled(&v);
    AddVec(f, v);
    Vec2 q{b.x, b.y};
    NormalizePair(&q);
    f.Add(static_cast<std::uint32_t>(q.x));
    f.Add(static_cast<std::uint32_t>(q.y));
    q = Vec2{b.x, b.y};
    NormalizePairPrescaled(&q);
    f.Add(static_cast<std::uint32_t>(q.x));
    f.Add(static_cast<std::uint32_t>(q.y));
  }
  for (int i = 0; i < kInputs; ++i) {
    const std::int32_t angle = g.Signed();
    // The remainder by 0x10001 keeps the operand within 0 to 0x10000, both ends included.
    f.Add(static_cast<std::uint32_t>(SinTaylor(static_cast<std::int32_t>(g.Next() % 0x10001))));
    // SinAngle replaces its argument with the result, so it gets a copy and angle stays intact for
    // the two calls below.
    std::int32_t s = angle;
    SinAngle(&s);
    f.Add(static_cast<std::uint32_t>(s));
    SinCosPair sc{};
    SinCos(angle, &sc);
    f.Add(static_cast<std::uint32_t>(sc.sin));
    f.Add(static_cast<std::uint32_t>(sc.cos));
    SinCosFromTable(angle, &sc);
    f.Add(static_cast<std::uint32_t>(sc.sin));
    f.Add(static_cast<std::uint32_t>(sc.cos));
    const std::int32_t y = g.Signed();
    const std::int32_t x = g.Signed();
    f.Add(static_cast<std::uint32_t>(ArcTan(y, x)));
    f.Add(static_cast<std::uint32_t>(ArcCosTimes4(g.Signed())));
  }
  for (std::int16_t e : kQuarterSineTable) f.Add(static_cast<std::uint32_t>(e));
}

// Every word of the physics constants and of the geometry of both table sizes.
template <typename T>
void HashWords(Fnv64& f, const T& record) {
  // The array below holds whole words only, so a size that isn't a multiple of four would make the
  // memcpy overrun it.
  static_assert(sizeof(T) % 4 == 0);
  std::uint32_t words[sizeof(T) / 4];
  std::memcpy(words, &record, sizeof(T));
  for (std::uint32_t w : words) f.Add(w);
}

// The half sizes are globals, set before each SetUpTableGeometry call so that the geometry hashed
// belongs to that size. The large table is the one left in force afterwards.
void HashTableGeometry(Fnv64& f) {
  SetPhysicsConstants();
  HashWords(f, physicsConstants);
  const std::int32_t sizes[2][2] = {{kSmallTableHalfWidth, kSmallTableHalfLength},
                                    {kLargeTableHalfWidth, kLargeTableHalfLength}};
  for (const auto& size : sizes) {
    tableHalfWidth = size[0];
    tableHalfLength = size[1];
    SetUpTableGeometry();
    HashWords(f, tableGeometry);
  }
}

// The event logs (time, ball, contact of every event, and the final table)
// of fixed shots: breaks on both tables, and spin shots into cushions, jaws
// and balls.
void HashFixedShots(Fnv64& f) {
  ResetSimulationHooks();
  soundsMuted = 1;
  struct Break {
    bool large;
    std::int32_t cueX, speed, tipSide, tipHeight;
  };
  const Break breaks[] = {{false, 0, 640 << 16, 0, 0},
                          {true, 0x18000, 640 << 16, 0x2000, -0x4000},
                          {false, -0x30000, 300 << 16, -0x6000, 0x3000},
                          {true, 0x9000, 144 << 16, 0, 0x8000}};
  for (const Break& b : breaks) {
    simcli::SetUpTable(b.large);
    simcli::RackTriangle(b.cueX);
    const Vec2 d = simcli::DirectionTo(0, 0, simcli::FootSpotY());
    simcli::Strike(simcli::Stroke{d.x, d.y, b.speed, b.tipSide, b.tipHeight, 768});
    simcli::ShotLog log;
    simcli::RunLogged(&log);
    // Add takes 32 bits, so the 64-bit log hash goes in as its low half and then its high half.
    f.Add(static_cast<std::uint32_t>(log.Hash()));
    f.Add(static_cast<std::uint32_t>(log.Hash() >> 32));
  }
  // Single balls with spin at angles into the cushions and pocket mouths.
  for (int k = 0; k < 24; ++k) {
    // Odd k plays on the large table, even k on the small one.
    simcli::SetUpTable((k & 1) != 0);
    simcli::ClearTable();
    // In units of 0x10000, ball 0 starts at (-12, 0) for k = 0 and at (11, -23) for k = 23, while
    // ball 5 always stands at (4, 8).
    simcli::PlaceBall(0, (k - 12) << 16, -(k << 16));
    simcli::PlaceBall(5, 0x40000, 0x80000);
    SinCosPair sc;
    SinCos(k * 0x2A3B, &sc);
    Vec2 d{sc.cos, sc.sin};
    NormalizePairPrescaled(&d);
    // The speed climbs from 40 to 615 in steps of 25. The side, height and last terms cycle with
    // periods 5, 3 and 4, which share no factor, so no combination recurs within the 24 shots. For
    // k = 7 the speed is 215, side and height are 0 and the last term is 0x1200.
    simcli::Strike(simcli::Stroke{d.x, d.y, (40 + 25 * k) << 16, (k % 5 - 2) * 0x3000, (k % 3 - 1) * 0x5000,
                                  (k % 4) * 0x600});
    simcli::ShotLog log;
    simcli::RunLogged(&log);
    f.Add(static_cast<std::uint32_t>(log.Hash()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf("usage: simhash\nPrints a hash of the simulation's results over a fixed sweep.\n");
    return 0;
  }
  // An unexpected argument ends the run with status 2 through UsageError, so no hash is printed
  // that could be taken for a valid result.
  if (argc > 1) {
    UsageError("simhash", std::string("unexpected argument '") + argv[1] + "'", "simhash");
  }
  Fnv64 f;
  // All stages feed the same hash, so swapping two of them changes the printed line even if every
  // result stays the same.
  HashRandom(f);
  HashFixedMath(f);
  HashTableGeometry(f);
  HashFixedShots(f);
  // RulesHash keeps a hash of its own and does its own set-up of backend, clock and hooks. Its
  // result is folded in as two words.
  const std::uint64_t rules = RulesHash();
  f.Add(static_cast<std::uint32_t>(rules));
  f.Add(static_cast<std::uint32_t>(rules >> 32));
  // Padded to 16 digits so that leading zeros are kept. The cast matches the format, as uint64_t
  // may be unsigned long on some platforms.
  std::printf("%016llx\n", static_cast<unsigned long long>(f.h));
  return 0;
}
