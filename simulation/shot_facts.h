// What the referee learns from the events of a shot while it is simulated
// (the firstBallHit, railAfterContact and pocketOfBall fields of shotRecord).
#pragma once

// Clears the three facts for a new shot (first hit 0, rails 0, pockets -1).
void ClearShotFacts();

// Notes the facts of the event list about to be resolved.
void RecordShotFacts();
