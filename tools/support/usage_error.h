// A bad command line, as every tool reports it: one line naming the fault,
// then the tool's usage line, and exit status 2. (Failures of the work itself,
// such as an unreadable file, exit 1.)
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

[[noreturn]] inline void UsageError(const char* tool, const std::string& fault, const char* usageLine) {
  std::fprintf(stderr, "%s: %s\nusage: %s\n", tool, fault.c_str(), usageLine);
  std::exit(2);
}
