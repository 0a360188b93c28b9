/*
 * Turns a recipe into a finished AVI. Each frame is drawn as packed pixels, converted to colour
 * planes and encoded, and then a jingle of the same length is encoded and shared out among the
 * frames. The frame count worked out from the recipe's seconds drives both loops, so pictures and
 * sound slices match one for one. The caller's file is assigned only after every step has
 * succeeded, so a failure leaves it as it was.
 */
#include "tools/content/movie_content.h"

#include <algorithm>
#include <cmath>

#include "tests/media/avi/avi_builder.h"
#include "tools/content/music_content.h"
#include "tools/content/title_cards.h"
#include "tools/vp3enc/vp3_encoder.h"

namespace {

// 0xAARRGGBB pixels to 4:2:0 planes (studio-range BT.601; chroma from the
// average of each 2 x 2 block).
void ToYuv(const std::vector<std::uint32_t>& argb, Vp3Picture* pic) {
  const int w = pic->width, h = pic->height;
  auto channel = [](std::uint32_t p, int shift) { return static_cast<double>((p >> shift) & 0xFF); };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = argb[static_cast<std::size_t>(y * w + x)];
      const double r = channel(p, 16), g = channel(p, 8), b = channel(p, 0);
      // The three weights add up to 219, so black gives 16 and white 235. The result cannot leave
      // the byte range, which is why luma needs no clamp.
      pic->y[static_cast<std::size_t>(y * w + x)] =
          static_cast<std::uint8_t>(std::lround(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255));
    }
  // One chroma sample covers two columns and two rows, so width and height must be even for the
  // halved planes to cover the whole picture.
  for (int y = 0; y < h / 2; ++y)
    for (int x = 0; x < w / 2; ++x) {
      double r = 0, g = 0, b = 0;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const std::uint32_t p = argb[static_cast<std::size_t>((2 * y + dy) * w + 2 * x + dx)];
          r += channel(p, 16) / 4;
          g += channel(p, 8) / 4;
          b += channel(p, 0) / 4;
        }
      // The weights of each chroma line cancel out for greys: r = g = b gives exactly 128. Pure
      // blue gives cb = 240.
      const double cb = 128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255;
      const double cr = 128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255;
      pic->cb[static_cast<std::size_t>(y * (w / 2) + x)] = static_cast<std::uint8_t>(std::clamp(std::lround(cb), 0L, 255L));
      pic->cr[static_cast<std::size_t>(y * (w / 2) + x)] = static_cast<std::uint8_t>(std::clamp(std::lround(cr), 0L, 255L));
    }
}

}  // namespace

const std::vector<MovieRecipe>& GameMovies() {
  static const std::vector<MovieRecipe> movies = {
      {"FMIntroM.avi", "Feltmoor", "Your career starts in the Garage", 0x2E8B57, 4.0},
      {"HawgPenM.avi", "Hawg Pen", "A new hall is open", 0xB5651D, 3.0},
      {"PitStopM.avi", "Pit Stop", "A new hall is open", 0xC0392B, 3.0},
      {"DeepPocketsM.avi", "Deep Pockets", "A new hall is open", 0x2A52BE, 3.0},
      {"HardTimesM.avi", "Hard Times", "A new hall is open", 0x7D5BA6, 3.0},
      {"BeachHouseM.avi", "Beach House", "A new hall is open", 0x20B2AA, 3.0},
      {"WinM.avi", "Champion", "Every boss beaten", 0xE6B422, 3.0},
  };
  return movies;
}

bool BuildMovie(int index, std::vector<std::uint8_t>* file, std::string* error) {
  // at() throws on an index outside the table instead of returning false.
  const MovieRecipe& recipe = GameMovies().at(static_cast<std::size_t>(index));
  // 3.0 seconds give 45 frames and 4.0 give 60.
  const int frames = static_cast<int>(std::lround(recipe.seconds * kMovieRate));
  Vp3Encoder encoder;
  if (!encoder.Open(kMovieWidth, kMovieHeight, 32, 30, false, error)) return false;
  avi_builder::Movie movie;
  movie.width = kMovieWidth;
  movie.height = kMovieHeight;
  movie.rate = kMovieRate;
  movie.channels = 1;
  Vp3Picture picture;
  picture.Resize(kMovieWidth, kMovieHeight);
  std::vector<std::uint32_t> argb;
  for (int f = 0; f < frames; ++f) {
    DrawTitleCard(recipe.title, recipe.caption, recipe.tint, f, frames, kMovieWidth, kMovieHeight, &argb);
    ToYuv(argb, &picture);
    if (!encoder.Encode(picture, f == frames - 1, &movie.frames, nullptr, error)) return false;
    // A key frame's first bit is 0.
    movie.keys.push_back(!movie.frames.back().empty() && (movie.frames.back()[0] & 0x80) == 0);
  }
  std::vector<std::uint8_t> soundtrack;
  if (!EncodeMp3(SynthesiseJingle(index, recipe.seconds), 32, &soundtrack, error)) return false;
  // The soundtrack in one chunk per frame, cut evenly.
  for (int f = 0; f < frames; ++f) {
    // Multiplying before dividing makes each slice end where the next begins, with the last ending
    // at the full size. 1000 bytes over 45 frames give 0-22, 22-44 and finally 977-1000. A cut may
    // fall inside an MP3 frame.
    const std::size_t from = soundtrack.size() * static_cast<std::size_t>(f) / static_cast<std::size_t>(frames);
    const std::size_t to = soundtrack.size() * static_cast<std::size_t>(f + 1) / static_cast<std::size_t>(frames);
    movie.audio.emplace_back(soundtrack.begin() + static_cast<std::ptrdiff_t>(from),
                             soundtrack.begin() + static_cast<std::ptrdiff_t>(to));
  }
  *file = movie.Build();
  return true;
}
