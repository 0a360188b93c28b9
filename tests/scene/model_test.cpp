// Model files and mesh models: hand-made files with known bytes, a round trip
// through the content generator's writer, and damaged files.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/graphics/gapi_device.h"
#include "scene/mesh_model.h"
#include "tests/scene/model_fixture.h"
#include "tools/content/fmo_writer.h"
#include "tools/content/stick_content.h"

namespace {

// One textured triangle (odd index count: padding), one flat quad, one type-0
// group, in that order.
std::vector<std::uint8_t> EdgeCaseFile() {
  RawBytes r;
  r.Header(3);
  r.GroupHeader(32, 3, 1, 3);
  // Three indices take 6 bytes, so a fourth value fills the list up to 8. 0xBEEF is far past the
  // three points, so reading it as an index could not pass unnoticed.
  r.U16(0); r.U16(1); r.U16(2); r.U16(0xBEEF);  // padding
  // rec is the start of the attribute record; single bytes are then set in the 0xCD filler, so a
  // field read from the wrong offset gives a wrong value.
  std::size_t rec = r.b.size();
  r.Fill(0xCD, 32);
  r.b[rec + 3] = 7;
  r.b[rec + 4] = r.b[rec + 5] = r.b[rec + 6] = 0x80;
  r.b[rec + 7] = 0x25;
  // One u, v pair per corner in file order, 8 bytes apart: offsets 12, 20 and 28 of the 32-byte
  // record.
  const int u[3] = {0x20, 0x3E, 0x3E}, v[3] = {0x1E, 0x1E, 0x00};
  for (int k = 0; k < 3; ++k) { r.b[rec + 12 + 8 * k] = static_cast<std::uint8_t>(u[k]); r.b[rec + 13 + 8 * k] = static_cast<std::uint8_t>(v[k]); }
  r.Points(3);
  r.GroupHeader(24, 4, 4, 4);
  for (int k = 0; k < 4; ++k) r.U16(k);
  rec = r.b.size();
  r.Fill(0xCD, 24);
  // Red, green and blue of the flat quad, at record offsets 4 to 6.
  r.b[rec + 4] = 0x38; r.b[rec + 5] = 0x38; r.b[rec + 6] = 0xF8;
  r.Points(4);
  // Type 0 still carries indices, attributes and five points, so the loader has to step over all
  // of them correctly.
  r.GroupHeader(20, 5, 0, 3);
  r.U16(0); r.U16(1); r.U16(2); r.U16(0);
  r.Fill(0xCD, 20);
  r.Points(5);
  return r.b;
}

TEST(MeshModel, DecodesTheEdgeCaseFile) {
  ModelFolder folder;
  folder.Put("Edge.fmo", EdgeCaseFile());
  MeshModel m;
  ASSERT_EQ(m.Load(u"Edge.fmo", kTestFolder, kTestArchive), 1);
  EXPECT_STREQ(m.name, "raw");
  ASSERT_EQ(m.submeshCount, 3);
  const Submesh& t = m.submeshes[0];
  ASSERT_EQ(t.kind, kModeTexturedTriangles);
  ASSERT_EQ(t.faceCount, 1);
  auto* tf = static_cast<TexturedTriangleFace*>(t.faces);
  // The file lists the corners as 0, 1, 2; loading exchanges the last two, which reverses the
  // winding.
  EXPECT_EQ(tf->index[0], 0); EXPECT_EQ(tf->index[1], 2); EXPECT_EQ(tf->index[2], 1);
  EXPECT_EQ(tf->u[0], 0x200000); EXPECT_EQ(tf->u[1], 0x3E0000); EXPECT_EQ(tf->u[2], 0x3E0000);
  // Texels move with their corners: the file's v bytes 1E, 1E, 00 come back as 1E, 00, 1E, each
  // shifted left by 16. The u bytes of the last two corners are equal, so only v shows the
  // exchange.
  EXPECT_EQ(tf->v[0], 0x1E0000); EXPECT_EQ(tf->v[1], 0); EXPECT_EQ(tf->v[2], 0x1E0000);
  const Submesh& q = m.submeshes[1];
  ASSERT_EQ(q.kind, kModeFlatQuads);
  ASSERT_EQ(q.faceCount, 1);
  auto* qf = static_cast<FlatQuadFace*>(q.faces);
  // Quad corners stored as 0, 1, 2, 3 come back in the order 0, 2, 3, 1.
  const int order[4] = {0, 2, 3, 1};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(qf->index[k], order[k]);
    // 5-6-5 packing of 38, 38, F8: red gives 0x3800, green 0x38 << 3 = 0x1C0 and blue 0xF8 >> 3 =
    // 0x1F, together 0x39DF.
    EXPECT_EQ(qf->colour[k], 0x39DF);
  }
  const Submesh& z = m.submeshes[2];
  EXPECT_EQ(z.kind, 0);
  EXPECT_EQ(z.faceCount, 0);
  ASSERT_EQ(z.vertexCount, 5);
  // Point k was written as (k, -k, 10) in 16.16, so the last of the five is (4, -4, 10).
  EXPECT_EQ(z.vertices[4].x, 4 << 16);
  EXPECT_EQ(z.vertices[4].y, -(4 << 16));
  EXPECT_EQ(z.vertices[4].z, 10 << 16);
  // Factors are 16.16 too: 81918 is just under 1.25 and 65535 just under 1. The z product, 655360
  // x 65535, does not fit in 32 bits, hence the 64-bit expectation; it comes to 655350.
  m.Scale(81918, 81918, 65535);
  const Vertex& s = m.submeshes[0].vertices[1];
  EXPECT_EQ(s.x, static_cast<std::int32_t>((std::int64_t{1 << 16} * 81918) >> 16));
  EXPECT_EQ(s.y, static_cast<std::int32_t>((std::int64_t{-(1 << 16)} * 81918) >> 16));
  EXPECT_EQ(s.z, static_cast<std::int32_t>((std::int64_t{10 << 16} * 65535) >> 16));
}

// Faces written in device order come back in device order, with their texels.
TEST(MeshModel, WriterRoundTrip) {
  FmoGroup tri, quad, flat;
  tri.type = 1;
  quad.type = 5;
  flat.type = 4;
  for (int k = 0; k < 6; ++k) {
    FmoPoint p{k * 0x18000, -k * 0x7000, k * 0x31000};
    tri.points.push_back(p);
    quad.points.push_back(p);
    flat.points.push_back(p);
  }
  for (int f = 0; f < 3; ++f) {
    FmoFace a;
    // Corners run f, f + 1, f + 3, f + 2, so the last face uses 2, 3, 5, 4 and reaches the last of
    // the six points.
    a.index[0] = static_cast<std::uint16_t>(f); a.index[1] = static_cast<std::uint16_t>(f + 1); a.index[2] = static_cast<std::uint16_t>(f + 3);
    a.index[3] = static_cast<std::uint16_t>(f + 2);
    // No two corners of the three faces share a u or a v, so a swapped corner or face cannot pass.
    for (int k = 0; k < 4; ++k) { a.u[k] = static_cast<std::uint8_t>(10 * f + k); a.v[k] = static_cast<std::uint8_t>(100 + 7 * k + f); }
    a.red = static_cast<std::uint8_t>(40 * f); a.green = 0x77; a.blue = 0xF0;
    tri.faces.push_back(a);
    quad.faces.push_back(a);
    flat.faces.push_back(a);
  }
  ModelFolder folder;
  folder.Put("Round.fmo", WriteFmo("Round", "", {tri, quad, flat}));
  MeshModel m;
  ASSERT_EQ(m.Load(u"Round.fmo", kTestFolder, kTestArchive), 1);
  ASSERT_EQ(m.submeshCount, 3);
  for (int f = 0; f < 3; ++f) {
    // All three groups were given the same faces, so the triangle group's list serves as the
    // reference for the quads as well.
    const FmoFace& a = tri.faces[static_cast<std::size_t>(f)];
    auto& t = static_cast<TexturedTriangleFace*>(m.submeshes[0].faces)[f];
    auto& q = static_cast<TexturedQuadFace*>(m.submeshes[1].faces)[f];
    auto& c = static_cast<FlatQuadFace*>(m.submeshes[2].faces)[f];
    // A triangle takes only the first three corners; index[3] and its texel are left unused by
    // that group.
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(t.index[k], a.index[k]);
      EXPECT_EQ(t.u[k], a.u[k] << 16);
      EXPECT_EQ(t.v[k], a.v[k] << 16);
    }
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(q.index[k], a.index[k]);
      EXPECT_EQ(q.u[k], a.u[k] << 16);
      EXPECT_EQ(q.v[k], a.v[k] << 16);
      EXPECT_EQ(c.index[k], a.index[k]);
      // For f = 1 the colour 40, 0x77, 0xF0 packs to 0x2800 | 0x3A0 | 0x1E = 0x2BBE; the low bits
      // of green are lost.
      EXPECT_EQ(c.colour[k], static_cast<std::int32_t>(((a.red & 0xF8) << 8) | ((a.green & 0xFC) << 3) | (a.blue >> 3)));
    }
  }
  EXPECT_EQ(m.submeshes[1].vertices[5].z, 5 * 0x31000);
}

TEST(MeshModel, DamagedFilesAreRefusedAndLeaveTheModel) {
  ModelFolder folder;
  const std::vector<std::uint8_t> good = EdgeCaseFile();
  std::vector<std::vector<std::uint8_t>> bad;
  // Every truncation.
  for (std::size_t n = 0; n < good.size(); n += 7) bad.emplace_back(good.begin(), good.begin() + static_cast<long>(n));
  // The good file has 636 bytes, so the steps of 7 stop at 630; this adds the cut that loses just
  // the last byte.
  bad.emplace_back(good.begin(), good.end() - 1);
  // A face index past the submesh's vertices.
  auto index = good;
  // 260 bytes of file header, 28 of group header and one 2-byte index come first, so this turns
  // the second index from 1 into 3, while three points allow 0 to 2.
  index[260 + 28 + 2] = 3;
  bad.push_back(index);
  // An attribute block too small for the faces (the rest of the file shifts,
  // so make the block empty and the group otherwise well formed).
  RawBytes small;
  small.Header(1);
  // A block of 20 bytes, where the one flat quad in EdgeCaseFile has 24.
  small.GroupHeader(20, 4, 4, 4);
  for (int k = 0; k < 4; ++k) small.U16(k);
  small.Fill(0xCD, 20);
  small.Points(4);
  bad.push_back(small.b);
  // More groups than the file holds.
  auto count = good;
  // Byte 256 is the low byte of the first count; the second count, at 258, stays 3.
  count[256] = 4;
  bad.push_back(count);
  int i = 0;
  for (const auto& b : bad) {
    folder.Put("Bad.fmo", b);
    MeshModel m;
    // This folder was never given Edge.fmo, so the load fails on a missing file first; the damaged
    // load then runs on the same model.
    ASSERT_EQ(m.Load(u"Edge.fmo", kTestFolder, kTestArchive), 0) << "no such member yet";
    EXPECT_EQ(m.Load(u"Bad.fmo", kTestFolder, kTestArchive), 0) << "case " << i;
    EXPECT_EQ(m.submeshCount, 0);
    ++i;
  }
  // No groups at all is a (drawable, empty) model.
  RawBytes none;
  none.Header(0);
  folder.Put("None.fmo", none.b);
  MeshModel m;
  EXPECT_EQ(m.Load(u"None.fmo", kTestFolder, kTestArchive), 1);
  EXPECT_EQ(m.submeshCount, 0);
  EXPECT_EQ(m.Draw(1), 0);
}

}  // namespace

namespace {

// The generated cue stick: nine submeshes of 11, 8 x 7 and 11 quads, every
// side turned away from the stick's axis and the end caps along it.
TEST(MeshModel, GeneratedCueStick) {
  ModelFolder folder;
  folder.Put("Stick.fmo", WriteStickModel());
  MeshModel m;
  ASSERT_EQ(m.Load(u"Stick.fmo", kTestFolder, kTestArchive), 1);
  ASSERT_EQ(m.submeshCount, 9);
  for (int i = 0; i < 9; ++i) {
    const Submesh& s = m.submeshes[i];
    // The two end submeshes have eight side quads plus three quads that close the eight-cornered
    // cap; the seven between have sides only.
    const bool flat = i == 0 || i == 8;
    EXPECT_EQ(s.faceCount, flat ? 11 : 8) << i;
    EXPECT_EQ(s.kind, flat ? kModeFlatQuads : kModeTexturedQuads) << i;
    for (int f = 0; f < s.faceCount; ++f) {
      const std::uint16_t* idx = flat ? static_cast<FlatQuadFace*>(s.faces)[f].index
                                      : static_cast<TexturedQuadFace*>(s.faces)[f].index;
      const Vertex &p0 = s.vertices[idx[0]], &p1 = s.vertices[idx[1]], &p2 = s.vertices[idx[2]];
      double ux = p1.x - p0.x, uy = p1.y - p0.y, uz = p1.z - p0.z, vx = p2.x - p0.x, vy = p2.y - p0.y, vz = p2.z - p0.z;
      // Cross product of the edges from corner 0 to corners 1 and 2, in double because products of
      // 16.16 differences can overflow 32 bits.
      double n[3] = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
      double cx = 0, cy = 0, cz = 0;
      for (int k = 0; k < 4; ++k) {
        cx += s.vertices[idx[k]].x / 4.0;
        cy += s.vertices[idx[k]].y / 4.0;
        cz += s.vertices[idx[k]].z / 4.0;
      }
      const bool cap = flat && f >= 8;
      // The axis is the line x = y = 0, so a side faces outwards when its normal agrees in sign
      // with the x, y of its centre. Caps sit across the axis, where that product says nothing;
      // their normal must point to +z on submesh 0 and to -z on submesh 8.
      const double out = cap ? n[2] * (i == 0 ? 1 : -1) : n[0] * cx + n[1] * cy;
      EXPECT_GT(out, 0) << "submesh " << i << " face " << f;
      (void)cz;
    }
  }
  EXPECT_EQ(static_cast<FlatQuadFace*>(m.submeshes[0].faces)[0].colour[0], 0x39DF);
}

}  // namespace
