// Composition of one play-view frame into the back buffer: room, table, ball
// shadows, balls interleaved with the rail sections in painter's order, the
// cue stick, and the overlay. Full redraws come in pairs (the second saves
// the clean backgrounds under the balls); incremental frames restore those
// areas and redraw the balls, the nearest rail section and the stick; a
// close-up frame redraws only the cue's rectangle.
#pragma once

#include <cstdint>

#include "engine/graphics/fixed_point.h"
#include "engine/graphics/rect.h"
#include "platform/types.h"
#include "simulation/fixed_math.h"

struct TableBall;

struct VisibleBall {
  std::int64_t depthKey;   // clip w << 16
  std::int32_t radius;     // 16.16 pixels
  std::int32_t screenX;    // 16.16 pixels of the draw surface
  std::int32_t screenY;
  std::uint32_t depthKeyShort;
  TableBall* ball;
  std::int32_t number;
};

struct SectionPlane {
  std::int64_t depthKey;
  std::int32_t limit;
  Vec2 normalA;
  std::int32_t offsetA;
  Vec2 normalB;
  std::int32_t offsetB;
  std::int32_t axis;  // 0: x, 2: the table's y
  std::int16_t railSection;
  std::int16_t facing;
  std::int16_t ballsAfter;
};

extern std::int32_t previousFrameFull;
extern std::uint8_t cueStickShown;
extern VisibleBall* visibleBalls[16];
extern std::int32_t visibleCount;
extern VisibleBall visibleEntries[16];
extern SectionPlane sectionPlanes[6];
extern SectionPlane* sectionOrder[6];
extern Vec2 eyeOnTable;
extern WORD* closeUpBuffer;
// Full frames leave the room out where the bed, drawn after it, covers it (no
// pixel differs; tests turn it off to compare).
extern std::uint8_t roomHiddenByBed;
// The close-up rectangle has been saved since the last frame that was not a close-up.
extern std::uint8_t closeUpSaved;

void RenderFrame();
void InstallSectionPlanes();
void BuildSectionPlanes();
void ProjectPoint(const std::int32_t p[3], std::int32_t* x, std::int32_t* y, std::int32_t* z, std::int64_t* depthKey,
                  const Matrix4* m);
void UpdateCueStickMatrix();
void OrientCueBall();
void SaveCloseUpArea();
void RestoreCloseUpArea();
void CollectVisibleBalls();
void BallOrientationToMatrix(const TableBall& ball, Matrix4* out);
void SortVisibleBalls();
void MarkFacingSections();
void DrawSectionsAndBalls();
int BallBehindSection(const TableBall& ball, const SectionPlane& s);
// The close-up rectangle in frame pixels for the device's orientation.
Rect CloseUpRect();

// Fills the simulation's scene hooks (RenderFrame, DrawHud, InstallSectionPlanes).
void InstallSceneHooks();
