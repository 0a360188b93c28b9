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

// A bad command line: "simcli: what", the command's usage line, status 2.
[[noreturn]] void Misused(const std::string& what);
// The usage line Misused prints (by default the list of commands).
void SetUsageLine(const std::string& line);

// A decimal integer within lo..hi, or Misused naming `what` and the range.
long long Integer(const std::string& s, const char* what, long long lo, long long hi);

// "--key value" pairs from argv[from] on; any key outside `allowed` is misuse.
using Options = std::map<std::string, std::string>;
Options ParseOptions(int argc, char** argv, int from, std::initializer_list<const char*> allowed);

// practice, straight, eight, nine, rotation, six, ten, indexed by game type.
extern const char* const kGameNames[7];

// Game names on the command line: the names above (also 8-ball, 9-ball,
// 6-ball, 10-ball or the number 0-6); -1 if none.
int GameFromName(const std::string& name);

// The referee's judgement as JSON members, each number beside its name:
// "verdict":3,"verdictName":"foul","reason":8,"reasonName":"noRail".
std::string VerdictJson(int verdict, int reason);
// The same in words for counts: "foul (3), noRail (8)".
std::string VerdictText(int verdict, int reason);

// The balls of a layout file as they are read: refuses (Fail) a ball listed
// twice, or one that overlaps a ball listed before it (centres less than two
// radii apart, beyond the rounding of printed positions).
class LayoutBalls {
 public:
  void Add(int ball, std::int32_t x, std::int32_t y);

 private:
  bool listed[16] = {};
  std::int32_t xs[16] = {};
  std::int32_t ys[16] = {};
};

// The game ball of the nine-ball family (9-Ball, 6-Ball, 10-Ball), else 0.
std::uint32_t GameBallMaskOf(int game);

}  // namespace simcli
