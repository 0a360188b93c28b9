// 16-bit text as the handset keeps it: every user-interface text and every path
// is a NUL-terminated string of WCHAR (char16_t) units. Names inside archives
// and data files are 8-bit; NarrowString and WidenString move between the two.
//
// These helpers are the handset runtime's string calls, written for 16-bit
// units. The host's wchar_t is 32-bit, so none of its wide functions is used.
// Letter case is folded for A-Z / a-z only, which is all the game's names use.
#pragma once

#include <cstddef>

#include "platform/types.h"

// Number of units before the terminator.
std::size_t WideLength(const WCHAR* s);

// Unbounded copy including the terminator (destination must be large enough).
WCHAR* WideCopy(WCHAR* destination, const WCHAR* source);

// Copies at most capacity - 1 units and always terminates (when capacity > 0).
// Returns false when the source did not fit whole.
bool WideCopyBounded(WCHAR* destination, std::size_t capacity, const WCHAR* source);

// Ordinal compare of 16-bit units: <0, 0, >0.
int WideCompare(const WCHAR* a, const WCHAR* b);

// Compare ignoring letter case (A-Z folded to a-z): <0, 0, >0.
int WideCompareNoCase(const WCHAR* a, const WCHAR* b);

// 8-bit compare ignoring letter case, looking at no more than limit bytes of
// either string (a name field without a terminator stops at its limit).
int NarrowCompareNoCase(const char* a, const char* b, std::size_t limit);

// Copies the low 8 bits of each unit, up to and including the terminator.
void NarrowString(char* destination, const WCHAR* source);

// As NarrowString, but writes at most capacity bytes. Returns false (with an
// empty destination) when the source with its terminator does not fit.
bool NarrowString(char* destination, std::size_t capacity, const WCHAR* source);

// Copies each byte as a sign-extended 16-bit unit (0x80-0xFF become
// 0xFF80-0xFFFF), up to and including the terminator.
void WidenString(WCHAR* destination, const char* source);

// As WidenString, but writes at most capacity units. Returns false (with an
// empty destination) when the source with its terminator does not fit.
bool WidenString(WCHAR* destination, std::size_t capacity, const char* source);
