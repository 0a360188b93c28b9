// Polyphase synthesis: a 32-point cosine transform of each time slot into the
// V ring, then the 512-tap window over the 16 most recent positions.
#include "media/mp3/mp3_core.h"
#include "media/mp3/mp3_tables.h"

int SynthesizePcm(const int32_t subbandSamples[32], int16_t* pcm, int32_t v[16][32], int32_t* position,
                  int32_t stride) {
  if (*position < 0 || *position > 15) return -2;
  const Mp3Factors& f = Mp3GetFactors();
  const int pos = (*position + 15) & 15;
  *position = pos;
  // X[j] = sum over k of cos(j (2k + 1) pi / 64) S[k], stored in Q24.
  int32_t* x = v[pos];
  for (int j = 0; j < 32; ++j) {
    int64_t sum = 0;
    for (int k = 0; k < 32; ++k) sum += (static_cast<int64_t>(subbandSamples[k]) * f.dct32[j][k]) >> 4;
    x[j] = static_cast<int32_t>(sum >> 28);
  }
  const int step = stride == 1 ? 1 : 2;
  for (int j = 0; j < 32; ++j) {
    int64_t sum = 0;
    const int32_t* window = f.synthesisWindow[j];
    const uint8_t* index = f.synthesisIndex[j];
    for (int t = 0; t < 16; ++t) sum += static_cast<int64_t>(v[(pos + t) & 15][index[t]]) * window[t];
    int64_t s = ((sum >> 32) + 64) >> 7;
    if (s > 32767) s = 32767;
    if (s < -32768) s = -32768;
    pcm[j * step] = static_cast<int16_t>(s);
  }
  return 0;
}
