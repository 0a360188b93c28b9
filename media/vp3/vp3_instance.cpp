// Decoder instance: creation, geometry, frame header, dequantisation tables,
// the picture description and destruction.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "media/vp3/vp3_instance.h"
#include "media/vp3/vp3_tables.h"

namespace {

// Builds, runs and tears down one decoder. Creation checks the size, derives the plane and block
// geometry, allocates zeroed arrays from it, takes a share in the process-wide code tables, and
// then fills the fragment and macroblock maps. Each frame call parses the header, rebuilds the
// dequantisation tables if the quality value changed, and runs the decoding stages in a fixed
// order over state kept in the decoder. The finished picture is read from the last-frame buffer.
// The shared tables are counted under a lock, so decoders may be created and destroyed on
// different threads.
constexpr int kMaxDimension = 4096;

// The clamp table and token code tables are the same for every decoder: built
// when the first live decoder is created and freed with the last one.
std::mutex gSharedLock;
Vp3SharedTables* gShared = nullptr;
// Guarded by gSharedLock together with gShared; outside the lock the pointer is null exactly when
// this count is zero.
int gSharedUsers = 0;

// The lock is held while the tables are built, so a second creator waits for finished ones. The
// count rises only on success, so a null result must not be paired with ReleaseShared.
Vp3SharedTables* AcquireShared() {
  std::lock_guard<std::mutex> hold(gSharedLock);
  if (!gShared) {
    auto* shared = static_cast<Vp3SharedTables*>(std::calloc(1, sizeof(Vp3SharedTables)));
    if (!shared) return nullptr;
    // Entries 0 to 255 hold 0, 256 to 511 hold 0 to 255, and 512 to 767 hold 255, so a sum from
    // -256 to 511 is clamped by one read at sum + 256.
    for (int i = 0; i < 768; ++i) shared->clamp[i] = Vp3Clamp255(i - 256);
    for (int t = 0; t < 80; ++t) {
      Vp3BuildHuffmanTable(kVp3HuffmanCodes[t], &shared->huffman[t]);
      // Reads the decoding table filled by the line before, so the two calls cannot be swapped.
      Vp3BuildTokenLookup(&shared->huffman[t], shared->tokenLookup[t]);
    }
    gShared = shared;
  }
  ++gSharedUsers;
  return gShared;
}

void ReleaseShared() {
  std::lock_guard<std::mutex> hold(gSharedLock);
  if (gSharedUsers > 0 && --gSharedUsers == 0) {
    std::free(gShared);
    gShared = nullptr;
  }
}

void* AllocZeroed(size_t bytes) {
  // aligned_alloc wants a size that is a multiple of the alignment: 100 bytes become 128. A
  // request for 0 becomes 32, so null can only mean failure. The SSE2 block transform uses aligned
  // loads on coefficients and dequantisation tables and depends on this alignment.
  size_t rounded = (bytes + 31) & ~static_cast<size_t>(31);
  if (rounded == 0) rounded = 32;
  void* block = std::aligned_alloc(32, rounded);
  if (block) std::memset(block, 0, rounded);
  return block;
}

template <typename T>
bool Allocate(T*& field, size_t count) {
  field = static_cast<T*>(AllocZeroed(count * sizeof(T)));
  return field != nullptr;
}

// Also works on a half-built decoder, because arrays not yet allocated are null and free ignores
// null. The new, last and golden frame pointers only alias entries of buffers, so they are not
// freed here; the decoder itself and its share of the common tables are left to the caller.
void FreeArrays(Vp3Decoder* d) {
  for (uint8_t* buffer : d->buffers) std::free(buffer);
  std::free(d->coded);
  std::free(d->mode);
  std::free(d->motion);
  std::free(d->bufferOffset);
  std::free(d->unborderedOffset);
  std::free(d->tokenPosition);
  std::free(d->tokenCount);
  std::free(d->coefficients);
  std::free(d->fragmentX);
  std::free(d->fragmentY);
  std::free(d->referenceTypes);
  std::free(d->codedList);
  std::free(d->openList);
  std::free(d->tokenQueue);
  std::free(d->partiallyCoded);
  std::free(d->fullyCoded);
  std::free(d->superblockMap);
  std::free(d->macroblockCoded);
  std::free(d->macroblockLuma);
  std::free(d->macroblockChroma);
  for (int16_t* table : d->dequant) std::free(table);
  for (int16_t* table : d->blockDequant) std::free(table);
  std::free(d->bounding);
  std::free(d->residual);
}

void SetUpGeometry(Vp3Decoder* d) {
  const int w = d->width;
  const int h = d->height;
  // A border of 16 samples on both sides. At 320x240 the stride is 352 and the luma plane takes
  // 272 * 352 = 95744 bytes; each chroma plane has half the stride and half the rows, a quarter of
  // that.
  const int lumaStride = w + 32;
  const int chromaStride = lumaStride / 2;
  const int lumaBytes = (h + 32) * lumaStride;
  const int chromaBytes = lumaBytes / 4;

  Vp3Plane& y = d->planes[0];
  y.fragmentsAcross = w / 8;
  y.fragmentsDown = h / 8;
  y.firstFragment = 0;
  y.stride = lumaStride;
  // Equals 16 * stride + 16, which skips 16 border rows and then the left border: 5648 for a width
  // of 320.
  y.origin = (w + 33) * 16;
  y.border = 16;
  y.width = w;
  y.height = h;
  for (int p = 1; p < 3; ++p) {
    Vp3Plane& c = d->planes[p];
    c.fragmentsAcross = y.fragmentsAcross / 2;
    c.fragmentsDown = y.fragmentsDown / 2;
    c.stride = chromaStride;
    // Skips luma, any earlier chroma plane, 8 border rows and 8 border samples; at 320x240 the
    // first chroma plane starts at 95744 + 1408 + 8 = 97160.
    c.origin = lumaBytes + (p - 1) * chromaBytes + 8 * chromaStride + 8;
    c.border = 8;
    c.width = w / 2;
    c.height = h / 2;
  }
  d->lumaFragments = y.fragmentsAcross * y.fragmentsDown;
  d->chromaFragments = d->planes[1].fragmentsAcross * d->planes[1].fragmentsDown;
  d->planes[1].firstFragment = d->lumaFragments;
  d->planes[2].firstFragment = d->lumaFragments + d->chromaFragments;
  d->totalFragments = d->lumaFragments + 2 * d->chromaFragments;

  // Superblock counts round up, so those at the right and upper edges may be partly outside the
  // picture. Chroma divides by 64 because 32 chroma samples span 64 luma samples.
  d->lumaSuperblocksAcross = (w + 31) / 32;
  d->lumaSuperblocksDown = (h + 31) / 32;
  d->chromaSuperblocksAcross = (w + 63) / 64;
  d->chromaSuperblocksDown = (h + 63) / 64;
  d->lumaSuperblocks = d->lumaSuperblocksAcross * d->lumaSuperblocksDown;
  d->chromaSuperblocks = d->chromaSuperblocksAcross * d->chromaSuperblocksDown;
  d->totalSuperblocks = d->lumaSuperblocks + 2 * d->chromaSuperblocks;

  d->macroblocksAcross = (y.fragmentsAcross + 1) / 2;
  d->macroblocksDown = (y.fragmentsDown + 1) / 2;
  d->lumaMacroblocks = d->macroblocksAcross * d->macroblocksDown;
  d->frameBytes = static_cast<size_t>(lumaBytes) + 2 * static_cast<size_t>(chromaBytes) + 32;
}

void FillFragmentTables(Vp3Decoder* d) {
  const int w = d->width;
  int unborderedBase = 0;
  for (int p = 0; p < 3; ++p) {
    const Vp3Plane& plane = d->planes[p];
    const int pictureStride = p == 0 ? w : w / 2;
    for (int row = 0; row < plane.fragmentsDown; ++row) {
      for (int col = 0; col < plane.fragmentsAcross; ++col) {
        int f = plane.firstFragment + row * plane.fragmentsAcross + col;
        d->fragmentX[f] = static_cast<uint16_t>(col * 8);
        d->fragmentY[f] = static_cast<uint16_t>(row * 8);
        // Both offsets locate the fragment's first sample in its lowest row: this one includes the
        // borders, the next assumes planes packed without them. At 320x240, fragment 1200, the
        // first of chroma, has the unbordered offset 76800.
        d->bufferOffset[f] = plane.origin + row * 8 * plane.stride + col * 8;
        d->unborderedOffset[f] = unborderedBase + row * 8 * pictureStride + col * 8;
      }
    }
    unborderedBase += plane.height * pictureStride;
  }

  // Superblock map: plane by plane, superblocks in raster order from the
  // bottom; 16 entries by quadrant (lower-left, lower-right, upper-left,
  // upper-right), raster within the quadrant, lower row first.
  int sb = 0;
  for (int p = 0; p < 3; ++p) {
    const Vp3Plane& plane = d->planes[p];
    const int across = p == 0 ? d->lumaSuperblocksAcross : d->chromaSuperblocksAcross;
    const int down = p == 0 ? d->lumaSuperblocksDown : d->chromaSuperblocksDown;
    for (int sy = 0; sy < down; ++sy) {
      for (int sx = 0; sx < across; ++sx, ++sb) {
        for (int q = 0; q < 4; ++q) {
          for (int i = 0; i < 4; ++i) {
            // Bit 0 of q and i steps right, bit 1 steps up. In superblock 0, q = 3 and i = 2 give
            // column 2, row 3, which with 40 fragments across is luma fragment 122, stored in
            // entry 14.
            int fx = sx * 4 + (q & 1) * 2 + (i & 1);
            int fy = sy * 4 + (q >> 1) * 2 + (i >> 1);
            bool inside = fx < plane.fragmentsAcross && fy < plane.fragmentsDown;
            d->superblockMap[sb * 16 + q * 4 + i] =
                inside ? plane.firstFragment + fy * plane.fragmentsAcross + fx : -1;
          }
        }
      }
    }
  }

  // Luma macroblocks in coding order: superblocks in order, quadrants
  // lower-left, upper-left, upper-right, lower-right.
  static const int kQuadrantOrder[4] = {0, 2, 3, 1};
  const Vp3Plane& chroma = d->planes[1];
  int mb = 0;
  for (int s = 0; s < d->lumaSuperblocks; ++s) {
    int sx = s % d->lumaSuperblocksAcross;
    int sy = s / d->lumaSuperblocksAcross;
    for (int q : kQuadrantOrder) {
      const int32_t* quadrant = &d->superblockMap[s * 16 + q * 4];
      // Picture sides are multiples of 16, so a quadrant is wholly inside or wholly outside and
      // its first fragment decides. Skipped quadrants do not advance mb, which keeps the
      // macroblock list dense.
      if (quadrant[0] < 0) continue;
      for (int i = 0; i < 4; ++i) d->macroblockLuma[mb * 4 + i] = quadrant[i];
      int mx = sx * 2 + (q & 1);
      int my = sy * 2 + (q >> 1);
      bool inside = mx < chroma.fragmentsAcross && my < chroma.fragmentsDown;
      // A macroblock of 16x16 luma samples covers one 8x8 chroma fragment, so its macroblock
      // column and row are also the chroma fragment's.
      d->macroblockChroma[mb] = inside ? chroma.firstFragment + my * chroma.fragmentsAcross + mx : -1;
      ++mb;
    }
  }
  d->lumaMacroblocks = mb;
}

}  // namespace

// Returns the highest index whose scale is still at least the given quality. The search relies on
// kVp3AcScale falling from entry 0 to entry 63; after the clamping, entry 0 always qualifies.
int Vp3ScaleIndex(int quality) {
  if (quality > kVp3AcScale[0]) quality = kVp3AcScale[0];
  if (quality < kVp3AcScale[63]) quality = kVp3AcScale[63];
  int index = 63;
  while (index > 0 && kVp3AcScale[index] < quality) --index;
  return index;
}

void Vp3BuildDequantTables(Vp3Decoder* d, int quality) {
  if (quality > kVp3AcScale[0]) quality = kVp3AcScale[0];
  if (quality < kVp3AcScale[63]) quality = kVp3AcScale[63];
  const int index = Vp3ScaleIndex(quality);
  d->kernels.buildZigZag(d->zigZag);
  // Tables 2 and 3, inter luma and inter chroma, share one base matrix and so come out equal.
  const uint8_t* bases[4] = {kVp3IntraLumaBase, kVp3IntraChromaBase, kVp3InterBase, kVp3InterBase};
  for (int t = 0; t < 4; ++t) {
    const bool intra = t < 2;
    for (int c = 0; c < 64; ++c) {
      int base = bases[t][d->zigZag[c]];
      int value;
      if (c == 0) {
        value = kVp3DcScale[index] * base / 100;
        int least = intra ? 4 : 8;
        if (value < least) value = least;
      } else {
        // Integer division can bring small steps down to 0, hence the minimum. A quality of 10
        // with a base of 16 gives 1, raised to 2 for intra and 4 for inter, then stored as 8 and
        // 16.
        value = quality * base / 100;
        int least = intra ? 2 : 4;
        if (value < least) value = least;
      }
      d->dequant[t][c] = static_cast<int16_t>(value * 4);
      // The transforms multiply coefficients and factors entry by entry, so this copy must follow
      // the coefficients' column-by-column order: natural index 10, row 1 and column 2, goes to
      // 17.
      d->blockDequant[t][Vp3BlockOrder(d->zigZag[c])] = d->dequant[t][c];
    }
  }
  d->dequantInUse = d->dequant[0];
}

// Returns 1 on success. On failure it returns 0 and, when instance is not null, leaves *instance
// null with nothing left allocated.
int Vp3Create(Vp3Decoder** instance, int width, int height) {
  if (!instance) return 0;
  *instance = nullptr;
  if (width <= 0 || height <= 0 || width % 16 || height % 16 || width > kMaxDimension ||
      height > kMaxDimension)
    return 0;
  // Zeroing matters beyond the arrays: it makes the cleanup path work and starts builtQualityValue
  // at 0, so the first non-zero quality value triggers a table build.
  auto* d = static_cast<Vp3Decoder*>(AllocZeroed(sizeof(Vp3Decoder)));
  if (!d) return 0;
  d->width = width;
  d->height = height;
  SetUpGeometry(d);
  bool ok = true;
  // Once one allocation fails, ok short-circuits the later ones and their pointers stay null.
  for (int16_t*& table : d->dequant) ok = ok && Allocate(table, 64);
  for (int16_t*& table : d->blockDequant) ok = ok && Allocate(table, 64);
  ok = ok && Allocate(d->residual, 64) && Allocate(d->bounding, 512);
  for (uint8_t*& buffer : d->buffers) ok = ok && Allocate(buffer, d->frameBytes);
  const size_t n = static_cast<size_t>(d->totalFragments);
  ok = ok && Allocate(d->coded, n) && Allocate(d->mode, n) && Allocate(d->motion, n) &&
       Allocate(d->bufferOffset, n) && Allocate(d->unborderedOffset, n) &&
       Allocate(d->tokenPosition, n) && Allocate(d->tokenCount, n) &&
       Allocate(d->coefficients, n * 64) && Allocate(d->fragmentX, n) &&
       Allocate(d->fragmentY, n) && Allocate(d->referenceTypes, n) && Allocate(d->codedList, n) && Allocate(d->openList, n) &&
       Allocate(d->tokenQueue, n * 64);
  const size_t sbs = static_cast<size_t>(d->totalSuperblocks);
  ok = ok && Allocate(d->partiallyCoded, sbs) && Allocate(d->fullyCoded, sbs) &&
       Allocate(d->superblockMap, sbs * 16);
  const size_t mbs = static_cast<size_t>(d->lumaMacroblocks);
  ok = ok && Allocate(d->macroblockCoded, mbs) && Allocate(d->macroblockLuma, mbs * 4) &&
       Allocate(d->macroblockChroma, mbs);
  // Taken last, so a failed array allocation leaves no share to give back.
  if (ok) d->shared = AcquireShared();
  if (!ok || !d->shared) {
    FreeArrays(d);
    std::free(d);
    return 0;
  }
  d->newFrame = d->buffers[0];
  d->lastFrame = d->buffers[1];
  d->goldenFrame = d->buffers[2];
  d->huffman = d->shared->huffman;
  d->tokenLookup = d->shared->tokenLookup;
  Vp3InstallKernels(&d->kernels);
  // Needs the kernels installed above, and blockIndex below is derived from the map it fills.
  d->kernels.buildZigZag(d->zigZag);
  for (int c = 0; c < 64; ++c) d->blockIndex[c] = static_cast<uint8_t>(Vp3BlockOrder(d->zigZag[c]));
  FillFragmentTables(d);
  d->dequantInUse = d->dequant[0];
  *instance = d;
  return 1;
}

// A null data pointer is read as an empty frame. The return value is 0 on every path, so it tells
// the caller nothing about the outcome.
int Vp3DecodeFrame(Vp3Decoder* d, const uint8_t* data, uint32_t size) {
  if (!d) return 0;
  Vp3BitReader* reader = &d->reader;
  Vp3BitReaderStart(reader, data, data ? size : 0);
  d->frameType = static_cast<int>(Vp3ReadBit(reader));
  Vp3SkipBits(reader, 1);
  // Six bits give 0 to 63, so the index always fits the 64 entries of acScale.
  d->qualityIndex = static_cast<int>(Vp3ReadBits(reader, 6));
  if (d->frameType == 0) {
    Vp3SkipBits(reader, 8);
    d->version = static_cast<int>(Vp3ReadBits(reader, 5));
    // Only key frames load the scale table and select the code tables; inter frames keep using
    // what is already in the decoder.
    std::memcpy(d->acScale, kVp3AcScale, sizeof(d->acScale));
    Vp3SkipBits(reader, 3);
    d->huffman = d->shared->huffman;
    d->tokenLookup = d->shared->tokenLookup;
  }
  d->qualityValue = d->acScale[d->qualityIndex];
  if (d->qualityValue != d->builtQualityValue) {
    Vp3BuildDequantTables(d, d->qualityValue);
    d->builtQualityValue = d->qualityValue;
  }
  // The parsing stages share one reader, so each starts at the bit where the one before stopped.
  // Reconstruction needs their modes, vectors and coefficients, and the frame update comes after
  // it.
  Vp3DecodeBlockMap(d);
  Vp3DecodeModes(d);
  Vp3DecodeMotionVectors(d);
  d->kernels.decodeTokens(d);
  Vp3ReconstructPlanes(d);
  Vp3UpdateFrames(d);
  return 0;
}

// The pointers lead into the decoder's own buffers, past the borders, so rows must be stepped by
// the strides and not by the picture width. They dangle once the decoder is destroyed.
void Vp3GetFrame(Vp3Decoder* d, Vp3FrameDescription* description) {
  if (!d || !description) return;
  description->height = static_cast<uint32_t>(d->height);
  description->lumaStride = static_cast<uint32_t>(d->planes[0].stride);
  description->chromaStride = static_cast<uint32_t>(d->planes[1].stride);
  description->luma = d->lastFrame + d->planes[0].origin;
  description->chromaB = d->lastFrame + d->planes[1].origin;
  description->chromaR = d->lastFrame + d->planes[2].origin;
}

// Clears the caller's pointer, so a second call through it does nothing; it returns 1 either way.
int Vp3Destroy(Vp3Decoder** instance) {
  if (!instance || !*instance) return 1;
  Vp3Decoder* d = *instance;
  if (d->shared) ReleaseShared();
  FreeArrays(d);
  std::free(d);
  *instance = nullptr;
  return 1;
}

// The flag starts false from the zeroed allocation and keeps its value across frames.
void Vp3SetFilterBeforeBorder(Vp3Decoder* d, bool on) {
  if (d) d->filterBeforeBorder = on;
}
