// Huffman decoding of the spectral lines: big values in up to three regions,
// linbits and signs, then the count1 quadruples.
#include "media/mp3/mp3_huffman.h"

#include <cstring>
#include <vector>

#include "media/mp3/mp3_core.h"

namespace {

// Owns the lookup entries: `pairs` (indexed by table number) and `quads` only point into
// `storage`, whose vectors must therefore not be resized or moved once built. The pair sets come
// first in `storage`, then the two quadruple sets.
struct LookupStore {
  std::vector<uint32_t> storage[kMp3PairCodeSetCount + 2];
  Mp3HuffmanLookup pairs[32];
  Mp3HuffmanLookup quads[2];
  uint16_t signedQuads[2][1024];
};

// Builds the two-level table in `out` and returns a view of it. Codes of up to 8 bits resolve in
// the primary part; longer ones share a secondary part per 8-bit prefix, sized for the longest
// code under that prefix.
Mp3HuffmanLookup BuildLookup(const Mp3CodeSet& set, bool quad, std::vector<uint32_t>* out) {
  const int count = quad ? 16 : set.size * set.size;
  int maxLength = 0;
  for (int i = 0; i < count; ++i) maxLength = set.lengths[i] > maxLength ? set.lengths[i] : maxLength;
  const int primary = maxLength < 8 ? maxLength : 8;
  std::vector<uint32_t>& e = *out;
  e.assign(static_cast<size_t>(1) << primary, 0u);
  auto value = [&](int i) -> uint32_t {
    // For a set of size 4, index 7 is x = 1, y = 3 and packs as 0x13.
    return quad ? static_cast<uint32_t>(i) : static_cast<uint32_t>((i / set.size) << 4 | (i % set.size));
  };
  // Secondary parts: for each primary prefix, the longest code below it.
  std::vector<int> longest(e.size(), 0);
  for (int i = 0; i < count; ++i) {
    const int len = set.lengths[i];
    if (len > primary) {
      const uint32_t prefix = set.codes[i] >> (len - primary);
      if (len - primary > longest[prefix]) longest[prefix] = len - primary;
    }
  }
  const size_t primarySize = e.size();
  for (size_t p = 0; p < primarySize; ++p) {
    if (longest[p] == 0) continue;
    const uint32_t offset = static_cast<uint32_t>(e.size());
    // Mp3LookupCode unpacks this layout: the pointer flag on top, the secondary index width from
    // bit 16 and the offset in the low 16 bits.
    e[p] = kMp3LookupPointer | static_cast<uint32_t>(longest[p]) << 16 | offset;
    e.resize(e.size() + (static_cast<size_t>(1) << longest[p]), 0u);
  }
  for (int i = 0; i < count; ++i) {
    const int len = set.lengths[i];
    const uint32_t code = set.codes[i];
    const uint32_t leaf = static_cast<uint32_t>(len) << 16 | value(i);
    if (len <= primary) {
      // A short code fills each slot it is a prefix of: 101 with 8 primary bits covers entries 160
      // to 191, so the bits after it do not matter.
      const uint32_t first = code << (primary - len);
      for (uint32_t k = 0; k < (1u << (primary - len)); ++k) e[first + k] = leaf;
    } else {
      const uint32_t prefix = code >> (len - primary);
      const int sub = longest[prefix];
      const uint32_t base = e[prefix] & 0xFFFF;
      const int rest = len - primary;
      const uint32_t low = code & ((1u << rest) - 1);
      // Same filling inside the secondary part: an 11-bit code under a prefix whose longest code
      // has 13 bits leaves rest = 3 and sub = 5, and so takes 4 entries.
      const uint32_t first = low << (sub - rest);
      for (uint32_t k = 0; k < (1u << (sub - rest)); ++k) e[base + first + k] = leaf;
    }
  }
  // Unused patterns (none in a complete code) decode as the value 0 and take
  // all the bits looked at, so decoding always moves on.
  for (size_t p = 0; p < (static_cast<size_t>(1) << primary); ++p) {
    if (e[p] == 0) e[p] = static_cast<uint32_t>(primary) << 16;
    if (e[p] & kMp3LookupPointer) {
      const int sub = static_cast<int>((e[p] >> 16) & 31);
      const uint32_t base = e[p] & 0xFFFF;
      for (uint32_t k = 0; k < (1u << sub); ++k)
        if (e[base + k] == 0) e[base + k] = static_cast<uint32_t>(primary + sub) << 16;
    }
  }
  return Mp3HuffmanLookup{e.data(), primary};
}

// The tables are built on the first call and shared from then on; initialization of a local static
// runs once even with several threads.
const LookupStore& Store() {
  static const LookupStore* store = [] {
    static LookupStore s;
    // Table numbers without a code set keep null entries, which DecodeHuffmanLines tests for.
    std::memset(s.pairs, 0, sizeof s.pairs);
    const Mp3HuffmanLookup* bySet[25] = {};
    for (int i = 0; i < kMp3PairCodeSetCount; ++i) {
      s.pairs[kMp3PairCodeSets[i].table] = BuildLookup(kMp3PairCodeSets[i], false, &s.storage[i]);
      bySet[kMp3PairCodeSets[i].table] = &s.pairs[kMp3PairCodeSets[i].table];
    }
    // These tables use the code words of 16 and 24 and differ only in their linbits, so they share
    // the same entries.
    for (int t = 17; t < 24; ++t) s.pairs[t] = *bySet[16];
    for (int t = 25; t < 32; ++t) s.pairs[t] = *bySet[24];
    for (int q = 0; q < 2; ++q) s.quads[q] = BuildLookup(kMp3QuadCodeSets[q], true, &s.storage[kMp3PairCodeSetCount + q]);
    for (int q = 0; q < 2; ++q)
      for (uint32_t pattern = 0; pattern < 1024; ++pattern) {
        const uint32_t window = pattern << 22;
        int length;
        const uint32_t v = Mp3LookupCode(s.quads[q], window, &length);
        uint32_t rest = window << length;
        uint32_t packed = 0;
        for (int k = 0; k < 4; ++k) {
          if (((v >> (3 - k)) & 1) == 0) continue;
          // Sign bits follow the code, one per nonzero value, first value first. A set sign gives
          // 3, which is -1 in two bits; a clear one gives 1.
          packed |= ((rest >> 31) ? 3u : 1u) << (2 * k);
          rest <<= 1;
          ++length;
        }
        s.signedQuads[q][pattern] = static_cast<uint16_t>(packed | static_cast<uint32_t>(length) << 8);
      }
    return &s;
  }();
  return *store;
}

}  // namespace

const Mp3HuffmanLookup* Mp3PairLookups() { return Store().pairs; }
const Mp3HuffmanLookup* Mp3QuadLookups() { return Store().quads; }
const uint16_t* Mp3SignedQuadLookup(int table) { return Store().signedQuads[table]; }

// A code of length n covers 2^(24 - n) units, so lengths must not exceed 24; lengths 1, 2 and 2
// would add up to exactly 2^24.
int64_t Mp3CodeSetKraftSum(const Mp3CodeSet& set) {
  const int count = set.size * set.size;
  int64_t sum = 0;
  for (int i = 0; i < count; ++i) sum += int64_t{1} << (24 - set.lengths[i]);
  return sum;
}

// Each ordered pair is tested, so skipping the longer-first case loses nothing. Two equal codes of
// the same length also count as a clash.
bool Mp3CodeSetIsPrefixFree(const Mp3CodeSet& set) {
  const int count = set.size * set.size;
  for (int i = 0; i < count; ++i)
    for (int j = 0; j < count; ++j) {
      if (i == j || set.lengths[i] > set.lengths[j]) continue;
      if ((set.codes[j] >> (set.lengths[j] - set.lengths[i])) == set.codes[i]) return false;
    }
  return true;
}

// Fills all 576 lines, zeros included, and returns 0, or -2 for bad parameters or big values that
// overrun the budget. Whatever happens, the pointer ends at start + budget (at start if that is
// negative), not where decoding stopped.
int DecodeHuffmanLines(Mp3BitPointer* pointer, int32_t lines[576], int32_t* nonzeroBound, const Mp3GranuleInfo& r,
                       const Mp3FrameHeader& header, int32_t budget) {
  // A copy of the pointer, so that the stores of lines are not taken as
  // writes to its position.
  Mp3BitPointer copy = *pointer;
  Mp3BitPointer* bits = &copy;
  const uint32_t start = bits->position;
  const uint32_t end = start + static_cast<uint32_t>(budget < 0 ? 0 : budget);
  // Checked before anything is decoded because these fields index tables and set how far `lines`
  // is written: big_values of 288 already fills all 576 lines.
  bool valid = r.big_values >= 0 && 2 * r.big_values <= 576 && r.block_type >= 0 && r.block_type <= 3 &&
               (header.id == 0 || header.id == 1) && (r.window_switching_flag == 0 || r.window_switching_flag == 1) &&
               !(r.window_switching_flag == 1 && r.block_type == 0) && header.layer == 1 &&
               (r.count1table_select == 0 || r.count1table_select == 1) && header.samplingIndex >= 0 &&
               header.samplingIndex <= 2 && budget >= 0 && budget <= r.part2_3_length;
  for (int i = 0; i < 3; ++i) valid = valid && r.table_select[i] >= 0 && r.table_select[i] <= 31;
  // The sum is used as an index into the band edges below, so it may not exceed 22.
  if (!r.window_switching_flag) valid = valid && r.region0_count >= 0 && r.region1_count >= 0 &&
                                        r.region0_count + r.region1_count + 2 <= 22;
  // An empty budget is no error: the granule channel is simply silent, even if big_values is not
  // 0.
  if (!valid || budget == 0) {
    std::memset(lines, 0, sizeof(int32_t) * 576);
    *nonzeroBound = 0;
    pointer->position = end;
    return valid ? 0 : -2;
  }

  const int bigEnd = 2 * r.big_values;
  int region1;
  int region2;
  if (r.window_switching_flag) {
    region1 = (header.id == 1 || r.block_type == 2) ? 36 : 54;
    // Switched windows have just two regions; after clamping to bigEnd the third is empty. With
    // big_values 100 in MPEG-1 the ends are 36, 200 and 200.
    region2 = 576;
  } else {
    const uint16_t* bands = kMp3LongBands[header.id * 3 + header.samplingIndex];
    region1 = bands[r.region0_count + 1];
    region2 = bands[r.region0_count + r.region1_count + 2];
  }
  if (region1 > bigEnd) region1 = bigEnd;
  if (region2 > bigEnd) region2 = bigEnd;
  const int regionEnd[3] = {region1, region2, bigEnd};

  const Mp3HuffmanLookup* lookups = Mp3PairLookups();
  int result = 0;
  int i = 0;
  for (int region = 0; region < 3 && result == 0; ++region) {
    const int table = r.table_select[region];
    const int stop = regionEnd[region];
    const Mp3HuffmanLookup& t = lookups[table];
    if (t.entries == nullptr) {
      // A table without codes means zeros that take no bits from the stream.
      for (; i < stop; ++i) lines[i] = 0;
      continue;
    }
    const int linbits = table >= 13 ? kMp3Linbits[table - 13] : 0;
    for (; i < stop; i += 2) {
      // A region must not run past the granule's bits: stop at once.
      if (bits->position > end) {
        result = -2;
        break;
      }
      const uint32_t window = Mp3PeekBits32(*bits);
      int length;
      const uint32_t v = Mp3LookupCode(t, window, &length);
      int32_t x = static_cast<int32_t>(v >> 4);
      int32_t y = static_cast<int32_t>(v & 15);
      // With linbits, 15 is an escape that needs extra bits; without them it is an ordinary value
      // and stays on this fast path.
      if (linbits == 0 || (x != 15 && y != 15)) {
        // No linbits: the sign bits follow the code (at most 19 bits) in the
        // same window.
        uint32_t rest = window << length;
        if (x != 0) {
          if (rest >> 31) x = -x;
          rest <<= 1;
          ++length;
        }
        if (y != 0) {
          if (rest >> 31) y = -y;
          ++length;
        }
        bits->position += static_cast<uint32_t>(length);
        lines[i] = x;
        lines[i + 1] = y;
        continue;
      }
      bits->position += static_cast<uint32_t>(length);
      // The stream order is x's linbits, x's sign, y's linbits, y's sign, so these reads cannot be
      // regrouped. With 4 linbits reading 9, x becomes 15 + 9 = 24.
      if (linbits != 0 && x == 15) x += static_cast<int32_t>(Mp3ReadBits(bits, linbits));
      if (x != 0 && Mp3ReadBits(bits, 1)) x = -x;
      if (linbits != 0 && y == 15) y += static_cast<int32_t>(Mp3ReadBits(bits, linbits));
      if (y != 0 && Mp3ReadBits(bits, 1)) y = -y;
      lines[i] = x;
      lines[i + 1] = y;
    }
  }
  // The loop tests the position only before a pair, so an overrun by the very last pair shows up
  // here.
  if (result == 0 && bits->position > end) result = -2;
  if (result != 0) {
    // Whatever was decoded stays; nothing after it.
    for (int k = i; k < 576; ++k) lines[k] = 0;
  } else {
    // The code and its signs in one look-up of the next 10 bits.
    const uint16_t* quads = Mp3SignedQuadLookup(r.count1table_select);
    while (i < 574 && bits->position < end) {
      const uint32_t e = quads[Mp3PeekBits32(*bits) >> 22];
      const uint32_t after = bits->position + (e >> 8);
      // The last quadruple overran the granule: it is not part of it.
      if (after > end) break;
      bits->position = after;
      // Shifting the 2-bit field to the top and back extends its sign: 3 becomes -1, 1 stays 1.
      lines[i] = static_cast<int32_t>(e << 30) >> 30;
      lines[i + 1] = static_cast<int32_t>(e << 28) >> 30;
      lines[i + 2] = static_cast<int32_t>(e << 26) >> 30;
      lines[i + 3] = static_cast<int32_t>(e << 24) >> 30;
      i += 4;
    }
    for (int k = i; k < 576; ++k) lines[k] = 0;
  }
  int bound = i < 576 ? i : 576;
  while (bound > 0 && lines[bound - 1] == 0) --bound;
  *nonzeroBound = bound;
  // Skips bits left over after the last quadruple and takes back any overrun.
  pointer->position = end;
  return result;
}
