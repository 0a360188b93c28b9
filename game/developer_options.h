// The developer options of the executable: a match from a set-up given on the
// command line, or one movie, in place of the splash pictures and the menus.
//
//   --match game=eight|nine|ten|six|rotation|straight,mode=practice|two|computer,
//           hall=0-5,race=N,level=1-14,seed=N   (any subset, in any order)
//   --movie N   (0-7)
#pragma once

#include <string>

// Parses the value of --match; false with a one-line reason.
bool ParseMatchOption(const std::string& text, std::string* error);
// Parses the value of --movie; false with a one-line reason.
bool ParseMovieOption(const std::string& text, std::string* error);
