// The quick-play set-up (dialog 1101): four choosers on a Left/Right ring,
// Up and Down changing the focused one. "Player 2" picks practice, a second
// player or one of the computer players (weakest first); "Game" the game;
// "Location" one of the halls career play has opened; "Match Length" the race
// in games, or the points in Straight Pool. Home (Start) ends it with 1, Back
// with 2.
#pragma once

#include <cstdint>

#include "engine/ui/dialog.h"

class GraphicsDevice;
class InputEventSource;
class SpinSelector;
struct MatchSetup;

constexpr DWORD kQuickPlayScreenId = 1101;

// What the player chose.
struct QuickPlayChoice {
  int opponent;    // kQuickPlayPractice, kQuickPlayHuman or a computer's roster row
  int gameChoice;  // 0-5: 6-Ball, 8-Ball, 9-Ball, 10-Ball, Rotation, Straight
  int hall;        // 0-5
  int length;      // games to win; points in Straight Pool
};
constexpr int kQuickPlayPractice = -1;
constexpr int kQuickPlayHuman = -2;
constexpr int kStraightPoolChoice = 5;

// The match set-up words of a choice: kind, game, "Player 1" against the
// computer's row or "Player 2", the points or the race, no spots, the hall.
void FillQuickPlaySetup(const QuickPlayChoice& choice, MatchSetup* setup);

class QuickPlayScreen : public Dialog {
 public:
  int Build(GraphicsDevice* device, InputEventSource* source);
  int HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  const char* ScreenName() const override { return "QuickPlayScreen"; }
  // The choice the choosers show now.
  QuickPlayChoice Choice() const;

  SpinSelector* player2 = nullptr;  // 2
  SpinSelector* game = nullptr;     // 3
  SpinSelector* location = nullptr; // 4
  SpinSelector* length = nullptr;   // 5

 private:
  void OnInitDialog();
  // Fills Match Length in points (Straight Pool) or games, at its opening value.
  void FillLength(bool points);
  bool lengthInPoints = false;
};

// Runs the set-up; on Start plays the chosen match through the screen
// factory. Returns the set-up's result.
int RunQuickPlay(GraphicsDevice* device, InputEventSource* source);
