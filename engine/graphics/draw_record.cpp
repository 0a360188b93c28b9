// Records of the pixels a run of draws wrote, and putting them back.
#include <cstring>

#include "engine/graphics/gapi_device.h"

namespace {

// A record larger than this many pixels (several frames' worth) is given up.
constexpr std::size_t kRecordPixelLimit = 4 * 176 * 220;

}  // namespace

// Passing null stops recording, as EndRecord does. The key bytes are copied, so the caller may
// discard its own afterwards.
void GapiDevice::BeginRecord(DrawRecord* record, const void* key, std::size_t keySize) {
  recordSink = record;
  if (!record) return;
  record->runs.clear();
  record->pixels.clear();
  record->key.assign(static_cast<const BYTE*>(key), static_cast<const BYTE*>(key) + keySize);
  // Runs are stored as byte offsets from this address, so Replay accepts only the same target and
  // stride.
  record->target = drawTarget;
  record->stride = targetStride;
  record->usable = drawTarget != nullptr && targetBitsPerPixel == 16;
}

void GapiDevice::EndRecord() { recordSink = nullptr; }

// False means that nothing was written and the caller has to draw again. The key is not compared
// here.
bool GapiDevice::Replay(const DrawRecord& record) {
  if (!record.usable || record.target != drawTarget || record.stride != targetStride || !drawTarget) return false;
  for (const DrawRecord::Run& r : record.runs)
    std::memcpy(drawTarget + r.targetOffset, record.pixels.data() + r.offset, static_cast<std::size_t>(r.count) * 2);
  return true;
}

void KeepRun(DrawRecord* record, const WORD* written, std::int64_t count) {
  if (!record->usable || count <= 0) return;
  if (record->pixels.size() + static_cast<std::size_t>(count) > kRecordPixelLimit) {
    // Giving up is final until the next BeginRecord: later runs return at the first test.
    record->usable = false;
    return;
  }
  // The offset is taken before the pixels are appended, so it names their start: after a first run
  // of 30 pixels the second gets 30.
  record->runs.push_back(DrawRecord::Run{reinterpret_cast<const BYTE*>(written) - record->target,
                                         static_cast<std::int32_t>(count), static_cast<std::int32_t>(record->pixels.size())});
  record->pixels.insert(record->pixels.end(), written, written + count);
}
