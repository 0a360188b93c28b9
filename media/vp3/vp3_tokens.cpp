// DCT tokens: a DC pass and up to 63 AC passes over the coded fragments, with
// end-of-block runs that carry from fragment to fragment and pass to pass.
#include <cstring>

#include "media/vp3/vp3_instance.h"
#include "media/vp3/vp3_tables.h"

namespace {

inline void Finish(Vp3Decoder* d, int f, int position) {
  d->tokenPosition[f] = 64;
  d->tokenCount[f] = static_cast<uint8_t>(position);
}

inline int Signed(uint32_t sign, int magnitude) { return sign ? -magnitude : magnitude; }

// Decodes one token for fragment f at coding position `position`.
void DecodeToken(Vp3Decoder* d, int f, int position, const Vp3HuffmanTable* table) {
  Vp3BitReader* r = &d->reader;
  // The tree walk is inlined here (the hottest call of a frame); the
  // kernel table entry is the same function.
  const int token = Vp3HuffmanWalk(r, table);
  const int extraBits = kVp3TokenExtraBits[token];
  const uint32_t extra = extraBits ? Vp3ReadBits(r, extraBits) : 0;
  int run = 0;  // zeros before the value
  int value = 0;
  switch (token) {
    case 0: Finish(d, f, position); return;
    case 1: Finish(d, f, position); d->endOfBlockRun = 1; return;
    case 2: Finish(d, f, position); d->endOfBlockRun = 2; return;
    case 3: Finish(d, f, position); d->endOfBlockRun = 4 + extra - 1; return;
    case 4: Finish(d, f, position); d->endOfBlockRun = 8 + extra - 1; return;
    case 5: Finish(d, f, position); d->endOfBlockRun = 16 + extra - 1; return;
    case 6:
      // A run of 0 finishes every remaining coded fragment of the frame.
      Finish(d, f, position);
      d->endOfBlockRun = extra ? extra - 1 : kVp3RunForever;
      return;
    case 7:
    case 8: {
      int next = position + static_cast<int>(extra) + 1;
      if (next >= 64) {
        Finish(d, f, 64);
      } else {
        d->tokenPosition[f] = static_cast<uint8_t>(next);
        d->tokenCount[f] = static_cast<uint8_t>(next);
      }
      return;
    }
    case 9: value = 1; break;
    case 10: value = -1; break;
    case 11: value = 2; break;
    case 12: value = -2; break;
    case 13: case 14: case 15: case 16: value = Signed(extra, token - 10); break;
    case 17: value = Signed(extra >> 1, 7 + static_cast<int>(extra & 1)); break;
    case 18: value = Signed(extra >> 2, 9 + static_cast<int>(extra & 3)); break;
    case 19: value = Signed(extra >> 3, 13 + static_cast<int>(extra & 7)); break;
    case 20: value = Signed(extra >> 4, 21 + static_cast<int>(extra & 15)); break;
    case 21: value = Signed(extra >> 5, 37 + static_cast<int>(extra & 31)); break;
    case 22: value = Signed(extra >> 9, 69 + static_cast<int>(extra & 511)); break;
    case 23: case 24: case 25: case 26: case 27:
      run = token - 22;
      value = Signed(extra, 1);
      break;
    case 28:
      run = 6 + static_cast<int>(extra & 3);
      value = Signed(extra >> 2, 1);
      break;
    case 29:
      run = 10 + static_cast<int>(extra & 7);
      value = Signed(extra >> 3, 1);
      break;
    case 30:
      run = 1;
      value = Signed(extra >> 1, 2 + static_cast<int>(extra & 1));
      break;
    default:  // 31
      run = 2 + static_cast<int>(extra & 1);
      value = Signed(extra >> 2, 2 + static_cast<int>((extra >> 1) & 1));
      break;
  }
  const int at = position + run;
  if (at >= 64) {
    // The zero run reaches past the last coefficient: the block ends there
    // and the value is dropped.
    Finish(d, f, 64);
    return;
  }
  d->coefficients[f * 64 + at] = static_cast<int16_t>(value);
  const int next = at + 1;
  d->tokenCount[f] = static_cast<uint8_t>(next);
  if (next >= 64) {
    d->tokenPosition[f] = 64;
  } else {
    d->tokenPosition[f] = static_cast<uint8_t>(next);
  }
}

int TableGroup(int position) {
  if (position == 0) return 0;
  if (position <= 5) return 16;
  if (position <= 14) return 32;
  if (position <= 27) return 48;
  return 64;
}

}  // namespace

void Vp3TokenPass(Vp3Decoder* d, int position) {
  const int group = TableGroup(position);
  const Vp3HuffmanTable* lumaTable = &d->huffman[group + d->lumaTable];
  const Vp3HuffmanTable* chromaTable = &d->huffman[group + d->chromaTable];
  int kept = 0;
  for (int i = 0; i < d->openCount; ++i) {
    const int f = d->openList[i];
    if (d->tokenPosition[f] <= position) {
      if (d->endOfBlockRun > 0) {
        Finish(d, f, d->tokenPosition[f]);
        if (d->endOfBlockRun != kVp3RunForever) --d->endOfBlockRun;
      } else {
        DecodeToken(d, f, d->tokenPosition[f], f < d->lumaFragments ? lumaTable : chromaTable);
      }
    }
    if (d->tokenPosition[f] < 64) d->openList[kept++] = f;
  }
  d->openCount = kept;
}

void Vp3DecodeTokens(Vp3Decoder* d) {
  Vp3BitReader* r = &d->reader;
  for (int i = 0; i < d->codedCount; ++i) {
    const int f = d->codedList[i];
    d->kernels.clearCoefficients(&d->coefficients[f * 64]);
    d->tokenPosition[f] = 0;
    d->tokenCount[f] = 0;
    d->openList[i] = f;
  }
  d->openCount = d->codedCount;
  d->endOfBlockRun = 0;
  d->lumaTable = static_cast<int>(Vp3ReadBits(r, 4));
  d->chromaTable = static_cast<int>(Vp3ReadBits(r, 4));
  d->kernels.tokenPass(d, 0);
  if (d->openCount == 0) return;
  d->lumaTable = static_cast<int>(Vp3ReadBits(r, 4));
  d->chromaTable = static_cast<int>(Vp3ReadBits(r, 4));
  for (int p = 1; p < 64 && d->openCount > 0; ++p) d->kernels.tokenPass(d, p);
}
