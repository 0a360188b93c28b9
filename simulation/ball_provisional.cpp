// Storage of the ball table and motion flags until the motion module provides it.
#include "simulation/ball_motion.h"

TableBall tableBalls[kBallCount];
TableBall savedBalls[kBallCount];
std::uint8_t motionRunning = 0;
std::uint8_t replayBlocked = 1;
