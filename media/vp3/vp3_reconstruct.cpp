// DC prediction, dequantisation and inverse DCT, motion-compensated
// reconstruction, the frame update, border extension, loop filter and the
// golden frame.
#include <cstring>
#include <utility>

#include "media/vp3/vp3_instance.h"
#include "media/vp3/vp3_tables.h"

namespace {

// DC predictor weights by which neighbours take part: bit 0 left, bit 1
// lower-left, bit 2 below, bit 3 lower-right; then the divisor's shift.
struct DcWeights {
  int16_t left, lowerLeft, below, lowerRight;
  int shift;
};
// In every row but the first the weights add up to 1 << shift, so equal neighbours predict their
// own value: 29 - 26 + 29 = 32 = 1 << 5. The first row is never read, since a fragment without
// matching neighbours takes the last DC instead.
constexpr DcWeights kDcWeights[16] = {
    {0, 0, 0, 0, 0},     {1, 0, 0, 0, 0},   {0, 1, 0, 0, 0},    {1, 0, 0, 0, 0},
    {0, 0, 1, 0, 0},     {1, 0, 1, 0, 1},   {0, 0, 1, 0, 0},    {29, -26, 29, 0, 5},
    {0, 0, 0, 1, 0},     {75, 0, 0, 53, 7}, {0, 1, 0, 1, 1},    {75, 0, 0, 53, 7},
    {0, 0, 1, 0, 0},     {75, 0, 0, 53, 7}, {0, 3, 10, 3, 4},   {29, -26, 29, 0, 5}};

// Reference frame of a mode for DC prediction: 0 intra, 1 last, 2 golden.
inline int ReferenceType(int mode) {
  // The result also indexes lastDc, so it must stay within 0 to 2.
  if (mode == kModeIntra) return 0;
  if (mode == kModeGoldenNoMv || mode == kModeGoldenMv) return 2;
  return 1;
}

inline int Distance(int a, int b) { return a > b ? a - b : b - a; }

// Splits a motion component into its whole-sample part (rounded toward zero)
// and the offset of the second sample (0, or one step further from zero).
inline void SplitComponent(int component, int shift, int* whole, int* second) {
  // Works on the magnitude because shifting a negative number right would round down. With shift
  // 1, -3 gives whole -1 and second -2; with shift 2, 5 gives 1 and 2.
  int magnitude = component < 0 ? -component : component;
  int part = magnitude >> shift;
  bool fraction = (magnitude & ((1 << shift) - 1)) != 0;
  int sign = component < 0 ? -1 : 1;
  *whole = sign * part;
  *second = *whole + (fraction ? sign : 0);
}

// Expects the block's DC to have its prediction added already. Writes only to the new frame and
// reads only the last and golden frames, so blocks do not depend on each other's pixels.
void Reconstruct(Vp3Decoder* d, int plane, int f) {
  const Vp3Plane& p = d->planes[plane];
  const int mode = d->mode[f];
  const bool intra = d->frameType == 0 || mode == kModeIntra;
  // Tables 0 and 1 are intra luma and chroma, 2 and 3 the same for inter blocks.
  const int16_t* dequant = intra ? d->blockDequant[plane == 0 ? 0 : 1] : d->blockDequant[plane == 0 ? 2 : 3];
  d->dequantInUse = dequant;
  // Picks the kernel, so the kernel tables need entries 0 to 64. It counts positions taken by
  // tokens: a block with count 0 can still have a nonzero DC from prediction.
  const int count = d->tokenCount[f] > 64 ? 64 : d->tokenCount[f];
  const int16_t* block = &d->coefficients[f * 64];
  uint8_t* dst = d->newFrame + d->bufferOffset[f];
  if (intra) {
    d->kernels.idctIntra[count](block, dequant, dst, p.stride);
    return;
  }
  int16_t* residual = d->residual;
  d->kernels.idct[count](block, dequant, residual);
  const uint8_t* reference =
      (mode == kModeGoldenNoMv || mode == kModeGoldenMv) ? d->goldenFrame : d->lastFrame;
  const uint8_t* src = reference + d->bufferOffset[f];
  if (mode == kModeInterNoMv || mode == kModeGoldenNoMv) {
    d->kernels.reconInter(dst, src, p.stride, residual);
    return;
  }
  const Vp3MotionVector mv = d->motion[f];
  // Luma vectors are in half samples; chroma reads the same numbers as quarter samples, where any
  // fraction selects the same second sample.
  const int shift = plane == 0 ? 1 : 2;
  int x1, x2, y1, y2;
  SplitComponent(mv.x, shift, &x1, &x2);
  SplitComponent(mv.y, shift, &y1, &y2);
  // With a fraction in both directions the second source lies one step away diagonally: two
  // positions are used, not four.
  const uint8_t* src1 = src + y1 * p.stride + x1;
  if (x1 == x2 && y1 == y2) {
    d->kernels.reconInter(dst, src1, p.stride, residual);
  } else {
    d->kernels.reconHalf(dst, src1, src + y2 * p.stride + x2, p.stride, residual);
  }
}

void ExtendBorders(const Vp3Decoder* d, uint8_t* frame) {
  for (const Vp3Plane& p : d->planes) d->kernels.extendPlane(frame + p.origin, p.stride, p.width, p.height, p.border);
}

// Returns whether the frame's quality filters it.
bool LoopFilter(Vp3Decoder* d, uint8_t* frame) {
  // A limit of 0 leaves the frame untouched, and the caller then knows the borders still match it.
  const int limit = kVp3LoopFilterLimits[Vp3ScaleIndex(d->qualityValue)];
  if (limit == 0) return false;
  d->kernels.buildBounding(d->bounding, limit);
  const int* bound = d->bounding;
  for (const Vp3Plane& p : d->planes) {
    for (int row = 0; row < p.fragmentsDown; ++row) {
      for (int col = 0; col < p.fragmentsAcross; ++col) {
        const int f = p.firstFragment + row * p.fragmentsAcross + col;
        if (!d->coded[f]) continue;
        uint8_t* pixels = frame + d->bufferOffset[f];
        if (col > 0) d->kernels.filterAcrossVertical(pixels, p.stride, bound, limit);
        if (row > 0) d->kernels.filterAcrossHorizontal(pixels, p.stride, bound, limit);
        // A coded neighbour filters the shared edge itself, as its own left or lower edge, when
        // the scan gets to it. Handling the far edges only beside uncoded neighbours filters each
        // edge once; an edge between two uncoded fragments is left alone.
        if (col + 1 < p.fragmentsAcross && !d->coded[f + 1])
          d->kernels.filterAcrossVertical(pixels + 8, p.stride, bound, limit);
        if (row + 1 < p.fragmentsDown && !d->coded[f + p.fragmentsAcross])
          d->kernels.filterAcrossHorizontal(pixels + 8 * p.stride, p.stride, bound, limit);
      }
    }
  }
  return true;
}

}  // namespace

// Needs the tokens of all coded fragments decoded first, because prediction runs in raster order
// and adds to DC values not yet dequantised.
void Vp3ReconstructPlanes(Vp3Decoder* d) {
  // The reference type of each fragment met so far (-1 uncoded): the
  // neighbours a fragment predicts its DC from come before it.
  int8_t* types = d->referenceTypes;
  for (int plane = 0; plane < 3; ++plane) {
    const Vp3Plane& p = d->planes[plane];
    const int across = p.fragmentsAcross;
    // Kept per reference type and restarted for each plane.
    int lastDc[3] = {0, 0, 0};
    for (int row = 0; row < p.fragmentsDown; ++row) {
      const int first = p.firstFragment + row * across;
      for (int col = 0; col < across; ++col) {
        const int f = first + col;
        if (!d->coded[f]) {
          // -1 matches no reference type, so the old coefficients of an uncoded fragment are never
          // used for prediction.
          types[f] = -1;
          continue;
        }
        const int type = ReferenceType(d->mode[f]);
        types[f] = static_cast<int8_t>(type);
        // Neighbours of the same reference type: bit 0 left, bit 1
        // lower-left, bit 2 below, bit 3 lower-right.
        int present = 0;
        if (col > 0) present = types[f - 1] == type;
        if (row > 0) {
          const int8_t* below = types + f - across;
          if (col > 0) present |= (below[-1] == type) << 1;
          present |= (below[0] == type) << 2;
          if (col + 1 < across) present |= (below[1] == type) << 3;
        }
        int16_t* dc = &d->coefficients[f * 64];
        int prediction;
        if (present == 0) {
          prediction = lastDc[type];
        } else {
          const int16_t* belowDc = dc - across * 64;
          const int left = present & 1 ? dc[-64] : 0;
          const int lowerLeft = present & 2 ? belowDc[-64] : 0;
          const int below = present & 4 ? belowDc[0] : 0;
          const int lowerRight = present & 8 ? belowDc[64] : 0;
          const DcWeights& w = kDcWeights[present];
          int sum = w.left * left + w.lowerLeft * lowerLeft + w.below * below + w.lowerRight * lowerRight;
          // Makes the shift round toward zero: left -5 and below 2 sum to -3, which becomes -2 and
          // then -1 instead of -2.
          if (sum < 0) sum += (1 << w.shift) - 1;
          prediction = sum >> w.shift;
          // These rows carry the negative weight and can overshoot. Left 200, lower-left 0 and
          // below 200 give 11600 >> 5 = 362, more than 128 from below, so 200 is used. The order
          // of the tests matters.
          if ((present & 7) == 7) {
            if (Distance(prediction, below) > 128) {
              prediction = below;
            } else if (Distance(prediction, left) > 128) {
              prediction = left;
            } else if (Distance(prediction, lowerLeft) > 128) {
              prediction = lowerLeft;
            }
          }
        }
        *dc = static_cast<int16_t>(*dc + prediction);
        // Stored after the addition, so later fragments predict from the full DC, not the coded
        // difference.
        lastDc[type] = *dc;
        Reconstruct(d, plane, f);
      }
    }
  }
}

// Either branch leaves the complete new picture in lastFrame while copying the smaller share of
// blocks.
void Vp3UpdateFrames(Vp3Decoder* d) {
  if (d->codedCount * 2 <= d->totalFragments) {
    for (int i = 0; i < d->codedCount; ++i) {
      const int f = d->codedList[i];
      // Both chroma planes use the stride of plane 1, so theirs must be equal.
      const int stride = d->planes[f < d->lumaFragments ? 0 : 1].stride;
      d->kernels.copyBlock(d->lastFrame + d->bufferOffset[f], d->newFrame + d->bufferOffset[f], stride);
    }
  } else {
    // After the swap newFrame is the previous picture, from which the uncoded blocks are filled
    // in.
    std::swap(d->newFrame, d->lastFrame);
    for (int f = 0; f < d->totalFragments; ++f) {
      if (d->coded[f]) continue;
      const int stride = d->planes[f < d->lumaFragments ? 0 : 1].stride;
      d->kernels.copyBlock(d->lastFrame + d->bufferOffset[f], d->newFrame + d->bufferOffset[f], stride);
    }
  }
  // In the game's order the border is extended before the loop filter; the
  // golden frame then takes its border from the filtered picture.
  bool borderStale = false;
  if (d->filterBeforeBorder) {
    LoopFilter(d, d->lastFrame);
    ExtendBorders(d, d->lastFrame);
  } else {
    ExtendBorders(d, d->lastFrame);
    // The last frame keeps its unfiltered border here, and motion vectors reaching past the edge
    // will read it.
    borderStale = LoopFilter(d, d->lastFrame);
  }
  if (d->frameType == 0) {
    // The copy includes the border, so a stale one has to be rebuilt in the golden frame
    // afterwards.
    d->kernels.copyBytes(d->goldenFrame, d->lastFrame, d->frameBytes);
    if (borderStale) ExtendBorders(d, d->goldenFrame);
  }
}
