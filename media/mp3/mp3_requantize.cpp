// Requantisation of the Huffman values to spectral lines in single precision
// (full scale 1.0), mid/side and intensity stereo, and the reordering of
// short blocks for the transform.
#include <cstring>

#include "media/mp3/mp3_core.h"
#include "media/mp3/mp3_tables.h"

namespace {

// One scale-factor band of one window: lines [start, end) of the granule in
// the order the bitstream sends them, and where its scale factor is stored.
struct Unit {
  int16_t start;
  int16_t end;
  int8_t scaleIndex;
  int8_t window;  // -1 for long bands
  int8_t band;
};

enum UnitKind : uint8_t { kPlain, kMidSide, kIntensity };

// Lists the units in ascending line order and returns how many: 22 for long blocks, 39 for short
// ones (13 bands times 3 windows), 38 or 36 for mixed ones, so arrays of 40 hold them. id and
// samplingIndex pick the table row and must have been checked before.
int BuildUnits(const Mp3GranuleInfo& r, const Mp3FrameHeader& h, Unit* units) {
  const int row = h.id * 3 + h.samplingIndex;
  const uint16_t* l = kMp3LongBands[row];
  const uint16_t* s = kMp3ShortBands[row];
  int n = 0;
  if (!(r.window_switching_flag && r.block_type == 2)) {
    for (int b = 0; b < 22; ++b)
      units[n++] = Unit{static_cast<int16_t>(l[b]), static_cast<int16_t>(l[b + 1]), static_cast<int8_t>(b), -1,
                        static_cast<int8_t>(b)};
    return n;
  }
  int firstShort = 0;
  int index = 0;
  if (r.mixed_block_flag) {
    const int longBands = h.id == 1 ? 8 : 6;
    for (int b = 0; b < longBands; ++b)
      units[n++] = Unit{static_cast<int16_t>(l[b]), static_cast<int16_t>(l[b + 1]), static_cast<int8_t>(b), -1,
                        static_cast<int8_t>(b)};
    firstShort = 3;
    index = longBands;
  }
  for (int b = firstShort; b < 13; ++b) {
    const int width = s[b + 1] - s[b];
    for (int w = 0; w < 3; ++w) {
      const int start = 3 * s[b] + w * width;
      // The window runs fastest in the numbering, which is the order UnpackScaleFactors stores.
      units[n++] = Unit{static_cast<int16_t>(start), static_cast<int16_t>(start + width), static_cast<int8_t>(index++),
                        static_cast<int8_t>(w), static_cast<int8_t>(b)};
    }
  }
  return n;
}

// 2^(-n/4) for n >= 0 (0 from 512 on, far below any audible line).
inline float QuarterStep(int n, const Mp3Factors& f) { return n < 512 ? f.quarterSteps[n] : 0.0f; }

// Requantises one channel's units up to its bound (the lines above it are
// zero); returns the number of non-empty units zeroed because their exponent
// was negative, or -1 when a value is out of range.
int RequantizeChannel(const int32_t* values, float* lines, int32_t bound, const int8_t* sf, const Mp3GranuleInfo& r,
                      const Unit* units, int count, const uint8_t* offsets, const Mp3Factors& f) {
  int zeroed = 0;
  bool bad = false;
  const int scaleShift = r.scalefac_scale + 1;
  for (int i = bound; i < 576; ++i) lines[i] = 0.0f;
  // Units ascend, so the first one at or above the bound ends the work; a unit that straddles the
  // bound is cut there.
  for (int u = 0; u < count && units[u].start < bound; ++u) {
    const Unit& unit = units[u];
    int scale = sf[unit.scaleIndex];
    // UnpackScaleFactors negates illegal intensity positions; here their magnitude serves as the
    // scale factor.
    scale = scale < 0 ? -scale : scale;
    // e counts quarter powers of two. In a long band with global_gain 180, scale factor 3,
    // scalefac_scale 0, no preflag and no offset, it is 30 + (3 << 1) = 36, a gain of 2^-9.
    int e = 210 - r.global_gain + offsets[u];
    if (unit.window < 0) {
      e += (scale + (r.preflag ? kMp3Pretab[unit.band] : 0)) << scaleShift;
    } else {
      // Each step of subblock_gain is 8 quarter powers, so it divides its window by four.
      e += 8 * r.subblock_gain[unit.window] + (scale << scaleShift);
    }
    const int end = unit.end < bound ? unit.end : bound;
    if (e < 0) {
      bool any = false;
      for (int i = unit.start; i < end; ++i) {
        any = any || values[i] != 0;
        lines[i] = 0.0f;
      }
      zeroed += any ? 1 : 0;
      continue;
    }
    // |i|^(4/3) 2^(-e/4), the sign of i.
    const float gain = QuarterStep(e, f);
    for (int i = unit.start; i < end; ++i) {
      const int32_t v = values[i];
      if (v == 0) {
        lines[i] = 0.0f;
        continue;
      }
      int32_t a = v < 0 ? -v : v;
      // 8206 is 15 plus the 8191 that 13 extra bits can add, the largest value the format codes.
      // Clamping bounds the table index, and the rest of the channel is still produced.
      if (a > 8206) {
        bad = true;
        a = 8206;
      }
      const float p = f.powers43[a] * gain;
      lines[i] = v < 0 ? -p : p;
    }
  }
  return bad ? -1 : zeroed;
}

void ReorderShort(float* lines, const Mp3GranuleInfo& r, const Mp3FrameHeader& h, float* work) {
  const uint16_t* s = kMp3ShortBands[h.id * 3 + h.samplingIndex];
  // The targets overlap lines not yet read, so the source has to be a copy.
  std::memcpy(work, lines, sizeof(float) * 576);
  const int firstBand = r.mixed_block_flag ? 3 : 0;
  for (int b = firstBand; b < 13; ++b) {
    const int width = s[b + 1] - s[b];
    for (int w = 0; w < 3; ++w) {
      const float* from = work + 3 * s[b] + w * width;
      for (int j = 0; j < width; ++j) {
        const int frequency = s[b] + j;
        lines[18 * (frequency / 6) + 6 * w + frequency % 6] = from[j];
      }
    }
  }
}

}  // namespace

// Requantises one granule, applies stereo, then reorders. Stereo has to come before ReorderShort
// because the units describe lines in bitstream order. An invalid header or record returns -2
// before anything is written; an error found later also returns -2, but the lines are still
// produced.
int RequantizeStereo(const int32_t values[2][576], float lines[2][576], int32_t nonzeroBound[2],
                     const int8_t scaleFactors[2][40], const Mp3GranuleInfo* records, const Mp3FrameHeader& h,
                     float work[576], int32_t* zeroedBands) {
  if (h.id < 0 || h.id > 1 || h.samplingIndex < 0 || h.samplingIndex > 2 || h.mode < 0 || h.mode > 3 ||
      h.modeExtension < 0 || h.modeExtension > 3)
    return -2;
  const int channels = h.mode == 3 ? 1 : 2;
  for (int c = 0; c < channels; ++c) {
    const Mp3GranuleInfo& r = records[c];
    if (nonzeroBound[c] < 0 || nonzeroBound[c] > 576 || r.block_type < 0 || r.block_type > 3 ||
        r.mixed_block_flag < 0 || r.mixed_block_flag > 1 || r.global_gain < 0 || r.global_gain > 255 ||
        r.preflag < 0 || r.preflag > 1 || r.scalefac_scale < 0 || r.scalefac_scale > 1)
      return -2;
    for (int w = 0; w < 3; ++w)
      if (r.subblock_gain[w] < 0 || r.subblock_gain[w] > 7) return -2;
  }
  const bool joint = channels == 2 && h.mode == 1 && h.modeExtension != 0;
  // The stereo step pairs unit k of both channels, which needs equal block layouts. If they
  // differ, each channel is requantised by itself and the result is -2.
  const bool sameBlocks = channels == 2 && records[0].block_type == records[1].block_type &&
                          records[0].mixed_block_flag == records[1].mixed_block_flag &&
                          records[0].window_switching_flag == records[1].window_switching_flag;
  int result = 0;
  const Mp3Factors& f = Mp3GetFactors();
  Unit units[2][40];
  int unitCount[2];
  for (int c = 0; c < channels; ++c) unitCount[c] = BuildUnits(records[c], h, units[c]);
  uint8_t kind[40];
  uint8_t offsets[40];
  std::memset(kind, kPlain, sizeof kind);
  std::memset(offsets, 0, sizeof offsets);

  const bool stereo = joint && sameBlocks;
  if (joint && !sameBlocks) result = -2;
  const bool midSide = stereo && (h.modeExtension & 2);
  const bool intensity = stereo && (h.modeExtension & 1);
  int8_t position[40];
  if (stereo) {
    const Unit* u = units[0];
    const int n = unitCount[0];
    const int32_t* right = values[1];
    bool isUnit[40] = {};
    if (intensity) {
      // Intensity stereo starts above the right channel's last non-zero line:
      // per window for short bands; the long part of a mixed block joins in
      // only when the right channel's short part is all zero.
      int lastLong = -1;
      int lastShort[3] = {-1, -1, -1};
      for (int k = 0; k < n; ++k) {
        bool any = false;
        for (int i = u[k].start; i < u[k].end && !any; ++i) any = right[i] != 0;
        if (!any) continue;
        if (u[k].window < 0)
          lastLong = u[k].band;
        else
          lastShort[u[k].window] = u[k].band;
      }
      const bool anyShort = lastShort[0] >= 0 || lastShort[1] >= 0 || lastShort[2] >= 0;
      bool hasShortUnits = false;
      for (int k = 0; k < n; ++k) hasShortUnits = hasShortUnits || u[k].window >= 0;
      for (int k = 0; k < n; ++k) {
        if (u[k].window < 0)
          isUnit[k] = (!hasShortUnits || !anyShort) && u[k].band > lastLong;
        else
          isUnit[k] = u[k].band > lastShort[u[k].window];
      }
    }
    for (int k = 0; k < n; ++k) {
      if (isUnit[k]) {
        // The last band has no position of its own: it takes the one below.
        int source = k;
        // Short units alternate by window, so the same window one band down is three units back.
        if ((u[k].window < 0 && u[k].band == 21) || (u[k].window >= 0 && u[k].band == 12)) source = k - (u[k].window < 0 ? 1 : 3);
        int p = scaleFactors[1][u[source].scaleIndex];
        bool legal;
        // MPEG-1 marks an illegal position with 7, the lower rates with a negative number. Such a
        // unit falls through to mid/side if that is on, and otherwise stays plain.
        if (h.id == 1) {
          if (p > 7) result = -2;
          legal = p < 7;
        } else {
          legal = p >= 0;
        }
        if (legal) {
          kind[k] = kIntensity;
          position[k] = static_cast<int8_t>(p);
          continue;
        }
      }
      if (midSide) {
        kind[k] = kMidSide;
        // Two quarter powers are 2^(-1/2), the 1/sqrt(2) of mid/side decoding. With it in both
        // channels' exponents, a bare sum and difference remain for later.
        offsets[k] = 2;
      }
    }
  }

  int zeroed = 0;
  for (int c = 0; c < channels; ++c) {
    const int z = RequantizeChannel(values[c], lines[c], nonzeroBound[c], scaleFactors[c], records[c], units[c],
                                    unitCount[c], offsets, f);
    if (z < 0)
      result = -2;
    else
      zeroed += z;
  }
  // Adds to the caller's count instead of setting it; null is allowed.
  if (zeroedBands) *zeroedBands += zeroed;

  if (stereo) {
    const Unit* u = units[0];
    const int n = unitCount[0];
    float* left = lines[0];
    float* right = lines[1];
    const int top = nonzeroBound[0] > nonzeroBound[1] ? nonzeroBound[0] : nonzeroBound[1];
    for (int k = 0; k < n; ++k) {
      if (u[k].start >= top) continue;
      // The whole unit is used even if top lies inside it, since RequantizeChannel has zeroed the
      // lines above each bound.
      const int end = u[k].end;
      if (kind[k] == kMidSide) {
        for (int i = u[k].start; i < end; ++i) {
          const float m = left[i];
          const float s = right[i];
          left[i] = m + s;
          right[i] = m - s;
        }
      } else if (kind[k] == kIntensity) {
        const int p = position[k];
        if (h.id == 1) {
          const float ratio = f.intensityRatios[p];
          for (int i = u[k].start; i < end; ++i) {
            const float x = left[i];
            // Position 6 puts everything on the left, and x - x leaves the right at zero.
            const float l = p == 6 ? x : x * ratio;
            left[i] = l;
            right[i] = x - l;
          }
        } else {
          // The low bit of scalefac_compress doubles the step. Position 3 gives step 2 and a
          // factor of about 0.707, or with the bit set step 4 and 0.5. Odd positions lower the
          // left channel, even ones the right; position 0 leaves both equal.
          const int step = ((p + 1) >> 1) << (records[1].scalefac_compress & 1);
          const float k2 = QuarterStep(step, f);
          for (int i = u[k].start; i < end; ++i) {
            const float x = left[i];
            if (p & 1) {
              right[i] = x;
              left[i] = x * k2;
            } else {
              right[i] = x * k2;
            }
          }
        }
      }
    }
    // Stereo can make lines non-zero above a channel's old bound, so both bounds are opened here
    // and trimmed again below.
    nonzeroBound[0] = nonzeroBound[1] = 576;
  }

  for (int c = 0; c < channels; ++c) {
    const Mp3GranuleInfo& r = records[c];
    if (r.window_switching_flag && r.block_type == 2) {
      ReorderShort(lines[c], r, h, work);
      nonzeroBound[c] = 576;
    }
    // Ends one above the last non-zero line, or at 0 for a silent channel; a negative zero counts
    // as zero.
    int bound = nonzeroBound[c];
    while (bound > 0 && lines[c][bound - 1] == 0.0f) --bound;
    nonzeroBound[c] = bound;
  }
  return result;
}
