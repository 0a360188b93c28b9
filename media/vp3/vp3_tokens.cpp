// DCT tokens: a DC pass and up to 63 AC passes over the coded fragments, with
// end-of-block runs that carry from fragment to fragment and pass to pass.
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "media/vp3/vp3_instance.h"
#include "media/vp3/vp3_tables.h"

namespace {

inline void Finish(Vp3Decoder* d, int f, int position) {
  d->tokenPosition[f] = 64;
  d->tokenCount[f] = static_cast<uint8_t>(position);
}

inline int Signed(uint32_t sign, int magnitude) { return sign ? -magnitude : magnitude; }

// What a token with its extra bits does. A token that ends the block sets
// the end-of-block run (the fragments after this one that end too) and gives
// kEndsBlock; any other gives its zero run in bits 16 and up and its value
// (0 for a bare zero run) in bits 0-15.
constexpr int32_t kEndsBlock = -1;

inline int32_t Effect(int run, int value) { return run << 16 | static_cast<uint16_t>(value); }

inline int32_t TokenEffect(int token, uint32_t extra, uint32_t* endOfBlockRun) {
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

// Reads one token and its extra bits.
inline int32_t ReadTokenEffect(Vp3BitReader* r, uint32_t* endOfBlockRun, const Vp3HuffmanTable* table) {
  // The tree walk is inlined here (the hottest call of a frame); the
  // kernel table entry is the same function.
  const int token = Vp3HuffmanWalk(r, table);
  const int extraBits = kVp3TokenExtraBits[token];
  const uint32_t extra = extraBits ? Vp3ReadBits(r, extraBits) : 0;
  return TokenEffect(token, extra, endOfBlockRun);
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
  d->coefficients[f * 64 + d->blockIndex[at]] = value;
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

// Queue entries. An end-of-block entry (bit 31) ends that many fragments
// (bits 0-29) at the position of its queue. Any other gives the position the
// fragment goes on at (bits 16-22, 1 to 64; 64 ends it) and the value
// (bits 0-15) to store one position before it: a token's value, or zero for
// a zero run (whose positions are zero already).
constexpr uint32_t kEndOfBlocks = 1u << 31;
// A fragment that ends with every position taken, its last value zero.
constexpr uint32_t kEndedEntry = 64u << 16;

inline void ClearBlock(int16_t* block) {
#if defined(__SSE2__)
  for (int i = 0; i < 64; i += 8) _mm_store_si128(reinterpret_cast<__m128i*>(block + i), _mm_setzero_si128());
#else
  std::memset(block, 0, 64 * sizeof(int16_t));
#endif
}

constexpr uint32_t kLookupEntry = 0xFFFFFF;  // a lookup entry's queue entry and mark

// A token's effect in the lookup's form (bits taken left out); an
// end-of-block run counts the fragments it ends, this one included.
inline uint32_t EntryOfEffect(int32_t e, uint32_t run, uint32_t* endOfBlockRun) {
  if (e == kEndsBlock) {
    *endOfBlockRun = run == kVp3RunForever ? kVp3RunForever : run + 1;
    return kVp3LookupSpecial | kVp3LookupEndsBlocks;
  }
  const uint32_t value = static_cast<uint32_t>(e & 0xFFFF);
  const uint32_t steps = static_cast<uint32_t>(e >> 16) + (value != 0 ? 1 : 0);
  return steps << 16 | value;
}

}  // namespace

uint32_t Vp3ReadTokenLookupEntry(Vp3BitReader* reader, const Vp3HuffmanTable* table, uint32_t* endOfBlockRun) {
  uint32_t run = 0;
  const int32_t e = ReadTokenEffect(reader, &run, table);
  return EntryOfEffect(e, run, endOfBlockRun);
}

namespace {

// The state of the passes between plane passes.
struct TokenReading {
  Vp3BitReader reader;
  uint32_t endOfBlockRun;  // fragments still to end without bits
  uint32_t* queue;
};

// The fragments due at one position of one plane: `count` of them, in coded
// order. Each token's entry is queued and a fragment that goes on is counted
// as due at its next position. Returns how many ended. The reader's window,
// its bit count and the queue are kept in locals, which the stores to the
// queue and counts cannot touch.
int ReadPlanePass(TokenReading& t, int position, int count, const uint32_t* lookup, const Vp3HuffmanTable* table,
                  int* due) {
  int ended = 0;
  uint32_t* queue = t.queue;
  uint32_t run = t.endOfBlockRun;
  // An end-of-block run ends fragments without bits.
  auto endRun = [&]() {
    uint32_t n = static_cast<uint32_t>(count);
    if (run != kVp3RunForever) {
      if (n > run) n = run;
      run -= n;
    }
    *queue++ = kEndOfBlocks | n;
    count -= static_cast<int>(n);
    ended += static_cast<int>(n);
  };
  // A token that ends its fragment at or past the last position: a value
  // beyond it is dropped.
  auto queueEnding = [&](uint32_t entry) {
    *queue++ = (entry >> 16) > 64 ? kEndedEntry : entry;
    ++ended;
    --count;
  };
  if (run > 0 && count > 0) endRun();
  uint64_t window = t.reader.window;
  int available = t.reader.available;
  const uint32_t at = static_cast<uint32_t>(position) << 16;
  while (count > 0) {
    if (available < kVp3TokenLookupBits) {
      t.reader.window = window;
      t.reader.available = available;
      Vp3BitReaderFill(&t.reader);
      window = t.reader.window;
      available = t.reader.available;
    }
    const uint32_t e = lookup[window >> (64 - kVp3TokenLookupBits)];
    const int length = static_cast<int>(e >> kVp3LookupLengthShift);
    window <<= length;
    available -= length;
    const uint32_t entry = (e & kLookupEntry) + at;
    if (entry < (64u << 16)) {
      ++due[entry >> 16];
      *queue++ = entry;
      --count;
      continue;
    }
    if (!(e & kVp3LookupSpecial)) {
      queueEnding(entry);
      continue;
    }
    if (e & kVp3LookupEndsBlocks) {
      run = e & 0xFFFF;
      endRun();
      continue;
    }
    t.reader.window = window;
    t.reader.available = available;
    const uint32_t plain = Vp3ReadTokenLookupEntry(&t.reader, table, &run);
    window = t.reader.window;
    available = t.reader.available;
    if (plain & kVp3LookupEndsBlocks) {
      endRun();
    } else if (plain + at < (64u << 16)) {
      ++due[(plain + at) >> 16];
      *queue++ = plain + at;
      --count;
    } else {
      queueEnding(plain + at);
    }
  }
  t.reader.window = window;
  t.reader.available = available;
  t.queue = queue;
  t.endOfBlockRun = run;
  return ended;
}

}  // namespace

namespace {

// Fills the lookup entries under one node of the code tree, reached by the
// `depth` bits of `prefix`: at a leaf, one entry per value of the token's
// extra bits when they fit, each repeated for every pattern of the bits
// after them; where the code or its extra bits are longer than the lookup,
// the mark to read the token the plain way.
void FillLookup(const Vp3HuffmanTable* table, int child, uint32_t prefix, int depth, uint32_t* lookup) {
  constexpr int kBits = kVp3TokenLookupBits;
  if (child >= 0) {
    if (depth == kBits) {
      lookup[prefix] = kVp3LookupSpecial;
      return;
    }
    for (uint32_t bit = 0; bit < 2; ++bit)
      FillLookup(table, table->nodes[child][bit], prefix << 1 | bit, depth + 1, lookup);
    return;
  }
  const int token = -child - 1;
  const int extraBits = kVp3TokenExtraBits[token];
  const int free = kBits - depth;  // bits of the lookup after the code
  uint32_t* first = lookup + (prefix << free);
  if (extraBits > free) {
    for (uint32_t i = 0; i < (1u << free); ++i) first[i] = kVp3LookupSpecial;
    return;
  }
  const int after = free - extraBits;
  for (uint32_t extra = 0; extra < (1u << extraBits); ++extra) {
    uint32_t followingRun = 0;
    const int32_t effect = TokenEffect(token, extra, &followingRun);
    uint32_t ends = 0;
    uint32_t e = EntryOfEffect(effect, followingRun, &ends);
    if (e & kVp3LookupEndsBlocks) e = ends == kVp3RunForever ? kVp3LookupSpecial : e | ends;
    if (e != kVp3LookupSpecial) e |= static_cast<uint32_t>(depth + extraBits) << kVp3LookupLengthShift;
    for (uint32_t i = 0; i < (1u << after); ++i) first[extra << after | i] = e;
  }
}

}  // namespace

void Vp3BuildTokenLookup(const Vp3HuffmanTable* table, uint32_t* lookup) {
  static_assert(kVp3TokenLookupBits < 16, "the bits taken must fit their field");
  // The root's children: codes are at least one bit long.
  for (uint32_t bit = 0; bit < 2; ++bit) FillLookup(table, table->nodes[0][bit], bit, 1, lookup);
}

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
    const int luma = TableGroup(p) + d->lumaTable;
    const int chroma = TableGroup(p) + d->chromaTable;
    start[p] = t.queue;
    open -= ReadPlanePass(t, p, lumaDue[p], d->tokenLookup[luma], &d->huffman[luma], lumaDue);
    open -= ReadPlanePass(t, p, chromaDue[p], d->tokenLookup[chroma], &d->huffman[chroma], chromaDue);
    passes = p + 1;
  }
  start[passes] = t.queue;
  d->reader = t.reader;
  d->endOfBlockRun = t.endOfBlockRun;
  // Fragment by fragment. `left[p]` counts the fragments still to end in the
  // end-of-block entry at the head of position p. A fragment that takes
  // position 63 meets the end-of-block entry that heads position 64 and
  // ends there with every position taken.
  uint32_t* head[65];
  uint32_t left[65];
  for (int p = 0; p < passes; ++p) {
    head[p] = start[p];
    left[p] = 0;
  }
  uint32_t lastPosition = kEndOfBlocks;
  head[64] = &lastPosition;
  const uint8_t* blockIndex = d->blockIndex;
  const int32_t* codedList = d->codedList;
  int16_t* blocks = d->coefficients;
  uint8_t* tokenPosition = d->tokenPosition;
  uint8_t* tokenCount = d->tokenCount;
  for (int i = 0; i < d->codedCount; ++i) {
    const int f = codedList[i];
    int16_t* coefficients = &blocks[f * 64];
    ClearBlock(coefficients);
    int position = 0;
    for (;;) {
      const uint32_t entry = *head[position];
      if (entry & kEndOfBlocks) {
        if (position == 64) break;
        if (left[position] == 0) left[position] = entry & ~kEndOfBlocks;
        if (--left[position] == 0) ++head[position];
        break;
      }
      ++head[position];
      const int next = static_cast<int>(entry >> 16);
      coefficients[blockIndex[next - 1]] = static_cast<int16_t>(entry & 0xFFFF);
      position = next;
    }
    tokenPosition[f] = 64;
    tokenCount[f] = static_cast<uint8_t>(position);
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
