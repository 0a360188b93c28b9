// The table model: the generated model for both table sizes (sections, regions,
// facing), the reshaping and welding rules, the markers and pockets, damaged
// models, and the order of the draw passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>

#include "platform/backend.h"
#include "platform/display_panel.h"
#include "scene/mesh_model.h"
#include "scene/table_model.h"
#include "simulation/computer_geometry.h"
#include "simulation/table_geometry.h"
#include "tests/scene/recording_device.h"
#include "tools/content/table_content.h"

namespace {

// Generates a table model in memory, loads it into TableModel and checks the welded vertices, the
// rail sections, the point rules and the draws that reach a recording device. LoadGenerated is the
// common path: it sets the global half extents and tableClass, then generates, writes and loads
// the bytes. Tests that load bytes or fit points without it set those globals themselves, since
// they keep their values from test to test. Sizes are half extents in 16.16: 16 x 32 for class 0
// and 19.21875 x 38.4375 for class 1.
struct Size {
  std::int32_t w, l;
  int tableClass;
} const kSizes[2] = {{16 << 16, 32 << 16, 0}, {1259520, 2519040, 1}};

// Device may be null when a test draws nothing. The load is checked with EXPECT_EQ because
// ASSERT_EQ cannot be used in a function that returns a value, so a model that failed to load is
// returned as well.
std::unique_ptr<TableModel> LoadGenerated(const Size& s, GraphicsDevice* device = nullptr,
                                          std::vector<FmoGroup>* groupsOut = nullptr) {
  tableHalfWidth = s.w;
  tableHalfLength = s.l;
  auto t = std::make_unique<TableModel>();
  t->tableClass = s.tableClass;
  t->SetTextures(device, nullptr, nullptr);
  std::vector<FmoGroup> groups = BuildTableGroups(s.w, s.l);
  std::vector<std::uint8_t> bytes = WriteFmo("Table", "Table.tga", groups);
  EXPECT_EQ(t->LoadBytes(bytes.data(), bytes.size()), 1);
  if (groupsOut) *groupsOut = groups;
  return t;
}

// Face arrays are untyped; the record size comes from the group's kind. The cast relies on the
// indices standing at the start of each face record. The caller keeps f below faceCount.
const std::uint16_t* Indices(const TableGroup& g, int f) {
  return reinterpret_cast<const std::uint16_t*>(static_cast<const BYTE*>(g.faces) + f * FaceRecordSize(g.kind));
}

TEST(TableModel, GeneratedModelSectionsForBothSizes) {
  for (const Size& s : kSizes) {
    SCOPED_TRACE(s.tableClass);
    auto t = LoadGenerated(s);
    ASSERT_TRUE(t->Loaded());
    EXPECT_EQ(t->groupCount, 18u);
    // Indexed by record, then section. The two end sections, 0 and 3, hold 14 and 8 faces in
    // records 1 and 2, the four side sections 12 or 13 and 5.
    const int expect[3][6] = {{6, 6, 6, 6, 6, 6}, {14, 13, 12, 14, 12, 13}, {8, 5, 5, 8, 5, 5}};
    // Every face of the rail groups is in exactly one section record.
    std::map<std::string, int> uses;
    // The raw bytes of a face are its key, and adding 0 creates the entry with a count of zero. A
    // face no section takes therefore stays visible as 0 in the last check.
    for (int g : {3, 4, 5, 6, 7, 13, 15})
      for (int f = 0; f < t->groups[g].faceCount; ++f)
        uses[std::string(static_cast<const char*>(t->groups[g].faces) + f * FaceRecordSize(t->groups[g].kind),
                         FaceRecordSize(t->groups[g].kind))] += 0;
    const std::int32_t a = kOutlineInset;
    for (int k = 0; k < 6; ++k)
      for (int r = 0; r < 3; ++r) {
        const TableGroup& rec = t->railSections[k][r];
        ASSERT_EQ(rec.faceCount, expect[r][k]) << k << " " << r;
        // Sections hold no vertices of their own; their indices refer to the model's single welded
        // array.
        ASSERT_EQ(rec.vertices, t->weldedVertices);
        const int corners = FaceCornerCount(rec.kind);
        for (int f = 0; f < rec.faceCount; ++f) {
          std::string key(static_cast<const char*>(rec.faces) + f * FaceRecordSize(rec.kind), FaceRecordSize(rec.kind));
          ASSERT_TRUE(uses.count(key));
          ++uses[key];
          const std::uint16_t* idx = Indices(rec, f);
          for (int c = 0; c < corners; ++c) {
            ASSERT_LT(idx[c], t->weldedCount);
            // Sections run round the table: 0 is the end at -z, 1 and 2 the +x side from -z to +z,
            // 3 the end at +z, 4 and 5 the -x side back to -z. A corner may reach at most
            // kOutlineInset inside the nominal edge.
            const Vertex& v = t->weldedVertices[idx[c]];
            // Each piece lies in its own section's part of the table.
            if (k == 0 || k == 3) {
              EXPECT_GE(std::abs(v.z), s.l - a) << k;
              EXPECT_EQ(v.z < 0, k == 0);
            } else {
              EXPECT_GE(std::abs(v.x), s.w - a) << k;
              EXPECT_EQ(v.x > 0, k == 1 || k == 2) << k;
              // The two halves' lips by a side pocket meet on the centre line.
              if (v.z != 0) {
                EXPECT_EQ(v.z < 0, k == 1 || k == 5) << k;
              }
            }
          }
        }
      }
    // 0 would be a rail face that no section draws, 2 a face drawn by two sections or two
    // identical faces.
    for (const auto& u : uses) EXPECT_EQ(u.second, 1);
    // Faces that are seen from above face up: the bed, the cushion tops and the
    // rail tops (device-order normal, y growing downwards, must have y < 0).
    for (int g : {2, 3, 4, 13, 15}) {
      const TableGroup& grp = t->groups[g];
      for (int f = (g == 2 ? 0 : 0); f < grp.faceCount; ++f) {
        const std::uint16_t* idx = Indices(grp, f);
        const Vertex &p0 = t->weldedVertices[idx[0]], &p1 = t->weldedVertices[idx[1]], &p2 = t->weldedVertices[idx[2]];
        // Only the y part of the cross product is needed. With the first edge along +x and the
        // second along +z it is 0 x 0 - 1 x 1 = -1, which is up.
        double ux = p1.x - p0.x, uz = p1.z - p0.z, vx = p2.x - p0.x, vz = p2.z - p0.z;
        EXPECT_LT(uz * vx - ux * vz, 0) << "group " << g << " face " << f;
      }
    }
    // The first welded vertex is group 0's centre point at rail height.
    EXPECT_EQ(t->weldedVertices[0].x, 0);
    EXPECT_EQ(t->weldedVertices[0].y, kRailHeight);
    EXPECT_EQ(t->weldedVertices[0].z, 0);
  }
}

TEST(TableModel, InverseNudgeRoundTrips) {
  // Steps of just under 0.1 from -40 to 40. The z list has 3.125 (204800) and the next unit on
  // both signs, and x itself for points on the diagonal. Equality is exact, so the inverse has to
  // allow for the rounding in NudgePoint.
  for (std::int32_t x = -(40 << 16); x <= (40 << 16); x += 0x1999)
    for (std::int32_t z : {0, 1, 204800, 204801, -204800, -204801, 2 << 16, -(40 << 16), x}) {
      FmoPoint p = InverseNudge(FmoPoint{x, 77, z});
      Vertex v{};
      v.x = p.x;
      v.y = p.y;
      v.z = p.z;
      TableModel::NudgePoint(&v);
      ASSERT_EQ(v.x, x);
      ASSERT_EQ(v.z, z);
    }
}

TEST(TableModel, ReshapingRules) {
  tableHalfWidth = 16 << 16;
  tableHalfLength = 32 << 16;
  TableModel t;
  t.tableClass = 0;
  // The product is about 1677721.6 and the cast drops the fraction; in 16.16 this is 25.6, between
  // the fitted 30.0 and 10.0 tried below.
  EXPECT_EQ(static_cast<std::int32_t>(static_cast<float>(tableHalfLength) * 0.8f), 1677721);
  // A point whose fitted z is 30.0 lies beyond the limit and moves out by 1.0.
  Vertex v{};
  v.z = 2334720;  // 30.0 x 19 / 16
  t.FitPoint(&v);
  EXPECT_NEAR(v.z, 31 << 16, 1);
  // Fitted z 10.0 is inside; fitted x -14.0 is beyond limX: x moves out by 0.8.
  v = Vertex{};
  // 778240 x 16 / 19 is 655360, or 10.0; -1089536 x 16 / 19 is -917504, or -14.0. The 52428 in the
  // expectation is 0.8, taken away because the point moves out on the negative side.
  v.z = 778240;
  v.x = -1089536;
  t.FitPoint(&v);
  EXPECT_NEAR(v.z, 10 << 16, 1);
  EXPECT_NEAR(v.x, -917504 - 52428, 1);
  // Class 1 moves the same fitted z of 30.0 out by 2.0 instead of 1.0, here on the negative side.
  t.tableClass = 1;
  v = Vertex{};
  v.z = -2334720;
  t.FitPoint(&v);
  EXPECT_NEAR(v.z, -(32 << 16), 1);
  Vertex n{};
  // A point near the centre keeps its place, while the far one below comes in by 15 percent on
  // both axes: -20.0 to -17.0 and -40.0 to -34.0.
  n.y = 0x14000;
  n.z = 2 << 16;
  TableModel::NudgePoint(&n);
  EXPECT_EQ(n.x, 0);
  EXPECT_EQ(n.z, 2 << 16);
  n = Vertex{};
  n.x = -(20 << 16);
  n.z = -(40 << 16);
  TableModel::NudgePoint(&n);
  EXPECT_EQ(n.x, -(17 << 16));
  EXPECT_EQ(n.z, -(34 << 16));
}

// The indexed weld gives what a plain scan from the start gives.
TEST(TableModel, WeldMatchesAFirstMatchScan) {
  TableModel t;
  std::mt19937 rng(3);
  // Cells lie 200 apart with a jitter of up to 300, so a point is often within 256 of several
  // stored vertices. Only then does it matter that the earliest one wins.
  std::uniform_int_distribution<std::int32_t> cell(-4, 4), jitter(-300, 300);
  std::vector<Vertex> points(3000);
  for (Vertex& v : points) {
    v = Vertex{};
    v.x = cell(rng) * 200 + jitter(rng);
    v.y = cell(rng) * 200 + jitter(rng);
    v.z = cell(rng) * 200 + jitter(rng);
  }
  // WeldVertex adds to an array the test has to supply; one slot per point is enough even if
  // nothing merges.
  t.weldedVertices = new Vertex[points.size()];
  std::vector<Vertex> reference;
  // Points are compared with the stored vertices, which stay where the first point put them; a
  // merged point leaves no trace.
  for (const Vertex& v : points) {
    std::int32_t want = -1;
    for (std::size_t e = 0; e < reference.size() && want < 0; ++e)
      if (std::abs(v.x - reference[e].x) < 256 && std::abs(v.y - reference[e].y) < 256 &&
          std::abs(v.z - reference[e].z) < 256)
        want = static_cast<std::int32_t>(e);
    if (want < 0) {
      want = static_cast<std::int32_t>(reference.size());
      reference.push_back(v);
    }
    // Stops at the first difference, because from then on the two lists would number their
    // vertices differently.
    ASSERT_EQ(t.WeldVertex(v), want);
  }
  EXPECT_EQ(t.weldedCount, static_cast<std::int32_t>(reference.size()));
  // 255 apart on every axis: one vertex; 256 apart on one axis: two.
  TableModel u;
  u.weldedVertices = new Vertex[4];
  Vertex a{}, b{}, c{};
  b.x = b.y = b.z = 255;
  // c is within 256 of b on each axis, but b was merged into a and not stored. c is thus measured
  // against a alone, where y differs by 256, and becomes vertex 1.
  c.x = 255;
  c.y = 256;
  EXPECT_EQ(u.WeldVertex(a), 0);
  EXPECT_EQ(u.WeldVertex(b), 0);
  EXPECT_EQ(u.WeldVertex(c), 1);
}

TEST(TableModel, MarkersAndPocketQuads) {
  auto t = LoadGenerated(kSizes[0]);
  t->BuildRailMarkers();
  // Quarter, half and three quarters of the half length of 32.
  const std::int32_t zs[3] = {-(8 << 16), -(16 << 16), -(24 << 16)};
  for (int m = 3; m < 6; ++m) {
    // Marker centre = mid of its first and third corners.
    const Vertex& left = t->markerVertices[4 * m];
    // A marker owns four consecutive vertices from 4 * m; corners 0 and 2 lie opposite each other
    // along x.
    const Vertex& right = t->markerVertices[4 * m + 2];
    // 19.0 is the half width of 16 plus 3.
    EXPECT_EQ((left.x + right.x) / 2, 19 << 16);
    EXPECT_EQ(left.z, zs[m - 3]);
    EXPECT_EQ(right.x - left.x, 2 * kMarkerSize);
    EXPECT_EQ(left.y, t->weldedVertices[0].y);
  }
  EXPECT_EQ(t->markerLines[7].count, 4);
  // Five indices for a count of 4: the last repeats the marker's first vertex, 4 x 7 = 28, and
  // closes the outline.
  EXPECT_EQ(t->markerLines[7].indices[4], 28);
  EXPECT_EQ(t->markerLines[7].colour, 0xBD95);
  EXPECT_EQ(t->markerLines[7].secondColour, 0xA4F2);
  // Pocket quads: 2.75 either side of each pocket target at height 1.0.
  const TableGroup& pockets = t->groups[kPocketGroup];
  ASSERT_EQ(pockets.faceCount, 6);
  const auto* faces = static_cast<const TexturedQuadFace*>(pockets.faces);
  for (int p = 0; p < 6; ++p) {
    const Vertex& lo = t->weldedVertices[faces[p].index[0]];
    const Vertex& hi = t->weldedVertices[faces[p].index[2]];
    EXPECT_EQ(lo.x, pocketTargets[p].x - 0x2C000);
    // Pocket targets are points in the plane, so their y is the model's z.
    EXPECT_EQ(lo.z, pocketTargets[p].y - 0x2C000);
    EXPECT_EQ(hi.x, pocketTargets[p].x + 0x2C000);
    EXPECT_EQ(hi.z, pocketTargets[p].y + 0x2C000);
    EXPECT_EQ(lo.y, 0x10000);
    EXPECT_EQ(faces[p].u[1], 0x1F0000);
    EXPECT_EQ(faces[p].v[3], 0x1F0000);
  }
  // Pocket 0 of the small table is at (-17.4375, -33.4375).
  EXPECT_EQ(pocketTargets[0].x, -(16 << 16) - 94208);
}

TEST(TableModel, GroupZeroColoursAndTexelExchange) {
  std::vector<FmoGroup> groups = BuildTableGroups(kSizes[0].w, kSizes[0].l);
  // Group 0 with three faces (odd count): every face coloured.
  for (int k = 0; k < 2; ++k) groups[0].faces.push_back(groups[0].faces[0]);
  // A group-3 face's first corner: u 5, v 9.
  groups[3].faces[0].u[0] = 5;
  groups[3].faces[0].v[0] = 9;
  // Without this the writer would exchange the pair itself and the loader's own exchange would not
  // show: 5, 9 in the file must come back as 9, 5.
  groups[3].exchangeUv = false;  // as stored: u byte 5, v byte 9
  std::vector<std::uint8_t> bytes = WriteFmo("Table", "", groups);
  tableHalfWidth = kSizes[0].w;
  tableHalfLength = kSizes[0].l;
  TableModel t;
  ASSERT_EQ(t.LoadBytes(bytes.data(), bytes.size()), 1);
  ASSERT_EQ(t.groups[0].faceCount, 3);
  ASSERT_EQ(t.groups[0].kind, kModeFlatTriangles);
  for (int f = 0; f < 3; ++f)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(static_cast<FlatTriangleFace*>(t.groups[0].faces)[f].colour[k], 0xA4D0);
  auto* tri = static_cast<TexturedTriangleFace*>(t.groups[3].faces);
  EXPECT_EQ(tri[0].u[0], 9 << 16);
  EXPECT_EQ(tri[0].v[0], 5 << 16);
}

TEST(TableModel, DamagedModelsAreRefusedAndDrawNothing) {
  tableHalfWidth = kSizes[0].w;
  tableHalfLength = kSizes[0].l;
  const std::vector<FmoGroup> good = BuildTableGroups(kSizes[0].w, kSizes[0].l);
  std::vector<std::vector<std::uint8_t>> bad;
  auto fifteen = good;
  // The first five cases are well-formed files with the wrong contents: a group too few, a group
  // too many, a face missing, a changed type and an extra point in group 0. Here the loader has to
  // check the table's layout, not just the sizes.
  fifteen.pop_back();
  bad.push_back(WriteFmo("T", "", fifteen));
  auto seventeen = good;
  seventeen.push_back(good[2]);
  bad.push_back(WriteFmo("T", "", seventeen));
  auto short3 = good;
  short3[3].faces.pop_back();
  bad.push_back(WriteFmo("T", "", short3));
  auto wrongType = good;
  wrongType[5].type = 5;
  bad.push_back(WriteFmo("T", "", wrongType));
  auto odd0 = good;
  odd0[0].points.push_back(odd0[0].points[0]);
  bad.push_back(WriteFmo("T", "", odd0));
  std::vector<std::uint8_t> whole = WriteFmo("T", "", good);
  auto index = whole;
  index[260 + 28] = 0xFF;  // group 0's first index far past its four points
  index[260 + 29] = 0x7F;
  bad.push_back(index);
  for (std::size_t n = 0; n < whole.size(); n += 97) bad.emplace_back(whole.begin(), whole.begin() + static_cast<long>(n));
  SelectPlatformBackend(PlatformBackend::Headless);
  PanelSetLayout(PanelLayout::Portrait);
  RecordingDevice device;
  device.Init(nullptr, 176, 220, 16, nullptr);
  int i = 0;
  for (const auto& b : bad) {
    TableModel t;
    t.SetTextures(&device, nullptr, nullptr);
    EXPECT_EQ(t.LoadBytes(b.data(), b.size()), 0) << i;
    EXPECT_FALSE(t.Loaded());
    // Cleared after the load, so what follows counts only calls from the drawing methods. Each of
    // them, and BuildRailMarkers, has to cope with a model that was refused.
    device.calls.clear();
    t.BuildRailMarkers();
    t.Draw(1);
    t.DrawPocketLayer();
    t.DrawUnderside();
    t.DrawAllRails();
    for (int k = 0; k < 6; ++k) t.DrawRailSection(k);
    EXPECT_TRUE(device.calls.empty()) << i;
    ++i;
  }
  // The undamaged bytes load, so the refusals above come from the damage and not from the
  // generated file.
  TableModel t;
  EXPECT_EQ(t.LoadBytes(whole.data(), whole.size()), 1);
}

TEST(TableModel, PassOrder) {
  SelectPlatformBackend(PlatformBackend::Headless);
  PanelSetLayout(PanelLayout::Portrait);
  // Declared before the model, so it is destroyed after it.
  RecordingDevice device;
  device.Init(nullptr, 176, 220, 16, nullptr);
  auto t = LoadGenerated(kSizes[1], &device);
  t->BuildRailMarkers();
  std::map<const void*, std::string> names;
  char label[16];
  for (std::uint32_t g = 0; g < t->groupCount; ++g) {
    std::snprintf(label, sizeof label, "g%u", g);
    names[t->groups[g].faces] = label;
  }
  for (int k = 0; k < 6; ++k)
    for (int r = 0; r < 3; ++r) {
      std::snprintf(label, sizeof label, "s%d.%d", k, r);
      names[t->railSections[k][r].faces] = label;
    }
  for (int m = 0; m < 18; ++m) {
    std::snprintf(label, sizeof label, "m%d", m);
    // Marker draws pass the address of a markerLines entry as their face pointer, so that address
    // is the key.
    names[&t->markerLines[m]] = label;
  }
  // Runs one pass and spells out its calls: T for a texture bind, the label for a draw, and a star
  // when a span mode was set. Counts are left out, so m0 or m12 says where a run of markers
  // starts, not how many it draws.
  auto run = [&](auto pass) {
    device.calls.clear();
    pass();
    std::string out;
    for (const DrawCall& c : device.calls) {
      if (c.what == "tex") {
        out += "T ";
      } else {
        // A pointer that is not in the map gets an empty label, and the extra space still makes
        // the comparison fail.
        out += names[c.pointer];
        out += c.spanMode ? "* " : " ";
      }
    }
    return out;
  };
  EXPECT_EQ(run([&] { t->Draw(1); }), "T m0 T g16 g2 g14 ");
  EXPECT_EQ(run([&] { t->DrawPocketLayer(); }), "T g17* T g1 ");
  EXPECT_EQ(run([&] { t->DrawUnderside(); }), "T g11 g12 g10 g9 g8 ");
  // The underside sequence comes first, then the rail groups under one further bind.
  EXPECT_EQ(run([&] { t->DrawAllRails(); }), "T g11 g12 g10 g9 g8 T g7 g6 g5 g15 g3 g4 g13 ");
  EXPECT_EQ(run([&] { t->DrawRailSection(4); }), "T s4.0 s4.1 s4.2 m12 ");
}

}  // namespace
