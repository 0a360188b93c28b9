/*
 * Keeps registry keys and their DWORD values in memory, with a small JSON reader and writer to
 * load and save them. The Reg functions turn a root and subkey into one full path, find or add the
 * key, and give out a numbered handle that later calls turn back into the key. Peek and Poke reach
 * the same keys by path, without a handle. One mutex guards the keys and handles, and whatever
 * replaces or clears the keys must drop the handles as well, because a handle only records a
 * position.
 */
#include "platform/registry.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/strings.h"

namespace {

// The name keeps the spelling it was first stored with; later writes in another letter case change
// only the data.
struct Value {
  std::string name;
  DWORD data;
};

struct Key {
  std::string path;  // "HKEY_CURRENT_USER\..."
  std::vector<Value> values;
};

std::recursive_mutex lock;
std::vector<Key> keys;
// Open handles: index into keys + 1.
std::map<std::uintptr_t, std::size_t> handles;
// Never reset, so a handle from before a load or clear is not mistaken for a new one.
std::uintptr_t nextHandle = 0x1000;

// Compares byte by byte. The casts to unsigned char are needed because tolower is undefined for
// negative values, which bytes of non-ASCII text can be.
bool SameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// A null text becomes the empty string, so a null value name addresses the value whose name is
// empty.
std::string Utf8(const WCHAR* text) {
  char buffer[512];
  if (!text) return std::string();
  NarrowString(buffer, sizeof buffer, text);
  return buffer;
}

Key* FindKey(const std::string& path) {
  for (Key& k : keys)
    if (SameNoCase(k.path, path)) return &k;
  return nullptr;
}

// Null for an unknown or closed handle; callers turn that into ERROR_INVALID_HANDLE. The returned
// pointer holds only until a key is added, since growing the vector can move its elements.
Key* KeyOf(HKEY handle) {
  auto it = handles.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == handles.end() || it->second >= keys.size()) return nullptr;
  return &keys[it->second];
}

Value* FindValue(Key* key, const std::string& name) {
  for (Value& v : key->values)
    if (SameNoCase(v.name, name)) return &v;
  return nullptr;
}

// Stores the key's zero-based position rather than its address, which stays right when the vector
// grows. This relies on keys being appended and never removed singly. Opening a key twice gives
// two handles, each closed on its own.
HKEY NewHandle(const Key* key) {
  std::uintptr_t h = nextHandle++;
  handles[h] = static_cast<std::size_t>(key - keys.data());
  return reinterpret_cast<HKEY>(h);
}

// An empty result means a bad root or a null subkey. Trailing backslashes are dropped so that
// "ControlPanel\" and "ControlPanel" name the same key.
std::string FullPath(HKEY root, const WCHAR* subKey) {
  if (root != HKEY_CURRENT_USER || !subKey) return std::string();
  std::string path = "HKEY_CURRENT_USER\\" + Utf8(subKey);
  while (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

// ---- the file -------------------------------------------------------------

struct Parser {
  const std::string& text;
  std::size_t at = 0;
  std::string error;

  void Space() {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  }
  // Skips white space, then consumes the character only if it matches. A mismatch records no
  // error, so callers can use it to test for an optional comma or closing brace.
  bool Take(char c) {
    Space();
    if (at < text.size() && text[at] == c) {
      ++at;
      return true;
    }
    return false;
  }
  // Only the first failure is kept. The innermost reader reports first, so its exact reason and
  // position survive the broader messages added by its callers.
  bool Fail(const char* why) {
    if (error.empty()) error = std::string(why) + " at byte " + std::to_string(at);
    return false;
  }
  bool String(std::string* out) {
    Space();
    if (at >= text.size() || text[at] != '"') return Fail("a string expected");
    ++at;
    out->clear();
    while (at < text.size() && text[at] != '"') {
      char c = text[at++];
      if (c == '\\') {
        if (at >= text.size()) return Fail("an unfinished escape");
        char e = text[at++];
        if (e == '\\' || e == '"' || e == '/') c = e;
        else return Fail("an unsupported escape");
      } else if (static_cast<unsigned char>(c) < 0x20) {
        return Fail("a control character in a string");
      }
      out->push_back(c);
    }
    if (at >= text.size()) return Fail("an unfinished string");
    ++at;
    return true;
  }
  // Reads at most 11 digits, so the 64-bit sum cannot overflow before the range check. 4294967295
  // passes and 4294967296 fails; a twelfth digit, a fraction or an exponent is refused by looking
  // at the character after the digits. A minus sign leaves no digits read and fails too.
  bool Number(DWORD* out) {
    Space();
    std::uint64_t v = 0;
    std::size_t start = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && at - start < 11)
      v = v * 10 + static_cast<unsigned>(text[at++] - '0');
    if (at == start || v > 0xFFFFFFFFull ||
        (at < text.size() && (std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == '.' ||
                              text[at] == 'e' || text[at] == 'E')))
      return Fail("a whole number from 0 to 4294967295 expected");
    *out = static_cast<DWORD>(v);
    return true;
  }
};

// Fills out as it goes, so after a failure it may hold some of the keys. A comma must be followed
// by another entry: {"a": {},} fails because a string is expected before the last brace.
bool Parse(const std::string& text, std::vector<Key>* out, std::string* error) {
  Parser p{text, 0, std::string()};
  auto fail = [&](const char* why) {
    p.Fail(why);
    *error = p.error;
    return false;
  };
  if (!p.Take('{')) return fail("an object expected");
  if (!p.Take('}')) {
    do {
      Key key;
      if (!p.String(&key.path) || !p.Take(':') || !p.Take('{')) return fail("a key's object expected");
      if (!p.Take('}')) {
        do {
          Value v;
          if (!p.String(&v.name) || !p.Take(':') || !p.Number(&v.data)) return fail("a value expected");
          key.values.push_back(v);
        } while (p.Take(','));
        if (!p.Take('}')) return fail("'}' expected");
      }
      out->push_back(key);
    } while (p.Take(','));
    if (!p.Take('}')) return fail("'}' expected");
  }
  p.Space();
  if (p.at != text.size()) return fail("text after the object");
  return true;
}

// Escapes just the quote and the backslash, both of which the parser's String undoes.
void AppendQuoted(std::string& out, const std::string& s) {
  out += '"';
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

}  // namespace

LONG RegCreateKeyExW(HKEY root, const WCHAR* subKey, DWORD, WCHAR*, DWORD, DWORD, void*, HKEY* result,
                     DWORD* disposition) {
  std::lock_guard<std::recursive_mutex> hold(lock);
  const std::string path = FullPath(root, subKey);
  if (path.empty() || !result) return ERROR_INVALID_PARAMETER;
  Key* key = FindKey(path);
  // Must be decided before the key is added, as key is non-null in both cases afterwards.
  if (disposition) *disposition = key ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  if (!key) {
    keys.push_back(Key{path, {}});
    key = &keys.back();
  }
  *result = NewHandle(key);
  return ERROR_SUCCESS;
}

LONG RegOpenKeyExW(HKEY root, const WCHAR* subKey, DWORD, DWORD, HKEY* result) {
  std::lock_guard<std::recursive_mutex> hold(lock);
  const std::string path = FullPath(root, subKey);
  if (path.empty() || !result) return ERROR_INVALID_PARAMETER;
  Key* key = FindKey(path);
  if (!key) return ERROR_FILE_NOT_FOUND;
  *result = NewHandle(key);
  return ERROR_SUCCESS;
}

// With null data only the type and size are reported, which lets a caller ask for the size first.
// The type is filled in even when the buffer turns out too small.
LONG RegQueryValueExW(HKEY handle, const WCHAR* name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
  std::lock_guard<std::recursive_mutex> hold(lock);
  Key* key = KeyOf(handle);
  if (!key) return ERROR_INVALID_HANDLE;
  Value* v = FindValue(key, Utf8(name));
  if (!v) return ERROR_FILE_NOT_FOUND;
  if (type) *type = REG_DWORD;
  if (data) {
    if (!size || *size < 4) {
      if (size) *size = 4;
      return ERROR_MORE_DATA;
    }
    // Lowest byte first, whatever the host's byte order: 60000 is 0xEA60 and comes out as 60 EA 00
    // 00.
    for (int i = 0; i < 4; ++i) data[i] = static_cast<BYTE>(v->data >> (8 * i));
  }
  if (size) *size = 4;
  return ERROR_SUCCESS;
}

LONG RegSetValueExW(HKEY handle, const WCHAR* name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  std::lock_guard<std::recursive_mutex> hold(lock);
  Key* key = KeyOf(handle);
  if (!key) return ERROR_INVALID_HANDLE;
  if (type != REG_DWORD || size != 4 || !data) return ERROR_INVALID_PARAMETER;
  // The inverse of the query's byte order. The top byte is widened to DWORD first, because
  // shifting a promoted int by 24 could run into its sign bit.
  const DWORD value = data[0] | data[1] << 8 | data[2] << 16 | static_cast<DWORD>(data[3]) << 24;
  const std::string n = Utf8(name);
  if (Value* v = FindValue(key, n)) v->data = value;
  else key->values.push_back(Value{n, value});
  return ERROR_SUCCESS;
}

LONG RegDeleteValueW(HKEY handle, const WCHAR* name) {
  std::lock_guard<std::recursive_mutex> hold(lock);
  Key* key = KeyOf(handle);
  if (!key) return ERROR_INVALID_HANDLE;
  const std::string n = Utf8(name);
  for (auto it = key->values.begin(); it != key->values.end(); ++it) {
    if (!SameNoCase(it->name, n)) continue;
    // Erasing invalidates the iterator, so the loop has to end here.
    key->values.erase(it);
    return ERROR_SUCCESS;
  }
  return ERROR_FILE_NOT_FOUND;
}

LONG RegCloseKey(HKEY handle) {
  std::lock_guard<std::recursive_mutex> hold(lock);
  return handles.erase(reinterpret_cast<std::uintptr_t>(handle)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// The text is parsed into a separate list first, so a malformed file leaves the current keys and
// open handles as they were. After a successful load, earlier handles are invalid and keys must be
// opened again.
bool RegistryLoadFile(const std::string& path, std::string* error) {
  std::lock_guard<std::recursive_mutex> hold(lock);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    keys.clear();
    handles.clear();
    return true;  // a new registry file
  }
  std::string text;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() < (1u << 20)) text.append(buffer, n);
  std::fclose(f);
  std::vector<Key> loaded;
  std::string why;
  if (!Parse(text, &loaded, &why)) {
    if (error) *error = why;
    return false;
  }
  keys = loaded;
  handles.clear();
  return true;
}

// Entries are written in stored order, one key to a line, in the form Parse accepts. The old file
// stays in place until the new one is completely written and closed.
bool RegistrySaveFile(const std::string& path) {
  std::lock_guard<std::recursive_mutex> hold(lock);
  std::string text = "{";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    text += i ? ",\n  " : "\n  ";
    AppendQuoted(text, keys[i].path);
    text += ": {";
    for (std::size_t j = 0; j < keys[i].values.size(); ++j) {
      if (j) text += ", ";
      AppendQuoted(text, keys[i].values[j].name);
      text += ": " + std::to_string(keys[i].values[j].data);
    }
    text += "}";
  }
  text += keys.empty() ? "}\n" : "\n}\n";
  const std::string temporary = path + ".new";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose comes first in the expression so the file is closed even after a short write; it can
  // also report a failure from flushing the last data.
  ok = std::fclose(f) == 0 && ok;
  if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

// The key is appended as given, without the trimming FullPath does, so it should not end in a
// backslash. A null value pointer just tests whether the value exists.
bool RegistryPeek(const char* key, const char* name, DWORD* value) {
  std::lock_guard<std::recursive_mutex> hold(lock);
  Key* k = FindKey(std::string("HKEY_CURRENT_USER\\") + key);
  if (!k) return false;
  Value* v = FindValue(k, name);
  if (!v) return false;
  if (value) *value = v->data;
  return true;
}

// Creates the key and the value when either is absent, and otherwise overwrites the data in place.
// Open handles stay valid, since a new key goes at the end.
void RegistryPoke(const char* key, const char* name, DWORD value) {
  std::lock_guard<std::recursive_mutex> hold(lock);
  const std::string path = std::string("HKEY_CURRENT_USER\\") + key;
  Key* k = FindKey(path);
  if (!k) {
    keys.push_back(Key{path, {}});
    k = &keys.back();
  }
  if (Value* v = FindValue(k, name)) v->data = value;
  else k->values.push_back(Value{name, value});
}

void RegistryClear() {
  std::lock_guard<std::recursive_mutex> hold(lock);
  keys.clear();
  handles.clear();
}
