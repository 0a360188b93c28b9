/*
 * Feeds a file stream through a demuxer into a picture decoder and, for MP3 sound, a stream
 * registered with the audio engine. The player owns these four objects, while the device, engine
 * and event source are borrowed through Init, which must run before Open because Open passes the
 * first two on. Play blocks its caller: each pass shows the picture decoded one pass earlier,
 * reads and decodes the next, then waits until that one is due.
 */
#include "media/movie/movie_player.h"

#include <cstdlib>
#include <cstring>

#include "engine/audio/audio_engine.h"
#include "engine/graphics/graphics_device.h"
#include "engine/ui/input_event.h"
#include "media/avi/avi_demuxer.h"
#include "media/movie/video_decoder.h"
#include "media/mp3/mp3_stream.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace {

constexpr std::uint32_t kKeyDown = 0x100;
constexpr DWORD kMovieVolume = 0xDB94DB94u;

// Tick counts wrap; compare them by their difference.
LONG Since(DWORD now, DWORD then) { return static_cast<LONG>(now - then); }

}  // namespace

MoviePlayer::MoviePlayer()
    : stream(nullptr), width(0), height(0), frameCount(0), savedMute(0), savedVolume(0), demuxer(nullptr),
      device(nullptr), mixer(nullptr), eventSource(nullptr), decoder(nullptr), soundtrack(nullptr) {}

MoviePlayer::~MoviePlayer() {
  if (mixer) mixer->mute = savedMute;
  // The engine has to let go of the soundtrack before it is deleted, and the soundtrack reads
  // through the demuxer, so it goes first.
  if (soundtrack) {
    if (mixer) mixer->UnregisterStream(soundtrack);
    delete soundtrack;
    soundtrack = nullptr;
  }
  if (stream && stream->IsOpen()) stream->Close();
  delete stream;
  delete decoder;
  delete demuxer;
}

int MoviePlayer::Init(GraphicsDevice* graphics, AudioEngine* audio, InputEventSource* events) {
  device = graphics;
  mixer = audio;
  eventSource = events;
  if (mixer) {
    savedMute = mixer->mute;
    savedVolume = mixer->GetVolume();
  }
  return 0;
}

int MoviePlayer::Open(const WCHAR* path) {
  // A failed attempt counts too: the stream stays set, so a second Open also returns -1 and a
  // retry needs a new player.
  if (stream || !path) return -1;  // one movie per player
  stream = new FileStream();
  if (!stream->Open(path, GENERIC_READ, 0)) return -1;
  demuxer = new AviDemuxer();
  const int opened = demuxer->Open(stream);
  if (opened != 0) {
    stream->Close();
    return opened;
  }
  width = demuxer->Width();
  height = demuxer->Height();
  frameCount = demuxer->FrameCount();
  decoder = std::memcmp(demuxer->VideoHandler(), "vp31", 4) == 0 ? new Vp31Decoder() : new VideoDecoder();
  decoder->Init(device, width, height);
  // 0x55 is the WAVE format tag of MP3. A soundtrack is made only when there is a mixer, so Play
  // uses the mixer unchecked wherever soundtrack is set.
  if (demuxer->AudioFormat()->wFormatTag == 0x55 && mixer) {
    soundtrack = new Mp3Stream();
    soundtrack->Init();
    // A soundtrack without a decodable first frame gives the engine no
    // buffer size: the movie plays silently instead.
    if (soundtrack->AttachDemuxer(demuxer) != 0 || mixer->RegisterStream(soundtrack) != 0) {
      mixer->UnregisterStream(soundtrack);
      delete soundtrack;
      soundtrack = nullptr;
    }
  }
  return 0;
}

int MoviePlayer::CloseFile() {
  if (stream) stream->Close();
  return 0;
}

void MoviePlayer::SelectBackBuffer() {
  device->drawTarget = device->backBuffer;
  device->targetWidth = device->width;
  device->targetHeight = device->height;
  device->targetStride = device->width * 2;
  device->targetBitsPerPixel = device->bitsPerPixel;
}

void MoviePlayer::ClearDisplay() {
  device->BeginDraw();
  if (device->framePointer) {
    device->drawTarget = device->framePointer;
    device->targetWidth = device->width;
    device->targetHeight = device->height;
    device->targetStride = device->width * 2;
    device->targetBitsPerPixel = 16;
    device->Clear();
  }
  SelectBackBuffer();
  device->EndDraw();
}

int MoviePlayer::Play(LONG first, LONG last) {
  if (!demuxer || !decoder || !device) return -1;
  if (last == 0) last = frameCount;

  device->BeginDraw();
  device->Clear();
  device->Present();
  device->EndDraw();

  if (mixer) {
    // A volume of 0 keeps the movie silent: neither the mute flag nor the level is changed then.
    if (mixer->mute && mixer->volume != 0) mixer->mute = 0;
    if (mixer->volume != 0 && (mixer->volume & 0xFFFF) < 0xDB94) mixer->SetVolume(kMovieVolume);
  }
  if (soundtrack) mixer->StartStream(soundtrack);

  const MovieRect rect{0, 0, width, height};
  DWORD anchor = GetTickCount();
  LONG anchorFrame = 0;
  float fps = static_cast<float>(demuxer->FrameRate());
  // The negated comparison also catches a NaN rate, which would pass a plain "less than" test.
  if (!(fps >= kMovieMinFps)) fps = kMovieMinFps;
  // Due times count from an anchor in single precision; only the offset is
  // a float, so they stay exact to the millisecond however long the handset
  // has been running.
  auto due = [&anchor, &anchorFrame, fps](LONG k) {
    // Counting from the anchor keeps truncation from adding up: at 30 fps frames 1, 2 and 3 are
    // due after 33, 66 and 100 ms, where adding 33 each time would reach 99.
    return anchor + static_cast<DWORD>(static_cast<float>(k - anchorFrame) * 1000.0f / fps);
  };
  const LONG frameMs = static_cast<LONG>(1000.0f / fps);
  DWORD dueTime = due(1);

  BYTE* buffer = nullptr;
  DWORD size = demuxer->NextFrameSize();
  int result = demuxer->ReadFrame(&buffer);
  if (result != 0) {
    std::free(buffer);
    if (soundtrack) mixer->StopStream(soundtrack);
    RestoreAudio();
    return result;
  }
  if (size != 0) decoder->Decode(&rect, &rect, buffer, size);
  DWORD shownSize = size;

  LONG frame = first;
  bool late = false;
  result = -1;
  while (frame < last) {
    device->BeginDraw();
    if (shownSize != 0 && !late) decoder->Present(&rect, &rect, buffer, shownSize);
    late = false;
    size = demuxer->NextFrameSize();
    result = demuxer->ReadFrame(&buffer);
    // Reading runs one frame ahead of showing, so a three-frame movie played whole presents its
    // third picture in the third pass and then ends here.
    if (result != 0) {
      device->EndDraw();
      break;
    }
    if (size != 0) {
      // Measured before decoding: a frame due at 1000 is still shown when decoding starts at 1051,
      // but not at 1052. It is decoded either way, since later VP3 frames build on earlier ones.
      late = Since(GetTickCount(), dueTime) > kMovieLateMs;
      decoder->Decode(&rect, &rect, buffer, size);
    }
    // A dropped (empty) frame leaves the picture on the screen as it is.
    shownSize = size;
    const DWORD now = GetTickCount();
    InputEvent event{};
    if (eventSource) eventSource->GetNextEvent(&event);
    // The pass still finishes its wait; the increment below then moves frame past last, and the
    // loop ends with the successful read's 0.
    if (event.message == kKeyDown) frame = last;
    if (Since(now, dueTime) < 0)
      while (Since(GetTickCount(), dueTime) < 0) {
      }
    ++frame;
    dueTime = due(frame + 1);
    // Several frames behind (each pass takes longer than a frame), skipping
    // pictures would never catch up: the next frame is due now instead.
    const DWORD after = GetTickCount();
    // At 25 fps a frame lasts 40 ms, so this acts when more than 80 ms behind. Moving the anchor
    // to frame + 1 makes the frame after that due 40 ms from now.
    if (Since(after, dueTime) > kMovieResyncFrames * frameMs) {
      anchor = after;
      anchorFrame = frame + 1;
      dueTime = after;
    }
    SelectBackBuffer();
    device->EndDraw();
  }

  if (soundtrack) mixer->StopStream(soundtrack);
  std::free(buffer);
  RestoreAudio();
  ClearDisplay();
  return result;
}

void MoviePlayer::RestoreAudio() {
  if (!mixer) return;
  mixer->SetVolume(savedVolume);
  mixer->mute = savedMute;
}
