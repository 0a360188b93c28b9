// Frame header, side information and scale factors.
#include <cstring>

#include "media/mp3/mp3_core.h"
#include "media/mp3/mp3_tables.h"

// Takes the fields from bytes 1 to 3 without looking at byte 0, and moves *bytes on by 4, or by 6
// when a checksum follows. FF FB 90 64 gives id 1, layer 1, protectionBit 1, bitrateIndex 9,
// samplingIndex 0, mode 1 and modeExtension 2.
int UnpackFrameHeader(const uint8_t** bytes, Mp3FrameHeader* header) {
  const uint8_t* b = *bytes;
  header->id = (b[1] >> 3) & 1;
  header->layer = (b[1] >> 1) & 3;
  header->protectionBit = b[1] & 1;
  header->bitrateIndex = b[2] >> 4;
  header->samplingIndex = (b[2] >> 2) & 3;
  header->padding = (b[2] >> 1) & 1;
  header->privateBit = b[2] & 1;
  header->mode = b[3] >> 6;
  header->modeExtension = (b[3] >> 4) & 3;
  header->rightsFlag = (b[3] >> 3) & 1;
  header->homeFlag = (b[3] >> 2) & 1;
  header->emphasis = b[3] & 3;
  b += 4;
  // The bit is inverted: 0 means that 16 checksum bits come next, high byte first. Otherwise crc
  // keeps its old value.
  if (header->protectionBit == 0) {
    header->crc = (b[0] << 8) | b[1];
    b += 2;
  }
  *bytes = b;
  return 0;
}

// Fills one record per granule and channel and moves *bytes past the side information. A bad mode
// or layer returns -2 with nothing changed; a reserved block type also returns -2, but with the
// records read and *bytes moved on. The lower sampling rates leave scfsi untouched.
int UnpackSideInfo(const uint8_t** bytes, Mp3GranuleInfo* records, int32_t* mainDataBegin, int32_t* privateBits,
                   int32_t scfsi[2][4], const Mp3FrameHeader& header) {
  if (header.mode < 0 || header.mode > 3 || header.layer != 1) return -2;
  const int channels = header.mode == 3 ? 1 : 2;
  const bool mpeg1 = header.id == 1;
  const int granules = mpeg1 ? 2 : 1;
  // The sizes match the fields read below: in MPEG-1 stereo, 9 + 3 + 8 bits and four records of 59
  // make 256 bits, or 32 bytes.
  const int sideBytes = mpeg1 ? (channels == 1 ? 17 : 32) : (channels == 1 ? 9 : 17);
  Mp3BitPointer bits = {*bytes, 0, static_cast<uint32_t>(sideBytes) * 8};
  int result = 0;
  if (mpeg1) {
    *mainDataBegin = static_cast<int32_t>(Mp3ReadBits(&bits, 9));
    *privateBits = static_cast<int32_t>(Mp3ReadBits(&bits, channels == 1 ? 5 : 3));
    for (int c = 0; c < channels; ++c)
      for (int g = 0; g < 4; ++g) scfsi[c][g] = static_cast<int32_t>(Mp3ReadBits(&bits, 1));
  } else {
    *mainDataBegin = static_cast<int32_t>(Mp3ReadBits(&bits, 8));
    *privateBits = static_cast<int32_t>(Mp3ReadBits(&bits, channels));
  }
  for (int g = 0; g < granules; ++g) {
    for (int c = 0; c < channels; ++c) {
      // The channels of a granule lie side by side, as RequantizeStereo reads them; in stereo,
      // granule 1 starts at record 2.
      Mp3GranuleInfo& r = records[g * channels + c];
      // Fields that the branches below skip, such as block_type in a normal block, have to read as
      // zero.
      std::memset(&r, 0, sizeof r);
      r.part2_3_length = static_cast<int32_t>(Mp3ReadBits(&bits, 12));
      r.big_values = static_cast<int32_t>(Mp3ReadBits(&bits, 9));
      r.global_gain = static_cast<int32_t>(Mp3ReadBits(&bits, 8));
      r.scalefac_compress = static_cast<int32_t>(Mp3ReadBits(&bits, mpeg1 ? 4 : 9));
      r.window_switching_flag = static_cast<int32_t>(Mp3ReadBits(&bits, 1));
      // Both branches take 22 bits, so the fields after them sit at the same place either way.
      if (r.window_switching_flag) {
        r.block_type = static_cast<int32_t>(Mp3ReadBits(&bits, 2));
        r.mixed_block_flag = static_cast<int32_t>(Mp3ReadBits(&bits, 1));
        r.table_select[0] = static_cast<int32_t>(Mp3ReadBits(&bits, 5));
        r.table_select[1] = static_cast<int32_t>(Mp3ReadBits(&bits, 5));
        for (int w = 0; w < 3; ++w) r.subblock_gain[w] = static_cast<int32_t>(Mp3ReadBits(&bits, 3));
        // The region counts aren't sent here. Each is one less than the bands it covers, so 8 and
        // 12 give 9 + 13 = 22 bands and leave none for a third region, which gets no table in this
        // branch.
        r.region0_count = (r.block_type == 2 && !r.mixed_block_flag) ? 8 : 7;
        r.region1_count = 20 - r.region0_count;
        if (r.block_type == 0) result = -2;
      } else {
        for (int i = 0; i < 3; ++i) r.table_select[i] = static_cast<int32_t>(Mp3ReadBits(&bits, 5));
        r.region0_count = static_cast<int32_t>(Mp3ReadBits(&bits, 4));
        r.region1_count = static_cast<int32_t>(Mp3ReadBits(&bits, 3));
      }
      if (mpeg1) r.preflag = static_cast<int32_t>(Mp3ReadBits(&bits, 1));
      r.scalefac_scale = static_cast<int32_t>(Mp3ReadBits(&bits, 1));
      r.count1table_select = static_cast<int32_t>(Mp3ReadBits(&bits, 1));
    }
  }
  *bytes += sideBytes;
  return result;
}

// Stores the scale factors in the order BuildUnits numbers them and zeroes the entries after them.
// For granule 1 of a long MPEG-1 block, scaleFactors must still hold the same channel's granule 0,
// because groups marked in scfsi are kept. At the lower rates it also sets the record's preflag.
int UnpackScaleFactors(Mp3BitPointer* bits, int8_t scaleFactors[40], Mp3GranuleInfo* record, const int32_t scfsi[4],
                       const Mp3FrameHeader& header, int granule, int channel) {
  if ((header.id != 0 && header.id != 1) || (record->mixed_block_flag != 0 && record->mixed_block_flag != 1) ||
      record->block_type < 0 || record->block_type > 3)
    return -2;
  const bool shortBlock = record->window_switching_flag && record->block_type == 2;
  const bool mixed = shortBlock && record->mixed_block_flag;
  if (header.id == 1) {
    const int compress = record->scalefac_compress & 15;
    const int slen1 = kMp3Slen[0][compress];
    const int slen2 = kMp3Slen[1][compress];
    if (shortBlock) {
      // A mixed block stores 8 long entries, then 9 and 18 short ones, 35 in all; a pure short
      // block stores 36.
      int k = 0;
      if (mixed) {
        for (int b = 0; b < 8; ++b) scaleFactors[k++] = static_cast<int8_t>(Mp3ReadBits(bits, slen1));
        for (int b = 3; b < 6; ++b)
          for (int w = 0; w < 3; ++w) scaleFactors[k++] = static_cast<int8_t>(Mp3ReadBits(bits, slen1));
      } else {
        for (int b = 0; b < 6; ++b)
          for (int w = 0; w < 3; ++w) scaleFactors[k++] = static_cast<int8_t>(Mp3ReadBits(bits, slen1));
      }
      for (int b = 6; b < 12; ++b)
        for (int w = 0; w < 3; ++w) scaleFactors[k++] = static_cast<int8_t>(Mp3ReadBits(bits, slen2));
      // The last band carries no scale factors.
      for (int w = 0; w < 3; ++w) scaleFactors[k++] = 0;
      while (k < 40) scaleFactors[k++] = 0;
      return 0;
    }
    static const int kGroupStart[5] = {0, 6, 11, 16, 21};
    int result = 0;
    for (int g = 0; g < 4; ++g) {
      // A value other than 0 or 1 gives -2, yet the group is still read from the bitstream.
      if (scfsi[g] != 0 && scfsi[g] != 1) result = -2;
      const bool keep = granule == 1 && scfsi[g] == 1;
      if (keep) continue;
      const int slen = g < 2 ? slen1 : slen2;
      for (int b = kGroupStart[g]; b < kGroupStart[g + 1]; ++b)
        scaleFactors[b] = static_cast<int8_t>(Mp3ReadBits(bits, slen));
    }
    for (int b = 21; b < 40; ++b) scaleFactors[b] = 0;
    return result;
  }

  // Lower sampling rates: four partitions of scale factors whose widths and
  // counts follow from scalefac_compress; the right channel of an intensity
  // stereo frame codes intensity positions with their own partitions.
  const bool intensity = channel == 1 && header.mode == 1 && (header.modeExtension & 1);
  int compress = record->scalefac_compress & 511;
  int slen[4] = {0, 0, 0, 0};
  int table;
  // preflag isn't sent at these rates; outside intensity, a scalefac_compress of 500 or more
  // implies it.
  record->preflag = 0;
  if (!intensity) {
    if (compress < 400) {
      // A value of 300 splits into 18 and 12, which gives widths 3, 3, 3 and 0.
      slen[0] = (compress >> 4) / 5;
      slen[1] = (compress >> 4) % 5;
      slen[2] = (compress & 15) >> 2;
      slen[3] = compress & 3;
      table = 0;
    } else if (compress < 500) {
      compress -= 400;
      slen[0] = (compress >> 2) / 5;
      slen[1] = (compress >> 2) % 5;
      slen[2] = compress & 3;
      table = 1;
    } else {
      compress -= 500;
      slen[0] = compress / 3;
      slen[1] = compress % 3;
      record->preflag = 1;
      table = 2;
    }
  } else {
    // The low bit is no part of the widths; RequantizeStereo uses it for the intensity step. 201
    // becomes 100, which gives widths 2, 4, 4 and 0.
    compress >>= 1;
    if (compress < 180) {
      slen[0] = compress / 36;
      slen[1] = (compress % 36) / 6;
      slen[2] = (compress % 36) % 6;
      table = 3;
    } else if (compress < 244) {
      compress -= 180;
      slen[0] = (compress & 63) >> 4;
      slen[1] = (compress & 15) >> 2;
      slen[2] = compress & 3;
      table = 4;
    } else {
      compress -= 244;
      slen[0] = compress / 3;
      slen[1] = compress % 3;
      table = 5;
    }
  }
  const int kind = !shortBlock ? 0 : mixed ? 2 : 1;
  int k = 0;
  for (int p = 0; p < 4; ++p) {
    const int count = kMp3PartitionSizes[table][kind][p];
    // A width of 3 makes 7 the illegal position, stored as -7.
    const int illegal = (1 << slen[p]) - 1;
    for (int i = 0; i < count && k < 40; ++i) {
      int value = static_cast<int>(Mp3ReadBits(bits, slen[p]));
      // An intensity position with all bits set is illegal; it is kept
      // negated so that the stereo stage can tell.
      if (intensity && value == illegal) value = -value;
      scaleFactors[k++] = static_cast<int8_t>(value);
    }
  }
  while (k < 40) scaleFactors[k++] = 0;
  return 0;
}
