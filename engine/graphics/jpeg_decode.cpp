#include "engine/graphics/jpeg_decode.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "engine/graphics/image_decode.h"

namespace {

struct JpegErrorManager {
  jpeg_error_mgr standard;  // first, so the library's pointer is ours
  std::jmp_buf landing;
};

// The library's fatal error: show its message, then jump back to DecodeJpeg.
void JpegErrorExit(j_common_ptr info) {
  (*info->err->output_message)(info);
  std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->landing, 1);
}

const JOCTET kEndOfImage[2] = {0xFF, 0xD9};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

// Reached only when the data is used up: hand the decoder an end-of-image marker.
boolean FillInputBuffer(j_decompress_ptr info) {
  info->src->next_input_byte = kEndOfImage;
  info->src->bytes_in_buffer = 2;
  return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = info->src;
  std::size_t n = static_cast<std::size_t>(count);
  if (n > src->bytes_in_buffer) n = src->bytes_in_buffer;
  src->next_input_byte += n;
  src->bytes_in_buffer -= n;
}

// One decoded row of RGB or four-channel bytes into the output format.
void ConvertRow(const JSAMPLE* in, int components, int width, int format, BYTE* out) {
  const bool sixteen = format == 4 || format == 7;
  for (int x = 0; x < width; ++x) {
    const JSAMPLE* p = in + x * components;
    if (sixteen) {
      std::uint16_t v;
      if (components == 3) {
        v = static_cast<std::uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
        if (v == 0) v = 1;  // black never equals the colour key
      } else if (p[3] < 33) {
        v = 0;  // the fourth channel below 33 is the colour key
      } else {
        v = static_cast<std::uint16_t>(((p[2] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[0] >> 3));
        if (v == 0) v = 1;
      }
      std::memcpy(out + 2 * x, &v, 2);
    } else {
      std::uint32_t v;
      if (components == 3)
        v = 0xFF000000u | (static_cast<std::uint32_t>(p[0]) << 16) |
            (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
      else
        v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
            (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
      std::memcpy(out + 4 * x, &v, 4);
    }
  }
}

}  // namespace

void SetJpegMemorySource(jpeg_decompress_struct* info, const BYTE* data, std::size_t length) {
  // Allocated once per decompressor from the permanent pool, then reused.
  if (info->src == nullptr)
    info->src = static_cast<jpeg_source_mgr*>(
        (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT,
                                  sizeof(jpeg_source_mgr)));
  jpeg_source_mgr* src = info->src;
  src->init_source = InitSource;
  src->fill_input_buffer = FillInputBuffer;
  src->skip_input_data = SkipInputData;
  src->resync_to_restart = jpeg_resync_to_restart;
  src->term_source = TermSource;
  src->next_input_byte = data;
  src->bytes_in_buffer = length;
}

BYTE* DecodeJpeg(const BYTE* data, std::size_t length, int* outWidth, int* outHeight,
                 int* outRowBytes, int format) {
  jpeg_decompress_struct info;
  JpegErrorManager error;
  // Set before the jump target and freed on the error path too.
  BYTE* volatile output = nullptr;

  std::memset(&info, 0, sizeof info);
  info.err = jpeg_std_error(&error.standard);
  error.standard.error_exit = JpegErrorExit;
  if (setjmp(error.landing) != 0) {
    jpeg_destroy(reinterpret_cast<j_common_ptr>(&info));
    std::free(output);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  SetJpegMemorySource(&info, data, length);
  jpeg_read_header(&info, TRUE);
  // Grey pictures come out as RGB so that every pixel is written.
  if (info.jpeg_color_space == JCS_GRAYSCALE) info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);

  const int width = static_cast<int>(info.output_width);
  const int height = static_cast<int>(info.output_height);
  const int components = info.output_components;
  if ((components != 3 && components != 4) || width <= 0 || height <= 0 || width > kMaxImageSide ||
      height > kMaxImageSide) {
    jpeg_destroy(reinterpret_cast<j_common_ptr>(&info));
    return nullptr;
  }
  const int pixelBytes = (format == 4 || format == 7) ? 2 : 4;
  const int rowBytes = width * pixelBytes;
  output = static_cast<BYTE*>(std::calloc(static_cast<std::size_t>(rowBytes) * height, 1));
  if (output == nullptr) {
    jpeg_destroy(reinterpret_cast<j_common_ptr>(&info));
    return nullptr;
  }
  const int bandRows = info.rec_outbuf_height > 0 ? info.rec_outbuf_height : 1;
  JSAMPARRAY band = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                              static_cast<JDIMENSION>(width * components),
                                              static_cast<JDIMENSION>(bandRows));
  while (info.output_scanline < info.output_height) {
    const int first = static_cast<int>(info.output_scanline);
    const int got = static_cast<int>(jpeg_read_scanlines(&info, band, static_cast<JDIMENSION>(bandRows)));
    for (int i = 0; i < got; ++i)
      ConvertRow(band[i], components, width, format,
                 output + static_cast<std::size_t>(first + i) * rowBytes);
    if (got == 0) break;  // cannot happen with a memory source; never spin
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy(reinterpret_cast<j_common_ptr>(&info));
  *outWidth = width;
  *outHeight = height;
  *outRowBytes = rowBytes;
  return output;
}
