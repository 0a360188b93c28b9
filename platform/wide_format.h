// The handset runtime's wide formatter, for 16-bit strings.
//
// Conversions: %s a wide string (const WCHAR*), %S a narrow string
// (const char*), %hs narrow and %ls wide whatever the letter, %c a wide
// character and %C a narrow one (both passed as int), %d signed, %u unsigned,
// %x / %X hexadecimal (32-bit arguments; an l size letter is accepted and
// changes nothing, as on the handset where long is 32-bit), %% a percent sign.
// Flags '-' (left-justify) and '0' (zero padding of numbers), a width given in
// digits or as '*', and a precision ('.' digits or '*') that limits strings and
// sets the minimum digit count of numbers. A null string prints "(null)". An
// unknown conversion letter is copied as it stands.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "platform/types.h"

// Writes at most capacity units including the terminator. Returns the number
// of units written before the terminator, or -1 when the result did not fit
// (the destination then holds as much as fitted, terminated).
int FormatWide(WCHAR* destination, std::size_t capacity, const WCHAR* format, ...);
int FormatWideV(WCHAR* destination, std::size_t capacity, const WCHAR* format, std::va_list args);
