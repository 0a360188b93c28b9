// JPEG pictures held in memory, decoded through libjpeg into RGB565 or 32-bit
// pixels.
#pragma once

#include <cstddef>

#include "platform/types.h"

struct jpeg_decompress_struct;

// Decodes a JPEG held in memory. Formats 4 and 7 give RGB565 (2 bytes a pixel),
// every other format 32-bit pixels. Returns a malloc'ed buffer of
// outRowBytes x outHeight bytes, or NULL when the library rejects the data.
BYTE* DecodeJpeg(const BYTE* data, std::size_t length, int* outWidth, int* outHeight,
                 int* outRowBytes, int format);

// Points the decompressor's data source at (data, length).
void SetJpegMemorySource(jpeg_decompress_struct* decompressor, const BYTE* data, std::size_t length);
