/*
 * Turns sound files and recipes into 16-bit samples and keeps one shared copy per asset path. A
 * SoundClip is a light handle that asks the library on first use; the library reads the file,
 * sends recipes to the synthesiser and other files to the WAV or Ogg decoder, and stores either
 * the clip or the reason it failed. One mutex guards the three maps but is not held while a file
 * is read or decoded, so different clips can load in parallel. Threads that want the same clip
 * wait for the first one to finish it.
 */
#include "platform/audio/SoundClip.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include "platform/audio/SoundSynth.h"
#include "platform/core/AssetCache.h"
#include "platform/core/FileReader.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/TaskPool.h"

namespace fd {
namespace {

bool EndsWith(const std::string& s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Reads little-endian whatever the host's byte order: 44 AC 00 00 in hex gives 44100. The casts to
// unsigned char stop bytes above 127 from being sign-extended. The caller must make sure four
// bytes exist at this offset.
std::uint32_t U32(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t U16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

// Walks the chunks first and validates afterwards, so "fmt " and "data" may come in either order
// and unknown chunks are skipped. A file without a "fmt " chunk leaves channels at 0 and is
// refused by the channel check.
std::shared_ptr<ClipData> DecodeWav(const std::string& b, const std::string& name) {
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
    throw std::runtime_error("not a RIFF WAVE file");
  int format = 0, channels = 0, rate = 0, bits = 0;
  const char* data = nullptr;
  std::size_t dataSize = 0;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    std::string id = b.substr(at, 4);
    std::size_t size = U32(b, at + 4);
    std::size_t body = at + 8;
    if (size > b.size() - body) size = b.size() - body;  // tolerate a truncated last chunk
    if (id == "fmt ") {
      if (size < 16) throw std::runtime_error("fmt chunk too short");
      format = U16(b, body);
      channels = U16(b, body + 2);
      rate = static_cast<int>(U32(b, body + 4));
      bits = U16(b, body + 14);
      // In the extensible format the real code is the first two bytes of the sub-format field, 24
      // bytes into the chunk, hence the need for 26 bytes.
      if (format == 0xFFFE && size >= 26) format = U16(b, body + 24);  // extensible: sub-format
    } else if (id == "data") {
      data = b.data() + body;
      dataSize = size;
    }
    // Chunks are padded to an even length that the size field leaves out: a 5-byte chunk is
    // followed by one pad byte, so 6 are skipped.
    at = body + size + (size & 1);
  }
  if (!data) throw std::runtime_error("no data chunk");
  if (channels < 1 || channels > 2) throw std::runtime_error("only mono and stereo files are supported");
  if (rate < 1000 || rate > 192000) throw std::runtime_error("sample rate out of range");
  bool pcm = format == 1, flt = format == 3;
  if (!(pcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) && !(flt && bits == 32))
    throw std::runtime_error("unsupported sample format (PCM 8/16/24/32 or float 32)");
  auto clip = std::make_shared<ClipData>();
  clip->name = name;
  clip->channels = channels;
  clip->sampleRate = rate;
  std::size_t bytes = static_cast<std::size_t>(bits / 8);
  std::size_t count = dataSize / bytes;
  // Drops an incomplete last frame: 7 stereo samples become 6, which keeps left and right paired.
  count -= count % static_cast<std::size_t>(channels);
  clip->samples.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto* p = reinterpret_cast<const unsigned char*>(data + i * bytes);
    double v = 0.0;
    if (flt) {
      float f;
      // The sample may not be aligned for a float, so it is copied out. NaN and infinity become
      // silence, as they have no usable integer value.
      std::memcpy(&f, p, 4);
      v = std::isfinite(f) ? f : 0.0f;
    } else if (bits == 8) {
      // 8-bit WAV samples are unsigned with silence at 128, so 0 maps to -1.0 and 128 to 0.0.
      v = (p[0] - 128) / 128.0;
    } else if (bits == 16) {
      v = static_cast<std::int16_t>(p[0] | p[1] << 8) / 32768.0;
    } else if (bits == 24) {
      // The three bytes go into the top of a 32-bit integer, so the sample's sign bit becomes the
      // integer's and the 32-bit divisor fits: 00 00 80 in hex gives -1.0.
      std::int32_t s = p[0] << 8 | p[1] << 16 | p[2] << 24;
      v = s / 2147483648.0;
    } else {
      std::int32_t s = static_cast<std::int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24);
      v = s / 2147483648.0;
    }
    // Float files may exceed full scale, and converting an out-of-range value to int16 is
    // undefined. After the clamp the result lies between -32767 and 32767.
    v = v < -1.0 ? -1.0 : (v > 1.0 ? 1.0 : v);
    clip->samples[i] = static_cast<std::int16_t>(v * 32767.0);
  }
  return clip;
}

// Ten minutes of stereo at 48 kHz: a longer clip is refused while decoding, so a small file
// that claims hours of sound cannot fill the memory.
constexpr std::size_t kMaxDecodedSamples = 10u * 60u * 48000u * 2u;

// Decodes packet by packet into a small buffer instead of relying on a length stated by the file.
// Streams with more than two channels are brought down to stereo by the decoder.
std::shared_ptr<ClipData> DecodeOgg(const std::string& b, const std::string& name) {
  int error = 0;
  stb_vorbis* v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(b.data()), static_cast<int>(b.size()),
                                         &error, nullptr);
  if (!v) throw std::runtime_error("not a readable Ogg Vorbis stream");
  stb_vorbis_info info = stb_vorbis_get_info(v);
  auto clip = std::make_shared<ClipData>();
  clip->name = name;
  clip->channels = info.channels >= 2 ? 2 : 1;
  clip->sampleRate = static_cast<int>(info.sample_rate);
  short buffer[4096];
  bool tooLong = false;
  while (true) {
    int frames = stb_vorbis_get_frame_short_interleaved(v, clip->channels, buffer, static_cast<int>(std::size(buffer)));
    if (frames <= 0) break;
    // The decoder returns samples per channel, so 1024 stereo frames fill 2048 shorts. The limit
    // is tested before the insert, so the clip never grows past it.
    std::size_t n = static_cast<std::size_t>(frames) * static_cast<std::size_t>(clip->channels);
    if (clip->samples.size() + n > kMaxDecodedSamples) {
      tooLong = true;
      break;
    }
    clip->samples.insert(clip->samples.end(), buffer, buffer + n);
  }
  // The decoder is closed before either throw below, since no destructor would free it; info is a
  // copy and stays valid.
  stb_vorbis_close(v);
  if (tooLong) throw std::runtime_error("the sound is longer than ten minutes");
  if (info.channels < 1 || clip->sampleRate < 1000 || clip->sampleRate > 192000)
    throw std::runtime_error("not a readable Ogg Vorbis stream");
  return clip;
}

}  // namespace

// The first bytes choose the decoder, not the file's extension.
std::shared_ptr<ClipData> DecodeSoundFile(const std::string& bytes, const std::string& name) {
  if (bytes.size() >= 4 && bytes.compare(0, 4, "OggS") == 0) return DecodeOgg(bytes, name);
  return DecodeWav(bytes, name);
}

// The data must not be null. The handle keeps its own reference, so the clip outlives a Clear of
// the library.
SoundClip SoundClip::FromData(std::shared_ptr<const ClipData> data) {
  SoundClip c(data->name);
  Clips().Add(data->name, data);
  c.data_ = std::move(data);
  return c;
}

std::shared_ptr<const ClipData> SoundClip::data() const {
  // A failed load leaves data_ null, so the next call asks the library again, which answers from
  // its record of failures without reading the file.
  if (!data_ && !name_.empty()) data_ = Clips().Get(name_);
  return data_;
}

float SoundClip::length() const {
  auto d = data();
  return d ? d->length() : 0.0f;
}

std::string SoundClip::caption() const {
  auto d = data();
  return d ? d->caption : std::string();
}

// The first caller for a path registers a future in loading_ and leaves the loop to do the work.
// Later callers wait on that future without holding the mutex, then loop and find the result in
// clips_ or failed_. If Clear has removed it meanwhile, one of them becomes the loader itself.
std::shared_ptr<const ClipData> ClipLibrary::Get(const std::string& assetPath, std::string* problemOut) {
  std::promise<void> loaded;
  while (true) {
    std::shared_future<void> other;
    {
      std::lock_guard lock(mutex_);
      auto it = clips_.find(assetPath);
      if (it != clips_.end()) return it->second;
      auto f = failed_.find(assetPath);
      if (f != failed_.end()) {
        if (problemOut) *problemOut = f->second;
        return nullptr;
      }
      auto l = loading_.find(assetPath);
      if (l == loading_.end()) {
        loading_.emplace(assetPath, loaded.get_future().share());
        break;
      }
      other = l->second;
    }
    // Another thread is making this clip: wait for it, then take its result.
    other.wait();
  }
  std::shared_ptr<const ClipData> clip;
  std::string problem;
  FileRead file = ReadAsset(assetPath, FileKind::SoundClip);
  if (!file) {
    problem = file.missing() ? "cannot read the file: no such file" : file.problem;
  } else {
    try {
      if (EndsWith(assetPath, ".json")) {
        clip = MakeChecked("", [&] { return SynthesizeBaked(file.bytes, assetPath); });
      } else {
        clip = DecodeSoundFile(file.bytes, assetPath);
      }
    } catch (const SceneDataError& e) {
      problem = e.path().empty() ? e.problem() : e.what();
    } catch (const std::exception& e) {
      problem = e.what();
    }
  }
  std::lock_guard lock(mutex_);
  loading_.erase(assetPath);
  // Waiters wake here but need the mutex, which is held until the result is stored below, so they
  // cannot see the path as neither loading nor loaded.
  loaded.set_value();
  if (!clip) {
    // The failure is remembered, so the file is not tried again until Clear or an Add under this
    // name.
    failed_[assetPath] = problem;
    if (problemOut) *problemOut = problem;
    else log::Warning("sound clip " + assetPath + ": " + problem + "; it plays as silence");
    return nullptr;
  }
  // If Add stored a clip under this name during the load, emplace leaves that one in place and it
  // is returned.
  auto [it, inserted] = clips_.emplace(assetPath, clip);
  return it->second;
}

void ClipLibrary::Prefetch(const std::string& assetPath) {
  {
    std::lock_guard lock(mutex_);
    // This merely saves needless tasks. Two callers can both get past it, as loading_ is filled in
    // by Get, which then makes the second wait.
    if (clips_.count(assetPath) || failed_.count(assetPath) || loading_.count(assetPath)) return;
  }
  Workers().Post(
      [this, assetPath] {
        std::string problem;  // kept for the Get that needs the clip, which reports it
        Get(assetPath, &problem);
      },
      true);
}

// Replaces any clip of that name, while handles that already hold the old data keep it.
void ClipLibrary::Add(const std::string& name, std::shared_ptr<const ClipData> data) {
  std::lock_guard lock(mutex_);
  clips_[name] = std::move(data);
  failed_.erase(name);
}

// loading_ is left alone because running loads and their waiters still depend on it; such a load
// stores its result after the clear.
void ClipLibrary::Clear() {
  std::lock_guard lock(mutex_);
  clips_.clear();
  failed_.clear();
}

ClipLibrary& Clips() {
  static ClipLibrary library;
  return library;
}

// The checks run from cheap to costly, so the file is touched only once the value is a valid path
// with a known extension. Null resets the setting to no clip.
void Codec<SoundClip>::Read(const Json& v, SoundClip& out, LoadContext&, const std::string& path) {
  if (v.is_null()) {
    out = SoundClip();
    return;
  }
  if (!v.is_string()) detail::Fail(path, "expected a sound clip path, found " + detail::Describe(v));
  std::string name = v.get<std::string>();
  std::string problem = CheckAssetPath(name);
  if (!problem.empty()) detail::Fail(path, problem);
  if (!EndsWith(name, ".json") && !EndsWith(name, ".wav") && !EndsWith(name, ".ogg"))
    detail::Fail(path, "a sound clip is a recipe (.json), a .wav or an .ogg file: '" + name + "'");
  std::string why;
  if (!Clips().Get(name, &why)) detail::Fail(path, "sound clip '" + name + "': " + why);
  out = SoundClip(std::move(name));
}

}  // namespace fd
