// JPEG fixtures made in the tests with libjpeg's compressor: flat 8 x 8 blocks
// at quality 100 with no colour transform decode back exactly.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace testsupport {

// components 3 (stored as RGB) or 4 (stored as CMYK); pixels interleaved.
inline std::vector<std::uint8_t> CompressFlat(const std::vector<std::uint8_t>& pixels, int w, int h,
                                              int components) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = components;
  c.in_color_space = components == 4 ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_colorspace(&c, components == 4 ? JCS_CMYK : JCS_RGB);
  jpeg_set_quality(&c, 100, TRUE);
  for (int i = 0; i < c.num_components; ++i) {
    c.comp_info[i].h_samp_factor = 1;
    c.comp_info[i].v_samp_factor = 1;
  }
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + static_cast<std::size_t>(c.next_scanline) * w * components);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<std::uint8_t> out(mem, mem + size);
  std::free(mem);
  return out;
}

// w x h picture of flat 8 x 8 blocks, block b taking colours[b] (cycled).
inline std::vector<std::uint8_t> FlatBlocks(int w, int h, int components,
                                            const std::vector<std::vector<std::uint8_t>>& colours) {
  std::vector<std::uint8_t> p(static_cast<std::size_t>(w) * h * components);
  const int across = (w + 7) / 8;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto& c = colours[static_cast<std::size_t>((y / 8) * across + x / 8) % colours.size()];
      for (int k = 0; k < components; ++k) p[(static_cast<std::size_t>(y) * w + x) * components + k] = c[k];
    }
  return p;
}

}  // namespace testsupport
