// The decoder instance: geometry, buffers, per-fragment state, quantiser
// tables, entropy state and the kernel table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/vp3/vp3_bit_reader.h"
#include "media/vp3/vp3_decoder.h"
#include "media/vp3/vp3_huffman.h"

enum Vp3Mode : int32_t {
  kModeInterNoMv = 0,
  kModeIntra = 1,
  kModeInterMv = 2,
  kModeInterLastMv = 3,
  kModeInterPriorLastMv = 4,
  kModeGoldenNoMv = 5,
  kModeGoldenMv = 6,
  kModeInterFourMv = 7,
};

constexpr uint32_t kVp3RunForever = 0xFFFFFFFFu;

// Tokens are looked up with their extra bits by this many bits at once.
// An entry holds the bits taken (bits 28-31) and a queue entry for a
// fragment at position 0 (the steps to where it goes on in bits 16-22, the
// value in bits 0-15), to which the position is added; or, with the mark of
// bit 23, which puts any position past 64, an end-of-block run (bit 24; the
// fragments it ends, this one included, in bits 0-15) or, taking no bits, a
// token longer than the lookup, to be read the plain way.
constexpr int kVp3TokenLookupBits = 10;
using Vp3TokenLookup = uint32_t[1 << kVp3TokenLookupBits];
constexpr int kVp3LookupLengthShift = 28;
constexpr uint32_t kVp3LookupSpecial = 1u << 23;
constexpr uint32_t kVp3LookupEndsBlocks = 1u << 24;

struct Vp3MotionVector {
  int16_t x;
  int16_t y;
};

struct Vp3SharedTables;

struct Vp3Kernels {
  // Inverse DCT by token position reached: a block of coefficients and its
  // dequantisation table in block order (natural order column by column:
  // entry k * 8 + r is row r, column k) in, 64 residuals (natural order,
  // bottom row first) out.
  void (*idct[65])(const int16_t* coefficients, const int16_t* dequant, int16_t* residual);
  // The same followed by the intra reconstruction into dst (reconIntra).
  void (*idctIntra[65])(const int16_t* block, const int16_t* dequant, uint8_t* dst, int stride);
  void (*reconIntra)(uint8_t* dst, int stride, const int16_t* residual);
  void (*reconInter)(uint8_t* dst, const uint8_t* src, int stride, const int16_t* residual);
  void (*reconHalf)(uint8_t* dst, const uint8_t* src1, const uint8_t* src2, int stride,
                    const int16_t* residual);
  void (*clearCoefficients)(int16_t* coefficients);
  int (*huffmanWalk)(Vp3BitReader* reader, const Vp3HuffmanTable* table);
  void (*tokenPass)(Vp3Decoder* decoder, int position);
  // All of a frame's tokens (Vp3DecodeTokens; Vp3DecodeTokensByPass gives the same).
  void (*decodeTokens)(Vp3Decoder* decoder);
  void (*copyBlock)(uint8_t* dst, const uint8_t* src, int stride);
  // Repeats a plane's edge samples into its border (origin: its first sample).
  void (*extendPlane)(uint8_t* origin, int stride, int width, int height, int border);
  void (*copyBytes)(uint8_t* dst, const uint8_t* src, size_t count);
  // Loop-filter edges: the bounding table of the frame and its limit.
  void (*filterAcrossVertical)(uint8_t* pixels, int stride, const int* bound, int limit);
  void (*filterAcrossHorizontal)(uint8_t* pixels, int stride, const int* bound, int limit);
  void (*buildBounding)(int* table, int limit);
  void (*buildZigZag)(uint8_t* map);
};

struct Vp3Plane {
  int fragmentsAcross;
  int fragmentsDown;
  int firstFragment;  // index of the plane's first fragment
  int stride;
  int origin;         // picture origin inside a frame buffer
  int border;         // 16 luma, 8 chroma
  int width;          // pixels
  int height;
};

struct Vp3Decoder {
  // Geometry.
  int width;
  int height;
  int lumaFragments;
  int chromaFragments;  // per chroma plane
  int totalFragments;
  int lumaSuperblocksAcross, lumaSuperblocksDown;
  int chromaSuperblocksAcross, chromaSuperblocksDown;
  int lumaSuperblocks;
  int chromaSuperblocks;  // per chroma plane
  int totalSuperblocks;
  int macroblocksAcross, macroblocksDown, lumaMacroblocks;
  Vp3Plane planes[3];

  // Frame buffers: luma then both chroma planes, each with its border.
  size_t frameBytes;
  uint8_t* buffers[3];  // allocations, 32-byte aligned
  uint8_t* newFrame;
  uint8_t* lastFrame;
  uint8_t* goldenFrame;

  // Per fragment.
  uint8_t* coded;
  int32_t* mode;
  Vp3MotionVector* motion;
  int32_t* bufferOffset;      // inside a bordered frame buffer
  int32_t* unborderedOffset;  // inside a plain 4:2:0 picture
  uint8_t* tokenPosition;     // next coding position; 64 when finished
  uint8_t* tokenCount;        // position reached after the last token
  int16_t* coefficients;      // 64 per fragment, block order (see the kernels' idct)
  uint16_t* fragmentX;        // pixels in its plane
  uint16_t* fragmentY;        // pixels in its plane, from the bottom
  int8_t* referenceTypes;     // scratch of the DC prediction

  int32_t* codedList;
  int codedCount;
  int32_t* openList;  // fragments still taking tokens, coded order
  int openCount;
  // What the tokens of each coding position did, in the order of the
  // fragments they belong to: 64 entries per fragment at most.
  uint32_t* tokenQueue;

  // Per superblock.
  uint8_t* partiallyCoded;
  uint8_t* fullyCoded;
  int32_t* superblockMap;  // 16 per superblock, by quadrant, -1 outside

  // Per luma macroblock, in coding order.
  uint8_t* macroblockCoded;
  int32_t* macroblockLuma;    // 4 per macroblock, raster order lower row first
  int32_t* macroblockChroma;  // fragment in the first chroma plane

  // Frame header.
  int frameType;  // 0 key, 1 inter
  int qualityIndex;
  int qualityValue;
  int builtQualityValue;
  int version;

  // Quantisation.
  int16_t acScale[64];
  int16_t* dequant[4];  // intra luma, intra chroma, inter luma, inter chroma; coding order
  int16_t* blockDequant[4];  // the same in block order
  const int16_t* dequantInUse;
  uint8_t zigZag[64];
  uint8_t blockIndex[64];  // coding position -> block order

  // Entropy state.
  Vp3SharedTables* shared;
  const Vp3HuffmanTable* huffman;  // the 80 tables in use
  const Vp3TokenLookup* tokenLookup;  // and their lookups
  int lumaTable;
  int chromaTable;
  uint32_t endOfBlockRun;

  // Run-length bit strings.
  uint32_t runBit;
  uint32_t runLeft;

  int* bounding;  // 512 entries, centred on 0
  Vp3Kernels kernels;
  int16_t* residual;  // 64-sample scratch block

  Vp3BitReader reader;
  bool filterBeforeBorder;
};

struct Vp3SharedTables {
  uint8_t clamp[768];  // entry i = i - 256 clamped to 0..255
  Vp3HuffmanTable huffman[80];
  Vp3TokenLookup tokenLookup[80];
};

// Kernels and frame stages (one file each).
void Vp3InstallKernels(Vp3Kernels* kernels);
// 2-D inverse DCT of natural-order coefficients (bottom row first): the
// plain form and the one the kernels use (eight lines at once where the
// processor allows; the same results).
void Vp3Idct2DReference(const int16_t* natural, int16_t* residual);
void Vp3Idct2D(const int16_t* natural, int16_t* residual);
// The kernel table's inverse DCT the plain way (block order in).
void Vp3IdctBlockReference(const int16_t* block, const int16_t* dequant, int16_t* residual);
// Block order of a natural-order index.
inline int Vp3BlockOrder(int natural) { return (natural & 7) * 8 + (natural >> 3); }
// The kernel table's border extension the plain way.
void Vp3ExtendPlaneReference(uint8_t* origin, int stride, int width, int height, int border);
void Vp3DecodeBlockMap(Vp3Decoder* decoder);
void Vp3DecodeModes(Vp3Decoder* decoder);
void Vp3DecodeMotionVectors(Vp3Decoder* decoder);
// Reads the frame's DCT tokens into the coded fragments' coefficients: every
// coding position's tokens first, then fragment by fragment.
void Vp3DecodeTokens(Vp3Decoder* decoder);
// The same result the plain way, one pass over the open fragments per coding
// position (the kernel table's token pass); kept as the reference.
void Vp3DecodeTokensByPass(Vp3Decoder* decoder);
void Vp3TokenPass(Vp3Decoder* decoder, int position);
// Fills the lookup of one code table: for each pattern of the next
// kVp3TokenLookupBits bits, the token there with its extra bits when they
// fit, else a mark to read the token the plain way.
void Vp3BuildTokenLookup(const Vp3HuffmanTable* table, uint32_t* lookup);
// The next token read the plain way in a lookup entry's form, bits taken
// left out (an end-of-block run's fragments in *endOfBlockRun).
uint32_t Vp3ReadTokenLookupEntry(Vp3BitReader* reader, const Vp3HuffmanTable* table, uint32_t* endOfBlockRun);
void Vp3ReconstructPlanes(Vp3Decoder* decoder);
void Vp3UpdateFrames(Vp3Decoder* decoder);
void Vp3BuildDequantTables(Vp3Decoder* decoder, int quality);
int Vp3ScaleIndex(int quality);

inline uint8_t Vp3Clamp255(int value) {
  return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}
