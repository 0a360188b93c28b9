// contentgen: writes the game's default content set into a folder.
// So far: the four bitmap fonts, as loose files both in the program folder
// and in its "UI" folder (the game asks for them in both places), the
// resource archive res.ark, in both folders too, holding the sound-effect
// bank, the overlay's ball icons, the front-end screens' pictures and the two
// splash pictures, each hall's archive Rooms/<Hall>/<Hall>.ark with its room
// pictures, table pictures and table model, and the cue stick's model and
// pictures (the Garage's also holds the music, Garage.mp3), and the movies in Movies/.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "engine/io/archive_writer.h"
#include "tools/content/effect_synth.h"
#include "tools/content/fnt_writer.h"
#include "tools/content/font_raster.h"
#include "tools/content/career_pictures.h"
#include "tools/content/hall_pictures.h"
#include "tools/content/screen_pictures.h"
#include "tools/content/key_map_picture.h"
#include "tools/content/play_pictures.h"
#include "tools/content/movie_content.h"
#include "tools/content/music_content.h"
#include "tools/content/snd_writer.h"
#include "tools/content/stick_content.h"
#include "tools/content/table_content.h"
#include "tools/content/tga_writer.h"
#include "tools/content/title_cards.h"
#include "tools/support/usage_error.h"

namespace {

// Goes to UsageError with a complaint, while --help prints the longer text in Usage. An option
// added to one belongs in the other as well.
const char kUsageLine[] = "contentgen --out DIR [--json]";

void Usage(FILE* out) {
  std::fprintf(out,
               "usage: contentgen --out DIR [--json]\n"
               "Generates the default content (fonts, res.ark, the hall archives, the movies) into DIR.\n"
               "  --json   print each font's metrics and each sound effect's size as JSON\n");
}

// Creates the missing folders itself, so callers can name a path such as UI/res.ark without
// preparing it. An existing file is replaced.
void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A stream that failed to open ignores the write and stays failed, so this one test covers both
  // the open and the write.
  if (!f) throw std::runtime_error("cannot write " + path.string());
}

// Average pen advance over a line of ordinary English text, as the game
// measures it (a space is a third of the font height).
double TextAdvance(const FontStrip& font) {
  static const char kSample[] =
      "Pocket the balls in numerical order. The player who pockets the nine ball wins the rack.";
  double sum = 0;
  int n = 0;
  // Widths are stored from character 32 on, so 'P' (80) is entry 48, and the sample may hold only
  // characters the strip covers. A space bypasses the table; its height / 3 is a whole-number
  // division, so a height of 20 counts as 6.
  for (const char* p = kSample; *p; ++p, ++n) sum += *p == ' ' ? font.height / 3 : font.width[*p - 32];
  return sum / n;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out;
  bool json = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      Usage(stdout);
      return 0;
    } else if (!std::strcmp(argv[i], "--out") && i + 1 < argc) {
      // Taken only when a value follows: a trailing "--out" falls through and is reported as an
      // unknown argument. If it is given twice, the last one counts.
      out = argv[++i];
    } else if (!std::strcmp(argv[i], "--json")) {
      json = true;
    } else {
      UsageError("contentgen", std::string("unknown argument ") + argv[i], kUsageLine);
    }
  }
  // Also catches an empty DIR, which would otherwise put the files relative to the current folder.
  if (out.empty()) {
    UsageError("contentgen", "--out DIR is required", kUsageLine);
  }
  try {
    int count = 0;
    const FontRecipe* recipes = GameFontRecipes(&count);
    // The JSON goes out in pieces while the work runs, so it is complete only when the exit status
    // is 0. This array is closed by the "]" that starts the movies text further down; the two have
    // to change together.
    if (json) std::printf("{\"fonts\": [");
    for (int i = 0; i < count; ++i) {
      // Rendered and encoded once, so both folders get identical bytes.
      const FontStrip strip = RasteriseFont(recipes[i]);
      const std::vector<std::uint8_t> bytes = WriteFnt(strip);
      const std::string file = recipes[i].name + ".fnt";
      WriteFile(std::filesystem::path(out) / file, bytes);
      WriteFile(std::filesystem::path(out) / "UI" / file, bytes);
      if (json) {
        double ascii = 0;
        // Characters 33 to 126, which are 94 glyphs and the reason for the divisor below. The
        // space is left out here, unlike in TextAdvance.
        for (int c = 33; c < 127; ++c) ascii += strip.width[c - 32];
        std::printf("%s{\"name\": \"%s\", \"height\": %d, \"rowBytes\": %d, \"averageAdvanceAscii\": %.3f, "
                    "\"averageAdvanceText\": %.3f, \"bytes\": %zu}",
                    i ? ", " : "", strip.name.c_str(), strip.height, strip.rowBytes, ascii / 94.0,
                    TextAdvance(strip), bytes.size());
      }
    }
    // The resource archive: the same members in both folders.
    std::vector<ArchiveMemberSource> resMembers;
    // The order of this list is the order of the samples in the bank, and the JSON reports it as
    // "index". Reordering the effects renumbers them.
    const std::vector<SynthEffect> effects = SynthesiseGameEffects();
    std::vector<std::vector<std::int8_t>> bank;
    // The samples are copied, not moved, because the JSON at the end still reads their sizes from
    // effects.
    for (const SynthEffect& e : effects) bank.push_back(e.samples);
    resMembers.push_back({"GameEffects.snd", WriteSnd(bank)});
    {
      const HallPicture icons = BallIcons();
      resMembers.push_back({icons.name, WriteTga(icons.argb.data(), icons.width, icons.height, 32, false)});
    }
    // The braces build a temporary list that lives until the loop ends, so each source has to
    // return the same vector type. Members enter the archive in the order written here.
    for (const std::vector<HallPicture>& pictures : {ScreenPictures(), SplashPictures(), CareerPictures(), PlayPictures()})
      for (const HallPicture& p : pictures)
        resMembers.push_back({p.name, WriteTga(p.argb.data(), p.width, p.height, 32, false)});
    {
      const HallPicture keys = KeyMapPicture();
      resMembers.push_back({keys.name, WriteTga(keys.argb.data(), keys.width, keys.height, 32, false)});
    }
    std::vector<BYTE> archive;
    // Shared by the later build and encode calls too. Each throw puts the name of its product in
    // front, which tells them apart.
    std::string error;
    if (!BuildArchive(resMembers, &archive, &error)) throw std::runtime_error("res.ark: " + error);
    // WriteFile takes a vector of std::uint8_t and vectors don't convert, so this compiles only
    // while BYTE is that same type.
    WriteFile(std::filesystem::path(out) / "res.ark", archive);
    WriteFile(std::filesystem::path(out) / "UI" / "res.ark", archive);
    // The halls.
    std::vector<std::pair<std::string, std::size_t>> halls;
    for (int hall = 0; hall < kHallCount; ++hall) {
      std::vector<ArchiveMemberSource> members;
      for (const HallPicture& p : HallPictures(hall))
        members.push_back({p.name, WriteTga(p.argb.data(), p.width, p.height, 32, false)});
      std::int32_t w, l;
      // Fills w and l, which hold no value until then, so it has to come before WriteTableModel.
      HallTableSize(hall, &w, &l);
      members.push_back({"Table.fmo", WriteTableModel(w, l)});
      // The cue stick goes into every hall's archive, not just one, so each archive carries its
      // own copy.
      for (const HallPicture& p : StickPictures())
        members.push_back({p.name, WriteTga(p.argb.data(), p.width, p.height, 32, false)});
      members.push_back({"Stick.fmo", WriteStickModel()});
      if (hall == 0) {
        // The music of the menus and of every hall.
        std::vector<std::uint8_t> music;
        // A failed encoding ends the whole run before hall 0's archive is written. The halls come
        // after res.ark and the fonts, so those are in place by then.
        if (!EncodeMp3(SynthesiseMenuMusic(), 32, &music, &error)) throw std::runtime_error("Garage.mp3: " + error);
        members.push_back({"Garage.mp3", music});
      }
      std::vector<BYTE> hallArchive;
      if (!BuildArchive(members, &hallArchive, &error)) throw std::runtime_error(std::string(HallName(hall)) + ": " + error);
      const std::string name = HallName(hall);
      // The hall's name serves as both folder and file name, giving Rooms/NAME/NAME.ark.
      WriteFile(std::filesystem::path(out) / "Rooms" / name / (name + ".ark"), hallArchive);
      // Only the name and size are kept for the JSON; the archive itself is freed at the end of
      // each round.
      halls.emplace_back(name, hallArchive.size());
    }
    std::vector<std::pair<std::string, std::size_t>> movies;
    for (int m = 0; m < static_cast<int>(GameMovies().size()); ++m) {
      std::vector<std::uint8_t> movie;
      const std::string file = GameMovies()[static_cast<std::size_t>(m)].file;
      // The movie is chosen by its position in GameMovies, so m has to be the same index that gave
      // the file name.
      if (!BuildMovie(m, &movie, &error)) throw std::runtime_error(file + ": " + error);
      WriteFile(std::filesystem::path(out) / "Movies" / file, movie);
      movies.emplace_back(file, movie.size());
    }
    if (json) {
      // The leading "]" ends the fonts array opened before the first font. Movies, halls and
      // effects follow from the lists gathered above, each with a comma before every entry but the
      // first.
      std::printf("], \"movies\": [");
      for (std::size_t i = 0; i < movies.size(); ++i)
        std::printf("%s{\"name\": \"%s\", \"bytes\": %zu}", i ? ", " : "", movies[i].first.c_str(), movies[i].second);
      std::printf("], \"halls\": [");
      for (std::size_t i = 0; i < halls.size(); ++i)
        std::printf("%s{\"name\": \"%s\", \"bytes\": %zu}", i ? ", " : "", halls[i].first.c_str(), halls[i].second);
      std::printf("], \"effects\": [");
      for (std::size_t i = 0; i < effects.size(); ++i)
        std::printf("%s{\"index\": %zu, \"name\": \"%s\", \"samples\": %zu}", i ? ", " : "", i,
                    effects[i].name.c_str(), effects[i].samples.size());
      std::printf("]}\n");
    }
  } catch (const std::exception& e) {
    // Errors go to standard error, which keeps them out of the JSON. Files written before the
    // failure stay where they are.
    std::fprintf(stderr, "contentgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
