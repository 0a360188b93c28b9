// Runs the feltmoor executable as a subprocess on the headless backend with a
// script, a fresh personal folder and a log, and reads back what it left: the
// exit code, the log's lines and the frames.
#pragma once

#include <png.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace run_support {

namespace fs = std::filesystem;

struct GameRun {
  int exitCode = -1;
  std::vector<std::string> log;  // one JSON object a line
  std::string stderrText;
  fs::path folder;               // the run's folder: home/, frames/, log.jsonl
};

inline std::string Quote(const std::string& s) { return "'" + s + "'"; }

inline std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteText(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// This process's folder of runs, removed when the tests end.
inline fs::path RunsFolder() {
  static const struct Folder {
    fs::path path = fs::temp_directory_path() / ("feltmoor_run_" + std::to_string(getpid()));
    ~Folder() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  } folder;
  return folder.path;
}

// A fresh folder under the temporary directory for one run.
inline fs::path FreshFolder(const std::string& name) {
  const fs::path dir = RunsFolder() / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

struct RunOptions {
  std::string name;
  std::string script;                     // the script's text (empty: no --script)
  std::vector<std::string> args;          // further options
  std::map<std::string, std::string> env; // further environment
  std::string content = FELTMOOR_CONTENT_DIR;
  bool frames = true;
  bool registry = false;        // run with FELTMOOR_REGISTRY=<folder>/registry.json
  std::string registryJson;     // its contents before the run (empty: no file)
};

inline RunOptions Options(const std::string& name) {
  RunOptions s;
  s.name = name;
  return s;
}

inline GameRun RunGame(const RunOptions& opts) {
  GameRun r;
  r.folder = FreshFolder(opts.name);
  std::string cmd = "env FELTMOOR_BACKEND=headless FELTMOOR_DATA=" + Quote(opts.content) +
                    " FELTMOOR_HOME=" + Quote((r.folder / "home").string()) + " ASAN_OPTIONS=detect_leaks=0";
  for (const auto& [k, v] : opts.env) cmd += " " + k + "=" + Quote(v);
  if (opts.registry) {
    if (!opts.registryJson.empty()) WriteText(r.folder / "registry.json", opts.registryJson);
    cmd += " FELTMOOR_REGISTRY=" + Quote((r.folder / "registry.json").string());
  }
  cmd += " " + Quote(FELTMOOR_PATH);
  if (!opts.script.empty()) {
    WriteText(r.folder / "script.txt", opts.script);
    cmd += " --script " + Quote((r.folder / "script.txt").string());
  }
  if (opts.frames) cmd += " --frames " + Quote((r.folder / "frames").string());
  cmd += " --log " + Quote((r.folder / "log.jsonl").string());
  for (const std::string& a : opts.args) cmd.append(" ").append(Quote(a));
  cmd += " 2>" + Quote((r.folder / "stderr.txt").string());
  const int status = std::system(cmd.c_str());
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::istringstream lines(ReadText(r.folder / "log.jsonl"));
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) r.log.push_back(line);
  r.stderrText = ReadText(r.folder / "stderr.txt");
  return r;
}

// The text of a string member ("event": "screen" gives screen), or "".
inline std::string Str(const std::string& line, const std::string& key) {
  const std::string k = "\"" + key + "\":\"";
  const auto at = line.find(k);
  if (at == std::string::npos) return "";
  const auto end = line.find('"', at + k.size());
  return line.substr(at + k.size(), end - at - k.size());
}

// A number member, or fallback.
inline long long Int(const std::string& line, const std::string& key, long long fallback = -1) {
  const std::string k = "\"" + key + "\":";
  const auto at = line.find(k);
  if (at == std::string::npos) return fallback;
  return std::strtoll(line.c_str() + at + k.size(), nullptr, 10);
}

inline bool Has(const std::string& line, const std::string& text) { return line.find(text) != std::string::npos; }

// The lines of one event.
inline std::vector<std::string> Events(const GameRun& r, const std::string& event) {
  std::vector<std::string> out;
  for (const std::string& l : r.log)
    if (Str(l, "event") == event) out.push_back(l);
  return out;
}

// The index of the first line at or after from matching event and text; -1 when none.
inline int Find(const GameRun& r, const std::string& event, const std::string& text = "", int from = 0) {
  for (int i = from; i < static_cast<int>(r.log.size()); ++i)
    if (Str(r.log[static_cast<std::size_t>(i)], "event") == event && Has(r.log[static_cast<std::size_t>(i)], text))
      return i;
  return -1;
}

// The first line of an event, or "" when there is none.
inline std::string FirstLine(const GameRun& r, const std::string& event) {
  const int i = Find(r, event);
  return i < 0 ? std::string() : r.log[static_cast<std::size_t>(i)];
}

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  bool operator==(const Image& o) const { return width == o.width && height == o.height && rgb == o.rgb; }
  std::uint32_t Pixel(int x, int y) const {
    const std::uint8_t* p = &rgb[static_cast<std::size_t>((y * width + x) * 3)];
    return static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
  }
  bool AllBlack() const {
    for (std::uint8_t v : rgb)
      if (v > 8) return false;
    return true;
  }
  bool AllOf(std::uint32_t colour) const {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (Pixel(x, y) != colour) return false;
    return width > 0;
  }
};

inline Image ReadPng(const fs::path& p) {
  Image img;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, p.string().c_str())) return img;
  image.format = PNG_FORMAT_RGB;
  img.width = static_cast<int>(image.width);
  img.height = static_cast<int>(image.height);
  img.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, img.rgb.data(), 0, nullptr)) img = Image{};
  return img;
}

inline Image Frame(const GameRun& r, const std::string& name) { return ReadPng(r.folder / "frames" / name); }

}  // namespace run_support
