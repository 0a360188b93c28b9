// The run log: one JSON object a line, written as things happen, for tests and for
// anyone who wants to see what the game did without reading pixels. Every line has
// "t" (milliseconds of the game's clock, read without moving it) and "event".
//
//   LogLine("screen").Int("id", 1000).Str("name", "MainMenuScreen");
//
// writes the line when the LogLine goes out of scope. Nothing is built or written
// while no log is open, so call sites cost next to nothing in normal play.
#pragma once

#include <cstddef>
#include <string>

#include "platform/types.h"

// Opens the log file (truncating it). False when it cannot be created.
bool OpenRunLog(const char* path);
void CloseRunLog();
bool RunLogActive();

// A JSON value built piece by piece, for arrays and nested objects in a line.
class JsonValue {
 public:
  static JsonValue Object();
  static JsonValue Array();

  // Members of an object (key given) or elements of an array (key nullptr).
  JsonValue& Int(const char* key, long long value);
  JsonValue& Bool(const char* key, bool value);
  JsonValue& Str(const char* key, const char* utf8);
  JsonValue& WStr(const char* key, const WCHAR* text);  // 16-bit text, written as UTF-8
  JsonValue& Ints(const char* key, const int* values, std::size_t count);
  JsonValue& Value(const char* key, const JsonValue& value);

  const std::string& Text();  // the closed value

 private:
  explicit JsonValue(char open);
  void Key(const char* key);
  std::string text_;
  char close_;
  bool first_ = true;
  bool closed_ = false;
};

class LogLine {
 public:
  explicit LogLine(const char* event);
  ~LogLine();
  LogLine(const LogLine&) = delete;
  LogLine& operator=(const LogLine&) = delete;

  LogLine& Int(const char* key, long long value);
  LogLine& Bool(const char* key, bool value);
  LogLine& Str(const char* key, const char* utf8);
  LogLine& WStr(const char* key, const WCHAR* text);
  LogLine& Ints(const char* key, const int* values, std::size_t count);
  LogLine& Value(const char* key, const JsonValue& value);

 private:
  bool active_;
  JsonValue body_;
};

// Appends text to out as a JSON string literal (quotes and escapes included).
void AppendJsonString(std::string& out, const char* utf8);
void AppendJsonWideString(std::string& out, const WCHAR* text);
