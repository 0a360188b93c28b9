/*
 * Expands a format string into the caller's 16-bit buffer, one conversion at a time. FormatWideV
 * walks the format once and reads flags, width, precision and size letters, in that order, into a
 * Conversion; the letter then picks the argument's type and the Emit function that lays it out.
 * Output goes through a Sink, which drops what does not fit but remembers that it did, so a result
 * that is too long is still terminated and is reported as -1.
 */
#include "platform/wide_format.h"

#include <cstdint>

namespace {

// Output cursor that never writes past capacity - 1 and remembers overflow.
struct Sink {
  WCHAR* out;
  std::size_t capacity;
  std::size_t length = 0;
  bool overflow = false;

  // Testing length + 1 < capacity, not length < capacity - 1, keeps a capacity of 0 from wrapping
  // round to a huge limit. A capacity of 4 takes three units and leaves the fourth for the
  // terminator.
  void Put(WCHAR c) {
    if (length + 1 < capacity) {
      out[length++] = c;
    } else {
      overflow = true;
    }
  }
  void Repeat(WCHAR c, int n) {
    for (int i = 0; i < n; ++i) Put(c);
  }
};

struct Conversion {
  bool left = false;
  bool zero = false;
  int width = 0;
  // -1 means no precision was given; 0 is a real precision, which empties strings and the number
  // 0.
  int precision = -1;
};

// Lays out one field: prefix (sign), digits or text, padded to the width.
void EmitField(Sink& sink, const Conversion& conv, const WCHAR* prefix, int prefixLength, const WCHAR* body,
               int bodyLength, int minimumDigits, bool numeric) {
  // For -42, %06d has total 3 and pad 3 and gives "-00042"; %6.4d has two leading zeros and pad 1
  // and gives " -0042". The sign goes before zeros but after spaces.
  int leadingZeros = minimumDigits > bodyLength ? minimumDigits - bodyLength : 0;
  int total = prefixLength + leadingZeros + bodyLength;
  int pad = conv.width > total ? conv.width - total : 0;
  bool zeroPad = numeric && conv.zero && !conv.left && conv.precision < 0;
  if (!conv.left && !zeroPad) sink.Repeat(u' ', pad);
  for (int i = 0; i < prefixLength; ++i) sink.Put(prefix[i]);
  if (zeroPad) sink.Repeat(u'0', pad);
  sink.Repeat(u'0', leadingZeros);
  for (int i = 0; i < bodyLength; ++i) sink.Put(body[i]);
  if (conv.left) sink.Repeat(u' ', pad);
}

void EmitNumber(Sink& sink, const Conversion& conv, bool negative, std::uint32_t magnitude, unsigned base, bool upper) {
  // Sixteen units suffice: 32 bits need at most 10 decimal or 8 hexadecimal digits. They come out
  // lowest first and are turned round into body.
  WCHAR digits[16];
  int n = 0;
  const char* symbols = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  // A precision of 0 prints nothing for the value 0, as the C formatters do.
  if (!(magnitude == 0 && conv.precision == 0)) {
    do {
      digits[n++] = static_cast<WCHAR>(symbols[magnitude % base]);
      magnitude /= base;
    } while (magnitude != 0);
  }
  WCHAR body[16];
  for (int i = 0; i < n; ++i) body[i] = digits[n - 1 - i];
  const WCHAR minus[1] = {u'-'};
  EmitField(sink, conv, minus, negative ? 1 : 0, body, n, conv.precision, true);
}

template <typename Char>
void EmitString(Sink& sink, const Conversion& conv, const Char* s) {
  static const char nullText[] = "(null)";
  int length = 0;
  if (s == nullptr) {
    length = 6;
    // A precision of 3 prints "(nu".
    if (conv.precision >= 0 && conv.precision < length) length = conv.precision;
    WCHAR body[6];
    for (int i = 0; i < length; ++i) body[i] = static_cast<WCHAR>(nullText[i]);
    EmitField(sink, conv, nullptr, 0, body, length, 0, false);
    return;
  }
  while (s[length] != 0 && (conv.precision < 0 || length < conv.precision)) ++length;
  int pad = conv.width > length ? conv.width - length : 0;
  if (!conv.left) sink.Repeat(u' ', pad);
  for (int i = 0; i < length; ++i) {
    if constexpr (sizeof(Char) == 1) {
      // Narrow text is taken byte for byte, as the handset's own code page
      // would map plain ASCII.
      sink.Put(static_cast<WCHAR>(static_cast<unsigned char>(s[i])));
    } else {
      sink.Put(s[i]);
    }
  }
  if (conv.left) sink.Repeat(u' ', pad);
}

}  // namespace

int FormatWideV(WCHAR* destination, std::size_t capacity, const WCHAR* format, std::va_list args) {
  Sink sink{destination, capacity};
  for (const WCHAR* p = format; *p != 0; ++p) {
    if (*p != u'%') {
      sink.Put(*p);
      continue;
    }
    ++p;
    if (*p == 0) break;
    if (*p == u'%') {
      sink.Put(u'%');
      continue;
    }
    Conversion conv;
    for (;; ++p) {
      if (*p == u'-') {
        conv.left = true;
      } else if (*p == u'0') {
        conv.zero = true;
      } else {
        break;
      }
    }
    if (*p == u'*') {
      int w = va_arg(args, int);
      if (w < 0) {
        conv.left = true;
        // INT32_MIN has no positive counterpart in an int, so it becomes width 0.
        w = w == INT32_MIN ? 0 : -w;
      }
      conv.width = w;
      ++p;
    } else {
      while (*p >= u'0' && *p <= u'9') {
        // The cap keeps the product inside an int: 99999 may still grow to 999999, and further
        // digits are consumed but ignored.
        if (conv.width < 100000) conv.width = conv.width * 10 + (*p - u'0');
        ++p;
      }
    }
    if (*p == u'.') {
      ++p;
      conv.precision = 0;
      if (*p == u'*') {
        int v = va_arg(args, int);
        conv.precision = v < 0 ? -1 : v;
        ++p;
      } else {
        while (*p >= u'0' && *p <= u'9') {
          if (conv.precision < 100000) conv.precision = conv.precision * 10 + (*p - u'0');
          ++p;
        }
      }
    }
    // Size letters: h and l choose narrow or wide for s and c; on numbers
    // they change nothing (every integer argument is 32-bit).
    int size = 0;  // 0 none, 'h', 'l'
    while (*p == u'h' || *p == u'l') {
      size = *p;
      ++p;
    }
    WCHAR conversion = *p;
    if (conversion == 0) break;
    switch (conversion) {
      case u'd':
      case u'i': {
        std::int32_t v = va_arg(args, std::int32_t);
        bool negative = v < 0;
        // Subtracting in unsigned arithmetic also holds for INT32_MIN, whose magnitude 2147483648
        // does not fit an int32.
        std::uint32_t magnitude = negative ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
        EmitNumber(sink, conv, negative, magnitude, 10, false);
        break;
      }
      case u'u':
        EmitNumber(sink, conv, false, va_arg(args, std::uint32_t), 10, false);
        break;
      case u'x':
        EmitNumber(sink, conv, false, va_arg(args, std::uint32_t), 16, false);
        break;
      case u'X':
        EmitNumber(sink, conv, false, va_arg(args, std::uint32_t), 16, true);
        break;
      case u's':
      case u'S': {
        bool wide = size == 'l' || (size == 0 && conversion == u's');
        if (wide) {
          EmitString(sink, conv, va_arg(args, const WCHAR*));
        } else {
          EmitString(sink, conv, va_arg(args, const char*));
        }
        break;
      }
      case u'c':
      case u'C': {
        int v = va_arg(args, int);
        bool wide = size == 'l' || (size == 0 && conversion == u'c');
        // A negative narrow character such as -23 arrives sign-extended; the mask leaves 0xE9.
        WCHAR c = wide ? static_cast<WCHAR>(v & 0xFFFF) : static_cast<WCHAR>(v & 0xFF);
        EmitField(sink, conv, nullptr, 0, &c, 1, 0, false);
        break;
      }
      default:
        // Only the letter is copied, so %5q gives "q", and no argument is taken for the letter
        // itself.
        sink.Put(conversion);
        break;
    }
  }
  // Put keeps length below capacity, so this index is in range. With capacity 0 nothing is
  // written, not even the terminator, and the result is -1 even for empty text.
  if (capacity > 0) destination[sink.length] = 0;
  if (sink.overflow || capacity == 0) return -1;
  return static_cast<int>(sink.length);
}

int FormatWide(WCHAR* destination, std::size_t capacity, const WCHAR* format, ...) {
  std::va_list args;
  va_start(args, format);
  int n = FormatWideV(destination, capacity, format, args);
  va_end(args);
  return n;
}
