// The reference video encoder in its VP3-compatible mode, turned into the
// game's movie frames: each packet rewritten into the frame layout the game's
// decoder reads, the encoder's empty "unchanged" packets as inter frames that
// code nothing. Optionally the reference decoder's own pictures alongside.
// Build-time only (vp3enc and the content generator).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A picture: planar 4:2:0, rows top-down.
struct Vp3Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> y, cb, cr;
  void Resize(int w, int h);
};

class Vp3Encoder {
 public:
  Vp3Encoder() = default;
  ~Vp3Encoder();
  Vp3Encoder(const Vp3Encoder&) = delete;
  Vp3Encoder& operator=(const Vp3Encoder&) = delete;

  // Sizes are multiples of 16; quality 0-63; at most keyint frames between
  // key frames; 15 frames a second. With reference set, Encode also gives the
  // reference decoder's pictures.
  bool Open(int width, int height, int quality, int keyint, bool reference, std::string* error);
  // Encodes one picture (last: the final one) and appends its frame to
  // frames; with a reference decoder, its picture (Y, Cb, Cr planes) to
  // referencePictures.
  bool Encode(const Vp3Picture& picture, bool last, std::vector<std::vector<std::uint8_t>>* frames,
              std::vector<std::uint8_t>* referencePictures, std::string* error);

 private:
  struct State;
  State* state_ = nullptr;
};
