// Plays one movie full screen: frames at the file's rate straight into the
// display memory (frames that come too late are decoded but not shown), the
// MP3 soundtrack through the audio engine, until the movie ends or a key is
// pressed. One player per movie: Init, Open, Play, CloseFile, delete.
#pragma once

#include "engine/io/file_stream.h"
#include "platform/types.h"

class AudioEngine;
class AviDemuxer;
class GraphicsDevice;
class InputEventSource;
class Mp3Stream;
class VideoDecoder;

// A frame whose decode starts later than this after its due time is not shown.
constexpr LONG kMovieLateMs = 51;
// Behind its due time by more than this many frames, the player takes the
// next frame as due at once.
constexpr LONG kMovieResyncFrames = 2;
// Slowest frame rate the player paces at: a lower rate in a file is taken as this.
constexpr float kMovieMinFps = 1.0f;

class MoviePlayer {
 public:
  MoviePlayer();
  ~MoviePlayer();
  MoviePlayer(const MoviePlayer&) = delete;
  MoviePlayer& operator=(const MoviePlayer&) = delete;

  int Init(GraphicsDevice* graphics, AudioEngine* audio, InputEventSource* events);
  // 0, or -1 when the file does not open or is not a movie.
  int Open(const WCHAR* path);
  // 0 after a key ended the movie, -1 when first is not below last, else the
  // failed frame read's result (-1 at the end of the movie).
  int Play(LONG first, LONG last);
  int CloseFile();

  FileStream* stream;
  LONG width;
  LONG height;
  LONG frameCount;
  BYTE savedMute;
  DWORD savedVolume;
  AviDemuxer* demuxer;
  GraphicsDevice* device;
  AudioEngine* mixer;
  InputEventSource* eventSource;
  VideoDecoder* decoder;
  Mp3Stream* soundtrack;

 private:
  // Clears the display memory itself, leaving the back buffer as draw target.
  void ClearDisplay();
  void SelectBackBuffer();
  // The volume and mute flag as Init found them.
  void RestoreAudio();
};
