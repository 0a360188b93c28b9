// The play loop of one match, as RunMatchSession runs it once the hall is
// loaded, the game set up and the overlay drawn: it creates the play camera
// (attached to graphicsDevice) and whatever drives the match, sets
// matchOnScreen for as long as the scene exists (so the window procedure
// repaints it), turns input capture on, runs the match until it ends or the
// player leaves, and deletes what it created. openingMode: 0 a new game, 1 a
// continued set-up, 2 a resumed game (kinds 2 and 3).
#pragma once

void RunPlaySession(int openingMode);
