// Default table model generator.
#include "tools/content/table_content.h"

#include <cmath>
#include <initializer_list>
#include <stdexcept>

namespace {

using i32 = std::int32_t;

struct P3 {
  i32 x, y, z;
};

// A face being authored: corners in any cyclic order, the direction it must face.
struct Piece {
  std::vector<P3> corners;
  P3 facing;  // only the sign of the dot product counts
  std::uint8_t r = 0x80, g = 0x80, b = 0x80;
  std::uint8_t u0 = 0, u1 = 0, v0 = 0, v1 = 0;
};

// (P1 - P0) x (P2 - P0), in doubles (only its direction matters).
void Normal(const P3& a, const P3& b, const P3& c, double n[3]) {
  double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
  double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
  n[0] = uy * vz - uz * vy;
  n[1] = uz * vx - ux * vz;
  n[2] = ux * vy - uy * vx;
}

// Corner order that faces the given way (device order: drawn when the normal
// points toward the eye).
std::vector<P3> Oriented(const Piece& p) {
  std::vector<P3> c = p.corners;
  double n[3];
  Normal(c[0], c[1], c[2], n);
  double d = n[0] * p.facing.x + n[1] * p.facing.y + n[2] * p.facing.z;
  if (d == 0) throw std::runtime_error("table piece seen edge-on");
  if (d < 0) {
    if (c.size() == 3) std::swap(c[1], c[2]);
    else std::swap(c[1], c[3]);
  }
  return c;
}

struct GroupBuilder {
  FmoGroup group;
  bool inverseNudge = true;
  void Add(const Piece& p) {
    std::vector<P3> c = Oriented(p);
    FmoFace f;
    static const int kU[4] = {0, 1, 1, 0}, kV[4] = {0, 0, 1, 1};
    for (std::size_t k = 0; k < c.size(); ++k) {
      FmoPoint q{c[k].x, c[k].y, c[k].z};
      if (inverseNudge) q = InverseNudge(q);
      f.index[k] = Point(q);
      f.u[k] = kU[k] ? p.u1 : p.u0;
      f.v[k] = kV[k] ? p.v1 : p.v0;
    }
    if (c.size() == 3) f.index[3] = 0;
    f.red = p.r;
    f.green = p.g;
    f.blue = p.b;
    group.faces.push_back(f);
  }
  std::uint16_t Point(const FmoPoint& q) {
    for (std::size_t i = 0; i < group.points.size(); ++i) {
      const FmoPoint& e = group.points[i];
      if (e.x == q.x && e.y == q.y && e.z == q.z) return static_cast<std::uint16_t>(i);
    }
    group.points.push_back(q);
    return static_cast<std::uint16_t>(group.points.size() - 1);
  }
};

const P3 kUp{0, -1, 0};

Piece Felt(std::vector<P3> c, P3 facing) {
  Piece p;
  p.corners = std::move(c);
  p.facing = facing;
  p.u0 = 4; p.u1 = 60; p.v0 = 4; p.v1 = 124;
  return p;
}
Piece Wood(std::vector<P3> c, P3 facing) {
  Piece p = Felt(std::move(c), facing);
  p.u0 = 68; p.u1 = 124;
  return p;
}
Piece Flat(std::vector<P3> c, P3 facing, int r, int g, int b) {
  Piece p;
  p.corners = std::move(c);
  p.facing = facing;
  p.r = static_cast<std::uint8_t>(r);
  p.g = static_cast<std::uint8_t>(g);
  p.b = static_cast<std::uint8_t>(b);
  return p;
}

// The rail tops' openings round the pockets: a corner opening runs to 3.6 from
// the cushion lines (just past the pocket hole), and the corner pieces meet at
// the pocket's centre offset, 1.4375. By a side pocket the rail top beyond the
// hole keeps a lip 2.5 deep.
constexpr i32 kHoleReach = 0x39999;
constexpr i32 kCornerCentre = 94208;
constexpr i32 kSideLip = 0x28000;

// A rail section's pieces, by record, in the order they fill its runs.
struct Section {
  std::vector<Piece> record0;  // outer face x2, undercut x2, jaw caps x2
  std::vector<Piece> record1;  // cushion top triangles
  std::vector<Piece> record2;  // rail top x2, then rail-top corner and pocket pieces
};

// Quads between two polylines as triangle pairs.
void Strip(std::vector<Piece>& out, const std::vector<P3>& front, const std::vector<P3>& back, P3 facing) {
  for (std::size_t i = 0; i + 1 < front.size(); ++i) {
    out.push_back(Felt({front[i], front[i + 1], back[i + 1]}, facing));
    out.push_back(Felt({front[i], back[i + 1], back[i]}, facing));
  }
}

// Mirror helpers: sx flips x, sz flips z; facings flip with them.
P3 M(P3 p, int sx, int sz) { return P3{p.x * sx, p.y, p.z * sz}; }

Section EndSection(i32 W, i32 L, int sz) {
  const i32 b = kCushionDepth, a = kOutlineInset, jc = kCornerJaw;
  const i32 yN = kNoseHeight, yR = kRailHeight, yB = kBedHeight;
  const i32 outer = L + b + kRailWidth, outerX = W + b + kRailWidth;
  Section s;
  // record 0: outer rail face (two halves), cushion undercut (two halves), jaw caps.
  for (int sx : {-1, 1})
    s.record0.push_back(Flat({M({0, yR, outer}, sx, sz), M({outerX, yR, outer}, sx, sz),
                              M({outerX, kRailFaceBottom, outer}, sx, sz), M({0, kRailFaceBottom, outer}, sx, sz)},
                             {0, 0, sz}, 0x4A, 0x24, 0x10));
  for (int sx : {-1, 1})
    s.record0.push_back(Flat({M({0, yN, L}, sx, sz), M({W - jc, yN, L}, sx, sz), M({W - jc, yB, L + 13107}, sx, sz),
                              M({0, yB, L + 13107}, sx, sz)},
                             {0, 0, -sz}, 0x12, 0x58, 0x2A));
  for (int sx : {-1, 1})
    s.record0.push_back(Flat({M({W - jc, yN, L}, sx, sz), M({W - a, yR, L + b}, sx, sz), M({W - a, yB, L + b}, sx, sz),
                              M({W - jc, yB, L + 13107}, sx, sz)},
                             {4 * sx, 0, sz}, 0x16, 0x66, 0x30));
  // record 1: each half = three quads (six triangles) and the jaw-end triangle.
  for (int sx : {-1, 1}) {
    std::vector<P3> front, back;
    for (int k = 0; k <= 3; ++k) {
      i32 x = static_cast<i32>((static_cast<std::int64_t>(W - jc) * k) / 3);
      front.push_back(M({x, yN, L}, sx, sz));
      back.push_back(M({x, yR, L + b}, sx, sz));
    }
    Strip(s.record1, front, back, kUp);
    s.record1.push_back(Felt({M({W - jc, yN, L}, sx, sz), M({W - jc, yR, L + b}, sx, sz), M({W - a, yR, L + b}, sx, sz)}, kUp));
  }
  // record 2: the rail top in two halves, then per corner three pieces around the hole.
  for (int sx : {-1, 1})
    s.record2.push_back(Wood({M({0, yR, L + b}, sx, sz), M({W - a, yR, L + b}, sx, sz), M({W - a, yR, outer}, sx, sz),
                              M({0, yR, outer}, sx, sz)},
                             kUp));
  const i32 hole = kHoleReach, centre = kCornerCentre;
  for (int sx : {-1, 1}) {
    s.record2.push_back(Wood({M({W - a, yR, L + hole}, sx, sz), M({W + centre, yR, L + hole}, sx, sz),
                              M({W + centre, yR, outer}, sx, sz), M({W - a, yR, outer}, sx, sz)},
                             kUp));
    s.record2.push_back(Wood({M({W + centre, yR, L + hole}, sx, sz), M({outerX, yR, L + hole}, sx, sz),
                              M({outerX, yR, outer}, sx, sz), M({W + centre, yR, outer}, sx, sz)},
                             kUp));
    s.record2.push_back(Wood({M({W + hole, yR, L + centre}, sx, sz), M({outerX, yR, L + centre}, sx, sz),
                              M({outerX, yR, L + hole}, sx, sz), M({W + hole, yR, L + hole}, sx, sz)},
                             kUp));
  }
  return s;
}

// Side section on the sx side, sz half (head half: sz = -1). splitTaper: the
// side-pocket taper as two triangles (13 in all) instead of one (12).
Section SideSection(i32 W, i32 L, int sx, int sz, bool splitTaper) {
  const i32 b = kCushionDepth, a = kOutlineInset, c = kSideOutline, jc = kCornerJaw, js = kSideJaw;
  const i32 yN = kNoseHeight, yR = kRailHeight, yB = kBedHeight;
  const i32 outerX = W + b + kRailWidth, outer = L + b + kRailWidth;
  Section s;
  // Points given as (x, y, z) for the sx = +1, sz = +1 case.
  const i32 half = (L - a + c) / 2;
  for (auto zr : {std::pair<i32, i32>{c, half}, std::pair<i32, i32>{half, outer}})
    s.record0.push_back(Flat({M({outerX, yR, zr.first}, sx, sz), M({outerX, yR, zr.second}, sx, sz),
                              M({outerX, kRailFaceBottom, zr.second}, sx, sz), M({outerX, kRailFaceBottom, zr.first}, sx, sz)},
                             {sx, 0, 0}, 0x4A, 0x24, 0x10));
  const i32 mid = (L - jc + js) / 2;
  for (auto zr : {std::pair<i32, i32>{js, mid}, std::pair<i32, i32>{mid, L - jc}})
    s.record0.push_back(Flat({M({W, yN, zr.first}, sx, sz), M({W, yN, zr.second}, sx, sz),
                              M({W + 13107, yB, zr.second}, sx, sz), M({W + 13107, yB, zr.first}, sx, sz)},
                             {-sx, 0, 0}, 0x12, 0x58, 0x2A));
  // Jaw caps: the corner end, then the side-pocket end.
  s.record0.push_back(Flat({M({W, yN, L - jc}, sx, sz), M({W + b, yR, L - a}, sx, sz), M({W + b, yB, L - a}, sx, sz),
                            M({W + 13107, yB, L - jc}, sx, sz)},
                           {sx, 0, 4 * sz}, 0x16, 0x66, 0x30));
  s.record0.push_back(Flat({M({W, yN, js}, sx, sz), M({W + b, yR, c}, sx, sz), M({W + b, yB, c}, sx, sz),
                            M({W + 13107, yB, js}, sx, sz)},
                           {0, 0, -sz}, 0x16, 0x66, 0x30));
  // record 1: corner taper, five quads along the cushion, side taper.
  s.record1.push_back(Felt({M({W, yN, L - jc}, sx, sz), M({W + b, yR, L - a}, sx, sz), M({W + b, yR, L - jc}, sx, sz)}, kUp));
  std::vector<P3> front, back;
  for (int k = 0; k <= 5; ++k) {
    i32 z = L - jc - static_cast<i32>((static_cast<std::int64_t>(L - jc - js) * k) / 5);
    front.push_back(M({W, yN, z}, sx, sz));
    back.push_back(M({W + b, yR, z}, sx, sz));
  }
  Strip(s.record1, front, back, kUp);
  if (splitTaper) {
    const i32 m = (js + c) / 2;
    s.record1.push_back(Felt({M({W, yN, js}, sx, sz), M({W + b, yR, js}, sx, sz), M({W + b, yR, m}, sx, sz)}, kUp));
    s.record1.push_back(Felt({M({W, yN, js}, sx, sz), M({W + b, yR, m}, sx, sz), M({W + b, yR, c}, sx, sz)}, kUp));
  } else {
    s.record1.push_back(Felt({M({W, yN, js}, sx, sz), M({W + b, yR, js}, sx, sz), M({W + b, yR, c}, sx, sz)}, kUp));
  }
  // record 2: rail top in two, the piece by the corner pocket, two by the side pocket.
  for (auto zr : {std::pair<i32, i32>{c, half}, std::pair<i32, i32>{half, L - a}})
    s.record2.push_back(Wood({M({W + b, yR, zr.first}, sx, sz), M({outerX, yR, zr.first}, sx, sz),
                              M({outerX, yR, zr.second}, sx, sz), M({W + b, yR, zr.second}, sx, sz)},
                             kUp));
  const i32 hole = kHoleReach, centre = kCornerCentre;
  s.record2.push_back(Wood({M({W + hole, yR, L - a}, sx, sz), M({outerX, yR, L - a}, sx, sz),
                            M({outerX, yR, L + centre}, sx, sz), M({W + hole, yR, L + centre}, sx, sz)},
                           kUp));
  // By the side pocket: the rail's outer lip beyond the hole, in two, running
  // to the pocket's centre line, where the other half's lip meets it.
  const i32 lip = W + b + kSideLip;
  const i32 split = c / 2;
  for (auto zr : {std::pair<i32, i32>{0, split}, std::pair<i32, i32>{split, c}})
    s.record2.push_back(Wood({M({lip, yR, zr.first}, sx, sz), M({outerX, yR, zr.first}, sx, sz),
                              M({outerX, yR, zr.second}, sx, sz), M({lip, yR, zr.second}, sx, sz)},
                             kUp));
  return s;
}

// The pocket wells under the rail tops' openings: dark walls (quads, into
// walls) down from each edge of an opening to the bed and a dark floor
// (triangles, into floors) over the bed, so that a view through a pocket ends
// inside the table, whatever the angle. By a side pocket the rail's outer face
// is closed under the lip.
void AddPocketWells(GroupBuilder& floors, GroupBuilder& walls, i32 W, i32 L) {
  const i32 a = kOutlineInset, b = kCushionDepth, c = kSideOutline, jc = kCornerJaw, js = kSideJaw;
  const i32 hole = kHoleReach, centre = kCornerCentre, lip = b + kSideLip;
  const i32 yR = kRailHeight, yB = kBedHeight;
  const int wall[3] = {0x1E, 0x16, 0x10}, floor[3] = {0x0C, 0x0A, 0x08};
  auto Wall = [&](P3 p0, P3 p1, P3 facing) {
    walls.Add(Flat({{p0.x, yR, p0.z}, {p1.x, yR, p1.z}, {p1.x, yB, p1.z}, {p0.x, yB, p0.z}}, facing, wall[0], wall[1],
                   wall[2]));
  };
  auto Floor = [&](std::initializer_list<P3> fan) {
    std::vector<P3> p(fan);
    for (std::size_t k = 1; k + 1 < p.size(); ++k)
      floors.Add(Flat({{p[0].x, yB, p[0].z}, {p[k].x, yB, p[k].z}, {p[k + 1].x, yB, p[k + 1].z}}, kUp, floor[0],
                      floor[1], floor[2]));
  };
  for (int sz : {-1, 1})
    for (int sx : {-1, 1}) {
      // (x, z) of the sx = sz = +1 corner, mirrored.
      auto C = [&](i32 x, i32 z) { return M({W + x, 0, L + z}, sx, sz); };
      // The floor: the opening's square, and the mouth between the jaws.
      Floor({C(-a, -a), C(-a, hole), C(hole, hole), C(hole, -a)});
      Floor({C(-a, -a), C(-jc, 0), C(-a, b)});
      Floor({C(-a, -a), C(b, -a), C(0, -jc)});
      Floor({C(-a, -a), C(0, -jc), C(-jc, 0)});
      // Beyond the corner pieces, in two where the rail tops' pieces meet
      // (so each wall's top edge has the rail tops' corners).
      Wall(C(-a, hole), C(centre, hole), {0, 0, -sz});
      Wall(C(centre, hole), C(hole, hole), {0, 0, -sz});
      Wall(C(hole, -a), C(hole, centre), {-sx, 0, 0});
      Wall(C(hole, centre), C(hole, hole), {-sx, 0, 0});
      Wall(C(-a, b), C(-a, hole), {sx, 0, 0});        // the end of the end rail's top
      Wall(C(b, -a), C(hole, -a), {0, 0, sz});        // the end of the side rail's top
    }
  for (int sx : {-1, 1}) {
    auto S = [&](i32 x, i32 z) { return M({W + x, 0, z}, sx, 1); };
    Floor({S(0, -js), S(b, -c), S(lip, -c), S(lip, c), S(b, c), S(0, js)});
    Wall(S(lip, -c), S(lip, c), {-sx, 0, 0});
    Wall(S(b, c), S(lip, c), {0, 0, -1});
    Wall(S(b, -c), S(lip, -c), {0, 0, 1});
    const i32 outer = b + kRailWidth;
    walls.Add(Flat({{W * sx + outer * sx, yR, -c}, {W * sx + outer * sx, yR, c}, {W * sx + outer * sx, kRailFaceBottom, c},
                    {W * sx + outer * sx, kRailFaceBottom, -c}},
                   {sx, 0, 0}, 0x4A, 0x24, 0x10));
  }
}

const std::vector<TableRun> kRuns[6][3] = {
    {{{5, 0, 2}, {6, 0, 2}, {7, 0, 1}, {7, 11, 1}}, {{3, 35, 7}, {3, 49, 7}}, {{15, 0, 2}, {13, 4, 2}, {13, 8, 2}, {13, 22, 2}}},
    {{{5, 2, 2}, {6, 2, 2}, {7, 1, 1}, {7, 2, 1}}, {{3, 28, 7}, {4, 4, 5}, {4, 10, 1}}, {{15, 2, 2}, {13, 2, 1}, {13, 10, 2}}},
    {{{5, 4, 2}, {6, 4, 2}, {7, 3, 1}, {7, 4, 1}}, {{3, 0, 7}, {4, 0, 4}, {4, 9, 1}}, {{15, 4, 2}, {13, 3, 1}, {13, 12, 2}}},
    {{{5, 6, 2}, {6, 6, 2}, {7, 5, 1}, {7, 6, 1}}, {{3, 7, 7}, {3, 21, 7}}, {{15, 6, 2}, {13, 6, 2}, {13, 14, 2}, {13, 16, 2}}},
    {{{5, 8, 2}, {6, 8, 2}, {7, 7, 1}, {7, 8, 1}}, {{3, 14, 7}, {4, 11, 4}, {4, 20, 1}}, {{15, 8, 2}, {13, 0, 1}, {13, 18, 2}}},
    {{{5, 10, 2}, {6, 10, 2}, {7, 9, 1}, {7, 10, 1}}, {{3, 42, 7}, {4, 15, 5}, {4, 21, 1}}, {{15, 10, 2}, {13, 1, 1}, {13, 20, 2}}},
};

// Fills the groups named by one record's runs with the section's pieces.
void Place(std::vector<std::vector<const Piece*>>& slots, int section, int record, const std::vector<Piece>& pieces) {
  std::size_t next = 0;
  for (const TableRun& run : kRuns[section][record])
    for (int k = 0; k < run.count; ++k) {
      if (next >= pieces.size()) throw std::runtime_error("rail section has too few pieces");
      auto& slot = slots[static_cast<std::size_t>(run.group)];
      if (slot.size() <= static_cast<std::size_t>(run.first + k)) slot.resize(static_cast<std::size_t>(run.first + k + 1), nullptr);
      slot[static_cast<std::size_t>(run.first + k)] = &pieces[next++];
    }
  if (next != pieces.size()) throw std::runtime_error("rail section has too many pieces");
}

}  // namespace

const std::vector<TableRun>& TableSectionRuns(int section, int record) { return kRuns[section][record]; }

FmoPoint InverseNudge(FmoPoint p) {
  if (p.x > 0) p.x += 0x30000;
  else if (p.x < 0) p.x -= 0x30000;
  if (p.z > 204800) p.z += 0x60000;
  else if (p.z < -204800) p.z -= 0x60000;
  return p;
}

std::vector<FmoGroup> BuildTableGroups(i32 W, i32 L) {
  static const int kTypes[16] = {1, 0, 0, 1, 1, 4, 4, 4, 5, 1, 1, 1, 1, 5, 4, 5};
  std::vector<GroupBuilder> g(16);
  for (int i = 0; i < 16; ++i) {
    g[static_cast<std::size_t>(i)].group.type = kTypes[i];
    g[static_cast<std::size_t>(i)].group.exchangeUv = i > 0 && (kTypes[i] == 1 || kTypes[i] == 5);
  }
  const i32 yB = kBedHeight, b = kCushionDepth;
  // Group 0: four points at the centre of the rail-top height, one triangle.
  // They are welded first, so the first welded vertex gives the markers' height.
  g[0].inverseNudge = false;
  for (int k = 0; k < 4; ++k) g[0].group.points.push_back(FmoPoint{0, kRailHeight, 0});
  {
    FmoFace f;
    f.index[0] = 0; f.index[1] = 1; f.index[2] = 2; f.index[3] = 0;
    g[0].group.faces.push_back(f);
  }
  // Group 1: a felt lip sloping into each pocket, in the pocket's shadow (a
  // lip in the bed's colour would hide the hole behind it).
  const i32 corner = kCornerCentre, side = 188416, jc = kCornerJaw, js = kSideJaw;
  const int lip[3] = {0x0C, 0x36, 0x1A};
  for (int sz : {-1, 1})
    for (int sx : {-1, 1}) {
      // The lip's tip: halfway from the jaws' mid point to the pocket's centre.
      P3 t = M({W + (corner - jc / 2) / 2, 0x20000, L + (corner - jc / 2) / 2}, sx, sz);
      g[1].Add(Flat({M({W - jc, yB, L}, sx, sz), M({W, yB, L - jc}, sx, sz), t}, kUp, lip[0], lip[1], lip[2]));
    }
  for (int sx : {-1, 1})
    g[1].Add(Flat({M({W, yB, -js}, sx, 1), M({W, yB, js}, sx, 1), M({W + side / 2, 0x20000, 0}, sx, 1)}, kUp, lip[0],
                  lip[1], lip[2]));
  // Group 2: the floor shadow under the table, then the bed as a 4 x 8 grid.
  const i32 sw = W + 0x40000, sl = L + 0x40000, floorY = 0x1DE666;  // 29.9
  g[2].Add(Flat({{-sw, floorY, -sl}, {sw, floorY, -sl}, {sw, floorY, sl}}, kUp, 0x10, 0x10, 0x10));
  g[2].Add(Flat({{-sw, floorY, -sl}, {sw, floorY, sl}, {-sw, floorY, sl}}, kUp, 0x10, 0x10, 0x10));
  // The bed reaches out under the rails, so that the cloth shows round the
  // pocket holes where the rail tops leave the corners open.
  const i32 bx = W + b + kRailWidth, bz = L + b + kRailWidth;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 8; ++j) {
      i32 x0 = -bx + static_cast<i32>((static_cast<std::int64_t>(2 * bx) * i) / 4);
      i32 x1 = -bx + static_cast<i32>((static_cast<std::int64_t>(2 * bx) * (i + 1)) / 4);
      i32 z0 = -bz + static_cast<i32>((static_cast<std::int64_t>(2 * bz) * j) / 8);
      i32 z1 = -bz + static_cast<i32>((static_cast<std::int64_t>(2 * bz) * (j + 1)) / 8);
      // Brighter towards the centre, as under a lamp.
      int ring = std::abs(2 * i - 3) / 2 + std::abs(2 * j - 7) / 2;
      int green = 0x86 - 6 * ring;
      g[2].Add(Flat({{x0, yB, z0}, {x1, yB, z0}, {x1, yB, z1}}, kUp, 0x1C, green, 0x3C));
      g[2].Add(Flat({{x0, yB, z0}, {x1, yB, z1}, {x0, yB, z1}}, kUp, 0x1C, green, 0x3C));
    }
  // Group 14: the foot spot, then the pockets' walls (drawn after the bed and
  // the wells' floors in group 2).
  {
    const i32 s = 0x6000, y = yB - 655;
    g[14].Add(Flat({{-s, y, L / 2 - s}, {s, y, L / 2 - s}, {s, y, L / 2 + s}, {-s, y, L / 2 + s}}, kUp, 0xE0, 0xE0, 0xC8));
  }
  AddPocketWells(g[2], g[14], W, L);
  // Group 8: the apron under the rails' outer faces.
  const i32 ox = W + b + kRailWidth, oz = L + b + kRailWidth;
  auto apron = [&](P3 a0, P3 a1, P3 facing) {
    Piece p;
    p.corners = {{a0.x, kRailFaceBottom, a0.z}, {a1.x, kRailFaceBottom, a1.z}, {a1.x, kApronBottom, a1.z}, {a0.x, kApronBottom, a0.z}};
    p.facing = facing;
    p.u0 = 36; p.u1 = 60; p.v0 = 36; p.v1 = 60;
    g[8].Add(p);
  };
  for (int sz : {-1, 1}) {
    apron({-ox, 0, sz * oz}, {0, 0, sz * oz}, {0, 0, sz});
    apron({0, 0, sz * oz}, {ox, 0, sz * oz}, {0, 0, sz});
  }
  for (int sx : {-1, 1}) {
    apron({sx * ox, 0, -oz}, {sx * ox, 0, 0}, {sx, 0, 0});
    apron({sx * ox, 0, 0}, {sx * ox, 0, oz}, {sx, 0, 0});
  }
  // Groups 9-12: the legs (11 and 12 at the foot end), their outer two sides.
  struct Leg { int group, sx, sz; } legs[4] = {{9, -1, -1}, {10, 1, -1}, {11, -1, 1}, {12, 1, 1}};
  for (const Leg& leg : legs) {
    const i32 cx = leg.sx * (W + 0x20000), cz = leg.sz * (L + 0x20000), h = 0x10000;
    const P3 c4[4] = {{cx - h, 0, cz - h}, {cx + h, 0, cz - h}, {cx + h, 0, cz + h}, {cx - h, 0, cz + h}};
    const P3 out[4] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}};
    // Only the two sides that face away from the table: the underside is
    // drawn after the bed, so a side facing inwards would show through it.
    for (int k = 0; k < 4; ++k) {
      if (out[k].x * leg.sx < 0 || out[k].z * leg.sz < 0) continue;
      P3 a0 = c4[k], a1 = c4[(k + 1) % 4];
      P3 t0{a0.x, kApronBottom, a0.z}, t1{a1.x, kApronBottom, a1.z}, b0{a0.x, kLegBottom, a0.z}, b1{a1.x, kLegBottom, a1.z};
      Piece p;
      p.facing = out[k];
      p.u0 = 40; p.u1 = 56; p.v0 = 34; p.v1 = 62;
      p.corners = {t0, t1, b1};
      g[static_cast<std::size_t>(leg.group)].Add(p);
      p.corners = {t0, b1, b0};
      g[static_cast<std::size_t>(leg.group)].Add(p);
    }
  }
  // The six rail sections, their pieces placed into the groups' face runs.
  Section sections[6] = {EndSection(W, L, -1),           SideSection(W, L, 1, -1, true),
                         SideSection(W, L, 1, 1, false), EndSection(W, L, 1),
                         SideSection(W, L, -1, 1, false), SideSection(W, L, -1, -1, true)};
  std::vector<std::vector<const Piece*>> slots(16);
  for (int k = 0; k < 6; ++k) {
    Place(slots, k, 0, sections[k].record0);
    Place(slots, k, 1, sections[k].record1);
    Place(slots, k, 2, sections[k].record2);
  }
  for (int gi : {3, 4, 5, 6, 7, 13, 15})
    for (const Piece* p : slots[static_cast<std::size_t>(gi)]) {
      if (!p) throw std::runtime_error("rail group left with a gap");
      g[static_cast<std::size_t>(gi)].Add(*p);
    }
  std::vector<FmoGroup> out;
  for (auto& b2 : g) out.push_back(std::move(b2.group));
  return out;
}

std::vector<std::uint8_t> WriteTableModel(i32 W, i32 L) {
  return WriteFmo("Table", "Table.tga", BuildTableGroups(W, L));
}
