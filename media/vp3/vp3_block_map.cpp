// Which fragments a frame codes, the coding mode of each macroblock and the
// motion vectors.
#include <cstring>

#include "media/vp3/vp3_instance.h"
#include "media/vp3/vp3_tables.h"

namespace {

// Superblock map slots in coding order: quadrants lower-left, upper-left,
// upper-right, lower-right, each walked along its Hilbert curve.
constexpr int kCodingOrder[16] = {0, 1, 3, 2, 8, 10, 11, 9, 12, 14, 15, 13, 7, 6, 4, 5};

// Up to six leading ones choose a range and the extra bits place the run inside it, each range
// starting where the one before ends. Bits 1110 then 10 give 6 + 2 = 8; the longest run is 34 +
// 4095 = 4129.
uint32_t ReadLongRun(Vp3BitReader* r) {
  if (!Vp3ReadBit(r)) return 1;
  if (!Vp3ReadBit(r)) return 2 + Vp3ReadBit(r);
  if (!Vp3ReadBit(r)) return 4 + Vp3ReadBit(r);
  if (!Vp3ReadBit(r)) return 6 + Vp3ReadBits(r, 2);
  if (!Vp3ReadBit(r)) return 10 + Vp3ReadBits(r, 3);
  if (!Vp3ReadBit(r)) return 18 + Vp3ReadBits(r, 4);
  return 34 + Vp3ReadBits(r, 12);
}

// Same scheme with shorter ranges, from 1 to 30: bits 110 then 1 give 5 + 1 = 6. A run is never 0,
// which NextShortRunBit needs before it decrements.
uint32_t ReadShortRun(Vp3BitReader* r) {
  if (!Vp3ReadBit(r)) return 1 + Vp3ReadBit(r);
  if (!Vp3ReadBit(r)) return 3 + Vp3ReadBit(r);
  if (!Vp3ReadBit(r)) return 5 + Vp3ReadBit(r);
  if (!Vp3ReadBit(r)) return 7 + Vp3ReadBits(r, 2);
  if (!Vp3ReadBit(r)) return 11 + Vp3ReadBits(r, 2);
  return 15 + Vp3ReadBits(r, 4);
}

// Fills `count` flags (only those whose `skip` entry is 0 when skip is given)
// from one long-run bit string. Returns whether any filled flag is 0.
bool ReadLongRunFlags(Vp3BitReader* r, uint8_t* flags, const uint8_t* skip, int count) {
  int wanted = 0;
  for (int i = 0; i < count; ++i) wanted += skip ? !skip[i] : 1;
  // With nothing to fill, not even the starting bit is read; reading it would shift everything
  // after it.
  if (wanted == 0) return false;
  uint32_t bit = Vp3ReadBit(r);
  int i = 0;
  bool anyZero = false;
  while (wanted > 0) {
    uint32_t run = ReadLongRun(r);
    while (run > 0 && wanted > 0) {
      // Skipped entries use up no run length and keep their old value. With skip {0, 1, 0}, a run
      // of 2 sets flags 0 and 2. The wanted count also ends the loop before i passes the array,
      // even if the last run is too long.
      if (!skip || !skip[i]) {
        flags[i] = static_cast<uint8_t>(bit);
        anyZero |= bit == 0;
        --run;
        --wanted;
      }
      ++i;
    }
    bit ^= 1;
  }
  return anyZero;
}

// Runs alternate in value and carry over from one superblock to the next. The next length is read
// only when another flag is needed, so no bits are taken after the last one. runBit and runLeft
// must be set before the first call.
uint32_t NextShortRunBit(Vp3Decoder* d) {
  if (d->runLeft == 0) {
    d->runBit ^= 1;
    d->runLeft = ReadShortRun(&d->reader);
  }
  --d->runLeft;
  return d->runBit;
}

// Both forms cover -31..31 with the sign bit last. In the variable form the first three codes hold
// their sign already and read no more: 101, 10, 1 gives 4 + 2 = 6, negated to -6.
int ReadMotionComponent(Vp3BitReader* r, bool fixedLength) {
  if (fixedLength) {
    int magnitude = static_cast<int>(Vp3ReadBits(r, 5));
    return Vp3ReadBit(r) ? -magnitude : magnitude;
  }
  int magnitude;
  switch (Vp3ReadBits(r, 3)) {
    case 0: return 0;
    case 1: return 1;
    case 2: return -1;
    case 3: magnitude = 2; break;
    case 4: magnitude = 3; break;
    case 5: magnitude = 4 + static_cast<int>(Vp3ReadBits(r, 2)); break;
    case 6: magnitude = 8 + static_cast<int>(Vp3ReadBits(r, 3)); break;
    default: magnitude = 16 + static_cast<int>(Vp3ReadBits(r, 4)); break;
  }
  return Vp3ReadBit(r) ? -magnitude : magnitude;
}

Vp3MotionVector ReadMotionVector(Vp3BitReader* r, bool fixedLength) {
  Vp3MotionVector v;
  // Separate statements fix the order of the reads, x before y.
  v.x = static_cast<int16_t>(ReadMotionComponent(r, fixedLength));
  v.y = static_cast<int16_t>(ReadMotionComponent(r, fixedLength));
  return v;
}

// Sum of four components divided by 4, rounded half away from zero.
int16_t AverageOfFour(int sum) {
  // Division truncates toward zero, so the bias must follow the sign: 6 gives 2 and -6 gives -2,
  // where adding 2 to -6 would give -1.
  return static_cast<int16_t>(sum >= 0 ? (sum + 2) / 4 : (sum - 2) / 4);
}

}  // namespace

// Must run before Vp3DecodeModes, which tests the coded flags, and that before
// Vp3DecodeMotionVectors, which uses the modes. In inter frames all three read from the same bit
// reader, so the order also follows the stream.
void Vp3DecodeBlockMap(Vp3Decoder* d) {
  std::memset(d->coded, 0, static_cast<size_t>(d->totalFragments));
  std::memset(d->macroblockCoded, 0, static_cast<size_t>(d->lumaMacroblocks));
  d->codedCount = 0;
  const int sbs = d->totalSuperblocks;
  bool readFragmentFlags = false;
  if (d->frameType == 0) {
    // Both flags are set because the walk below passes over superblocks whose partiallyCoded is 0,
    // full or not.
    std::memset(d->partiallyCoded, 1, static_cast<size_t>(sbs));
    std::memset(d->fullyCoded, 1, static_cast<size_t>(sbs));
  } else {
    Vp3BitReader* r = &d->reader;
    std::memset(d->fullyCoded, 0, static_cast<size_t>(sbs));
    bool anyUncoded = ReadLongRunFlags(r, d->partiallyCoded, nullptr, sbs);
    bool anyPartial = false;
    // Taken before full superblocks are merged into partiallyCoded. Afterwards a frame with only
    // full superblocks would seem to have fragment flags, and a run would be read that is not
    // there.
    for (int s = 0; s < sbs; ++s) anyPartial |= d->partiallyCoded[s] != 0;
    if (anyUncoded) {
      // The second string covers only superblocks that are not partly coded;
      // a fully coded superblock then counts as coded too.
      ReadLongRunFlags(r, d->fullyCoded, d->partiallyCoded, sbs);
      for (int s = 0; s < sbs; ++s) {
        if (d->fullyCoded[s]) d->partiallyCoded[s] = 1;
      }
    }
    if (anyPartial) {
      // The first run is loaded here because NextShortRunBit flips the bit before it loads one.
      d->runBit = Vp3ReadBit(r);
      d->runLeft = ReadShortRun(r);
      readFragmentFlags = true;
    }
  }
  (void)readFragmentFlags;
  for (int s = 0; s < sbs; ++s) {
    if (!d->partiallyCoded[s]) continue;
    const int32_t* map = &d->superblockMap[s * 16];
    const bool full = d->fullyCoded[s] != 0;
    for (int slot : kCodingOrder) {
      int f = map[slot];
      // A negative entry is a slot without a fragment and takes no flag from the runs.
      if (f < 0) continue;
      // The test of full comes first, so a fully coded superblock takes no flags either.
      if (full || NextShortRunBit(d)) {
        d->coded[f] = 1;
        d->codedList[d->codedCount++] = f;
      }
    }
  }
}

void Vp3DecodeModes(Vp3Decoder* d) {
  const int mbs = d->lumaMacroblocks;
  if (d->frameType == 0) {
    for (int f = 0; f < d->totalFragments; ++f) d->mode[f] = kModeIntra;
    for (int m = 0; m < mbs; ++m) d->macroblockCoded[m] = 1;
    return;
  }
  // Every inter frame starts from "inter, no motion vector", so fragments of
  // macroblocks without coded luma never keep an earlier frame's mode.
  for (int f = 0; f < d->totalFragments; ++f) d->mode[f] = kModeInterNoMv;
  Vp3BitReader* r = &d->reader;
  uint8_t alphabet[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  const uint32_t scheme = Vp3ReadBits(r, 3);
  if (scheme == 0) {
    // The stream gives each mode's place, not the mode at each place. If two modes name the same
    // place the later one wins, and a place left out keeps mode 0.
    for (int mode = 0; mode < 8; ++mode) alphabet[Vp3ReadBits(r, 3)] = static_cast<uint8_t>(mode);
  } else if (scheme < 7) {
    std::memcpy(alphabet, kVp3ModeAlphabets[scheme - 1], 8);
  }
  for (int m = 0; m < mbs; ++m) {
    const int32_t* luma = &d->macroblockLuma[m * 4];
    // Only coded luma counts: a macroblock with nothing but chroma coded has no mode in the
    // stream.
    bool coded = d->coded[luma[0]] | d->coded[luma[1]] | d->coded[luma[2]] | d->coded[luma[3]];
    d->macroblockCoded[m] = coded;
    if (!coded) continue;
    int mode;
    if (scheme == 7) {
      mode = static_cast<int>(Vp3ReadBits(r, 3));
    } else {
      // The place is the number of ones before a 0, so 110 selects alphabet[2]. Seven ones select
      // place 7 with no closing 0.
      int place = 0;
      while (place < 7 && Vp3ReadBit(r)) ++place;
      mode = alphabet[place];
    }
    for (int i = 0; i < 4; ++i) d->mode[luma[i]] = mode;
    int chroma = d->macroblockChroma[m];
    if (chroma >= 0) {
      d->mode[chroma] = mode;
      // The second chroma plane's fragments follow the first's, at a fixed distance of
      // chromaFragments.
      d->mode[chroma + d->chromaFragments] = mode;
    }
  }
}

void Vp3DecodeMotionVectors(Vp3Decoder* d) {
  std::memset(d->motion, 0, sizeof(Vp3MotionVector) * static_cast<size_t>(d->totalFragments));
  if (d->frameType == 0) return;
  Vp3BitReader* r = &d->reader;
  const bool fixedLength = Vp3ReadBit(r) != 0;
  Vp3MotionVector last = {0, 0};
  Vp3MotionVector priorLast = {0, 0};
  for (int m = 0; m < d->lumaMacroblocks; ++m) {
    if (!d->macroblockCoded[m]) continue;
    const int32_t* luma = &d->macroblockLuma[m * 4];
    // One fragment is enough, since Vp3DecodeModes gives all four the same mode.
    const int mode = d->mode[luma[0]];
    Vp3MotionVector v = {0, 0};
    Vp3MotionVector four[4];
    switch (mode) {
      case kModeInterMv:
        v = ReadMotionVector(r, fixedLength);
        priorLast = last;
        last = v;
        break;
      case kModeGoldenMv:
        v = ReadMotionVector(r, fixedLength);
        // Golden vectors leave last and priorLast alone, so later macroblocks do not predict from
        // them.
        break;
      case kModeInterLastMv:
        v = last;
        break;
      case kModeInterPriorLastMv:
        // The two vectors trade places: with last = B and priorLast = A, this macroblock uses A,
        // then last is A and priorLast is B.
        v = priorLast;
        priorLast = last;
        last = v;
        break;
      case kModeInterFourMv: {
        // Four vectors are read whether or not each luma fragment is coded.
        int sumX = 0;
        int sumY = 0;
        for (int i = 0; i < 4; ++i) {
          four[i] = ReadMotionVector(r, fixedLength);
          sumX += four[i].x;
          sumY += four[i].y;
        }
        for (int i = 0; i < 4; ++i) d->motion[luma[i]] = four[i];
        v.x = AverageOfFour(sumX);
        v.y = AverageOfFour(sumY);
        priorLast = last;
        // The fourth vector becomes the prediction; the average in v serves only the chroma
        // fragments.
        last = four[3];
        break;
      }
      default:
        break;
    }
    if (mode != kModeInterFourMv) {
      for (int i = 0; i < 4; ++i) d->motion[luma[i]] = v;
    }
    int chroma = d->macroblockChroma[m];
    if (chroma >= 0) {
      d->motion[chroma] = v;
      d->motion[chroma + d->chromaFragments] = v;
    }
  }
}
