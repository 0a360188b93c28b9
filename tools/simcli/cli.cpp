#include "tools/simcli/cli.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "simulation/match_state.h"

namespace simcli {

void Fail(const std::string& what) {
  std::fprintf(stderr, "simcli: %s\n", what.c_str());
  std::exit(2);
}

long long Integer(const std::string& s, const char* what, long long lo, long long hi) {
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (s.empty() || *end != '\0' || errno != 0 || v < lo || v > hi) Fail(std::string("bad ") + what + " '" + s + "'");
  return v;
}

Options ParseOptions(int argc, char** argv, int from, std::initializer_list<const char*> allowed) {
  Options a;
  for (int i = from; i < argc; ++i) {
    const std::string k = argv[i];
    bool ok = false;
    for (const char* al : allowed) ok = ok || k == al;
    if (!ok) Fail("unknown option '" + k + "'");
    if (i + 1 >= argc) Fail("missing value for " + k);
    a[k] = argv[++i];
  }
  return a;
}

const char* const kGameNames[7] = {"practice", "straight", "eight", "nine", "rotation", "six", "ten"};

int GameFromName(const std::string& name) {
  static const char* const alt[7] = {"practice", "straight", "8-ball", "9-ball", "rotation", "6-ball", "10-ball"};
  for (int i = 0; i < 7; ++i) {
    if (name == kGameNames[i] || name == alt[i]) return i;
  }
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '6') return name[0] - '0';
  return -1;
}

std::uint32_t GameBallMaskOf(int game) {
  switch (game) {
    case GameNineBall: return 0x0040;
    case GameSixBall: return 0x0200;
    case GameTenBall: return 0x0020;
    default: return 0;
  }
}

}  // namespace simcli
