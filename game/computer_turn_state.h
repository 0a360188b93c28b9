// The computer opponent's turn: it starts and polls the shot search, then
// plays the chosen shot out the way a player would make it (the cue ball
// glides to its ball-in-hand spot, the aim swings round, the cue draws back
// and strokes) and returns the shoot result (4).
#pragma once

#include <cstdint>

#include "game/input_state.h"

// The computer takes its turns (and the re-run of its stroke with them).
constexpr bool kComputerTurnPlays = true;

class ComputerTurnState : public InputState {
 public:
  explicit ComputerTurnState(int hallIndex) : hall(hallIndex) {}
  int Phase() const { return words[0]; }
  void SetPhase(int phase) { words[0] = phase; }

  // One phase step per event: 0 set up, 1 think, 2 glide, 3 swing, 4 stroke,
  // 5 strike (returns 4), 6 the re-run's stroke.
  std::uint32_t OnIdle(const InputEvent& e) override;
  // Requests (zip to end) are accepted and change nothing.
  std::uint32_t OnCancelRequest(const InputEvent& e) override;
  std::uint32_t OnCommandRequest(const InputEvent& e) override;
  std::uint32_t OnFinishRequest(std::uint32_t result) override;

  std::int32_t lookAt[3] = {0, 0, 0};
  std::int32_t viewYaw = 0;
  int hall = 0;
  // Where the cue ball stood when the turn began (a cancelled turn puts it back).
  std::int32_t turnCueX = 0, turnCueY = 0;
};

// The camera for the computer's turn: down the table from the end the view
// yaw faces, or from above, by the adversary-view preference.
void ResetComputerView(ComputerTurnState* state);

// The easing of the glide and the swing at progress p (0..256): 0x10000 - (256 - p)^2.
std::int32_t EaseFraction(std::int32_t p);

// The presentation's steps, on the game clock.
void StartCueBallGlide();
int StepCueBallGlide();
void StartAimSwing();
int StepAimSwing();
void StartCueStroke();
int StepCueStroke();
int StepStrokeEase();
int StepFinalStroke();
// The heading of a direction (x, z) as the swing measures it.
std::int32_t SwingHeading(std::int32_t x, std::int32_t z, bool strictlyPositiveZ);
