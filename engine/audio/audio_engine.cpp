#include "engine/audio/audio_engine.h"

#include <cstring>

#include "platform/clock.h"

AudioEngine* activeAudioEngine = nullptr;
CRITICAL_SECTION audioLock;
AudioEngine* audioEngine = nullptr;
DWORD savedSystemVolume = 0xFFFFFFFFu;

namespace {

constexpr DWORD kVoiceGrowth = 50;
constexpr DWORD kFrameBytes = 4;  // the ring carries 16-bit stereo
// Largest stream frame a ring is built for (a decoded frame is a few KB).
constexpr DWORD kMaxBlockBytes = 1u << 20;

class AudioLockHolder {
 public:
  AudioLockHolder() { EnterCriticalSection(&audioLock); }
  ~AudioLockHolder() { LeaveCriticalSection(&audioLock); }
};

std::int16_t Saturate(int v) {
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return static_cast<std::int16_t>(v);
}

}  // namespace

AudioEngine::AudioEngine()
    : owner(nullptr),
      voiceCount(0),
      voiceCapacity(100),
      reserved(0),
      voices(new SoundVoice[100]),
      deviceCaps{},
      deviceCount(0),
      outputFormat{},
      deviceId(kNoDevice),
      device(nullptr),
      soundCount(0),
      ring(nullptr),
      ringCount(0),
      fillIndex(0),
      queueIndex(0),
      filledAhead(0),
      queuedCount(0),
      queuedBytes(0),
      directBytes(0),
      fillSequence(0),
      bufferBytes(2304),
      blocksPerBuffer(5),
      streamMode(0),
      streaming(0),
      drainCountdown(0),
      mute(0),
      sources(1, nullptr),
      sourceCount(0),
      channels(2),
      bits(16),
      rate(22050),
      volume(0) {
  InitializeCriticalSection(&audioLock);
}

AudioEngine::~AudioEngine() {
  // The device gives every buffer back before any of them is freed, and the
  // callback no longer finds this engine.
  Stop();
  {
    AudioLockHolder lock;
    if (activeAudioEngine == this) activeAudioEngine = nullptr;
  }
  if (device) waveOutReset(device);
  for (StoredSound* s : sounds) {
    if (device) waveOutUnprepareHeader(device, &s->header, sizeof(WAVEHDR));
    delete[] s->header.lpData;
    delete s;
  }
  sounds.clear();
  soundCount = 0;
  FreeRing();
  if (device) waveOutClose(device);
  device = nullptr;
  delete[] voices;
}

int AudioEngine::Open(HWND ownerWindow) {
  owner = ownerWindow;
  activeAudioEngine = this;
  deviceId = kNoDevice;
  deviceCount = waveOutGetNumDevs();
  for (DWORD i = 0; i < deviceCount; ++i) {
    WAVEOUTCAPS caps{};
    if (waveOutGetDevCaps(i, &caps, sizeof caps) != MMSYSERR_NOERROR) continue;
    if (caps.dwFormats & WAVE_FORMAT_2M08) {
      deviceCaps = caps;
      deviceId = i;
      break;
    }
  }
  if (deviceId == kNoDevice) return 0;
  MMRESULT r = OpenDevice(0);
  if (r & WAVERR_BADFORMAT) {
    channels = 2;
    bits = 16;
    rate = 22050;
    r = OpenDevice(0);
  }
  if (r == MMSYSERR_NOERROR) return 0;
  if (r & 4) return 9;
  if (r & 2) return 10;
  return static_cast<int>(r);
}

int AudioEngine::OpenDevice(DWORD flags) {
  outputFormat.wFormatTag = WAVE_FORMAT_PCM;
  outputFormat.nChannels = static_cast<WORD>(channels);
  outputFormat.nSamplesPerSec = rate;
  outputFormat.nAvgBytesPerSec = rate * (bits / 8) * channels;
  outputFormat.nBlockAlign = static_cast<WORD>((bits / 8) * channels);
  outputFormat.wBitsPerSample = static_cast<WORD>(bits);
  outputFormat.cbSize = 18;
  {
    AudioLockHolder lock;
    device = nullptr;
  }
  HWAVEOUT opened = nullptr;
  MMRESULT r = waveOutOpen(&opened, deviceId, &outputFormat, reinterpret_cast<DWORD_PTR>(&AudioEngine::WaveOutProc),
                           0, flags | CALLBACK_FUNCTION);
  AudioLockHolder lock;
  if (r == MMSYSERR_NOERROR) device = opened;
  queuedCount = 0;
  queuedBytes = 0;
  directBytes = 0;
  activeAudioEngine = this;
  return static_cast<int>(r);
}

int AudioEngine::AddSound(const BYTE* data, DWORD bytes, DWORD inChannels, DWORD inBits, DWORD inRate,
                          bool convert) {
  StoredSound* sound = new StoredSound{};
  sounds.push_back(sound);
  soundCount = static_cast<DWORD>(sounds.size());
  const DWORD inFrameBytes = inChannels * (inBits / 8);
  const bool usable = data && (inChannels == 1 || inChannels == 2) && (inBits == 8 || inBits == 16) &&
                      inRate >= 1000 && inRate <= 192000;
  char* samples = nullptr;
  DWORD length = 0;
  if (!usable) {
    // Nothing that can be played: the effect keeps its index but is silent.
  } else if (!convert || (inBits == bits && inRate == rate && inChannels == 2)) {
    length = bytes;
    samples = new char[length ? length : 1];
    std::memcpy(samples, data, length);
    sound->dataRate = inRate;
    sound->dataChannels = inChannels;
  } else {
    // Every source frame is kept: the output holds as many frames as the
    // stepping visits before it passes the end of the source.
    const DWORD sourceFrames = bytes / inFrameBytes;
    const DWORD step = inRate / rate;
    const DWORD remainder = inRate % rate;
    const DWORD outFrameBytes = channels * (bits / 8);
    auto walk = [&](auto&& visit) {
      std::uint64_t p = 0;
      DWORD carry = 0;
      while (p < sourceFrames) {
        visit(static_cast<DWORD>(p));
        p += step;
        carry += remainder;
        if (carry >= rate) {
          ++p;
          carry -= rate;
        }
      }
    };
    std::uint64_t frames = 0;
    walk([&](DWORD) { ++frames; });
    if (frames * outFrameBytes > 0x7FFFFFFFu) frames = 0;  // more than the device could take in one buffer
    length = static_cast<DWORD>(frames * outFrameBytes);
    samples = new char[length ? length : 1];
    BYTE* out = reinterpret_cast<BYTE*>(samples);
    if (frames) walk([&](DWORD p) {
      for (DWORD c = 0; c < channels; ++c) {
        const DWORD sourceChannel = c < inChannels ? c : inChannels - 1;
        const BYTE* at = data + static_cast<std::size_t>(p) * inFrameBytes + sourceChannel * (inBits / 8);
        int value;
        if (inBits == 8) {
          value = static_cast<std::int8_t>(at[0]) * 128;
        } else {
          value = static_cast<std::int16_t>(at[0] | (at[1] << 8));
        }
        if (bits == 8) {
          *out++ = static_cast<BYTE>((value >> 8) + 128);
        } else {
          *out++ = static_cast<BYTE>(value & 0xFF);
          *out++ = static_cast<BYTE>((value >> 8) & 0xFF);
        }
      }
    });
    sound->dataRate = rate;
    sound->dataChannels = channels;
  }
  WAVEHDR& h = sound->header;
  h.lpData = samples;
  h.dwBufferLength = length;
  h.dwFlags = 0;
  h.dwLoops = 0;
  h.dwUser = inRate;
  MMRESULT r = waveOutPrepareHeader(device, &h, sizeof(WAVEHDR));
  if (r & (1 | 4)) return 4;
  if (r & 2) return 5;
  return static_cast<int>(r);
}

int AudioEngine::PlaySound(int index, int delay) {
  if (!device) return -1;
  if (volume == 0) return 0;
  if (index < 0 || static_cast<DWORD>(index) >= soundCount) return 0;
  StoredSound* sound = sounds[static_cast<std::size_t>(index)];
  if (!streamMode) {
    // Played once, at once. The device's own state bits of the header are
    // kept, so it stays prepared and a copy still playing is not queued twice;
    // the loop bits are set at the first play only, while the header is
    // certainly not in the device, so that the device thread finishing an
    // earlier play never has its bits overwritten.
    WAVEHDR& h = sound->header;
    if (!sound->playedDirectly) {
      sound->playedDirectly = 1;
      h.dwFlags |= WHDR_BEGINLOOP | WHDR_ENDLOOP;
      h.dwLoops = 0;
    }
    if (waveOutWrite(device, &h, sizeof(WAVEHDR)) == MMSYSERR_NOERROR) {
      AudioLockHolder lock;
      directBytes += h.dwBufferLength - h.dwBufferLength % kFrameBytes;
    }
    return 0;
  }
  ScheduleSound(sound, delay);
  return 0;
}

SoundVoice* AudioEngine::AppendVoice() {
  if (voiceCount == voiceCapacity) {
    const DWORD capacity = voiceCount + kVoiceGrowth;
    SoundVoice* grown = new SoundVoice[capacity];
    std::memcpy(grown, voices, sizeof(SoundVoice) * voiceCount);
    delete[] voices;
    voices = grown;
    voiceCapacity = capacity;
  }
  return &voices[voiceCount++];
}

void AudioEngine::ScheduleSound(StoredSound* sound, int delay) {
  AudioLockHolder lock;
  SoundVoice v{};
  v.data = reinterpret_cast<const std::int16_t*>(sound->header.lpData);
  v.bytesLeft = sound->header.dwBufferLength & ~1u;
  v.sourceRate = static_cast<DWORD>(sound->header.dwUser);
  const DWORD valuesPerSecond = sound->dataRate * sound->dataChannels;
  v.step = valuesPerSecond / rate;
  v.stepRemainder = valuesPerSecond % rate;
  v.carry = 0;
  if (v.bytesLeft == 0) return;

  // Where the sound begins, in bytes from the start of the next buffer to be
  // queued: the delay after what the device has played, but never inside the
  // bytes the device may already have taken. A negative place lies in a
  // buffer the device holds, and is mixed into it there.
  MMTIME position{};
  position.wType = TIME_SAMPLES;
  waveOutGetPosition(device, &position, sizeof position);
  const std::int64_t played = static_cast<std::int64_t>(position.u.sample) * kFrameBytes;
  const std::int64_t inFlight = queuedBytes > played ? static_cast<std::int64_t>(queuedBytes) - played : 0;
  std::int64_t d = delay > 0 ? static_cast<std::int64_t>(rate) * delay * 4 / 240 : 0;
  const std::int64_t writeAhead = static_cast<std::int64_t>(WaveOutWriteAheadFrames(device)) * kFrameBytes;
  if (d < writeAhead) d = writeAhead;
  d &= ~static_cast<std::int64_t>(3);
  const std::int64_t place = d - inFlight;
  const std::int64_t size = bufferBytes;
  std::int64_t buffersAhead = place >= 0 ? place / size : -((-place + size - 1) / size);
  if (buffersAhead < -static_cast<std::int64_t>(queuedCount)) buffersAhead = -static_cast<std::int64_t>(queuedCount);
  const std::int64_t skip = place - buffersAhead * size;
  v.start = static_cast<DWORD>(static_cast<std::int64_t>(queuedCount) + buffersAhead);
  v.skip = static_cast<LONG>(skip & ~static_cast<std::int64_t>(1));

  if (ring && buffersAhead < static_cast<std::int64_t>(filledAhead) && v.start < fillSequence) {
    // Already filled (waiting, or in the device): mixed into those buffers now.
    DWORD offset = static_cast<DWORD>(v.skip);
    v.skip = 0;
    for (std::int64_t k = buffersAhead; k < static_cast<std::int64_t>(filledAhead) && v.bytesLeft > 0; ++k) {
      WAVEHDR& slot = ring[static_cast<DWORD>(static_cast<std::int64_t>(queueIndex) + k + 2 * kRingBuffers) %
                           kRingBuffers];
      std::int16_t* at = reinterpret_cast<std::int16_t*>(slot.lpData + offset);
      MixSamples(at, &v, (bufferBytes - offset) / 2);
      offset = 0;
    }
    if (v.bytesLeft == 0 || v.skip == kVoiceFinished) return;
    v.start = fillSequence;
    v.skip = 0;
  }
  *AppendVoice() = v;
}

DWORD AudioEngine::MixSamples(std::int16_t* destination, SoundVoice* voice, DWORD valueCount) const {
  const DWORD frames = valueCount / 2;
  DWORD f = 0;
  while (voice->skip > 0 && f < frames) {
    voice->skip = voice->skip > static_cast<LONG>(kFrameBytes) ? voice->skip - static_cast<LONG>(kFrameBytes) : 0;
    ++f;
  }
  const DWORD first = f;
  if (voice->skip == kVoiceFinished) return 0;
  for (; f < frames && voice->bytesLeft >= 2; ++f) {
    const int s = voice->data[0];
    destination[2 * f] = Saturate(destination[2 * f] + s);
    destination[2 * f + 1] = Saturate(destination[2 * f + 1] + s);
    DWORD advance = voice->step;
    voice->carry += voice->stepRemainder;
    if (voice->carry > rate) {
      ++advance;
      voice->carry -= rate;
    }
    const std::uint64_t advanceBytes = static_cast<std::uint64_t>(advance) * 2;
    if (advanceBytes >= voice->bytesLeft) {
      voice->bytesLeft = 0;
      voice->skip = kVoiceFinished;
      ++f;
      break;
    }
    voice->data += advance;
    voice->bytesLeft -= static_cast<DWORD>(advanceBytes);
  }
  return f - first;
}

int AudioEngine::RegisterStream(AudioStream* stream) {
  if (!stream) return -1;
  if (!stream->exclusive) {
    sources.push_back(stream);
    ++sourceCount;
    stream->outputDevice = device;
    return 0;
  }
  if (sources[0]) {
    stream->outputDevice = device;
    return 0;
  }
  // A stream that could not decode its first frame gives no buffer size.
  if (stream->frameBytes == 0 || stream->frameBytes > kMaxBlockBytes) return -1;
  if (streamMode) Stop();
  FreeRing();
  int r = OpenRing(stream->sampleRate, stream->bitsPerSample, stream->frameBytes);
  if (r == 0) {
    sources[0] = stream;
    ++sourceCount;
  } else {
    sources.assign(1, nullptr);
    sourceCount = 0;
    streamMode = 0;
    streaming = 0;
    device = nullptr;
  }
  stream->outputDevice = device;
  stream->registered = 1;
  return r;
}

int AudioEngine::OpenRing(DWORD sampleRate, DWORD bitsPerSample, DWORD blockBytes) {
  ringCount = kRingBuffers;
  if ((sampleRate != rate || bitsPerSample != bits) && device) {
    waveOutReset(device);  // an effect still playing would keep the device from closing
    HWAVEOUT old = device;
    {
      AudioLockHolder lock;
      device = nullptr;
      directBytes = 0;
    }
    waveOutClose(old);
    channels = 2;
    rate = sampleRate;
    bits = bitsPerSample;
    int r = OpenDevice(0);
    if (r != 0) {
      channels = 2;
      bits = 16;
      rate = 22050;
      r = OpenDevice(0);
      if (r != 0) return r;
    }
  }
  const DWORD bytes = blocksPerBuffer * blockBytes;
  WAVEHDR* built = new WAVEHDR[kRingBuffers]{};
  for (DWORD i = 0; i < kRingBuffers; ++i) {
    built[i].lpData = new char[bytes]{};
    built[i].dwBufferLength = bytes;
    if (device) waveOutPrepareHeader(device, &built[i], sizeof(WAVEHDR));
  }
  AudioLockHolder lock;
  bufferBytes = bytes;
  ring = built;
  return 0;
}

void AudioEngine::FreeRing() {
  WAVEHDR* old;
  {
    AudioLockHolder lock;
    old = ring;
    ring = nullptr;
  }
  if (!old) return;
  for (DWORD i = 0; i < kRingBuffers; ++i) {
    if (device) waveOutUnprepareHeader(device, &old[i], sizeof(WAVEHDR));
    delete[] old[i].lpData;
  }
  delete[] old;
}

bool AudioEngine::IsRingHeader(const WAVEHDR* header) const {
  if (!ring) return false;
  for (DWORD i = 0; i < kRingBuffers; ++i)
    if (header == &ring[i]) return true;
  return false;
}

void AudioEngine::UnregisterStream(AudioStream* stream) {
  if (!stream) return;
  // Without a device the stream is still taken as the source (its ring is
  // kept for a device that may come): it must be let go all the same.
  if (stream == sources[0] && stream->registered) {
    Stop();
    sources[0] = nullptr;
    --sourceCount;
    stream->registered = 0;
    return;
  }
  for (std::size_t i = 1; i < sources.size(); ++i) {
    if (sources[i] == stream) {
      sources.erase(sources.begin() + static_cast<std::ptrdiff_t>(i));
      --sourceCount;
      return;
    }
  }
}

void AudioEngine::StartStream(AudioStream* stream) {
  if (device && !streamMode && stream && stream == sources[0]) Start();
}

void AudioEngine::StopStream(AudioStream* stream) {
  if (stream && stream->registered && stream == sources[0]) Stop();
}

void AudioEngine::QueueNextBuffer() {
  waveOutWrite(device, &ring[queueIndex], sizeof(WAVEHDR));
  queueIndex = (queueIndex + 1) % kRingBuffers;
  ++queuedCount;
  queuedBytes += bufferBytes;
}

void AudioEngine::Start() {
  if (!device || !ring) return;
  AudioLockHolder lock;
  // Already streaming: a second start would put more buffers in the device and
  // count the ring from the wrong place.
  if (streamMode) return;
  // The ring's counters measure the device from its last reset: an effect
  // still playing straight on the device plays to its end, and the ring's
  // first buffer follows the bytes written before it.
  queuedCount = 0;
  queuedBytes = directBytes;
  fillIndex = 0;
  queueIndex = 0;
  filledAhead = 0;
  fillSequence = 0;
  Mix();
  for (int i = 0; i < 2; ++i) {
    if (filledAhead > 0) --filledAhead;
    QueueNextBuffer();
  }
  streaming = 1;
  streamMode = 1;
}

void AudioEngine::Stop() {
  if (!device) return;
  bool wasStreaming;
  {
    AudioLockHolder lock;
    wasStreaming = streaming != 0;
    streaming = 0;
    if (wasStreaming) drainCountdown = 2;
  }
  // Without the lock, so the callback can count the drain down.
  for (int i = 0; wasStreaming && i < 50 && drainCountdown.load() != 0; ++i) Sleep(10);
  {
    AudioLockHolder lock;
    streamMode = 0;
  }
  waveOutReset(device);
  AudioLockHolder lock;
  queuedCount = 0;
  queuedBytes = 0;
  directBytes = 0;
}

void AudioEngine::Mix() {
  if (!device || !ring) return;
  AudioLockHolder lock;
  while (filledAhead < ringCount - 2) {
    WAVEHDR& slot = ring[fillIndex];
    fillIndex = (fillIndex + 1) % kRingBuffers;
    AudioStream* stream = sources[0];
    if (stream && stream->exclusive && !mute) {
      stream->Fill(reinterpret_cast<BYTE*>(slot.lpData), static_cast<int>(bufferBytes), rate, bits);
    } else {
      std::memset(slot.lpData, 0, bufferBytes);
    }
    std::int16_t* values = reinterpret_cast<std::int16_t*>(slot.lpData);
    for (DWORD i = 0; i < voiceCount; ++i) {
      SoundVoice& v = voices[i];
      if (v.start <= fillSequence && v.skip != kVoiceFinished) MixSamples(values, &v, bufferBytes / 2);
    }
    ++filledAhead;
    ++fillSequence;
  }
  DWORD kept = 0;
  for (DWORD i = 0; i < voiceCount; ++i) {
    if (voices[i].skip == kVoiceFinished || voices[i].bytesLeft == 0) continue;
    voices[kept++] = voices[i];
  }
  voiceCount = kept;
}

void AudioEngine::WaveOutProc(HWAVEOUT, UINT message, DWORD_PTR, DWORD_PTR first, DWORD_PTR) {
  if (message != WOM_DONE) return;
  AudioLockHolder lock;
  AudioEngine* e = activeAudioEngine;
  if (!e) return;
  // Only the ring's buffers count: a directly played effect finishing is no
  // sign that the ring needs its next buffer.
  if (!e->IsRingHeader(reinterpret_cast<const WAVEHDR*>(first))) return;
  if (!e->device || !e->streaming) {
    if (e->drainCountdown.load() != 0) e->drainCountdown.fetch_sub(1);
    return;
  }
  if (e->filledAhead > 0) --e->filledAhead;
  e->QueueNextBuffer();
}

void (*volumeChangeHook)(DWORD value) = nullptr;

void AudioEngine::SetVolume(DWORD v) {
  if (volumeChangeHook) volumeChangeHook(v);
  volume = v;
  waveOutSetVolume(nullptr, v ? v : savedSystemVolume);
}

DWORD AudioEngine::GetVolume() {
  DWORD v = 0;
  waveOutGetVolume(nullptr, &v);
  return v;
}
