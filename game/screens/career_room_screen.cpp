/*
 * Lays out one hall of a career and runs its matches. The spec table becomes windows in Build, the
 * initialise message fills the list with freshly drawn offers, and later commands update the
 * portrait and biography or rack a match. The list is sorted, so its row order differs from that
 * of offers; the roster row kept as item data joins the two. Match data travels through shared
 * globals: matchSetup goes to the session, careerMatchHeld comes back from it, and currentCareer
 * points to the record being changed and saved.
 */
#include "game/screens/career_room_screen.h"

#include <cstring>

#include "engine/graphics/graphics_device.h"
#include "engine/ui/list_box.h"
#include "game/career_rules.h"
#include "game/careers.h"
#include "game/match_session.h"
#include "game/preferences.h"
#include "game/roster.h"
#include "game/run_log.h"
#include "game/screens/control_builder.h"
#include "game/screens/controls_overview_screen.h"
#include "game/screens/message_screen.h"
#include "game/screens/screen_factory.h"
#include "game/shell.h"
#include "platform/strings.h"
#include "platform/wide_format.h"
#include "simulation/match_setup.h"

namespace {

constexpr const WCHAR* kSmall = u"Small Fonts7";
constexpr std::uint32_t kGrey = 0xD3D3D3;
constexpr Bevels kFrameBevels{{0xFFFFFF, 0xE0E0E0, 0xD3D3D3, 0xFFFFFF, 0x3F3F3F}};

// Image buttons are titled "Test Picture" (create parameter 3), labels take
// create parameter 1; every control has the dialog's colours unless noted.
#define ROOM_IMAGE(id, picture, l, t, r, b, style, flags)                                                      \
  {                                                                                                           \
    ControlKind::ImageButton, id, u"Test Picture", {l, t, r, b}, 3, style, flags, 0xFFFFFF, kSmall, picture,  \
        kGrey                                                                                                 \
  }
#define ROOM_LABEL(id, text, l, t, r, b, style, flags, colour, font) \
  { ControlKind::Label, id, text, {l, t, r, b}, 1, style, flags, colour, font, nullptr, kGrey }

// The ids here must agree with the FindChild calls in Build and the control numbers in
// HandleMessage; rows with id 0 are decoration that no handler looks up. The texts of 7, 8 and 9
// are samples, replaced once the room opens with a current career.
const ControlSpec kCareerRoom[] = {
    {ControlKind::Dialog, kCareerRoomScreenId, u"Dialog", kWholeScreen, 0, 0x10000000, 0, 0xFFFFFF, kSmall,
     u"HardTimes.tga", kGrey},
    {ControlKind::ImageButton, 0, u"Test Picture", {744, 186, 65089, 28485}, 3, 0x10800000, 0x80020, 0xFFFFFF,
     kSmall, nullptr, 0x000000, 0xFFFFFF, kFrameBevels},
    ROOM_IMAGE(2, nullptr, 1340, 2420, 15639, 26251, 0x10000000, 0),
    ROOM_LABEL(3, u"", 15043, 930, 65089, 28485, 0x10000000, 0x20, 0xFFFFFF, u"Small Fonts6"),
    ROOM_IMAGE(4, u"Back.tga", 744, 59019, 5510, 64977, 0x10000000, 0),
    ROOM_IMAGE(5, u"Home.tga", 44832, 59019, 49598, 64977, 0x10000000, 0),
    ROOM_LABEL(0, u"Leave Room", 6106, 60509, 25171, 64977, 0x10000000, 0x200020, 0xFFFFFF, kSmall),
    ROOM_LABEL(0, u"Rack Em", 50194, 60509, 64493, 64977, 0x10000000, 0x200020, 0xFFFFFF, kSmall),
    {ControlKind::ImageButton, 0, u"Test Picture", {744, 34443, 65089, 59764}, 3, 0x10800000, 0x80020, 0xFFFFFF,
     kSmall, nullptr, 0x000000, 0x000000, kFrameBevels},
    {ControlKind::ListBox, 6, u"Test ListBox", {744, 38912, 64493, 57530}, 9, 0x90000080, 0x100020, 0xFFFFFF, kSmall,
     nullptr, kGrey},
    ROOM_LABEL(0, u"Rank", 25171, 35933, 34108, 39656, 0x10000000, 0x20, 0xFFFFFF, kSmall),
    ROOM_LABEL(0, u"Bet", 35300, 35933, 42449, 39656, 0x10000000, 0x20, 0xFFFFFF, kSmall),
    ROOM_LABEL(7, u"Spot (11)", 50194, 35933, 62706, 39656, 0x10000000, 0x20, 0xFFFFFF, kSmall),
    ROOM_LABEL(8, u"Your Rank: D (1305)", 744, 29975, 29342, 33698, 0x10000000, 0x200020, 0xFFFF00, kSmall),
    ROOM_LABEL(9, u"Wallet: $ 1,234,000", 30533, 29975, 62706, 33698, 0x10000002, 0x200020, 0xFFFF00, kSmall),
};
#undef ROOM_IMAGE
#undef ROOM_LABEL

// OnInitDialog passes the count 3 separately, so a stop added or removed here needs the same
// change there.
constexpr std::int32_t kTabStops[3] = {90, 112, 173};

// The settlement hooks receive just a void pointer, so the device and event source that a picture
// message needs travel together in this struct.
struct MessageTarget {
  GraphicsDevice* device;
  InputEventSource* source;
};

// Walks the list rather than offers, so the log holds the rows in the order the player sees them.
// A row that OfferOfRow can't match is left out.
void LogOffers(int hall, int spot, const ListBox& list, const CareerRoomScreen& room) {
  if (!RunLogActive()) return;
  JsonValue rows = JsonValue::Array();
  for (std::int32_t i = 0; i < list.GetCount(); ++i) {
    const OpponentOffer* o = room.OfferOfRow(i);
    if (!o) continue;
    rows.Value(nullptr, JsonValue::Object()
                            .WStr("text", list.GetItemText(i))
                            .Int("row", o->rosterRow)
                            .Int("stake", o->stake)
                            .Int("give", o->give)
                            .Int("get", o->get));
  }
  LogLine("offers").Int("hall", hall).Int("spot", spot).Value("rows", rows);
}

}  // namespace

// The hooks point at target on this stack frame, so they are valid only until this function
// returns. The film hook needs no context and ignores its pointer.
CareerSettlement SettleCurrentCareerMatch(GraphicsDevice* device, InputEventSource* source) {
  MessageTarget target{device, source};
  CareerSettlementHooks hooks{
      [](const WCHAR* text, void* context) {
        auto* t = static_cast<MessageTarget*>(context);
        ShowPictureMessage(t->device, t->source, text);
      },
      [](int index, void*) { ShowMovie(index); },
      &target};
  // Without a career nothing is settled, and callers that test hallOpened see false.
  if (!currentCareer) return CareerSettlement{false, false};
  return SettleCareerMatch(currentCareer, hooks);
}

// BuildControls stops at the first row it can't create, so the lookups after it can come back
// null; that is why the handlers test these pointers before use. The cast relies on row 6 of the
// table being a ListBox.
int CareerRoomScreen::Build(GraphicsDevice* targetDevice, InputEventSource* source) {
  AttachScreen(*this, targetDevice, source);
  const int built = BuildControls(*this, kCareerRoom);
  portrait = FindChild(2);
  biography = FindChild(3);
  opponentList = static_cast<ListBox*>(FindChild(6));
  spotHeader = FindChild(7);
  rankCaption = FindChild(8);
  walletCaption = FindChild(9);
  return built;
}

// Turns a sorted list row back into its offer by roster row. With offers for roster rows 12, 30
// and 7 and the last one sorted to list row 1, row 1 carries 7 and the loop returns &offers[2].
// The pointer leads into offers, so the next FillOpponentList overwrites what it shows.
const OpponentOffer* CareerRoomScreen::OfferOfRow(std::int32_t row) const {
  if (!opponentList || row < 0 || row >= opponentList->GetCount()) return nullptr;
  const DWORD rosterRow = opponentList->GetItemData(row);
  if (row == 0) return offerCount > 0 ? &offers[0] : nullptr;  // the boss stays first
  for (int i = 1; i < offerCount; ++i)
    if (offers[i].rosterRow == rosterRow) return &offers[i];
  return nullptr;
}

void CareerRoomScreen::FillOpponentList() {
  if (!opponentList || !currentCareer) return;
  opponentList->Clear();
  inCareer = 1;  // the career's difficulty applies to the spots
  const int hall = room < kHallCount ? static_cast<int>(room) : 0;
  const int spot = HallRaceValue(*currentCareer, hall);
  WCHAR header[32];
  FormatWide(header, 32, u"Spot (%d)", spot);
  if (spotHeader) spotHeader->SetText(header);
  offerCount = DrawOpponentOffers(*currentCareer, hall, offers);
  for (int i = 0; i < offerCount; ++i) {
    // Sorting can place the new row elsewhere than at i, so the roster row is attached at the
    // position AddItem returns.
    const std::int32_t at = opponentList->AddItem(offers[i].text);
    opponentList->SetItemData(at, offers[i].rosterRow);
  }
  LogOffers(hall, spot, *opponentList, *this);
}

// A missing roster entry or biography gives an empty text, which clears the biography of the
// opponent shown before.
void CareerRoomScreen::ShowBiography(std::uint32_t row) {
  if (!biography) return;
  const RosterEntry* e = RosterRow(static_cast<int>(row));
  WCHAR text[kTitleCapacity];
  WidenString(text, kTitleCapacity, e && e->biography ? e->biography : "");
  biography->SetText(text);
}

// The picture's file name is the nickname with .tga added, so an opponent nicknamed Ace needs
// Ace.tga in the archive. Without a valid selection the old portrait stays.
void CareerRoomScreen::ShowPortrait() {
  if (!opponentList || !portrait) return;
  const std::int32_t s = opponentList->GetSelection();
  if (s < 0 || s >= opponentList->GetCount()) return;
  const RosterEntry* e = RosterRow(static_cast<int>(opponentList->GetItemData(s)));
  WCHAR nick[kCareerPlayerNameBytes + 16];
  WidenString(nick, sizeof nick / sizeof nick[0], e && e->nickname ? e->nickname : "");
  WCHAR name[64];
  FormatWide(name, 64, u"%s.tga", nick);
  // The portrait window keeps the reference the cache hands out; a missing
  // picture leaves the frame empty.
  portrait->SetImage(device ? device->GetImage(name, u"", u"res.ark", 6, 1) : nullptr);
  portrait->Invalidate(0);
}

// Used after a match, when the settlement may have changed rating and money. It shows ratingLevel
// as stored, whereas OnInitDialog computes it first.
void CareerRoomScreen::ShowResultCaptions() {
  if (!currentCareer) return;
  WCHAR text[64];
  FormatWide(text, 64, u"Your Rank: %s (%d)", RankName(currentCareer->ratingLevel),
             static_cast<int>(currentCareer->rating));
  if (rankCaption) rankCaption->SetText(text);
  const std::int32_t money = currentCareer->money;
  // The %03d keeps the zeros after the comma: 1005 splits into 1 and 5 and shows as $1,005.
  if (money >= 1000)
    FormatWide(text, 64, u"Your Have: $%d,%03d", money / 1000, money % 1000);
  else
    FormatWide(text, 64, u"Your Have: $%d", money);
  if (walletCaption) walletCaption->SetText(text);
}

// Order matters: the sort style and the unsorted count are set before the list is filled, so that
// offers[0] stays in row 0, where OfferOfRow expects it. The selection follows the filling because
// ShowPortrait reads it.
void CareerRoomScreen::OnInitDialog() {
  SetExitControls(5, 4);
  if (!opponentList || !currentCareer) return;
  opponentList->SetTextInset(4, 0);
  opponentList->style |= kStyleSorted;
  opponentList->SetUnsortedCount(1);  // the boss stays on top
  opponentList->Activate();
  opponentList->SetTabStops(3, kTabStops);
  FillOpponentList();
  Invalidate(0);
  opponentList->SetSelection(0);
  // The level is derived from the rating and written back to the record, where ShowResultCaptions
  // later reads it.
  currentCareer->ratingLevel = static_cast<std::uint8_t>(RatingLevel(currentCareer->rating));
  WCHAR text[64];
  FormatWide(text, 64, u"Your Rank: %s (%d)", RankName(currentCareer->ratingLevel),
             static_cast<int>(currentCareer->rating));
  if (rankCaption) rankCaption->SetText(text);
  WCHAR money[kMoneyTextLength];
  FormatMoney(money, kMoneyTextLength, currentCareer->money);
  FormatWide(text, 64, u"You Have: %s", money);
  if (walletCaption) walletCaption->SetText(text);
  if (offerCount > 0) ShowBiography(offers[0].rosterRow);
  ShowPortrait();
}

void CareerRoomScreen::OnLeaveRoom() { Cancel(); }

void CareerRoomScreen::OnOpponentSelected() {
  if (!opponentList) return;
  const std::int32_t s = opponentList->GetSelection();
  if (s < 0) return;
  ShowBiography(opponentList->GetItemData(s));
  ShowPortrait();
  Invalidate(0);
}

// Plays the selected offer from wallet check to settlement. The session call blocks, so the code
// after it already sees the outcome. Afterwards a new set of offers is drawn, whether the match
// was settled or held.
void CareerRoomScreen::OnRackEm() {
  CareerRecord* career = currentCareer;
  const std::int32_t s = opponentList ? opponentList->GetSelection() : -1;
  const OpponentOffer* offer = OfferOfRow(s);
  if (career && offer) {
    // A stake equal to the wallet is accepted: with 500 in hand, 500 plays and 501 is refused.
    if (offer->stake > career->money) {
      ShowMessageBox(device, eventSource, u"Check your wallet!!",
                     u"You don't have enough money. Get some more money and then I'll play you.", kMessageOk);
      Invalidate(0);
      return;
    }
    // The flag is cleared and saved before the overview opens, so it is shown before one match and
    // not before the next.
    if (preferences.showControls) {
      preferences.showControls = 0;
      SavePreferences();
      RunControlsOverview(device, eventSource);
    }
    const OpponentOffer o = *offer;  // the list is rebuilt below
    matchSetup.gameChoice = career->gameChoice;
    matchSetup.hall = static_cast<std::uint16_t>(room);
    career->matchHall = static_cast<std::uint8_t>(room);
    // Game choice 5 is one game to a point total set by the hall. The other games take the hall's
    // race length and leave pointsToWin as it was.
    if (career->gameChoice == 5) {
      matchSetup.raceLength = 1;
      matchSetup.pointsToWin = static_cast<std::uint16_t>(HallStraightPoints[room < kHallCount ? room : 0]);
    } else {
      matchSetup.raceLength = static_cast<std::uint16_t>(HallRaceLength[room < kHallCount ? room : 0]);
    }
    matchSetup.opponentKind = OpponentComputer;
    matchSetup.playerRow = career->playerRow;
    matchSetup.opponentRow = static_cast<std::uint16_t>(opponentList->GetItemData(s));
    matchSetup.playerSpot = static_cast<std::uint16_t>(o.get);
    matchSetup.opponentSpot = static_cast<std::uint16_t>(o.give);
    inputCaptureOn = 0;
    inCareer = 1;
    // Cleared before the session, so that the value read afterwards tells about this match and not
    // an earlier one.
    careerMatchHeld = 0;
    // The copy is taken while playerRow still holds the career's own row; the line further down
    // swaps in kCareerPlayerRow for the session alone. CareerSelectScreen::OnStart restores this
    // copy and makes the same swap when it resumes a held match.
    std::memcpy(&career->setup, &matchSetup, sizeof(MatchSetup));
    career->stake = o.stake;
    career->opponentPosition = static_cast<std::uint8_t>(s);
    matchSetup.playerRow = kCareerPlayerRow;
    SetCareerPlayerName(career->name);
    StartMatchSession(SessionNewMatch);
    inputCaptureOn = 1;
    if (careerMatchHeld) {
      SaveCareers();
      Invalidate(0);
      EndDialog(1);
    } else {
      // Captions and save come after the settlement, so both the screen and the stored record
      // carry its result.
      const CareerSettlement settled = SettleCurrentCareerMatch(device, eventSource);
      ShowResultCaptions();
      SaveCareers();
      if (settled.hallOpened) EndDialog(1);
    }
  }
  Invalidate(0);
  FillOpponentList();
  ShowPortrait();
  // FillOpponentList sets inCareer to 1 again, so it has to be cleared after that call.
  inCareer = 0;
}

// The low half of wParam is the control id and the high half the notification code, so 0x00000005
// is control 5 with code 0 and racks the match. The list's chosen and left codes lead to the same
// handlers as the two buttons.
int CareerRoomScreen::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgInitialise) {
    OnInitDialog();
    return 1;
  }
  if (message == kMsgCommand) {
    const DWORD control = static_cast<DWORD>(wParam & 0xFFFF), code = static_cast<DWORD>(wParam >> 16);
    if (code == 0 && control == 4) {
      OnLeaveRoom();
      return 1;
    }
    if (code == 0 && control == 5) {
      OnRackEm();
      return 1;
    }
    if (control == 6) {
      if (code == kListMoved) {
        OnOpponentSelected();
        return 1;
      }
      if (code == kListChosen) {
        OnRackEm();
        return 1;
      }
      if (code == kListLeft) {
        OnLeaveRoom();
        return 1;
      }
    }
  }
  return Dialog::HandleMessage(message, wParam, lParam);
}

int RunCareerRoom(GraphicsDevice* device, InputEventSource* source, int hall) {
  CareerRoomScreen screen;
  screen.Build(device, source);
  // The hall must be set before RunModal, because filling the list reads room. An index outside
  // the range, such as -1, opens hall 0.
  screen.room = static_cast<std::uint32_t>(hall < 0 || hall >= kHallCount ? 0 : hall);
  return screen.RunModal();
}
