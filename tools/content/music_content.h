// The music and the movies' soundtracks: synthesised 16-bit mono PCM, encoded
// as MPEG-2 Layer III with the MP3 encoding library (build-time only). The
// files carry no tags and no header frame of their own, only audio frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kMusicRate = 22050;

// The menu and hall music: a loop of kMenuLoopSeconds whose end joins its start.
constexpr int kMenuLoopSeconds = 10;
std::vector<std::int16_t> SynthesiseMenuMusic();
// A short fanfare for movie `index` (its key rises with the index), seconds long.
std::vector<std::int16_t> SynthesiseJingle(int index, double seconds);

// Constant bit rate, mono, at kMusicRate; false with a reason.
bool EncodeMp3(const std::vector<std::int16_t>& pcm, int kbps, std::vector<std::uint8_t>* out, std::string* error);
