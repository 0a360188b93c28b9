// The default table model: sixteen groups in the layout the table loader and
// the frame composer rely on (pocket lips, bed and the pockets' wells, the six
// rail sections' pieces in their exact face runs, underside, apron and legs),
// for one table size.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/content/fmo_writer.h"

// Scene heights and cushion measures, 16.16 radii (y grows downwards).
constexpr std::int32_t kBedHeight = 0x14000;       // +1.25
constexpr std::int32_t kNoseHeight = -3277;        // -0.05
constexpr std::int32_t kRailHeight = -19661;       // -0.3
constexpr std::int32_t kRailFaceBottom = 0x1C000;  // +1.75
constexpr std::int32_t kApronBottom = 0x40000;     // +4.0
constexpr std::int32_t kLegBottom = 0x1DC000;      // +29.75
constexpr std::int32_t kCushionDepth = 109312;     // 1.66796875
constexpr std::int32_t kOutlineInset = 0x10100;    // 1.00390625
constexpr std::int32_t kSideOutline = 123904;      // 1.890625
constexpr std::int32_t kCornerJaw = 206080;        // 3.14453125
constexpr std::int32_t kSideJaw = 176640;          // 2.6953125
constexpr std::int32_t kRailWidth = 0x30000;       // 3.0

// Groups in scene coordinates (before the file's nudge is put in) and in
// file coordinates. halfWidth/halfLength: 16.0/32.0 or 19.21875/38.4375.
std::vector<FmoGroup> BuildTableGroups(std::int32_t halfWidth, std::int32_t halfLength);
// The file's coordinates for groups past the first: the loader's nudge undone.
FmoPoint InverseNudge(FmoPoint p);
std::vector<std::uint8_t> WriteTableModel(std::int32_t halfWidth, std::int32_t halfLength);

// Which group faces make up each rail section's three records: {group, first, count}.
struct TableRun {
  int group, first, count;
};
const std::vector<TableRun>& TableSectionRuns(int section, int record);
