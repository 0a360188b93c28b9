/*
 * Copies, compares and converts NUL-terminated strings of 16-bit and 8-bit units, one unit at a
 * time and without any state. The bounded copy keeps a cut-off prefix when the text is too long,
 * while the bounded conversions leave an empty string.
 */
#include "platform/strings.h"

namespace {

inline unsigned FoldCase(unsigned c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

}  // namespace

std::size_t WideLength(const WCHAR* s) {
  std::size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

WCHAR* WideCopy(WCHAR* destination, const WCHAR* source) {
  std::size_t i = 0;
  do {
    destination[i] = source[i];
  } while (source[i++] != 0);
  return destination;
}

// With capacity 4, "abc" fits and gives true; "abcd" is cut to "abc" and gives false.
bool WideCopyBounded(WCHAR* destination, std::size_t capacity, const WCHAR* source) {
  if (capacity == 0) return false;
  std::size_t i = 0;
  for (; i + 1 < capacity && source[i] != 0; ++i) destination[i] = source[i];
  destination[i] = 0;
  return source[i] == 0;
}

int WideCompare(const WCHAR* a, const WCHAR* b) {
  for (std::size_t i = 0;; ++i) {
    unsigned ca = a[i], cb = b[i];
    // A string that is a prefix of the other sorts first, since its terminator is below any other
    // unit.
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

int WideCompareNoCase(const WCHAR* a, const WCHAR* b) {
  for (std::size_t i = 0;; ++i) {
    unsigned ca = FoldCase(a[i]), cb = FoldCase(b[i]);
    // Folding to lower case also settles the order against the signs between the cases: '_' (0x5F)
    // sorts before 'Z', which is compared as 'z' (0x7A).
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

int NarrowCompareNoCase(const char* a, const char* b, std::size_t limit) {
  for (std::size_t i = 0; i < limit; ++i) {
    // Going through unsigned char makes bytes from 0x80 up sort above ASCII, whether or not the
    // host's char is signed.
    unsigned ca = FoldCase(static_cast<unsigned char>(a[i]));
    unsigned cb = FoldCase(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
  return 0;
}

void NarrowString(char* destination, const WCHAR* source) {
  std::size_t i = 0;
  do {
    destination[i] = static_cast<char>(source[i] & 0xFF);
  } while (source[i++] != 0);
}

bool NarrowString(char* destination, std::size_t capacity, const WCHAR* source) {
  for (std::size_t i = 0; i < capacity; ++i) {
    destination[i] = static_cast<char>(source[i] & 0xFF);
    if (source[i] == 0) return true;
  }
  // By now the buffer is full and has no terminator, so it is emptied rather than left to be read
  // past its end.
  if (capacity > 0) destination[0] = 0;
  return false;
}

void WidenString(WCHAR* destination, const char* source) {
  std::size_t i = 0;
  do {
    // The cast to signed char fixes the sign extension whatever the host's char is. 0xE9 becomes
    // 0xFFE9, and NarrowString's mask turns that back into 0xE9.
    destination[i] = static_cast<WCHAR>(static_cast<WORD>(static_cast<SHORT>(static_cast<signed char>(source[i]))));
  } while (source[i++] != 0);
}

bool WidenString(WCHAR* destination, std::size_t capacity, const char* source) {
  for (std::size_t i = 0; i < capacity; ++i) {
    destination[i] = static_cast<WCHAR>(static_cast<WORD>(static_cast<SHORT>(static_cast<signed char>(source[i]))));
    if (source[i] == 0) return true;
  }
  if (capacity > 0) destination[0] = 0;
  return false;
}
