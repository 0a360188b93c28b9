// The handset's game-API input calls: taking the keys the shell would
// otherwise keep (soft keys, Home, Back) and the list of the handset's
// default game keys.
#pragma once

#include "platform/types.h"

// Options of GXGetDefaultKeys.
constexpr int GX_NORMALKEYS = 0x02;

struct GXKeyPoint {
  LONG x, y;
};

// For each default key its virtual-key code and the point on the handset's
// face where it sits.
struct GXKeyList {
  SHORT vkUp;
  GXKeyPoint ptUp;
  SHORT vkDown;
  GXKeyPoint ptDown;
  SHORT vkLeft;
  GXKeyPoint ptLeft;
  SHORT vkRight;
  GXKeyPoint ptRight;
  SHORT vkA;
  GXKeyPoint ptA;
  SHORT vkB;
  GXKeyPoint ptB;
  SHORT vkC;
  GXKeyPoint ptC;
  SHORT vkStart;
  GXKeyPoint ptStart;
};

// 1 on success. Every key reaches the program's window whether or not input
// is open; the calls are counted for tests.
int GXOpenInput();
int GXCloseInput();
bool GXInputOpen();
// While the game is in the background: the display hands out no frame memory
// (GXBeginDraw returns NULL) until GXResume. Both are counted.
int GXSuspend();
int GXResume();
struct GXSuspendCounts {
  int suspends;
  int resumes;
  int closeInputs;
};
GXSuspendCounts GXGetSuspendCounts();
void GXResetSuspendCounts();

// The desktop stand-in's keys: the arrow keys, soft key 1, soft key 2, Talk
// and the action key (Return), whatever the options.
GXKeyList GXGetDefaultKeys(int options);
