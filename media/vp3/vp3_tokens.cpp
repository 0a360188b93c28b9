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

// Reads one token and its extra bits. A token that ends the block sets the
// end-of-block run (the fragments after this one that end too) and gives
// kEndsBlock; any other gives its zero run in bits 16 and up and its value
// (0 for a bare zero run) in bits 0-15.
constexpr int32_t kEndsBlock = -1;

inline int32_t Effect(int run, int value) { return run << 16 | static_cast<uint16_t>(value); }

inline int32_t ReadTokenEffect(Vp3BitReader* r, uint32_t* endOfBlockRun, const Vp3HuffmanTable* table) {
  // The tree walk is inlined here (the hottest call of a frame); the
  // kernel table entry is the same function.
  const int token = Vp3HuffmanWalk(r, table);
  const int extraBits = kVp3TokenExtraBits[token];
  const uint32_t extra = extraBits ? Vp3ReadBits(r, extraBits) : 0;
  switch (token) {
    case 0: *endOfBlockRun = 0; return kEndsBlock;
    case 1: *endOfBlockRun = 1; return kEndsBlock;
    case 2: *endOfBlockRun = 2; return kEndsBlock;
    case 3: *endOfBlockRun = 4 + extra - 1; return kEndsBlock;
    case 4: *endOfBlockRun = 8 + extra - 1; return kEndsBlock;
    case 5: *endOfBlockRun = 16 + extra - 1; return kEndsBlock;
    case 6:
      // A run of 0 finishes every remaining coded fragment of the frame.
      *endOfBlockRun = extra ? extra - 1 : kVp3RunForever;
      return kEndsBlock;
    case 7:
    case 8: return Effect(static_cast<int>(extra) + 1, 0);
    case 9: return Effect(0, 1);
    case 10: return Effect(0, -1);
    case 11: return Effect(0, 2);
    case 12: return Effect(0, -2);
    case 13: case 14: case 15: case 16: return Effect(0, Signed(extra, token - 10));
    case 17: return Effect(0, Signed(extra >> 1, 7 + static_cast<int>(extra & 1)));
    case 18: return Effect(0, Signed(extra >> 2, 9 + static_cast<int>(extra & 3)));
    case 19: return Effect(0, Signed(extra >> 3, 13 + static_cast<int>(extra & 7)));
    case 20: return Effect(0, Signed(extra >> 4, 21 + static_cast<int>(extra & 15)));
    case 21: return Effect(0, Signed(extra >> 5, 37 + static_cast<int>(extra & 31)));
    case 22: return Effect(0, Signed(extra >> 9, 69 + static_cast<int>(extra & 511)));
    case 23: case 24: case 25: case 26: case 27: return Effect(token - 22, Signed(extra, 1));
    case 28: return Effect(6 + static_cast<int>(extra & 3), Signed(extra >> 2, 1));
    case 29: return Effect(10 + static_cast<int>(extra & 7), Signed(extra >> 3, 1));
    case 30: return Effect(1, Signed(extra >> 1, 2 + static_cast<int>(extra & 1)));
    default:  // 31
      return Effect(2 + static_cast<int>(extra & 1), Signed(extra >> 2, 2 + static_cast<int>((extra >> 1) & 1)));
  }
}

// Decodes one token for fragment f at coding position `position`.
void DecodeToken(Vp3Decoder* d, int f, int position, const Vp3HuffmanTable* table) {
  const int32_t e = ReadTokenEffect(&d->reader, &d->endOfBlockRun, table);
  if (e == kEndsBlock) {
    Finish(d, f, position);
    return;
  }
  const int at = position + (e >> 16);
  const int16_t value = static_cast<int16_t>(e & 0xFFFF);
  if (value == 0) {
    if (at >= 64) {
      Finish(d, f, 64);
    } else {
      d->tokenPosition[f] = static_cast<uint8_t>(at);
      d->tokenCount[f] = static_cast<uint8_t>(at);
    }
    return;
  }
  if (at >= 64) {
    // The zero run reaches past the last coefficient: the block ends there
    // and the value is dropped.
    Finish(d, f, 64);
    return;
  }
  d->coefficients[f * 64 + at] = value;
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

namespace {

// Queue entries: the kind in the top two bits.
constexpr uint32_t kEndOfBlocks = 0u << 30;  // that many fragments end here (bits 0-29)
constexpr uint32_t kZeroRun = 1u << 30;      // the fragment goes on at the position in bits 16-21
constexpr uint32_t kValue = 2u << 30;        // the value (bits 0-15) at the position in bits 16-21
constexpr uint32_t kEnded = 3u << 30;        // the fragment ends with every position taken

// The state of the passes, kept apart from the decoder while they run so
// that the queue's stores are seen not to touch it.
struct TokenReading {
  Vp3BitReader reader;
  uint32_t endOfBlockRun;
  uint32_t* queue;
};

// Reads one token for a fragment at `position` and queues what it does; a
// fragment that goes on is counted as due at its next position. Returns
// whether the fragment ended.
inline bool ReadToken(TokenReading& t, int position, const Vp3HuffmanTable* table, int* due) {
  const int32_t e = ReadTokenEffect(&t.reader, &t.endOfBlockRun, table);
  if (e == kEndsBlock) {
    *t.queue++ = kEndOfBlocks | 1;
    return true;
  }
  const int at = position + (e >> 16);
  if (at >= 64) {
    // Past the last coefficient: a value there is dropped.
    *t.queue++ = kEnded;
    return true;
  }
  const uint32_t value = static_cast<uint32_t>(e & 0xFFFF);
  if (value == 0) {
    *t.queue++ = kZeroRun | static_cast<uint32_t>(at) << 16;
    ++due[at];
    return false;
  }
  *t.queue++ = kValue | static_cast<uint32_t>(at) << 16 | value;
  if (at == 63) return true;
  ++due[at + 1];
  return false;
}

// The fragments due at one position of one plane: `count` of them, in coded
// order. Returns how many ended.
inline int ReadPlanePass(TokenReading& t, int position, int count, const Vp3HuffmanTable* table, int* due) {
  int ended = 0;
  while (count > 0) {
    if (t.endOfBlockRun > 0) {
      // An end-of-block run from an earlier token ends fragments without bits.
      uint32_t n = static_cast<uint32_t>(count);
      if (t.endOfBlockRun != kVp3RunForever) {
        if (n > t.endOfBlockRun) n = t.endOfBlockRun;
        t.endOfBlockRun -= n;
      }
      *t.queue++ = kEndOfBlocks | n;
      count -= static_cast<int>(n);
      ended += static_cast<int>(n);
      continue;
    }
    ended += ReadToken(t, position, table, due) ? 1 : 0;
    --count;
  }
  return ended;
}

}  // namespace

// Tokens come position by position, and within a position in coded order,
// luma fragments first (the coded list holds the planes in order). How many
// fragments of each plane are due at each position is known before its pass,
// so the passes read the bits without looking at fragments; each position's
// tokens are queued in order. Then each fragment, in coded order, takes the
// next entry of each position it reaches, which is the one its pass gave it.
void Vp3DecodeTokens(Vp3Decoder* d) {
  int lumaCoded = 0;
  while (lumaCoded < d->codedCount && d->codedList[lumaCoded] < d->lumaFragments) ++lumaCoded;
  for (int i = lumaCoded; i < d->codedCount; ++i) {
    if (d->codedList[i] < d->lumaFragments) {
      Vp3DecodeTokensByPass(d);  // planes out of order: no such stream is made, but decode it all the same
      return;
    }
  }
  int lumaDue[65] = {};
  int chromaDue[65] = {};
  lumaDue[0] = lumaCoded;
  chromaDue[0] = d->codedCount - lumaCoded;
  uint32_t* start[65];
  TokenReading t = {d->reader, 0, d->tokenQueue};
  int open = d->codedCount;
  d->lumaTable = static_cast<int>(Vp3ReadBits(&t.reader, 4));
  d->chromaTable = static_cast<int>(Vp3ReadBits(&t.reader, 4));
  int passes = 0;
  for (int p = 0; p < 64 && open > 0; ++p) {
    if (p == 1) {
      d->lumaTable = static_cast<int>(Vp3ReadBits(&t.reader, 4));
      d->chromaTable = static_cast<int>(Vp3ReadBits(&t.reader, 4));
    }
    const int group = TableGroup(p);
    start[p] = t.queue;
    open -= ReadPlanePass(t, p, lumaDue[p], &d->huffman[group + d->lumaTable], lumaDue);
    open -= ReadPlanePass(t, p, chromaDue[p], &d->huffman[group + d->chromaTable], chromaDue);
    passes = p + 1;
  }
  start[passes] = t.queue;
  d->reader = t.reader;
  d->endOfBlockRun = t.endOfBlockRun;
  // Fragment by fragment. `left[p]` counts the fragments still to end in the
  // end-of-block entry at the head of position p.
  uint32_t* head[64];
  uint32_t left[64];
  for (int p = 0; p < passes; ++p) {
    head[p] = start[p];
    left[p] = 0;
  }
  for (int i = 0; i < d->codedCount; ++i) {
    const int f = d->codedList[i];
    int16_t* coefficients = &d->coefficients[f * 64];
    d->kernels.clearCoefficients(coefficients);
    int position = 0;
    int count = 64;
    for (;;) {
      const uint32_t entry = *head[position];
      const uint32_t kind = entry & (3u << 30);
      if (kind == kEndOfBlocks) {
        if (left[position] == 0) left[position] = entry & ((1u << 30) - 1);
        if (--left[position] == 0) ++head[position];
        count = position;
        break;
      }
      ++head[position];
      if (kind == kEnded) break;
      const int at = static_cast<int>((entry >> 16) & 63);
      if (kind == kZeroRun) {
        position = at;
        continue;
      }
      coefficients[at] = static_cast<int16_t>(entry & 0xFFFF);
      if (at == 63) break;
      position = at + 1;
    }
    d->tokenPosition[f] = 64;
    d->tokenCount[f] = static_cast<uint8_t>(count);
  }
  d->openCount = 0;
}

void Vp3DecodeTokensByPass(Vp3Decoder* d) {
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
