/*
 * Turns game events into JSON text and writes each finished line to one log file, held in a
 * file-scope pointer. A LogLine gathers its members in a JsonValue, whose text grows with each
 * call, and its destructor closes the object and writes it. The open file is what switches logging
 * on: without one, a LogLine adds nothing to its body. Wide text is joined into code points,
 * escaped and encoded as UTF-8, while UTF-8 text passes through with only its ASCII bytes escaped.
 */
#include "game/run_log.h"

#include <cstdio>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/headless/virtual_clock.h"

namespace {

std::FILE* logFile = nullptr;

// The clock's reading without moving it: the headless clock advances on every
// GetTickCount, and a log line must not change what the game measures.
DWORD PeekTime() {
  if (CurrentPlatformBackend() == PlatformBackend::Headless) return VirtualClockNow();
  return GetTickCount();
}

// Picks one to four UTF-8 bytes by the size of the code point. U+00E9 takes the second branch:
// 0xE9 >> 6 is 3, giving 0xC3, and the low six bits, 0x29, give 0xA9.
void AppendCodePoint(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Control characters, quotes and backslashes escaped; everything else as it is.
void AppendEscaped(std::string& out, unsigned cp) {
  switch (cp) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
  }
  if (cp < 0x20) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", cp);
    out += buffer;
    return;
  }
  AppendCodePoint(out, cp);
}

}  // namespace

bool OpenRunLog(const char* path) {
  // Closing first keeps a second open from leaking the earlier file; if fopen then fails, logging
  // stays off.
  CloseRunLog();
  logFile = std::fopen(path, "wb");
  return logFile != nullptr;
}

void CloseRunLog() {
  if (logFile != nullptr) std::fclose(logFile);
  logFile = nullptr;
}

bool RunLogActive() { return logFile != nullptr; }

void AppendJsonString(std::string& out, const char* utf8) {
  out += '"';
  if (utf8 != nullptr) {
    for (const char* p = utf8; *p != 0; ++p) {
      unsigned char c = static_cast<unsigned char>(*p);
      // Every byte of a multi-byte UTF-8 sequence is 0x80 or above, so escaping byte by byte
      // cannot cut into one.
      if (c < 0x80) {
        AppendEscaped(out, c);
      } else {
        out += static_cast<char>(c);  // already UTF-8
      }
    }
  }
  out += '"';
}

void AppendJsonWideString(std::string& out, const WCHAR* text) {
  out += '"';
  if (text != nullptr) {
    for (const WCHAR* p = text; *p != 0; ++p) {
      unsigned cp = *p;
      // At the last character p[1] is the terminator, which fails the test, so the look-ahead
      // stays inside the text. The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      if (cp >= 0xD800 && cp < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (p[1] - 0xDC00);
        ++p;
      } else if (cp >= 0xD800 && cp < 0xE000) {
        cp = 0xFFFD;  // a lone half of a pair
      }
      AppendEscaped(out, cp);
    }
  }
  out += '"';
}

JsonValue::JsonValue(char open) : text_(1, open), close_(open == '{' ? '}' : ']') {}

JsonValue JsonValue::Object() { return JsonValue('{'); }
JsonValue JsonValue::Array() { return JsonValue('['); }

// Runs before each value is appended, so commas fall only between entries; a null key leaves out
// the name, as array elements need.
void JsonValue::Key(const char* key) {
  if (!first_) text_ += ',';
  first_ = false;
  if (key != nullptr) {
    AppendJsonString(text_, key);
    text_ += ':';
  }
}

JsonValue& JsonValue::Int(const char* key, long long value) {
  Key(key);
  text_ += std::to_string(value);
  return *this;
}

JsonValue& JsonValue::Bool(const char* key, bool value) {
  Key(key);
  text_ += value ? "true" : "false";
  return *this;
}

JsonValue& JsonValue::Str(const char* key, const char* utf8) {
  Key(key);
  AppendJsonString(text_, utf8);
  return *this;
}

JsonValue& JsonValue::WStr(const char* key, const WCHAR* text) {
  Key(key);
  AppendJsonWideString(text_, text);
  return *this;
}

JsonValue& JsonValue::Ints(const char* key, const int* values, std::size_t count) {
  Key(key);
  text_ += '[';
  for (std::size_t i = 0; i < count; ++i) {
    if (i != 0) text_ += ',';
    text_ += std::to_string(values[i]);
  }
  text_ += ']';
  return *this;
}

JsonValue& JsonValue::Value(const char* key, const JsonValue& value) {
  Key(key);
  text_ += value.text_;
  // The bracket goes on the parent's copy, so a nested value that is still open stays open and can
  // be extended without changing this parent.
  if (!value.closed_) text_ += value.close_;
  return *this;
}

// Closes the value once, however often it is called. Add all members first: later ones would land
// after the closing bracket.
const std::string& JsonValue::Text() {
  if (!closed_) {
    text_ += close_;
    closed_ = true;
  }
  return text_;
}

// active_ is fixed here, so a log opened during this object's life never receives a line lacking
// "t" and "event".
LogLine::LogLine(const char* event) : active_(logFile != nullptr), body_(JsonValue::Object()) {
  if (!active_) return;
  body_.Int("t", static_cast<long long>(PeekTime()));
  body_.Str("event", event);
}

LogLine::~LogLine() {
  // The file is tested again because the log may have been closed since the constructor ran.
  if (!active_ || logFile == nullptr) return;
  const std::string& text = body_.Text();
  std::fwrite(text.data(), 1, text.size(), logFile);
  std::fputc('\n', logFile);
  // Flushing each line lets a reader follow along and keeps finished lines if the game then
  // crashes.
  std::fflush(logFile);
}

LogLine& LogLine::Int(const char* key, long long value) {
  if (active_) body_.Int(key, value);
  return *this;
}

LogLine& LogLine::Bool(const char* key, bool value) {
  if (active_) body_.Bool(key, value);
  return *this;
}

LogLine& LogLine::Str(const char* key, const char* utf8) {
  if (active_) body_.Str(key, utf8);
  return *this;
}

LogLine& LogLine::WStr(const char* key, const WCHAR* text) {
  if (active_) body_.WStr(key, text);
  return *this;
}

LogLine& LogLine::Ints(const char* key, const int* values, std::size_t count) {
  if (active_) body_.Ints(key, values, count);
  return *this;
}

LogLine& LogLine::Value(const char* key, const JsonValue& value) {
  if (active_) body_.Value(key, value);
  return *this;
}
