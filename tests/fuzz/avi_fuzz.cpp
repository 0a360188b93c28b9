// Fuzz target for the movie container reader: opens the input as a movie and
// reads every frame and the whole soundtrack, with seeks in between.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "media/avi/avi_demuxer.h"
#include "tests/media/avi/avi_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VectorStream stream(std::vector<uint8_t>(data, data + size));
  AviDemuxer demuxer;
  if (demuxer.Open(&stream) != 0) return 0;
  BYTE* frame = nullptr;
  // Without an index a frame read only counts on; the count comes from the file.
  const LONG frames = demuxer.HasVideoIndex() ? demuxer.FrameCount() : 64;
  for (LONG i = 0; i < frames && i < 100000; ++i) {
    const DWORD n = demuxer.NextFrameSize();
    const LONG r = demuxer.ReadFrame(&frame);
    if (r == 0 && n > 0 && frame) {
      volatile BYTE sink = frame[n - 1];
      (void)sink;
    }
    if (r != 0) break;
  }
  std::free(frame);
  BYTE audio[4096];
  for (int i = 0; i < 10000 && demuxer.ReadAudio(audio, sizeof audio) > 0; ++i) {
  }
  demuxer.SeekPercent(50);
  demuxer.SyncAudioToVideo();
  demuxer.NextKeyFrame();
  demuxer.PreviousKeyFrame();
  demuxer.SeekAudio(1500);
  demuxer.ReadAudio(audio, sizeof audio);
  demuxer.RebuildIndex();
  demuxer.Rewind();
  demuxer.ReadAudio(audio, 17);
  (void)demuxer.DurationMs();
  (void)demuxer.FrameRate();
  return 0;
}
