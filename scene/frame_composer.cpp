// Frame composition.
#include "scene/frame_composer.h"

#include <cstring>

#include "engine/graphics/gapi_device.h"
#include "scene/ball_sprite.h"
#include "scene/camera.h"
#include "scene/hud.h"
#include "scene/mesh_model.h"
#include "scene/room_model.h"
#include "scene/scene_inputs.h"
#include "scene/table_model.h"
#include "scene/tracking_lines.h"
#include "simulation/ball_table.h"
#include "simulation/match_state.h"
#include "simulation/sim_hooks.h"
#include "simulation/table_geometry.h"

// Composes each frame from back to front, with balls and rail sections interleaved by depth.
// RenderFrame picks one of three paths: a close-up frame that redraws only the stick, a complete
// redraw, or a light frame that puts back the pixels under the last frame's balls and draws the
// balls again. A full redraw is followed by one more complete frame, whose ball-free picture
// supplies those saved pixels. The visible-ball list and the section order are globals kept
// between frames.
std::int32_t previousFrameFull = 0;
std::uint8_t cueStickShown = 0;
// Sorted pointers into visibleEntries, of which the first visibleCount are valid. They must
// survive until the next frame, which uses them to restore the old backgrounds.
VisibleBall* visibleBalls[16] = {};
std::int32_t visibleCount = 0;
VisibleBall visibleEntries[16] = {};
TrackingLine trackingLines[16] = {};
SectionPlane sectionPlanes[6] = {};
SectionPlane* sectionOrder[6] = {&sectionPlanes[0], &sectionPlanes[1], &sectionPlanes[2],
                                 &sectionPlanes[3], &sectionPlanes[4], &sectionPlanes[5]};
Vec2 eyeOnTable = {0, 0};
// Points into the device's scratch pool, so it goes stale at ScratchReset; closeUpSaved tells
// whether it may be read.
WORD* closeUpBuffer = nullptr;
std::uint8_t closeUpSaved = 0;
std::uint8_t roomHiddenByBed = 1;

namespace {

GapiDevice* Device() { return SceneDevice(); }

// The runs of each frame row the bed fills.
RowCover bedCover;

std::int32_t Round30(std::int64_t v) {
  Pair64 p{static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)),
           static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) >> 32)};
  return static_cast<std::int32_t>(Shr64Round30(p));
}
// Shifts one bit less than Round30, so two 2.30 factors give twice their product: 0.5 and 0.5 give
// 0.5.
std::int32_t Round29(std::int64_t v) {
  Pair64 p{static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)),
           static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) >> 32)};
  return static_cast<std::int32_t>(Shr64Round29(p));
}
std::int64_t Mul(std::int32_t a, std::int32_t b) { return static_cast<std::int64_t>(a) * b; }
// Halves the number of fraction bits, so a sum of 16.16 squares gives a 16.16 length. Zero or less
// gives 0, which covers differences that rounding pushed just below zero.
std::uint32_t Root(std::int64_t v) {
  if (v <= 0) return 0;
  Pair64 p{static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)),
           static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) >> 32)};
  return Sqrt64(p);
}
std::int32_t Div64(std::int64_t a, std::int32_t d) {
  Pair64 p{static_cast<std::uint32_t>(static_cast<std::uint64_t>(a)),
           static_cast<std::uint32_t>(static_cast<std::uint64_t>(a) >> 32)};
  Pair64 q;
  SDiv64By32(p, d, &q);
  return static_cast<std::int32_t>(q.lo);
}

void CopyToSprite(const VisibleBall& e) {
  BallSprite* s = ballSprites[e.number & 15];
  if (!s) return;
  // Adding 128, 1/512 of a pixel, lifts values just short of a whole pixel: 0x9FF80 becomes 10
  // rather than 9. Otherwise the fraction is dropped.
  s->screenX = (e.screenX + 128) >> 16;
  s->screenY = (e.screenY + 128) >> 16;
  s->radius = (e.radius + 128) >> 16;
  s->screenXFixed = e.screenX;
  s->screenYFixed = e.screenY;
  s->radiusFixed = e.radius;
  s->depthKey = e.depthKeyShort;
}

void DrawBall(const VisibleBall& e) {
  if (BallSprite* s = ballSprites[e.number & 15]) s->Draw();
}

void DrawStick() {
  if (!cueStickShown) return;
  // Saved before the stick is drawn, so close-up frames can put back the scene without it.
  SaveCloseUpArea();
  if (cueStickModel) cueStickModel->Draw(1);
}

}  // namespace

Rect CloseUpRect() {
  GapiDevice* d = Device();
  if (d && d->rotated) return Rect{88, 80, 176, 140};
  return Rect{80, 88, 140, 176};
}

// Each limit lies 1.0 inside its rail, and its sign tells the side of the table: a half length of
// 30.0 gives -29.0 and 29.0 for the two ends. Each 2.30 unit normal is paired with its dot product
// with a jaw point, so comparing another point's product with that offset tells its side of the
// line.
void BuildSectionPlanes() {
  const std::int32_t w = tableHalfWidth, l = tableHalfLength;
  struct Row {
    int axis;
    std::int32_t limit;
    Vec2 a, b;
    std::int16_t rail;
  };
  const Row rows[6] = {{2, 0x10000 - l, {-659962468, 846977594}, {659962468, 846977594}, 0},
                       {0, 0x10000 - w, {338831054, 1018879297}, {846977594, -659962468}, 5},
                       {0, w - 0x10000, {-338831054, 1018879297}, {-846977594, -659962468}, 1},
                       {0, 0x10000 - w, {338831054, -1018879297}, {846977594, 659962468}, 4},
                       {2, l - 0x10000, {-659962468, -846977594}, {659962468, -846977594}, 3},
                       {0, w - 0x10000, {-338831054, -1018879297}, {-846977594, 659962468}, 2}};
  for (int k = 0; k < 6; ++k) {
    SectionPlane& s = sectionPlanes[k];
    s = SectionPlane{};
    s.axis = rows[k].axis;
    s.limit = rows[k].limit;
    s.normalA = rows[k].a;
    s.normalB = rows[k].b;
    s.offsetA = Dot2(s.normalA, tableGeometry.jawOutlines[2 * k]);
    s.offsetB = Dot2(s.normalB, tableGeometry.jawOutlines[2 * k + 1]);
    s.railSection = rows[k].rail;
    sectionOrder[k] = &sectionPlanes[k];
  }
}

void InstallSectionPlanes() { BuildSectionPlanes(); }

// Multiplies a row vector by the matrix, divides by w and maps -1..1 to the target: at width 176,
// x/w of 0.5 gives 1.5 x 88 = 132. The depth key grows with distance. When w is not positive, z
// and depthKey keep their old values, so callers that read them must set them first.
void ProjectPoint(const std::int32_t p[3], std::int32_t* x, std::int32_t* y, std::int32_t* z, std::int64_t* depthKey,
                  const Matrix4* m) {
  std::int32_t clip[4];
  for (int j = 0; j < 4; ++j)
    clip[j] = WrapAdd(WrapAdd(WrapAdd(FixedMul(p[0], m->m[0][j]), FixedMul(p[1], m->m[1][j])),
                              FixedMul(p[2], m->m[2][j])),
                      m->m[3][j]);
  GapiDevice* d = Device();
  if (clip[3] < 1) {
    *x = 0;
    *y = 0;
    return;
  }
  std::int32_t a = clip[0], b = clip[1];
  if (d && d->rotated) {
    a = clip[1];
    b = WrapNeg(clip[0]);
  }
  const std::int32_t inv = FixedDiv(0x10000, clip[3]);
  const std::int32_t tw = d ? d->targetWidth >> 1 : 88, th = d ? d->targetHeight >> 1 : 110;
  *x = WrapMul(WrapAdd(FixedMul(a, inv), 0x10000), tw);
  *y = WrapMul(WrapAdd(FixedMul(b, inv), 0x10000), th);
  *z = FixedMul(clip[2], inv);
  *depthKey = static_cast<std::int64_t>(clip[3]) << 16;
}

// The offset is turned along with the stick, so tip side, height and distance are measured in the
// stick's own frame; the cue ball's position is added afterwards, unturned.
void UpdateCueStickMatrix() {
  if (!cueStickModel) return;
  const std::int32_t p[3] = {WrapNeg(match.tipSide), match.tipHeight, WrapNeg(match.cueDistance)};
  Camera::BuildObjectMatrix(&cueStickModel->matrix, WrapNeg(match.aimAngle), WrapNeg(match.cueElevation), p);
  cueStickModel->matrix.m[3][0] = WrapAdd(cueStickModel->matrix.m[3][0], tableBalls[0].position.x);
  cueStickModel->matrix.m[3][2] = WrapAdd(cueStickModel->matrix.m[3][2], tableBalls[0].position.y);
}

// Builds a unit vector q from the tip offsets, elevation and aim, then the quaternion that turns
// the ball's own y axis onto -q. d completes th and ts to length 1.0, and n is the sine of half
// the angle between q and the y axis. With no offset or elevation and aim (0, 1), n and w are 0
// and the result is a half turn about x.
void OrientCueBall() {
  SinCosPair e1;
  SinCos(match.cueElevation, &e1);
  const std::int32_t sE = e1.sin, cE = e1.cos;
  const std::int32_t th = match.tipHeight, ts = match.tipSide;
  const std::int32_t d = static_cast<std::int32_t>(Root((std::int64_t{1} << 32) - (Mul(th, th) + Mul(ts, ts))));
  const std::int32_t e = Round30(Mul(th, sE) + Mul(d, cE));
  const std::int32_t qh = Round30(Mul(th, cE) - Mul(d, sE));
  const std::int32_t ax = match.aimDirection.x, ay = match.aimDirection.y;
  const std::int32_t qx = Round30(Mul(e, ax) + Mul(ts, ay));
  const std::int32_t qy = Round30(Mul(e, ay) - Mul(ts, ax));
  const std::int32_t hx = qx >> 1, hh = qh >> 1, hy = WrapSub(qy, 0x10000) >> 1;
  const std::int32_t n = static_cast<std::int32_t>(Root(Mul(hx, hx) + Mul(hh, hh) + Mul(hy, hy)));
  // The added 1 avoids dividing by zero when q coincides with the y axis.
  const std::int32_t qw = Div64(static_cast<std::int64_t>(WrapSub(0x10000, qy)) * (std::int64_t{1} << 29), n + 1);
  const std::int32_t s = static_cast<std::int32_t>(Root((std::int64_t{1} << 60) - Mul(qw, qw)));
  const std::int32_t r = static_cast<std::int32_t>(Root(Mul(qh, qh) + Mul(qx, qx)));
  Quat q;
  // With q along the y axis the turn axis is undefined, so x is taken; this also avoids dividing
  // by r.
  if (r == 0) {
    q = Quat{qw, s, 0, 0};
  } else {
    q.w = qw;
    q.x = WrapNeg(FixMul30(Div64(static_cast<std::int64_t>(WrapNeg(qh)) * (std::int64_t{1} << 30), r), s));
    q.h = WrapNeg(FixMul30(Div64(static_cast<std::int64_t>(qx) * (std::int64_t{1} << 30), r), s));
    q.y = 0;
  }
  tableBalls[0].orientation = q;
  tableBalls[0].redraw = 1;
}

void SaveCloseUpArea() {
  GapiDevice* d = Device();
  if (!d) return;
  const Rect rc = CloseUpRect();
  closeUpBuffer = static_cast<WORD*>(d->ScratchAlloc((rc.bottom - rc.top) * (rc.right - rc.left) * 2));
  if (!closeUpBuffer) return;
  SaveRect(d, closeUpBuffer, &rc);
  closeUpSaved = 1;
}

void RestoreCloseUpArea() {
  GapiDevice* d = Device();
  // Nothing to put back before the rectangle was first saved.
  if (!d || !closeUpSaved || !closeUpBuffer) return;
  const Rect rc = CloseUpRect();
  RestoreRect(d, closeUpBuffer, &rc);
}

// Writes the rotation as rows for row vectors; the shift of 14 takes 2.30 down to 16.16.
void BallOrientationToMatrix(const TableBall& ball, Matrix4* out) {
  const Quat& q = ball.orientation;
  const std::int32_t one = 0x40000000;
  auto t = [](std::int32_t a, std::int32_t b) { return Round29(Mul(a, b)); };
  std::int32_t m[3][3] = {
      {WrapSub(one, WrapAdd(t(q.h, q.h), t(q.y, q.y))), WrapAdd(t(q.x, q.h), t(q.w, q.y)), WrapSub(t(q.x, q.y), t(q.w, q.h))},
      {WrapSub(t(q.x, q.h), t(q.w, q.y)), WrapSub(one, WrapAdd(t(q.x, q.x), t(q.y, q.y))), WrapAdd(t(q.h, q.y), t(q.w, q.x))},
      {WrapAdd(t(q.x, q.y), t(q.w, q.h)), WrapSub(t(q.h, q.y), t(q.w, q.x)), WrapSub(one, WrapAdd(t(q.x, q.x), t(q.h, q.h)))}};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) out->m[i][j] = m[i][j] >> 14;
    out->m[i][3] = 0;
  }
  out->m[3][0] = ball.position.x;
  out->m[3][1] = 0;
  out->m[3][2] = ball.position.y;
  out->m[3][3] = kFixedOne;
}

// Entries are filled in place and counted only at the end, so a ball dropped by the off-screen
// test leaves its slot to the next one.
void CollectVisibleBalls() {
  visibleCount = 0;
  GapiDevice* d = Device();
  if (!d) return;
  d->UpdateTransform();
  for (int i = 0; i < 16; ++i) {
    TableBall& b = tableBalls[i];
    if (b.state == 16) continue;
    const std::int32_t p[3] = {b.position.x, 0, b.position.y};
    std::int32_t x = 0, y = 0, z = 0;
    std::int64_t key = 0;
    ProjectPoint(p, &x, &y, &z, &key, &d->matrices[1]);
    // Skips balls at a view depth of 3.0625 or less. This also catches a z left at 0 by
    // ProjectPoint and keeps the division below away from zero.
    if (z <= 0x31000) continue;
    VisibleBall& e = visibleEntries[visibleCount];
    e.ball = &b;
    e.number = i;
    // projectionScale goes in the high word, so the quotient is a 16.16 radius: a ball at depth
    // 20.0 gets projectionScale / 20 pixels.
    Pair64 num{0, static_cast<std::uint32_t>(projectionScale)}, q;
    UDiv64By32(num, z, &q);
    e.radius = static_cast<std::int32_t>(q.lo);
    ProjectPoint(p, &e.screenX, &e.screenY, &z, &e.depthKey, &d->matrices[3]);
    const std::int32_t r = e.radius >> 16;
    if ((e.screenX >> 16) < -r || (e.screenY >> 16) < -r || (e.screenX >> 16) - r > screenWidth ||
        (e.screenY >> 16) - r > screenHeight)
      continue;
    e.depthKeyShort = static_cast<std::uint32_t>(static_cast<std::uint64_t>(e.depthKey) >> 8);
    if (BallSprite* s = ballSprites[i]) {
      BallOrientationToMatrix(b, &s->orientMatrix);
      SetIdentityMatrix(&s->placeMatrix);
      s->placeMatrix.m[3][0] = b.position.x;
      s->placeMatrix.m[3][2] = b.position.y;
    }
    visibleBalls[visibleCount] = &e;
    ++visibleCount;
  }
}

// Shell sort, farthest first, so nearer balls are painted over farther ones. Only pointers move;
// the entries stay where they are.
void SortVisibleBalls() {
  for (int gap = visibleCount >> 1; gap > 0; gap >>= 1)
    for (int i = gap; i < visibleCount; ++i)
      for (int j = i; j >= gap && visibleBalls[j]->depthKey > visibleBalls[j - gap]->depthKey; j -= gap) {
        VisibleBall* t = visibleBalls[j];
        visibleBalls[j] = visibleBalls[j - gap];
        visibleBalls[j - gap] = t;
      }
}

// A section faces the eye when the eye is outside the table beyond that rail. From beyond a
// corner, one end and both sections of a side are marked; from above the table, none.
void MarkFacingSections() {
  GapiDevice* d = Device();
  for (SectionPlane& s : sectionPlanes) s.facing = 0;
  if (d) {
    for (int k = 0; k < 6; ++k) {
      const std::int32_t p[3] = {tableGeometry.sectionMidpoints[k].x, 0, tableGeometry.sectionMidpoints[k].y};
      std::int32_t x, y, z;
      ProjectPoint(p, &x, &y, &z, &sectionPlanes[k].depthKey, &d->matrices[3]);
    }
  }
  if (playCamera) {
    const std::int32_t v[2] = {playCamera->eyeOffset[0], playCamera->eyeOffset[2]};
    std::int32_t t[2];
    playCamera->TableFromView(v, t);
    // TableFromView adds the negated look-at point, so both signs are flipped to get the eye's
    // table position.
    eyeOnTable = Vec2{WrapNeg(t[0]), WrapNeg(t[1])};
  }
  const std::int32_t w = tableHalfWidth, l = tableHalfLength;
  if (eyeOnTable.y < -l) sectionPlanes[0].facing = 1;
  else if (eyeOnTable.y >= l) sectionPlanes[4].facing = 1;
  if (eyeOnTable.x < -w) sectionPlanes[1].facing = sectionPlanes[3].facing = 1;
  else if (eyeOnTable.x >= w) sectionPlanes[2].facing = sectionPlanes[5].facing = 1;
}

// Returns 1 when the ball must be painted before the section. Only for a ball beyond the section's
// limit does the result depend on which side of the jaw line the eye is. Otherwise a facing
// section covers the ball and any other does not.
int BallBehindSection(const TableBall& ball, const SectionPlane& s) {
  const std::int32_t c = s.axis == 0 ? ball.position.x : ball.position.y;
  const bool zone = s.limit > 0 ? c > s.limit : c < s.limit;
  bool useA;
  if (s.axis == 2) {
    useA = ball.position.x < 0;
  } else {
    // Side sections use line A within 4.0 of the table's middle or when the ball's y and normal
    // B's differ in sign, and line B otherwise.
    const std::int32_t by = ball.position.y;
    const bool near = (by < 0 ? -static_cast<std::int64_t>(by) : by) < 0x40000;
    useA = near || ((by < 0) != (s.normalB.y < 0));
  }
  const Vec2& n = useA ? s.normalA : s.normalB;
  const std::int32_t offset = useA ? s.offsetA : s.offsetB;
  const std::int32_t d = Round30(Mul(eyeOnTable.x, n.x) + Mul(eyeOnTable.y, n.y));
  const bool below = d < offset;
  if (s.facing) return (zone && !below) ? 0 : 1;
  return (zone && below) ? 1 : 0;
}

namespace {

// Insertion sort of the section order: not facing first, then by key, larger first.
template <typename Key>
void SortSections(Key key) {
  for (int i = 1; i < 6; ++i)
    for (int j = i; j > 0; --j) {
      SectionPlane* a = sectionOrder[j - 1];
      SectionPlane* b = sectionOrder[j];
      // Equal sections are not swapped, so the second sort, by ball count, keeps the depth order
      // of the first among ties.
      const bool before = (b->facing < a->facing) || (b->facing == a->facing && key(*b) > key(*a));
      if (!before) break;
      sectionOrder[j - 1] = b;
      sectionOrder[j] = a;
    }
}

}  // namespace

// For a facing section the leading, farthest balls behind it are counted; for another, the
// trailing balls in front of it. Either way ballsAfter is the number left to draw after the rail.
// With 5 balls, the first 4 behind a facing rail, it is 1: four balls, the rail, then the last
// ball.
void DrawSectionsAndBalls() {
  SortSections([](const SectionPlane& s) { return s.depthKey; });
  for (int k = 0; k < 6; ++k) {
    SectionPlane& s = *sectionOrder[k];
    int count = 0;
    if (s.facing) {
      for (int i = 0; i < visibleCount && BallBehindSection(*visibleBalls[i]->ball, s); ++i) ++count;
      s.ballsAfter = static_cast<std::int16_t>(visibleCount - count);
    } else {
      for (int i = visibleCount - 1; i >= 0 && !BallBehindSection(*visibleBalls[i]->ball, s); --i) ++count;
      s.ballsAfter = static_cast<std::int16_t>(count);
    }
  }
  SortSections([](const SectionPlane& s) { return static_cast<std::int64_t>(s.ballsAfter); });
  int remaining = visibleCount, next = 0;
  for (int k = 0; k < 6; ++k) {
    while (remaining > sectionOrder[k]->ballsAfter) {
      DrawBall(*visibleBalls[next++]);
      --remaining;
    }
    if (tableModel) tableModel->DrawRailSection(sectionOrder[k]->railSection);
  }
  while (next < visibleCount) DrawBall(*visibleBalls[next++]);
  DrawStick();
}

namespace {

// The predicted paths, in the balls' painter's order, in table coordinates.
void DrawTrackingLines() {
  GapiDevice* d = Device();
  d->SetMatrix(0, &d->identityMatrix);
  for (int i = 0; i < visibleCount; ++i) {
    const TrackingLine& t = trackingLines[visibleBalls[i]->number & 15];
    if (t.vertices == nullptr || t.line == nullptr) continue;
    d->DrawIndexed(kModeLines, 0, t.vertices, t.segmentCount + 1, t.line, 1, 1);
  }
}

}  // namespace

void RenderFrame() {
  GapiDevice* d = Device();
  if (!appActive || !d) return;
  Camera* cam = playCamera;
  // The close-up path leaves the redraw flags untouched, so a pending full redraw is still done by
  // the next normal frame.
  if (cam && cam->closeUp) {
    RestoreCloseUpArea();
    UpdateCueStickMatrix();
    if (cueStickShown) OrientCueBall();
    if (cueStickModel) {
      d->SetMatrix(0, &cueStickModel->matrix);
      cueStickModel->Draw(1);
    }
    return;
  }
  d->ScratchReset();
  closeUpSaved = 0;  // the pool was emptied
  // F asks for a full redraw now; P below means the last frame was one. Full frames save no ball
  // backgrounds, so the frame after one must rebuild the picture before light frames can start.
  const bool F = fullRedrawPending || trackingLinesShown || (cam && cam->viewChanged);
  fullRedrawPending = F ? 1 : 0;
  const bool P = previousFrameFull != 0;
  UpdateCueStickMatrix();
  if (cueStickShown) OrientCueBall();
  if (roomModel) d->SetMatrix(0, &roomModel->matrix);
  else d->SetMatrix(0, &d->identityMatrix);
  if (F || P) {
    // Only a room with every surface covers the frame; anything less would
    // leave the last frame's pixels where a surface is missing.
    const bool room = roomGraphicsOn && roomModel;
    if ((!room || !roomModel->Complete()) && d->backBuffer) {
      std::memset(d->backBuffer, 0, static_cast<std::size_t>(d->width) * d->height * 2);
      if (!d->combinedValid) d->UpdateTransform();
    }
    // The bed goes first and the room around it: the room is not drawn where
    // the bed would cover it.
    bool bedFirst = roomHiddenByBed && room && tableModel && tableModel->Loaded() && tableModel->device == d &&
                    roomModel->device == d;
    if (bedFirst) {
      if (F) tableModel->TransformVertices();
      bedFirst = tableModel->DrawBedFirst(&bedCover);
      d->hidden = &bedCover;
    }
    if (room) roomModel->Draw(F ? 1 : 0);
    // Cleared before the table is drawn, so that the bed's cover masks only the room.
    d->hidden = nullptr;
    if (tableModel) tableModel->Draw(F && !bedFirst ? 1 : 0, bedFirst ? &bedCover : nullptr);
  } else {
    // Must run before CollectVisibleBalls, which overwrites the list of balls the last frame drew.
    for (int i = 0; i < visibleCount; ++i)
      if (BallSprite* s = ballSprites[visibleBalls[i]->number & 15]) s->RestoreBackground();
  }
  MarkFacingSections();
  CollectVisibleBalls();
  SortVisibleBalls();
  // All backgrounds are saved before any shadow or ball is drawn, otherwise one ball's pixels
  // would be stored as another's background. After a full frame the pocket layer and rails go in
  // first, so they belong to the saved picture.
  if (!F && visibleCount > 0) {
    if (P && tableModel) {
      tableModel->DrawPocketLayer();
      tableModel->DrawAllRails();
    }
    for (int i = 0; i < visibleCount; ++i) {
      CopyToSprite(*visibleBalls[i]);
      if (BallSprite* s = ballSprites[visibleBalls[i]->number & 15]) s->SaveBackground();
    }
  }
  for (int i = 0; i < visibleCount; ++i) {
    CopyToSprite(*visibleBalls[i]);
    if (BallSprite* s = ballSprites[visibleBalls[i]->number & 15]) s->DrawShadow();
  }
  if (F || P) {
    if (tableModel) {
      tableModel->DrawPocketLayer();
      tableModel->DrawUnderside();
    }
    DrawSectionsAndBalls();
  } else {
    for (int i = 0; i < visibleCount; ++i) DrawBall(*visibleBalls[i]);
    // On light frames just one end rail is redrawn over the balls.
    if (tableModel) tableModel->DrawRailSection(viewSide == 3 ? 3 : 0, true);
    DrawStick();
  }
  if (cueStickModel) d->SetMatrix(0, &cueStickModel->matrix);
  if (trackingLinesShown && !aimStroking) DrawTrackingLines();
  previousFrameFull = F ? 1 : 0;
  fullRedrawPending = 0;
  // The overlay goes over every frame that redrew the room (both of a full pair).
  if ((F || P) && !shotRunning) DrawHud();
  if (cam) {
    cam->matrixChanged = 0;
    cam->viewChanged = 0;
  }
}

void InstallSceneHooks() {
  simulationHooks.renderFrame = RenderFrame;
  simulationHooks.drawHud = DrawHud;
  simulationHooks.installSectionPlanes = InstallSectionPlanes;
}
