// The movies of the Movies folder: moving title cards (192 x 144, VP3 at 15
// frames a second through the reference encoder) with an MP3 soundtrack, in
// an AVI file with an index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MovieRecipe {
  const char* file;     // "HawgPenM.avi"
  const char* title;
  const char* caption;
  std::uint32_t tint;   // 0xRRGGBB
  double seconds;       // 2-4
};

// The seven movies the screens play (indices 0-6 of the game's movie table).
const std::vector<MovieRecipe>& GameMovies();

constexpr int kMovieWidth = 192;
constexpr int kMovieHeight = 144;
constexpr int kMovieRate = 15;

// The whole file for movie `index` of GameMovies(); false with a reason.
bool BuildMovie(int index, std::vector<std::uint8_t>* file, std::string* error);
