// The default cue stick: nine submeshes (a tip ring with its end cap, seven
// textured lengths from ferrule to wrap, a bumper ring with its cap) along
// -z from the tip at z = 0, and its three pictures.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/content/fmo_writer.h"
#include "tools/content/hall_pictures.h"

std::vector<FmoGroup> BuildStickGroups();
std::vector<std::uint8_t> WriteStickModel();
// "Stick.tga", "StickShoot.tga" (butt warmed) and "StickTip.tga" (front brightened).
std::vector<HallPicture> StickPictures();
