// A small JSON reader for simcli's layout and stroke files.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace simcli {

// One parsed value. kind tells which of the other members counts; the rest keep their defaults.
struct Json {
  enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<Json> items;
  std::map<std::string, Json> fields;

  // The pointer leads into this object's own map, so it lasts no longer than the Json. A value
  // that is not an object has no fields and yields nullptr.
  const Json* Find(const std::string& key) const {
    auto it = fields.find(key);
    return it == fields.end() ? nullptr : &it->second;
  }
};

// Recursive descent over one string with a single cursor, p_. The text is held by reference and
// must outlive the reader.
class JsonReader {
 public:
  explicit JsonReader(const std::string& s) : s_(s) {}
  Json Parse() {
    Json v = Value(0);
    Space();
    if (p_ != s_.size()) Fail("trailing characters");
    return v;
  }

 private:
  [[noreturn]] void Fail(const char* what) {
    throw std::runtime_error(std::string("bad JSON at byte ") + std::to_string(p_) + ": " + what);
  }
  void Space() {
    while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\n' || s_[p_] == '\r' || s_[p_] == '\t')) ++p_;
  }
  // Skips white space even when c does not follow, so a failed Eat may still move the cursor.
  bool Eat(char c) {
    Space();
    if (p_ < s_.size() && s_[p_] == c) {
      ++p_;
      return true;
    }
    return false;
  }
  Json Value(int depth) {
    // Bounds the recursion, so deeply nested input ends in an error instead of exhausting the
    // stack.
    if (depth > 64) Fail("nested too deeply");
    Space();
    if (p_ >= s_.size()) Fail("unexpected end");
    Json v;
    const char c = s_[p_];
    if (c == '{') {
      ++p_;
      v.kind = Json::Object;
      if (Eat('}')) return v;
      do {
        Space();
        if (p_ >= s_.size() || s_[p_] != '"') Fail("expected a key");
        std::string key = Str();
        if (!Eat(':')) Fail("expected ':'");
        // A repeated key replaces the earlier value.
        v.fields[key] = Value(depth + 1);
      } while (Eat(','));
      if (!Eat('}')) Fail("expected '}'");
    } else if (c == '[') {
      ++p_;
      v.kind = Json::Array;
      if (Eat(']')) return v;
      do {
        v.items.push_back(Value(depth + 1));
      } while (Eat(','));
      if (!Eat(']')) Fail("expected ']'");
    } else if (c == '"') {
      v.kind = Json::String;
      v.text = Str();
    } else if (s_.compare(p_, 4, "true") == 0) {
      p_ += 4;
      v.kind = Json::Bool;
      v.boolean = true;
    } else if (s_.compare(p_, 5, "false") == 0) {
      p_ += 5;
      v.kind = Json::Bool;
    } else if (s_.compare(p_, 4, "null") == 0) {
      // Nothing to store: a fresh Json is already Null.
      p_ += 4;
    } else {
      const std::size_t start = p_;
      while (p_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[p_])) || s_[p_] == '-' || s_[p_] == '+' ||
                                s_[p_] == '.' || s_[p_] == 'e' || s_[p_] == 'E'))
        ++p_;
      if (start == p_) Fail("unexpected character");
      v.kind = Json::Number;
      try {
        std::size_t used = 0;
        v.number = std::stod(s_.substr(start, p_ - start), &used);
        // The loop above gathers number characters in any order. For "1-2" stod uses one of three
        // characters, so the text is refused. This Fail throws a runtime_error, which the
        // logic_error handler below lets through.
        if (used != p_ - start) Fail("bad number");
      } catch (const std::logic_error&) {
        Fail("bad number");
      }
    }
    return v;
  }
  std::string Str() {
    ++p_;
    std::string out;
    while (p_ < s_.size() && s_[p_] != '"') {
      // The character after a backslash is copied without being tested, so an escaped quote does
      // not end the string.
      if (s_[p_] == '\\') {
        ++p_;
        if (p_ >= s_.size()) Fail("bad escape");
      }
      out += s_[p_++];
    }
    if (p_ >= s_.size()) Fail("unterminated string");
    ++p_;
    return out;
  }
  const std::string& s_;
  std::size_t p_ = 0;
};

}  // namespace simcli
