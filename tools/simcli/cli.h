// simcli's command-line plumbing, shared by its commands: failing with one
// line, integer arguments, "--key value" options, game names.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>

namespace simcli {

// Prints "simcli: what" and exits with status 2.
[[noreturn]] void Fail(const std::string& what);

// A decimal integer within lo..hi, or Fail naming `what`.
long long Integer(const std::string& s, const char* what, long long lo, long long hi);

// "--key value" pairs from argv[from] on; any key outside `allowed` fails.
using Options = std::map<std::string, std::string>;
Options ParseOptions(int argc, char** argv, int from, std::initializer_list<const char*> allowed);

// practice, straight, eight, nine, rotation, six, ten, indexed by game type.
extern const char* const kGameNames[7];

// Game names on the command line: the names above (also 8-ball, 9-ball,
// 6-ball, 10-ball or the number 0-6); -1 if none.
int GameFromName(const std::string& name);

// The game ball of the nine-ball family (9-Ball, 6-Ball, 10-Ball), else 0.
std::uint32_t GameBallMaskOf(int game);

}  // namespace simcli
