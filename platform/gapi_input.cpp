/*
 * Keeps the state of the GX input and suspend calls in atomics and supplies a fixed key list.
 * Opening or closing input changes nothing beyond a flag and a count. GXSuspend and GXResume also
 * switch the panel, and that is what makes GXBeginDraw return null.
 */
#include "platform/gapi_input.h"

#include <atomic>

#include "platform/display_panel.h"
#include "platform/messages.h"

namespace {
std::atomic<bool> inputOpen{false};
std::atomic<int> suspends{0}, resumes{0}, closeInputs{0};

GXKeyPoint At(LONG x, LONG y) { return GXKeyPoint{x, y}; }
}  // namespace

int GXOpenInput() {
  inputOpen = true;
  return 1;
}

int GXCloseInput() {
  inputOpen = false;
  ++closeInputs;
  return 1;
}

bool GXInputOpen() { return inputOpen; }

int GXSuspend() {
  ++suspends;
  PanelSetSuspended(true);
  return 1;
}

int GXResume() {
  ++resumes;
  PanelSetSuspended(false);
  return 1;
}

GXSuspendCounts GXGetSuspendCounts() { return GXSuspendCounts{suspends, resumes, closeInputs}; }

// Only the counts restart: an open input stays open and a suspended panel stays suspended.
void GXResetSuspendCounts() {
  suspends = 0;
  resumes = 0;
  closeInputs = 0;
}

GXKeyList GXGetDefaultKeys(int /*options*/) {
  GXKeyList keys{};
  // Points on the keypad below the panel, in panel pixels.
  keys.vkUp = static_cast<SHORT>(VK_UP);
  keys.ptUp = At(88, 236);
  keys.vkDown = static_cast<SHORT>(VK_DOWN);
  keys.ptDown = At(88, 268);
  keys.vkLeft = static_cast<SHORT>(VK_LEFT);
  keys.ptLeft = At(64, 252);
  keys.vkRight = static_cast<SHORT>(VK_RIGHT);
  keys.ptRight = At(112, 252);
  keys.vkA = static_cast<SHORT>(VK_F1);
  keys.ptA = At(16, 228);
  keys.vkB = static_cast<SHORT>(VK_F2);
  keys.ptB = At(160, 228);
  keys.vkC = static_cast<SHORT>(VK_F3);
  keys.ptC = At(24, 260);
  keys.vkStart = static_cast<SHORT>(VK_RETURN);
  // The centre of the pad, midway between left and right (64 and 112) and between up and down (236
  // and 268).
  keys.ptStart = At(88, 252);
  return keys;
}
