/*
 * Encodes 4:2:0 pictures with libtheora in its VP3-compatible mode and rewrites the header of each
 * packet into the movie-frame format, keeping the payload bits. Open comes first and prepares the
 * encoder and, if asked, a reference decoder; Encode then turns each picture into one frame. The
 * reference decoder is fed the packets as libtheora made them, and its pictures show what the
 * frames should decode to. State lives from Open until the destructor and carries the last quality
 * index from one call to the next.
 */
#include "tools/vp3enc/vp3_encoder.h"

#include <theora/theoradec.h>
#include <theora/theoraenc.h>

namespace {

// Reads packet bits most significant first; zero past the end.
struct BitSource {
  const uint8_t* data;
  size_t bytes;
  size_t bit = 0;
  uint32_t Read(int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i, ++bit) {
      uint32_t b = 0;
      if (bit / 8 < bytes) b = (data[bit / 8] >> (7 - bit % 8)) & 1;
      value = value << 1 | b;
    }
    return value;
  }
};

// The writing counterpart of BitSource. Put sends the low count bits, highest first, so Put(6, 3)
// writes 110. Starting with used at 8 makes the first bit open a byte, and unused bits of the last
// byte stay zero.
struct BitSink {
  std::vector<uint8_t> bytes;
  int used = 8;  // bits used in the last byte
  void Put(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      if (used == 8) {
        bytes.push_back(0);
        used = 0;
      }
      bytes.back() |= static_cast<uint8_t>(((value >> i) & 1) << (7 - used));
      ++used;
    }
  }
};

// A prefix of ones picks the range and the bits after it give the offset within that range. A run
// of 12 lies in 10 to 17, so it becomes 11110 followed by 010. The run must be from 1 to 4129, as
// the last range starts at 34 and has 12 offset bits.
void PutLongRun(BitSink& sink, uint32_t run) {
  if (run == 1) sink.Put(0, 1);
  else if (run <= 3) { sink.Put(2, 2); sink.Put(run - 2, 1); }
  else if (run <= 5) { sink.Put(6, 3); sink.Put(run - 4, 1); }
  else if (run <= 9) { sink.Put(14, 4); sink.Put(run - 6, 2); }
  else if (run <= 17) { sink.Put(30, 5); sink.Put(run - 10, 3); }
  else if (run <= 33) { sink.Put(62, 6); sink.Put(run - 18, 4); }
  else { sink.Put(63, 6); sink.Put(run - 34, 12); }
}

// Rewrites one data packet: the format's header (1 bit type, 1 spare bit,
// 6 bits quality; key frames add 8 spare bits, version 1 and 3 spare bits),
// then the packet's payload unchanged.
bool ConvertPacket(const uint8_t* data, size_t size, std::vector<uint8_t>* out, int* quality, std::string* error) {
  BitSource in{data, size};
  // In Theora a leading 1 bit marks a header packet and 0 a video packet.
  if (in.Read(1) != 0) {
    *error = "unexpected header packet among frames";
    return false;
  }
  const uint32_t inter = in.Read(1);
  const uint32_t qi = in.Read(6);
  // In a Theora packet this bit announces a further quality index, and the header written below
  // has room for only one.
  if (in.Read(1) != 0) {
    *error = "packet carries several quality indexes";
    return false;
  }
  // The reader now stands just after the quality fields. An inter header shrinks from 9 bits to 8
  // and a key header grows from 12 to 24, so the payload changes its alignment and has to be
  // copied bit by bit.
  BitSink sink;
  sink.Put(inter, 1);
  sink.Put(0, 1);
  sink.Put(qi, 6);
  if (!inter) {
    // Drops the three spare bits that end a Theora key frame header, so that they don't leak into
    // the payload.
    in.Read(3);
    sink.Put(0, 8);
    sink.Put(1, 5);
    sink.Put(0, 3);
  }
  while (in.bit < size * 8) sink.Put(in.Read(1), 1);
  *out = sink.bytes;
  *quality = static_cast<int>(qi);
  return true;
}

// An inter frame that codes nothing, for the encoder's empty "unchanged" packets.
std::vector<uint8_t> EmptyInterFrame(int quality, uint32_t superblocks) {
  BitSink sink;
  sink.Put(1, 1);
  sink.Put(0, 1);
  sink.Put(static_cast<uint32_t>(quality), 6);
  // The first string marks no superblock as partly coded, so the second must cover all of them
  // again to mark none as fully coded. Each begins with the flag value 0, followed by run lengths.
  for (int string = 0; string < 2; ++string) {
    sink.Put(0, 1);
    for (uint32_t left = superblocks; left > 0;) {
      uint32_t run = left > 4129 ? 4129 : left;
      PutLongRun(sink, run);
      left -= run;
    }
  }
  sink.Put(7, 3);   // modes as literals
  sink.Put(1, 1);   // fixed-length vectors
  sink.Put(0, 16);  // table choices
  return sink.bytes;
}

// Rows are taken from plane.data onwards, and the bytes between width and stride are left out.
void AppendPlane(std::vector<uint8_t>& out, const th_img_plane& plane) {
  for (int r = 0; r < plane.height; ++r) {
    const unsigned char* row = plane.data + static_cast<long>(r) * plane.stride;
    out.insert(out.end(), row, row + plane.width);
  }
}

}  // namespace

// Zero luma with chroma at its neutral 128 gives a black picture. At 320x240 that is 76800 luma
// bytes and 19200 for each chroma plane.
void Vp3Picture::Resize(int w, int h) {
  width = w;
  height = h;
  y.assign(static_cast<size_t>(w * h), 0);
  cb.assign(static_cast<size_t>(w * h / 4), 128);
  cr.assign(static_cast<size_t>(w * h / 4), 128);
}

// The info and comment structures are initialised as soon as Open allocates this, so the
// destructor can clear them however far Open got.
struct Vp3Encoder::State {
  th_info info;
  th_comment comment;
  th_info decodedInfo;
  th_comment decodedComment;
  th_enc_ctx* encoder = nullptr;
  th_dec_ctx* decoder = nullptr;
  uint32_t superblocks = 0;
  // The index of the last converted packet, reused for frames that stand in for empty packets,
  // which carry none.
  int lastQuality = 0;
  int width = 0, height = 0;
};

// The contexts may be null if Open stopped early or no reference was asked for, hence the separate
// tests.
Vp3Encoder::~Vp3Encoder() {
  if (!state_) return;
  if (state_->encoder) th_encode_free(state_->encoder);
  if (state_->decoder) th_decode_free(state_->decoder);
  th_comment_clear(&state_->comment);
  th_comment_clear(&state_->decodedComment);
  th_info_clear(&state_->info);
  th_info_clear(&state_->decodedInfo);
  delete state_;
}

bool Vp3Encoder::Open(int width, int height, int quality, int keyint, bool reference, std::string* error) {
  // A failed Open also leaves state_ set, so trying again takes a new object.
  if (state_) {
    *error = "encoder already open";
    return false;
  }
  state_ = new State();
  State& s = *state_;
  s.width = width;
  s.height = height;
  th_info_init(&s.info);
  th_comment_init(&s.comment);
  th_info_init(&s.decodedInfo);
  th_comment_init(&s.decodedComment);
  th_info& info = s.info;
  info.frame_width = static_cast<ogg_uint32_t>(width);
  info.frame_height = static_cast<ogg_uint32_t>(height);
  info.pic_width = static_cast<ogg_uint32_t>(width);
  info.pic_height = static_cast<ogg_uint32_t>(height);
  info.pic_x = info.pic_y = 0;
  info.colorspace = TH_CS_UNSPECIFIED;
  info.pixel_fmt = TH_PF_420;
  // A bitrate of zero makes libtheora work from the quality setting instead of a rate target.
  info.target_bitrate = 0;
  info.quality = quality;
  info.keyframe_granule_shift = 20;
  info.fps_numerator = 15;
  info.fps_denominator = 1;
  info.aspect_numerator = info.aspect_denominator = 1;
  s.encoder = th_encode_alloc(&info);
  if (!s.encoder) {
    *error = "encoder set-up failed";
    return false;
  }
  // The library writes the mode actually in force back into vp3, so both the return value and the
  // variable are tested.
  int vp3 = 1;
  if (th_encode_ctl(s.encoder, TH_ENCCTL_SET_VP3_COMPATIBLE, &vp3, sizeof(vp3)) != 0 || vp3 != 1) {
    *error = "encoder refused VP3-compatible mode";
    return false;
  }
  ogg_uint32_t frequency = static_cast<ogg_uint32_t>(keyint);
  th_encode_ctl(s.encoder, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &frequency, sizeof(frequency));
  th_setup_info* setup = nullptr;
  ogg_packet packet;
  // The header packets have to be drained before the first picture goes in. They reach the
  // reference decoder if there is one, and are never added to the frames.
  while (th_encode_flushheader(s.encoder, &s.comment, &packet) > 0) {
    if (reference && th_decode_headerin(&s.decodedInfo, &s.decodedComment, &setup, &packet) < 0) {
      *error = "reference decoder rejected a header";
      return false;
    }
  }
  if (reference) {
    s.decoder = th_decode_alloc(&s.decodedInfo, setup);
    // The set-up data is needed only while the decoder is being allocated. Freeing it before the
    // null test covers success and failure alike.
    th_setup_free(setup);
    if (!s.decoder) {
      *error = "reference decoder set-up failed";
      return false;
    }
  }
  // A superblock covers 32x32 samples, which for the half-size chroma planes means 64x64 picture
  // pixels. At 320x240 that is 10 * 8 = 80 for luma plus 2 * 5 * 4 = 40 for chroma, 120 in all.
  s.superblocks = static_cast<uint32_t>(((width + 31) / 32) * ((height + 31) / 32) +
                                        2 * ((width + 63) / 64) * ((height + 63) / 64));
  return true;
}

bool Vp3Encoder::Encode(const Vp3Picture& pic, bool last, std::vector<std::vector<uint8_t>>* frames,
                        std::vector<uint8_t>* referencePictures, std::string* error) {
  if (!state_ || !state_->encoder || pic.width != state_->width || pic.height != state_->height) {
    *error = "picture does not match the encoder";
    return false;
  }
  State& s = *state_;
  const int width = pic.width, height = pic.height;
  th_ycbcr_buffer input;
  // The planes are packed, so each stride equals its width. The const_cast is there because
  // libtheora's plane type holds a non-const pointer.
  input[0] = {width, height, width, const_cast<unsigned char*>(pic.y.data())};
  input[1] = {width / 2, height / 2, width / 2, const_cast<unsigned char*>(pic.cb.data())};
  input[2] = {width / 2, height / 2, width / 2, const_cast<unsigned char*>(pic.cr.data())};
  if (th_encode_ycbcr_in(s.encoder, input) != 0) {
    *error = "encoder rejected a picture";
    return false;
  }
  int produced = 0;
  ogg_packet packet;
  while (th_encode_packetout(s.encoder, last ? 1 : 0, &packet) > 0) {
    ++produced;
    std::vector<uint8_t> converted;
    // libtheora marks a repeat of the previous picture with a packet of zero bytes. An explicit
    // frame that codes nothing takes its place, so the output still has one entry for this
    // picture.
    if (packet.bytes == 0) {
      converted = EmptyInterFrame(s.lastQuality, s.superblocks);
    } else if (!ConvertPacket(packet.packet, static_cast<size_t>(packet.bytes), &converted, &s.lastQuality, error)) {
      return false;
    }
    frames->push_back(converted);
    if (s.decoder) {
      ogg_int64_t granule = 0;
      // Gets the original packet and not the converted one, whose header is no longer Theora's. An
      // empty packet goes in too and repeats the last picture.
      th_decode_packetin(s.decoder, &packet, &granule);
      th_ycbcr_buffer decoded;
      if (th_decode_ycbcr_out(s.decoder, decoded) != 0) {
        *error = "reference decoder gave no picture";
        return false;
      }
      if (referencePictures)
        for (int p = 0; p < 3; ++p) AppendPlane(*referencePictures, decoded[p]);
    }
  }
  // One packet per picture keeps the frames in step with the input. Frames appended before this
  // test stay in the caller's list even when it fails.
  if (produced != 1) {
    *error = "encoder gave " + std::to_string(produced) + " packets for one picture";
    return false;
  }
  return true;
}
