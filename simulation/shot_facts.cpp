// The referee's facts gathered from each event list before it is resolved.
#include "simulation/shot_facts.h"

#include "simulation/ball_table.h"
#include "simulation/event_prediction.h"
#include "simulation/shot_record.h"

namespace {
ShotRecord& facts = shotRecord;
}  // namespace

void ClearShotFacts() {
  facts.firstBallHit = 0;
  facts.firstHitTime = 0xFFFFFFFFu;
  for (int i = 0; i < kBallCount; ++i) {
    facts.railAfterContact[i] = 0;
    // Pocket 0 is a real pocket, so -1 marks none.
    facts.pocketOfBall[i] = -1;
  }
}

void RecordShotFacts() {
  const int n = EventListLength();
  for (int k = 0; k < n; ++k) {
    const int id = events[k].contact;
    // Contacts 22 to 27 stand for pockets 0 to 5, so 24 stores pocket 2.
    if (id >= 22 && id <= 27) facts.pocketOfBall[events[k].ball] = static_cast<std::int8_t>(id - 22);
  }
  if (facts.firstBallHit == 0) {
    for (int k = 0; k < n; ++k) {
      if (events[k].ball == kCueBall && events[k].contact < 16) {
        facts.firstBallHit = events[k].contact;  // a state change (0) leaves it 0
        if (facts.firstBallHit != 0) facts.firstHitTime = eventTime;
        break;
      }
    }
  }
  // Runs after the first-hit search, so a cushion or pocket event in the same list as the first
  // hit counts, while those in earlier lists do not.
  if (facts.firstBallHit != 0) {
    for (int k = 0; k < n; ++k) {
      if (events[k].contact >= 16) facts.railAfterContact[events[k].ball] = 1;
    }
  }
}
