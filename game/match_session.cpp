/*
 * Carries the program from start-up through its menu into a match and back. A session stores its
 * kind, loads the hall, plays, then unloads the hall and starts the music again. The kind must be
 * stored before the load, since the load and the reset inside it read it to decide whether
 * matchSetup is applied, rebuilt from the running game or replaced by a held one. The hall's
 * models and pictures are owned here and lent to the scene through shared pointers. Music is one
 * stream, dropped and created anew around hall loads and movies.
 */
#include "game/match_session.h"

#include <cstdio>

#include "engine/audio/audio_engine.h"
#include "engine/graphics/font.h"
#include "engine/graphics/gapi_device.h"
#include "engine/graphics/texture.h"
#include "engine/ui/input_event.h"
#include "game/apply_match_setup.h"
#include "game/career_rules.h"
#include "game/careers.h"
#include "game/main_menu.h"
#include "game/play_session.h"
#include "game/preferences.h"
#include "game/run_log.h"
#include "game/shell.h"
#include "media/movie/movie_player.h"
#include "media/mp3/mp3_stream.h"
#include "platform/clock.h"
#include "platform/strings.h"
#include "platform/wide_format.h"
#include "scene/ball_sprite.h"
#include "scene/camera.h"
#include "scene/frame_composer.h"
#include "scene/hud.h"
#include "scene/mesh_model.h"
#include "scene/room_model.h"
#include "scene/scene_inputs.h"
#include "scene/table_model.h"
#include "simulation/ball_motion.h"
#include "simulation/ball_table.h"
#include "simulation/computer_geometry.h"
#include "simulation/computer_skill.h"
#include "simulation/event_resolution.h"
#include "simulation/match_setup.h"
#include "simulation/match_state.h"
#include "simulation/play_settings.h"
#include "simulation/racks.h"
#include "simulation/saved_game.h"
#include "simulation/shot_evaluation.h"
#include "simulation/shot_record.h"
#include "simulation/sim_hooks.h"
#include "simulation/table_geometry.h"

int sessionKind = SessionNewMatch;
int roomIndex = 0;
Mp3Stream* musicStream = nullptr;
int developerSkillLevel = 0;
void (*developerFrontEnd)() = nullptr;

namespace {

const char* const kHallNames[6] = {"Garage", "HawgPen", "PitStop", "DeepPockets", "HardTimes", "BeachHouse"};
const char* const kMovieFiles[kMovieCount] = {"FMIntroM.avi",    "HawgPenM.avi",   "PitStopM.avi",
                                              "DeepPocketsM.avi", "HardTimesM.avi", "BeachHouseM.avi",
                                              "WinM.avi",        "LoseM.avi"};
const char* const kGameNames[kGameTypeCount] = {"practice", "straight", "eight", "nine", "rotation", "six", "ten"};
const char* const kModeNames[4] = {"practice", "computer", "two", "rising"};

// The ball sprites' colours: the cue ball, balls 1-8; 9-15 take those of 1-7.
const int kBallSpriteColours[9][3] = {{255, 255, 255}, {255, 255, 0}, {0, 0, 255},  {255, 0, 0},  {189, 0, 189},
                                      {255, 132, 0},   {0, 132, 132}, {173, 82, 82}, {23, 23, 23}};

// Read as 16.16, the small table is 32.0 by 16.0 from its centre and the large one 38.4375 by
// 19.21875. Both keep length to width at two to one.
constexpr std::int32_t kSmallHalfLength = 0x200000;
constexpr std::int32_t kSmallHalfWidth = 0x100000;
constexpr std::int32_t kLargeHalfLength = 0x267000;
constexpr std::int32_t kLargeHalfWidth = 0x133800;

// The hall's pictures and models, held between LoadRoom and UnloadRoom.
RoomModel* loadedRoom = nullptr;
TableModel* loadedTable = nullptr;
MeshModel* loadedStick = nullptr;
Texture* stickTextures[3] = {};  // the stick's three pictures (the table model releases its own)

WCHAR hallFolder[64];
WCHAR hallArchive[64];

// Fills two buffers shared by the whole file, so it must run before HallImage, which reads
// whatever hall was formed last. Hall 3 gives Rooms\DeepPockets and DeepPockets.ark.
void FormHallNames(int hall) {
  WCHAR name[32];
  WidenString(name, 32, HallName(hall));
  FormatWide(hallFolder, 64, u"Rooms\\%s", name);
  FormatWide(hallArchive, 64, u"%s.ark", name);
}

Texture* HallImage(const WCHAR* name, int format, BYTE orient) {
  return graphicsDevice ? graphicsDevice->GetImage(name, hallFolder, hallArchive, format, orient) : nullptr;
}

// Blocks the calling thread for ms and holds the picture until the wait is over. Without a device
// nothing is drawn, but the wait still takes place.
void ShowSplash(const WCHAR* name, DWORD ms) {
  GraphicsDevice* d = graphicsDevice;
  Texture* picture = d ? d->GetImage(name, u"", u"res.ark", kFormatArgb32, 1) : nullptr;
  if (d) {
    d->BeginDraw();
    // The blit blends 31/32 of an opaque picture over what is there: start
    // from black so the previous picture leaves no trace.
    d->Clear();
    const Rect whole{0, 0, 220, 176};
    d->BlitImage(picture, &whole, &whole, 0);
    d->Present();
    d->EndDraw();
  }
  Sleep(ms);
  if (d && picture) d->ReleaseImage(picture);
}

void DrawLoadingScreen() {
  GraphicsDevice* d = graphicsDevice;
  if (!d) return;
  d->BeginDraw();
  d->Clear();
  if (smallFont7) {
    const WCHAR* text = u"Loading...";
    std::int32_t w = 0, h = 0;
    d->MeasureText(smallFont7, text, &w, &h);
    // Positions are 16.16 fractions of the screen, so 0x8000 is its middle. A text 0x4000 wide
    // starts at 0x6000 and ends as far from the right edge as it began from the left.
    d->DrawText(smallFont7, 0x8000 - w / 2, 0x8000 - h / 2, text, static_cast<std::int32_t>(WideLength(text)), d->RgbToPixel(0xFFFFFF), 0, 0, 0, 0, 0, 0,
                nullptr, 0, 0);
  }
  d->Present();
  d->EndDraw();
}

void LogMatchStart() {
  if (!RunLogActive()) return;
  const int table[2] = {tableHalfLength, tableHalfWidth};
  // A number past the end of either name table is logged as entry 0, "practice", so that it cannot
  // index outside the tables.
  const int type = gameType >= 0 && gameType < kGameTypeCount ? gameType : 0;
  const int kind = matchSetup.opponentKind < 4 ? matchSetup.opponentKind : 0;
  LogLine("match_start")
      .Str("game", kGameNames[type])
      .Str("mode", kModeNames[kind])
      .Int("hall", roomIndex)
      .Ints("table", table, 2)
      .Int("race", type == GameStraightPool ? matchSetup.pointsToWin : matchSetup.raceLength)
      .Int("level", skillLevel);
}

}  // namespace

// The two masks number their bits from opposite ends: ball n is bit n in aiGameBallMask and bit 15
// - n in gameBallMask. The 9 is therefore 0x0200 in the first and 0x0040 in the second, and the 6
// has the same two values the other way round.
void SetGameBallMasks() {
  switch (gameType) {
    case GameNineBall:
      gameBallMask = 0x0040;
      aiGameBallMask = 0x0200;
      rackBallCount = 9;
      break;
    case GameSixBall:
      gameBallMask = 0x0200;
      aiGameBallMask = 0x0040;
      rackBallCount = 6;
      break;
    case GameTenBall:
      gameBallMask = 0x0020;
      aiGameBallMask = 0x0400;
      rackBallCount = 10;
      break;
    default: break;
  }
}

const char* HallName(int hall) { return kHallNames[hall >= 0 && hall < 6 ? hall : 0]; }

const char* MovieFileName(int index) { return index >= 0 && index < kMovieCount ? kMovieFiles[index] : nullptr; }

void StopMusic() {
  // The engine gives the stream up before it is closed and deleted, so it is not left with a
  // pointer to freed memory. With no stream the call returns at once, so it may be repeated.
  if (!musicStream) return;
  if (audioEngine) {
    audioEngine->StopStream(musicStream);
    audioEngine->UnregisterStream(musicStream);
  }
  musicStream->Close();
  delete musicStream;
  musicStream = nullptr;
}

void RestartMusic(bool muteFirst) {
  StopMusic();
  // Set before the new stream starts, so the stream begins under the mute. With the preference on,
  // a mute that is already set stays as it is.
  if (muteFirst && audioEngine && preferences.musicOn == 0) audioEngine->mute = 1;
  musicStream = new Mp3Stream();
  musicStream->Init();
  // The result is only logged. A stream whose file did not open is still registered and kept in
  // musicStream, and StopMusic frees it like any other.
  const bool opened = musicStream->OpenFile(u"Garage.mp3", u"Rooms\\Garage", u"Garage.ark") >= 0;
  LogLine("music").Str("file", "Garage.mp3").Bool("opened", opened);
  if (audioEngine) {
    audioEngine->RegisterStream(musicStream);
    audioEngine->StartStream(musicStream);
  }
}

void RunFrontEnd() {
  if (!developerFrontEnd) {
    ShowSplash(u"Norvane.tga", 2000);
    ShowSplash(u"Copyright.tga", 4000);
  }
  if (inputSource) inputSource->pump = WaitForInputEvent;
  RestartMusic(true);
  if (audioEngine) {
    // Stretches the volume step over 16 bits: step 10 gives 10 * 6553 + 5 = 65535, the full value,
    // and step 5 gives 32770. The next line puts the same level in both halves of the word. A step
    // above 10 would spill out of its half.
    const DWORD v = static_cast<DWORD>(preferences.soundVolume) * 6553 + 5;
    audioEngine->SetVolume(v | v << 16);
  }
  inputCaptureOn = 1;
  if (developerFrontEnd) developerFrontEnd();
  else RunMainMenu();
}

void RunMatchSession(int kind) {
  DrawLoadingScreen();
  sessionKind = kind;
  LoadRoom(matchSetup.hall);
  // Has to follow LoadRoom, which sets skillLevel from the opponent's row and would overwrite the
  // developer's level.
  if (developerSkillLevel > 0) skillLevel = static_cast<std::int16_t>(developerSkillLevel);
  SetGameBallMasks();
  LogMatchStart();
  DrawHud();
  NotifyHudShown();
  // Both resume kinds open the play loop in mode 2 and need PrepareResumedGame before it; a new or
  // continued session opens in mode 0.
  const int openingMode = kind == SessionResumeInPlace || kind == SessionResumeHeld ? 2 : 0;
  if (openingMode == 2) PrepareResumedGame();
  RunPlaySession(openingMode);
  matchOnScreen = 0;
  sessionKind = SessionNewMatch;
  UnloadRoom();
  RestartMusic(false);
}

void LoadRoom(int hall) {
  // An unknown hall becomes hall 0 for all that follows, including the values written back to
  // matchSetup.hall and roomIndex.
  if (hall < 0 || hall >= kHallCount) hall = 0;
  inputCaptureOn = 0;
  StopMusic();
  // Halls 0 to 2 have the small table and 3 to 5 the large one. The size is set this early because
  // later steps depend on it: ResetPlayView, reached through ResetSessionState, places the view by
  // tableHalfLength.
  const bool large = hall >= 3;
  tableHalfLength = large ? kLargeHalfLength : kSmallHalfLength;
  tableHalfWidth = large ? kLargeHalfWidth : kSmallHalfWidth;
  FormHallNames(hall);
  GraphicsDevice* d = graphicsDevice;

  WCHAR name[32];
  WidenString(name, 32, HallName(hall));
  loadedRoom = new RoomModel();
  loadedRoom->Load(d, 288, 288, 80, name);
  roomModel = loadedRoom;
  ComputePocketTargets();

  loadedTable = new TableModel();
  loadedTable->tableClass = large ? 1 : 0;
  loadedTable->SetTextures(d, HallImage(u"Table.tga", kFormatKeyed565, 0), HallImage(u"TableAlt.tga", kFormatKeyed565, 0));
  loadedTable->Load(u"Table.fmo", hallFolder, hallArchive);
  tableModel = loadedTable;

  stickTextures[0] = HallImage(u"Stick.tga", kFormatKeyed565, 0);
  loadedStick = new MeshModel();
  loadedStick->SetDevice(d, stickTextures[0]);
  // In 16.16 the factors are about 1.25, 1.25 and 1.0, so two axes grow by a quarter and the third
  // keeps its size. A mesh that did not load is not scaled.
  if (loadedStick->Load(u"Stick.fmo", hallFolder, hallArchive)) loadedStick->Scale(81918, 81918, 65535);
  stickTextures[1] = loadedStick->textures[1] = HallImage(u"StickShoot.tga", kFormatKeyed565, 0);
  stickTextures[2] = loadedStick->textures[2] = HallImage(u"StickTip.tga", kFormatKeyed565, 0);
  cueStickModel = loadedStick;

  ballNumbersTexture = HallImage(u"Numbers.tga", kFormatShadeCode8, 0);
  for (int m = 0; m < 6; ++m) {
    WCHAR lightMap[32];
    FormatWide(lightMap, 32, u"BallLightMap%d.tga", m);
    ballLightMaps[m] = HallImage(lightMap, kFormatAlpha8, 1);
  }
  ballShadowTexture = HallImage(u"BallShadow.tga", kFormatAlpha8, 1);

  matchSetup.hall = static_cast<std::uint16_t>(hall);
  roomIndex = hall;
  ResetSessionState();
  // Only a new match takes its state from matchSetup. For the other kinds the reset above has
  // already filled matchSetup or kept the game in place, and applying it would start the game
  // over.
  if (sessionKind == SessionNewMatch) ApplyMatchSetup();
  previousFrameFull = 0;
  visibleCount = 0;
  closeUpSaved = 0;
  eyeOnTable = Vec2{0, 0};
  // Read after the reset, because a held career match has just replaced matchSetup with its own,
  // and with it the opponent.
  skillLevel = static_cast<std::int16_t>(OpponentSkillLevel(matchSetup.opponentRow));
  BuildRackLayouts();
  ComputePocketTargets();
  SetUpTableGeometry();
  loadedTable->BuildRailMarkers();

  for (int n = 0; n < 16; ++n) {
    ballSprites[n] = BallSprite::Create();
    if (!ballSprites[n]) continue;
    ballSprites[n]->surfaceWidth = d ? d->width : 176;
    ballSprites[n]->surfaceHeight = d ? d->height : 220;
    // Row 0 is for the cue ball and row 8 for the 8; the others wrap after eight, so ball 9 takes
    // row 8 % 8 + 1 = 1 and ball 15 takes row 14 % 8 + 1 = 7.
    const int* c = kBallSpriteColours[n == 0 ? 0 : n == 8 ? 8 : (n - 1) % 8 + 1];
    ballSprites[n]->Init(n, c[0], c[1], c[2]);
  }
  LoadHudBallIcons();
  RestartMusic(true);
}

void UnloadRoom() {
  FreeHudBallIcons();
  for (BallSprite*& sprite : ballSprites) {
    if (sprite) sprite->Destroy();
    sprite = nullptr;
  }
  // The shared pointers are cleared before the models are deleted, so that nobody can reach a
  // freed model through them. The pictures go after the models that refer to them.
  roomModel = nullptr;
  tableModel = nullptr;
  cueStickModel = nullptr;
  delete loadedRoom;
  delete loadedTable;
  delete loadedStick;
  loadedRoom = nullptr;
  loadedTable = nullptr;
  loadedStick = nullptr;
  GraphicsDevice* d = graphicsDevice;
  auto release = [d](Texture*& t) {
    if (d && t) d->ReleaseImage(t);
    // Cleared even when there is no device to release to, so a second unload finds null and does
    // nothing.
    t = nullptr;
  };
  for (Texture*& t : stickTextures) release(t);
  release(ballNumbersTexture);
  for (Texture*& t : ballLightMaps) release(t);
  release(ballShadowTexture);
  if (d) d->FreeVertexBuffers();
}

void ResetSessionState() {
  ResetPlayView();
  PublishViewAxes();
  SetPhysicsConstants();
  ResetMatchFlags();
  matchFirstRack = 1;  // the one pause before the first rack
  switch (sessionKind) {
    case SessionNewMatch:
      // RestoreTableState below runs for every kind. A new match saves first, so that the restore
      // gives back its own state and not that of an earlier game.
      SaveTableState();
      break;
    case SessionContinue:
      // The score so far becomes the spots: at 3 games to 1 in a race to 5, the set-up reads race
      // 5 with spots 3 and 1.
      matchSetup.gameChoice = 0;
      matchSetup.raceLength = static_cast<std::uint16_t>(match.raceLength);
      matchSetup.playerSpot = static_cast<std::uint16_t>(match.gamesWon[0]);
      matchSetup.opponentSpot = static_cast<std::uint16_t>(match.gamesWon[1]);
      break;
    case SessionResumeInPlace:
      match.shooter = 0;
      break;
    case SessionResumeHeld:
      if (currentCareer) {
        matchSetup = currentCareer->setup;
        ReadSavedGame(currentCareer->heldGame);
      }
      match.shooter = 0;
      break;
    default: break;
  }
  RestoreTableState();
}

void ResetCueSettings() {
  // One step of the elevation slider, which shows cueElevation / 768. The cue distance below is
  // 2.0 in 16.16.
  match.cueElevation = 768;
  match.tipSide = 0;
  match.tipHeight = 0;
  match.cueDistance = 2 << 16;
  match.tipDepth = 4096;
}

void ResetPlayView() {
  // Three quarters of the way from the centre to the head end: with the small table, 0x200000 / 4
  // * 3 = 0x180000, or 24.0. The table size must be set by then.
  match.viewTarget = Vec3{0, 0, -((tableHalfLength / 4) * 3)};
  ResetViewFrame();
  UpdateViewOrientation();
  UpdateViewOrientation();
  NotifyShotSetting(5, &match.aimDirection, sizeof match.aimDirection);
  cueStickShown = 0;
  match.reservedShort = 2;
}

void ResetMatchFlags() {
  soundsMuted = 0;
  controlMode = 2;  // "Aim Mode"
  fullRedrawPending = 1;
  if (playCamera) playCamera->viewChanged = 1;
  ResetCueSettings();
}

void PrepareResumedGame() {
  for (int n = 0; n < kBallCount; ++n) {
    tableBalls[n].colour = ballColours[n].colour;
    tableBalls[n].stripe = ballColours[n].stripe;
  }
  // The undo copy's carried view words as a resumed game starts them: three
  // unit axes (2.30), then 0x20000000 twice and 11.0 (16.16).
  constexpr std::int32_t kOne = 0x40000000;
  // These words go into savedMatch, the copy from which instant replay also takes its cue
  // settings; the match in play is not changed.
  savedMatch.viewTarget = Vec3{0, 0, 0};
  savedMatch.reservedAxes[0] = Vec3{0, 0, -kOne};
  savedMatch.reservedAxes[1] = Vec3{-kOne, 0, 0};
  savedMatch.reservedAxes[2] = Vec3{0, -kOne, 0};
  savedMatch.reservedWords[0] = 0x20000000;
  savedMatch.reservedWords[1] = 0x20000000;
  savedMatch.reservedWords[2] = 0x00B00000;
  replayBlocked = 1;
}

void PlayMovie(int index) {
  const char* file = MovieFileName(index);
  if (!file) return;
  // Comes after the index check, so that an unknown index leaves the music playing, and before the
  // player is given the audio engine.
  StopMusic();
  MoviePlayer* player = new MoviePlayer();
  WCHAR path[260], name[32];
  WidenString(name, 32, file);
  FormatWide(path, 260, u"%s\\Movies\\%s", graphicsDevice ? graphicsDevice->baseFolder : u"", name);
  player->Init(graphicsDevice, audioEngine, inputSource);
  bool played = false;
  if (player->Open(path) == 0) {
    const int result = player->Play(0, player->frameCount);
    // Results 0 and -1 both count as played, but a movie without frames does not. The flag is used
    // for the log alone.
    played = player->frameCount > 0 && (result == 0 || result == -1);
    player->CloseFile();
  }
  delete player;
  LogLine("movie").Int("index", index).Str("file", file).Bool("played", played);
  RestartMusic(false);
}
