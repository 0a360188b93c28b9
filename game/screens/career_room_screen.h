// One pool hall of a career (dialog 1003): the hall's boss and a random pick of
// its regulars with their rank, stake and spot, the selected opponent's
// portrait and biography, the player's rank and wallet, and "Rack Em", which
// plays the career match and settles it. Home racks, Back leaves the room (2);
// the room ends itself (1) after the boss of the highest open hall was beaten
// or the match was put on hold.
#pragma once

#include "engine/ui/dialog.h"
#include "game/career_play.h"

class GraphicsDevice;
class InputEventSource;
class ListBox;

constexpr DWORD kCareerRoomScreenId = 1003;

class CareerRoomScreen : public Dialog {
 public:
  int Build(GraphicsDevice* device, InputEventSource* source);
  int HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  const char* ScreenName() const override { return "CareerRoomScreen"; }

  // Rebuilds the list and the offers for the hall in room, and logs them.
  void FillOpponentList();
  // The offer the list row shows, or null.
  const OpponentOffer* OfferOfRow(std::int32_t row) const;

  std::uint32_t room = 0;
  OpponentOffer offers[kMaxOffers] = {};
  int offerCount = 0;
  Window* portrait = nullptr;     // 2
  Window* biography = nullptr;    // 3
  ListBox* opponentList = nullptr;  // 6
  Window* spotHeader = nullptr;   // 7
  Window* rankCaption = nullptr;  // 8
  Window* walletCaption = nullptr;  // 9

 private:
  void OnInitDialog();
  void OnLeaveRoom();
  void OnRackEm();
  void OnOpponentSelected();
  void ShowPortrait();
  void ShowBiography(std::uint32_t row);
  void ShowResultCaptions();
};

// Builds the room for a hall, runs it and returns its result.
int RunCareerRoom(GraphicsDevice* device, InputEventSource* source, int hall);

// The settlement of the current career's finished match with its messages as
// picture messages and its film through the screen factory.
CareerSettlement SettleCurrentCareerMatch(GraphicsDevice* device, InputEventSource* source);
