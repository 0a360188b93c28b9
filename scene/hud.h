// The in-game overlay: the top band with the players' names, scores and ball
// icons, the input state's caption (or the computer's progress), and the
// framed message after a shot that ended a game or broke a rule.
#pragma once

#include <cstddef>

#include "engine/graphics/rect.h"
#include "platform/types.h"

class GraphicsDevice;
class SpriteSheet;

extern SpriteSheet* hudBallIcons;
// The device the overlay draws on (the program's device by default).
extern GraphicsDevice* hudDevice;

void DrawHud();
void DrawHudTopBar();
void DrawHudPlayerNames();
void DrawHudScores();
void DrawHudGroupIcon();
void DrawHudLowestBallIcon();
void DrawHudBanner();
void DrawHudPrompts();
void DrawHudFrame(const Rect* box);
void LoadHudBallIcons();
void FreeHudBallIcons();
void NotifyHudShown();

// The banner's text for the match's verdict and reason (empty: none).
void HudMessage(WCHAR* out, std::size_t capacity);
// The caption of an input state (null outside 0..12).
const WCHAR* ControlModeCaption(int mode);
