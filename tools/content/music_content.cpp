/*
 * Builds sound by adding decaying notes into a buffer of doubles, scaling the sum to 16 bits and
 * encoding it as MP3. Notes are placed in seconds and may overlap freely, because nothing is
 * limited until the whole mix is scaled by its peak. Note levels therefore matter only relative to
 * each other within one piece. The encoder handle lives for a single call and is closed on every
 * path once it exists.
 */
#include "tools/content/music_content.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Twelve semitones double the frequency: 0 is 440 Hz, -12 is 220 Hz and 12 is 880 Hz.
double NoteHz(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// Adds a plucked note: a few harmonics under an exponential decay, with a
// short attack so it starts without a click.
void AddNote(std::vector<double>& mix, double start, double length, double hz, double level, double decay) {
  const int first = static_cast<int>(start * kMusicRate);
  const int count = static_cast<int>(length * kMusicRate);
  for (int i = 0; i < count; ++i) {
    const int at = first + i;
    // Samples outside the mix are dropped, so a note can never lengthen the buffer.
    if (at < 0 || at >= static_cast<int>(mix.size())) continue;
    const double t = static_cast<double>(i) / kMusicRate;
    // The level rises over the first 8 ms and falls to nothing over the last 20 ms. Without the
    // fall, a note still sounding at its end would click.
    const double attack = std::min(1.0, t / 0.008);
    const double release = std::min(1.0, (length - t) / 0.02);
    const double envelope = attack * release * std::exp(-t * decay);
    const double w = 2 * kPi * hz * t;
    mix[static_cast<std::size_t>(at)] +=
        level * envelope * (std::sin(w) + 0.35 * std::sin(2 * w) + 0.12 * std::sin(3 * w));
  }
}

std::vector<std::int16_t> ToPcm(const std::vector<double>& mix) {
  // The tiny starting peak keeps a silent or empty mix from dividing by zero. The loudest sample
  // lands on 22000, about two thirds of full scale.
  double peak = 1e-9;
  for (double v : mix) peak = std::max(peak, std::fabs(v));
  std::vector<std::int16_t> pcm(mix.size());
  for (std::size_t i = 0; i < mix.size(); ++i) pcm[i] = static_cast<std::int16_t>(std::lround(mix[i] / peak * 22000));
  return pcm;
}

}  // namespace

std::vector<std::int16_t> SynthesiseMenuMusic() {
  std::vector<double> mix(static_cast<std::size_t>(kMenuLoopSeconds * kMusicRate), 0.0);
  // Four bars of a slow shuffle in A minor, 2.5 s each: bass on the beat,
  // a chord on the off-beats, and a short tune over the last two bars.
  static const int kBass[4] = {-24, -19, -22, -17};           // A, D, F, E
  // Semitones from A4, like the bass: A minor, D minor, F major and E major.
  static const int kChord[4][3] = {{0, 3, 7}, {5, 8, 12}, {-4, 0, 3}, {-5, -1, 2}};
  const double bar = 2.5, beat = bar / 4;
  for (int b = 0; b < 4; ++b) {
    for (int k = 0; k < 4; ++k) {
      const double t = b * bar + k * beat;
      // The third beat plays the bass a fifth higher. The last note starts at 9.375 s and ends at
      // 9.96875 s, so nothing is cut at the loop's end.
      AddNote(mix, t, beat * 0.95, NoteHz(kBass[b] + (k == 2 ? 7 : 0)), 0.55, 3.0);
      for (int n = 0; n < 3; ++n) AddNote(mix, t + beat * 0.5, beat * 0.45, NoteHz(kChord[b][n]), 0.16, 6.0);
    }
  }
  static const struct {
    // Counted from the start of the loop, so beat 8 is the third bar, at 5 s.
    double beat;
    int note;
  } kTune[] = {{8, 12}, {9, 15}, {10, 17}, {11, 15}, {12, 14}, {13, 12}, {14, 11}, {15, 7}};
  for (const auto& n : kTune) AddNote(mix, n.beat * beat, beat * 0.9, NoteHz(n.note), 0.3, 2.5);
  return ToPcm(mix);
}

std::vector<std::int16_t> SynthesiseJingle(int index, double seconds) {
  std::vector<double> mix(static_cast<std::size_t>(seconds * kMusicRate), 0.0);
  static const int kArpeggio[5] = {0, 4, 7, 12, 16};
  const double step = seconds / 8;
  // Notes enter an eighth of the length apart and all ring to the end: for 4 seconds, at 0, 0.5,
  // 1, 1.5 and 2 s. Each index raises the key by a semitone, and the bass below sits two octaves
  // under the root.
  for (int i = 0; i < 5; ++i) AddNote(mix, i * step, seconds - i * step, NoteHz(kArpeggio[i] + index - 9), 0.3, 1.2);
  AddNote(mix, 0, seconds, NoteHz(index - 33), 0.5, 0.8);
  return ToPcm(mix);
}

bool EncodeMp3(const std::vector<std::int16_t>& pcm, int kbps, std::vector<std::uint8_t>* out, std::string* error) {
  lame_global_flags* gf = lame_init();
  if (!gf) {
    *error = "the MP3 encoder did not start";
    return false;
  }
  lame_set_in_samplerate(gf, kMusicRate);
  lame_set_out_samplerate(gf, kMusicRate);
  lame_set_num_channels(gf, 1);
  lame_set_mode(gf, MONO);
  lame_set_VBR(gf, vbr_off);
  lame_set_brate(gf, kbps);
  lame_set_quality(gf, 5);
  // This tag would be an extra frame ahead of the sound.
  lame_set_bWriteVbrTag(gf, 0);
  lame_set_write_id3tag_automatic(gf, 0);
  if (lame_init_params(gf) < 0) {
    lame_close(gf);
    *error = "the MP3 encoder refused its settings";
    return false;
  }
  // Cleared only now, so a failed setup leaves the caller's bytes alone.
  out->clear();
  // 1.25 bytes a sample plus 7200 is the library's worst case for one encode call; the rest is
  // spare room.
  std::vector<unsigned char> buffer(pcm.size() * 5 / 4 + 7200 + 16384);
  std::vector<short> samples(pcm.begin(), pcm.end());
  int n = lame_encode_buffer(gf, samples.data(), samples.data(), static_cast<int>(samples.size()), buffer.data(),
                             static_cast<int>(buffer.size()));
  if (n >= 0) out->insert(out->end(), buffer.begin(), buffer.begin() + n);
  // The flush reuses the buffer from its start, so the encoded bytes must already be in out. A
  // failed encode skips it.
  int m = n >= 0 ? lame_encode_flush_nogap(gf, buffer.data(), static_cast<int>(buffer.size())) : -1;
  if (m >= 0) out->insert(out->end(), buffer.begin(), buffer.begin() + m);
  lame_close(gf);
  if (n < 0 || m < 0) {
    *error = "the MP3 encoder failed";
    return false;
  }
  return true;
}
