#include "simulation/computer_geometry.h"

#include <bit>

#include "simulation/computer_plan.h"
#include "simulation/physics_math.h"
#include "simulation/table_geometry.h"

using namespace phys;

Vec2 pocketTargets[6];
Vec2 pocketMouths[6][2];
Vec2 pocketFarPoints[6][2];
std::uint8_t pocketBlocked[kBallCount];
AimWindow pocketWindows[kBallCount][6];

namespace {

constexpr i32 kOne = 0x10000;

i64 Cross(Vec2 u, Vec2 w) { return Mul(u.x, w.y) - Mul(u.y, w.x); }
i64 DotL(Vec2 u, Vec2 w) { return Mul(u.x, w.x) + Mul(u.y, w.y); }
Vec2 Diff(Vec2 a, Vec2 b) { return Vec2{Sub(a.x, b.x), Sub(a.y, b.y)}; }

Vec2 Unit(Vec2 v) {
  if (v.x == 0 && v.y == 0) return Vec2{0, 0};
  NormalizePairPrescaled(&v);
  return v;
}

// Squared length in quarter units (sum of squares >> 30, rounded).
i64 QuarterSquare(Vec2 v) { return static_cast<i64>((Square(v.x, v.y) + (u64{1} << 29)) >> 30); }

i32 Clamp(i32 v, i32 lo, i32 hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The traced pocket windows (below) are of the table they were built on.
void ForgetWindowRecords();

// A 16.16 point 2.0 x unit direction back from p.
Vec2 Ghost(Vec2 p, Vec2 dir) { return Vec2{Sub(p.x, dir.x >> 14), Sub(p.y, dir.y >> 14)}; }

}  // namespace

void ComputePocketTargets() {
  ForgetWindowRecords();
  const i32 w = tableHalfWidth, l = tableHalfLength;
  const i32 a = 183552, e = 52480, c = 96512;
  pocketTargets[0] = {-94208 - w, -94208 - l};
  pocketTargets[1] = {w + 94208, -94208 - l};
  pocketTargets[2] = {-94208 - w, l + 94208};
  pocketTargets[3] = {w + 94208, l + 94208};
  pocketTargets[4] = {-188416 - w, 0};
  pocketTargets[5] = {w + 188416, 0};
  pocketMouths[0][0] = {kOne - w, a - l};
  pocketMouths[0][1] = {a - w, kOne - l};
  pocketFarPoints[0][0] = {-(w + e), kOne - l};
  pocketFarPoints[0][1] = {kOne - w, -(l + e)};
  pocketMouths[1][0] = {w - a, kOne - l};
  pocketMouths[1][1] = {w - kOne, a - l};
  pocketFarPoints[1][0] = {w - kOne, -(l + e)};
  pocketFarPoints[1][1] = {w + e, kOne - l};
  pocketMouths[2][0] = {a - w, l - kOne};
  pocketMouths[2][1] = {kOne - w, l - a};
  pocketFarPoints[2][0] = {kOne - w, l + e};
  pocketFarPoints[2][1] = {-(w + e), l - kOne};
  pocketMouths[3][0] = {w - kOne, l - a};
  pocketMouths[3][1] = {w - a, l - kOne};
  pocketFarPoints[3][0] = {w + e, l - kOne};
  pocketFarPoints[3][1] = {w - kOne, l + e};
  pocketMouths[4][0] = {kOne / 2 - w, c};
  pocketMouths[4][1] = {kOne / 2 - w, -c};
  pocketMouths[5][0] = {w - kOne / 2, -c};
  pocketMouths[5][1] = {w - kOne / 2, c};
  for (int k = 4; k < 6; ++k) pocketFarPoints[k][0] = pocketFarPoints[k][1] = pocketMouths[k][0];
}

std::uint32_t WindowMeasure(const AimWindow& w) { return static_cast<std::uint32_t>(Dot2(w.a, w.b)); }

Vec2 WindowMiddle(const AimWindow& w) {
  return Unit(Vec2{Add(w.a.x >> 1, w.b.x >> 1), Add(w.a.y >> 1, w.b.y >> 1)});
}

void OrientWindow(AimWindow* w) {
  if (Cross(w->a, w->b) > 0) {
    const Vec2 t = w->a;
    w->a = w->b;
    w->b = t;
  }
}

void TangentDirections(Vec2 d, Vec2* ccw, Vec2* cw) {
  const u64 D = Square(d.x, d.y);
  const u64 four = u64{4} << 32;
  // Touching or overlapping balls: the shadow is the whole half-plane.
  const i64 h = D > four ? static_cast<i64>(Root(D - four)) : 0;
  const i64 t = static_cast<i64>(Root(D));
  if (t == 0) {
    *ccw = *cw = Vec2{0, 0};
    return;
  }
  const i64 hh = h >> 1;
  const i64 ax = (hh * d.x - (static_cast<i64>(d.y) << 16)) / t;
  const i64 ay = (hh * d.y + (static_cast<i64>(d.x) << 16)) / t;
  const i64 bx = (hh * d.x + (static_cast<i64>(d.y) << 16)) / t;
  const i64 by = (hh * d.y - (static_cast<i64>(d.x) << 16)) / t;
  *ccw = Unit(Vec2{Low(ax), Low(ay)});
  *cw = Unit(Vec2{Low(bx), Low(by)});
}

namespace {

// NarrowWindow, telling what it did.
enum { kWindowKept = 0, kWindowNarrowed = 1, kWindowClosed = 2 };
int NarrowWindowBy(AimWindow* w, Vec2 v) {
  if (v.x == 0 && v.y == 0) return kWindowClosed;  // coincident balls block everything
  // An obstacle whose disc lies wholly beyond the line of one limit (by more
  // than 2.0 + 1/256 radii: far more than the tangents' rounding) is outside:
  // the tangents below would find the same without their square roots.
  const i64 clear = (i64{2} << 46) + (i64{1} << 38);
  if (Cross(w->a, v) > clear || Cross(v, w->b) > clear) return kWindowKept;
  Vec2 t1, t2;
  TangentDirections(v, &t1, &t2);
  if (Cross(w->a, t2) >= 0 || Cross(t1, w->b) >= 0) return kWindowKept;
  if (Cross(w->a, t1) < 0) {
    w->b = t1;
    return kWindowNarrowed;
  }
  if (Cross(w->b, t2) < 0) return kWindowClosed;
  w->a = t2;
  return kWindowNarrowed;
}

}  // namespace

bool NarrowWindow(AimWindow* w, Vec2 v) { return NarrowWindowBy(w, v) == kWindowClosed; }

Vec2 MirrorPoint(Vec2 p, int line) {
  const i32 w = tableHalfWidth, l = tableHalfLength;
  switch (line) {
    case 1: return Vec2{Sub(2 * (kOne - w), p.x), p.y};
    case 2: return Vec2{Sub(2 * (w - kOne), p.x), p.y};
    case 3: return Vec2{p.x, Sub(2 * (kOne - l), p.y)};
    case 4: return Vec2{p.x, Sub(2 * (l - kOne), p.y)};
    default: return p;
  }
}

bool PathBlocked(int from, int target, AimWindow* w, Vec2 fromPos, int mirrorLine) {
  const Vec2 to = planBalls[target];
  const i64 threshold = QuarterSquare(Diff(to, fromPos)) + 4;
  const Vec2 mid{Add(w->a.x >> 1, w->b.x >> 1), Add(w->a.y >> 1, w->b.y >> 1)};
  for (int n = 1; n < kBallCount; ++n) {
    if (n == from || n == target || !OnPlan(n)) continue;
    const Vec2 p = mirrorLine >= 0 ? MirrorPoint(planBalls[n], mirrorLine) : planBalls[n];
    const Vec2 v = Diff(p, fromPos);
    if (QuarterSquare(v) >= threshold || DotL(mid, v) < 0) continue;
    if (NarrowWindow(w, v)) return true;
  }
  return false;
}

bool HitWindow(int from, int ball, AimWindow* w) {
  const Vec2 d = Diff(planBalls[ball], planBalls[from]);
  TangentDirections(d, &w->a, &w->b);
  if (w->a.x == 0 && w->a.y == 0) return true;
  return PathBlocked(from, ball, w, planBalls[from]);
}

bool DriveWindow(int mover, Vec2 moverPos, int ball, const AimWindow& sendWindow, AimWindow* out) {
  const Vec2 target = planBalls[ball];
  const Vec2 d = Diff(target, moverPos);
  const Vec2 mid{Add(sendWindow.a.x >> 1, sendWindow.b.x >> 1), Add(sendWindow.a.y >> 1, sendWindow.b.y >> 1)};
  if (DotL(mid, Unit(d)) < 0) return false;
  const i32 minX = tableGeometry.minX, maxX = tableGeometry.maxX;
  const i32 minY = tableGeometry.minY, maxY = tableGeometry.maxY;
  Vec2 ga = Ghost(target, sendWindow.a);
  Vec2 gb = Ghost(target, sendWindow.b);
  ga = Vec2{Clamp(ga.x, minX, maxX), Clamp(ga.y, minY, maxY)};
  gb = Vec2{Clamp(gb.x, minX, maxX), Clamp(gb.y, minY, maxY)};
  AimWindow w{Unit(Diff(ga, moverPos)), Unit(Diff(gb, moverPos))};
  if (Cross(w.a, w.b) > 0) {
    const Vec2 t = ga;
    ga = gb;
    gb = t;
    OrientWindow(&w);
  }
  const bool aShort = DotL(Diff(target, ga), w.a) < 0;
  const bool bShort = DotL(Diff(target, gb), w.b) < 0;
  if (aShort || bShort) {
    if (aShort && bShort) return false;
    Vec2 t1, t2;
    TangentDirections(d, &t1, &t2);
    if (aShort) {
      w.a = t1;
    } else {
      w.b = t2;
    }
  }
  if (PathBlocked(mover, ball, &w, moverPos)) return false;
  *out = w;
  return true;
}

bool CueReaches(int ball, const AimWindow& ballWindow, AimWindow* cueWindow) {
  return DriveWindow(kCueBall, planBalls[kCueBall], ball, ballWindow, cueWindow);
}

namespace {

// A ball's window into a pocket before any obstacle: the mouth as seen from
// p, and the cushion whose mirror images obstruct it too (0: none). False
// when the ball's place rules the pocket out.
bool PocketWindowStart(Vec2 p, int pocket, AimWindow* out, int* cushionOut) {
  const i32 w = tableHalfWidth, l = tableHalfLength;
  const i64 x = p.x, y = p.y;
  const i64 ay = y < 0 ? -y : y;
  const i64 halfL = l >> 1;
  switch (pocket) {
    case 0: if (x >= w - 2 * kOne || (x < kOne - w && y > -halfL)) return false; break;
    case 1: if (x <= 2 * kOne - w || (x > w - kOne && y > -halfL)) return false; break;
    case 2: if (x >= w - 2 * kOne || (x < kOne - w && y < halfL)) return false; break;
    case 3: if (x <= 2 * kOne - w || (x > w - kOne && y < halfL)) return false; break;
    case 4:
      if (x >= w - 2 * kOne) return false;
      if (!(y >= -8 * kOne && y < 8 * kOne) && (x < kOne - w || x + w < ay / 2)) return false;
      break;
    default:
      if (x <= 2 * kOne - w) return false;
      if (!(y >= -8 * kOne && y < 8 * kOne) && (x >= w - kOne || w - x < ay / 2)) return false;
      break;
  }
  Vec2 l1 = Diff(pocketMouths[pocket][0], p);
  Vec2 l2 = Diff(pocketMouths[pocket][1], p);
  int cushion = 0;
  if (pocket >= 4) {
    if (pocket == 4 && kOne - w - p.x > 0) {
      const i32 ex = kOne - w - p.x;
      l1.x -= ex;
      l2.x -= ex;
    } else if (pocket == 5 && p.x - w + kOne > 0) {
      const i32 ex = p.x - w + kOne;
      l1.x += ex;
      l2.x += ex;
    }
  } else {
    const bool right = pocket == 1 || pocket == 3;
    const bool foot = pocket >= 2;
    const i64 exX = right ? x - (w - kOne) : (kOne - w) - x;
    const i64 exY = foot ? y - (l - kOne) : (kOne - l) - y;
    if (exX > 0) {
      const i32 e = static_cast<i32>(exX);
      l1.x = right ? l1.x + e : l1.x - e;
      l2.x = right ? l2.x + e : l2.x - e;
    }
    if (exY > 0) {
      const i32 e = static_cast<i32>(exY);
      l1.y = foot ? l1.y + e : l1.y - e;
      l2.y = foot ? l2.y + e : l2.y - e;
    }
    const i64 x1 = l1.x, y1 = l1.y, x2 = l2.x, y2 = l2.y;
    bool t1 = false, t2 = false, keep = false;
    int c1 = 0, c2 = 0;
    switch (pocket) {
      case 0: t1 = x1 <= y1; t2 = x2 >= y2; keep = y1 < 1 || x2 < 1; c1 = 1; c2 = 3; break;
      case 1: t1 = -y1 >= x1; t2 = -y2 <= x2; keep = x1 >= 0 || y2 < 1; c1 = 3; c2 = 2; break;
      case 2: t1 = -x1 <= y1; t2 = -x2 >= y2; keep = x1 < 1 || y2 >= 0; c1 = 4; c2 = 1; break;
      default: t1 = x1 >= y1; t2 = x2 <= y2; keep = y1 >= 0 || x2 >= 0; c1 = 2; c2 = 4; break;
    }
    if (!t1) {
      l1 = Diff(pocketFarPoints[pocket][0], p);
      cushion = c1;
    } else if (!t2) {
      l2 = Diff(pocketFarPoints[pocket][1], p);
      cushion = c2;
    } else if (!keep) {
      l1 = Diff(pocketFarPoints[pocket][0], p);
      l2 = Diff(pocketFarPoints[pocket][1], p);
    }
  }
  AimWindow win{Unit(l1), Unit(l2)};
  OrientWindow(&win);
  *out = win;
  *cushionOut = cushion;
  return true;
}

bool SameWindow(const AimWindow& u, const AimWindow& w) {
  return u.a.x == w.a.x && u.a.y == w.a.y && u.b.x == w.b.x && u.b.y == w.b.y;
}

// The obstacles of a pocket window are taken in slots: slot n is ball n, slot
// 16 + n its mirror image across the window's cushion.
constexpr int kMirrorSlots = 16;

// The obstacle of slot s narrowing the window of a ball at p: kept, narrowed
// or closed.
int ObstacleStep(AimWindow* win, Vec2 p, int s, int cushion) {
  const int n = s & 15;
  const Vec2 q = s < kMirrorSlots ? planBalls[n] : MirrorPoint(planBalls[n], cushion);
  const Vec2 v = Diff(q, p);
  if (DotL(win->a, v) < 0 && DotL(win->b, v) < 0) return kWindowKept;
  return NarrowWindowBy(win, v);
}

// How a pocket window came about from one layout: its start and every
// obstacle that changed it, in slot order (at most kTraceSteps of them).
constexpr int kTraceSteps = 4;
struct PocketTrace {
  std::uint8_t open;    // the pocket is not ruled out by the ball's place
  std::uint8_t cushion;
  std::uint8_t steps;   // changes recorded; more than kTraceSteps: not kept
  std::uint8_t closed;  // the last change closed the window
  std::uint32_t slots;  // bit s: slot s changed the window
  AimWindow start;
  AimWindow after[kTraceSteps];
};

void Note(PocketTrace* t, int s, int result, const AimWindow& win) {
  if (t == nullptr) return;
  if (t->steps < kTraceSteps) t->after[t->steps] = win;
  ++t->steps;
  t->slots |= 1u << s;
  t->closed = result == kWindowClosed ? 1 : 0;
}

// Narrows the window of `ball` by the obstacles of slots `from` on; false when
// it closes. Each change is noted in the trace when there is one.
bool NarrowBySlots(int ball, int cushion, int from, AimWindow* win, PocketTrace* trace) {
  const Vec2 p = planBalls[ball];
  std::uint32_t obstacles = 0;
  for (int n = 0; n < kBallCount; ++n) obstacles |= OnPlan(n) ? 1u << n : 0;
  obstacles &= ~(1u << ball);
  std::uint32_t slots = cushion ? obstacles | (obstacles << kMirrorSlots) : obstacles;
  slots &= from >= 2 * kMirrorSlots ? 0 : ~0u << from;
  for (; slots != 0; slots &= slots - 1) {
    const int s = std::countr_zero(slots);
    const int r = ObstacleStep(win, p, s, cushion);
    if (r == kWindowKept) continue;
    Note(trace, s, r, *win);
    if (r == kWindowClosed) return false;
  }
  return true;
}

// The window again from the trace of another layout with the ball in the same
// place. An obstacle in its traced place, met with the traced window, does
// what it did then; one that moved is narrowed by afresh, and as soon as it
// does other than the traced obstacle did, the rest is narrowed afresh.
// `moved`: bit n when ball n is elsewhere than in the traced layout.
bool ReplayPocketWindow(int ball, const PocketTrace& t, std::uint32_t moved, AimWindow* out) {
  AimWindow win = t.start;
  const Vec2 p = planBalls[ball];
  moved &= ~(1u << ball);
  const std::uint32_t movedSlots = t.cushion ? moved | (moved << kMirrorSlots) : moved;
  int next = 0;  // the next traced change
  for (std::uint32_t todo = movedSlots | t.slots; todo != 0; todo &= todo - 1) {
    const int s = std::countr_zero(todo);
    const bool traced = (t.slots >> s) & 1u;
    const int tracedResult = !traced ? kWindowKept : (next + 1 == t.steps && t.closed ? kWindowClosed : kWindowNarrowed);
    if (!((movedSlots >> s) & 1u)) {
      if (tracedResult == kWindowClosed) return false;
      win = t.after[next++];
      continue;
    }
    const int r = OnPlan(s & 15) ? ObstacleStep(&win, p, s, t.cushion) : kWindowKept;
    if (r == kWindowClosed) return false;
    if (r == tracedResult && (r == kWindowKept || SameWindow(win, t.after[next]))) {
      if (traced) ++next;
      continue;
    }
    if (!NarrowBySlots(ball, t.cushion, s + 1, &win, nullptr)) return false;
    break;
  }
  *out = win;
  return true;
}

// Per ball, the layouts its windows were last built from in full and how each
// came about: after a look-ahead most balls are where they were, and their
// windows are found again from the few obstacles that moved. Two layouts are
// kept, so that a ball moved by one look-ahead finds the windows of its old
// place again after the next.
constexpr int kRecordsPerBall = 2;
struct WindowRecord {
  std::uint8_t valid;
  std::uint32_t used;  // when it was last used: the older of a ball's two is replaced
  i32 halfWidth, halfLength;
  Vec2 layout[kBallCount];
  PocketTrace pockets[6];
};
WindowRecord windowRecords[kBallCount][kRecordsPerBall];
std::uint32_t recordClock = 0;

bool SamePoint(Vec2 u, Vec2 w) { return u.x == w.x && u.y == w.y; }

void ForgetWindowRecords() {
  for (auto& ball : windowRecords) {
    for (WindowRecord& r : ball) r.valid = 0;
  }
}

}  // namespace

bool PocketWindow(int ball, int pocket, AimWindow* out) {
  AimWindow win;
  int cushion;
  if (!PocketWindowStart(planBalls[ball], pocket, &win, &cushion)) return false;
  if (!NarrowBySlots(ball, cushion, 0, &win, nullptr)) return false;
  *out = win;
  return true;
}

namespace {
std::uint32_t windowsPending = 0;  // bit n: ball n's windows are still to be built

void BuildWindowsOf(int n) {
  pocketBlocked[n] = 0x3F;
  if (n == 0 || !OnPlan(n)) return;
  WindowRecord* r = nullptr;
  for (WindowRecord& c : windowRecords[n]) {
    if (c.valid && c.halfWidth == tableHalfWidth && c.halfLength == tableHalfLength && SamePoint(c.layout[n], planBalls[n])) r = &c;
  }
  const bool again = r != nullptr;
  std::uint32_t moved = 0;
  if (again) {
    for (int m = 0; m < kBallCount; ++m) moved |= SamePoint(r->layout[m], planBalls[m]) ? 0 : 1u << m;
  } else {
    WindowRecord* pair = windowRecords[n];
    r = !pair[0].valid || (pair[1].valid && pair[0].used < pair[1].used) ? &pair[0] : &pair[1];
    r->valid = 1;
    r->halfWidth = tableHalfWidth;
    r->halfLength = tableHalfLength;
    for (int m = 0; m < kBallCount; ++m) r->layout[m] = planBalls[m];
  }
  r->used = ++recordClock;
  for (int k = 0; k < 6; ++k) {
    PocketTrace& t = r->pockets[k];
    AimWindow w;
    bool open;
    if (again && t.steps <= kTraceSteps) {
      open = t.open && ReplayPocketWindow(n, t, moved, &w);
    } else if (again) {
      open = PocketWindow(n, k, &w);
    } else {
      int cushion = 0;
      t.steps = 0;
      t.slots = 0;
      t.closed = 0;
      t.open = PocketWindowStart(planBalls[n], k, &t.start, &cushion) ? 1 : 0;
      t.cushion = static_cast<std::uint8_t>(cushion);
      w = t.start;
      open = t.open && NarrowBySlots(n, cushion, 0, &w, &t);
    }
    if (open) {
      pocketBlocked[n] = static_cast<std::uint8_t>(pocketBlocked[n] & ~(1u << k));
      pocketWindows[n][k] = w;
    }
  }
}
}  // namespace

void BuildPocketWindows() {
  windowsPending = 0;
  for (int n = 0; n < kBallCount; ++n) BuildWindowsOf(n);
}

void InvalidatePocketWindows() { windowsPending = 0xFFFF; }
void MarkPocketWindowsBuilt() { windowsPending = 0; }

void EnsurePocketWindows(int ball) {
  if (ball < 0 || ball >= kBallCount || !((windowsPending >> ball) & 1)) return;
  windowsPending &= ~(1u << ball);
  BuildWindowsOf(ball);
}

std::uint32_t BestPocketWindow(int ball, int* pocket) {
  std::uint32_t best = kNoWindow;
  int bestPocket = -1;
  EnsurePocketWindows(ball);
  if (ball > 0 && ball < kBallCount && OnPlan(ball) && OnPlan(kCueBall)) {
    for (int k = 0; k < 6; ++k) {
      if (pocketBlocked[ball] & (1u << k)) continue;
      AimWindow cue;
      if (!CueReaches(ball, pocketWindows[ball][k], &cue)) continue;
      const std::uint32_t m = static_cast<std::uint32_t>(Dot2(pocketWindows[ball][k].a, pocketWindows[ball][k].b));
      const std::int32_t ms = static_cast<std::int32_t>(m) < 0 ? 0 : static_cast<std::int32_t>(m);
      if (static_cast<std::uint32_t>(ms) < best) {
        best = static_cast<std::uint32_t>(ms);
        bestPocket = k;
      }
    }
  }
  if (pocket != nullptr) *pocket = bestPocket;
  return best;
}

std::uint32_t BestComboWindow(int first, int second) {
  if (first <= 0 || second <= 0 || first >= kBallCount || second >= kBallCount || !OnPlan(first) ||
      !OnPlan(second) || !OnPlan(kCueBall))
    return kNoWindow;
  EnsurePocketWindows(second);
  if (DotL(Diff(planBalls[second], planBalls[first]), Diff(planBalls[first], planBalls[kCueBall])) < 0)
    return kNoWindow;
  std::uint32_t best = kNoWindow;
  for (int k = 0; k < 6; ++k) {
    if (pocketBlocked[second] & (1u << k)) continue;
    AimWindow drive, cue;
    if (!DriveWindow(first, planBalls[first], second, pocketWindows[second][k], &drive)) continue;
    if (!CueReaches(first, drive, &cue)) continue;
    std::int32_t m = Dot2(cue.a, cue.b);
    if (m < 0) m = 0;
    if (static_cast<std::uint32_t>(m) < best) best = static_cast<std::uint32_t>(m);
  }
  return best;
}

void FindTwoLowest(int* lowest, int* next) {
  *lowest = 0;
  *next = 0;
  for (int n = 1; n < kBallCount; ++n) {
    if (!OnPlan(n)) continue;
    if (*lowest == 0) {
      *lowest = n;
    } else {
      *next = n;
      return;
    }
  }
}

bool InRackBand(std::int32_t x, std::int32_t y) {
  const i64 F = tableHalfLength >> 1;
  if (y < F || static_cast<i64>(y) > F + 13 * kOne) return false;
  if (static_cast<i64>(y) >= F + 9 * kOne) return x >= -4 * kOne && x <= 4 * kOne;
  const i64 dy = static_cast<i64>(y) - F;
  const i64 cx = Mul(x, 0x376CF5D0);
  const i64 cy = dy * static_cast<i64>(static_cast<i32>(0xE0000000u));
  const i32 e1 = R30(cx + cy);
  const i32 e2 = R30(-cx + cy);
  const auto inRange = [](i32 e) { return e >= 0x21000 && e <= 0x60000; };
  return inRange(e1) || (e1 < 0x21000 && inRange(e2));
}

std::int32_t FreeDistance(int ball, Vec2 d) {
  const Vec2 p = planBalls[ball];
  const i32 minX = tableGeometry.minX, maxX = tableGeometry.maxX;
  const i32 minY = tableGeometry.minY, maxY = tableGeometry.maxY;
  const auto inside = [&](i64 x, i64 y) { return x >= minX && x <= maxX && y >= minY && y <= maxY; };
  if (!inside(p.x + (d.x >> 14), p.y + (d.y >> 14))) return 0;
  i64 f = 0x10000000;
  // Travel to each centre limit along d.
  const auto limit = [&](i64 pos, i32 dir, i32 lo, i32 hi) {
    if (dir > 0) {
      const i64 t = ((static_cast<i64>(hi) - pos) << 30) / dir;
      if (t < f) f = t;
    } else if (dir < 0) {
      const i64 t = ((static_cast<i64>(lo) - pos) << 30) / dir;
      if (t < f) f = t;
    }
  };
  limit(p.x, d.x, minX, maxX);
  limit(p.y, d.y, minY, maxY);
  if (f < 0) f = 0;
  for (int n = 1; n < kBallCount && f >= 2 * kOne; ++n) {
    if (n == ball || !OnPlan(n)) continue;
    const Vec2 v = Diff(planBalls[n], p);
    const i64 proj = (Mul(v.x, d.x) + Mul(v.y, d.y)) >> 30;
    if (proj < 0 || proj - 2 * kOne >= f) continue;
    const i64 side = (Mul(v.x, d.y) - Mul(v.y, d.x)) >> 30;
    if (QuarterSquare(Vec2{Low(side), 0}) >= 16) continue;
    f = proj - 2 * kOne;
  }
  if (f < 0) f = 0;
  return static_cast<std::int32_t>(f);
}
