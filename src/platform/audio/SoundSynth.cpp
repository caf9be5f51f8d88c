/*
 * Turns a JSON recipe into a mono 16-bit clip. Each layer is read and range-checked into plain
 * structs, then its repeats are rendered and added into one buffer of doubles. Once all layers are
 * in, the loop seam is folded, the level scaled to the asked peak and the samples rounded to
 * integers. Random draws are seeded from the recipe's seed and the layer's index, so a recipe
 * renders alike each time. A wrapper tries the baked cache first and stores what it had to render,
 * so the writer and reader of that byte format must change together.
 */
#include "platform/audio/SoundSynth.h"

#include <cstring>
#include <string_view>

#include "platform/core/BakedCache.h"
#include "platform/core/FileReader.h"
#include "platform/core/SceneLoader.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace fd {
namespace {

[[noreturn]] void Bad(const std::string& path, const std::string& problem) { throw SceneDataError(path, problem); }

// The default comes back unchecked when the key is absent, so a caller can pass one outside lo to
// hi as a "not given" mark, as ReadLayer does with a length of -1.
double Num(const Json& j, const char* key, double def, double lo, double hi, const std::string& path) {
  if (!j.contains(key)) return def;
  const Json& v = j[key];
  if (!v.is_number()) Bad(path + "/" + key, "expected a number");
  double d = v.get<double>();
  if (!std::isfinite(d) || d < lo || d > hi)
    Bad(path + "/" + key, "expected a number from " + std::to_string(lo) + " to " + std::to_string(hi));
  return d;
}

// A value over layer-local time: a constant or [[t, v], ...] with linear segments.
struct Curve {
  std::vector<std::pair<double, double>> points;
  // Needs at least one point, which each return of ReadCurve provides. Times outside the list hold
  // the nearest end's value. With [[0, 100], [0.5, 200]], t = 0.25 gives u = 0.5 and so 150.
  double At(double t) const {
    if (points.size() == 1 || t <= points.front().first) return points.front().second;
    if (t >= points.back().first) return points.back().second;
    // Finds the first point later than t. The two returns above guarantee that it exists and has a
    // point before it. Where inner points share a time, the last of them wins at that instant,
    // which makes a clean jump.
    auto it = std::upper_bound(points.begin(), points.end(), t,
                               [](double x, const std::pair<double, double>& p) { return x < p.first; });
    const auto& b = *it;
    const auto& a = *(it - 1);
    double u = (t - a.first) / std::max(1e-9, b.first - a.first);
    return a.second + (b.second - a.second) * u;
  }
};

Curve ReadCurve(const Json& j, const char* key, double def, double lo, double hi, const std::string& path) {
  Curve c;
  if (!j.contains(key)) {
    // A constant is stored as a single point, so At needs no separate case for it.
    c.points.push_back({0.0, def});
    return c;
  }
  const Json& v = j[key];
  std::string p = path + "/" + key;
  if (v.is_number()) {
    c.points.push_back({0.0, Num(j, key, def, lo, hi, path)});
    return c;
  }
  if (!v.is_array() || v.empty()) Bad(p, "expected a number or a list of [time, value] pairs");
  double last = -1.0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const Json& pt = v[i];
    std::string pp = p + "/" + std::to_string(i);
    if (!pt.is_array() || pt.size() != 2 || !pt[0].is_number() || !pt[1].is_number())
      Bad(pp, "expected [time, value]");
    double t = pt[0].get<double>(), val = pt[1].get<double>();
    // Equal times pass, so a recipe can write a step; falling ones are refused because the binary
    // search in At relies on sorted points.
    if (!std::isfinite(t) || t < last || t > kMaxRecipeSeconds) Bad(pp, "times must rise from 0");
    if (!std::isfinite(val) || val < lo || val > hi)
      Bad(pp, "value must lie from " + std::to_string(lo) + " to " + std::to_string(hi));
    last = t;
    c.points.push_back({t, val});
  }
  return c;
}

enum class Source { Noise, Sine, Square, Saw, Triangle, Pulse };
enum class Noise { White, Pink, Brown };
enum class FilterType { Lowpass, Highpass, Bandpass };

struct Filter {
  FilterType type = FilterType::Lowpass;
  Curve freq;
  double q = 0.707;
};

// Attack (linear), hold, exponential decay towards sustain, linear release at the end; or points.
struct Envelope {
  bool points = false;
  Curve curve;
  double attack = 0.005, hold = 0.0, decay = 0.0, sustain = 1.0, release = 0.01;
  double At(double t, double len) const {
    // A point list replaces the whole shape: attack, decay and release are not applied to it.
    if (points) return curve.At(t);
    double v;
    // ReadLayer keeps attack at 0.0005 or more, so this division never meets zero.
    if (t < attack) {
      v = t / attack;
    } else if (t < attack + hold || decay <= 0.0) {
      v = 1.0;
    } else {
      double k = (t - attack - hold) / decay;  // 1.0 reaches -60 dB of the way
      // With attack 0.005, hold 0, decay 0.2 and sustain 0, t = 0.105 gives k = 0.5 and a level of
      // exp(-3.45), about 0.03.
      v = sustain + (1.0 - sustain) * std::exp(-6.9 * k);
    }
    // The release scales whatever level was reached instead of starting a new stage. If it is
    // longer than the instance, the fade is already under way at the start: len 0.1 with release
    // 0.2 begins at half level.
    if (release > 0.0 && t > len - release) v *= std::max(0.0, (len - t) / release);
    return v;
  }
};

struct Repeat {
  int count = 1;
  double every = 0.0, timingJitter = 0.0, gainStep = 1.0;
  std::vector<double> freqs, gains;  // cycled per repeat: frequency multipliers and gains
};

// One sound source with its shaping, in seconds and hertz. A negative length means the recipe gave
// none, and SynthesizeRecipe then runs the layer to the clip's end.
struct Layer {
  Source source = Source::Sine;
  Noise color = Noise::White;
  Curve freq;
  double jitter = 0.0;  // random frequency wander, a fraction of freq
  double start = 0.0, length = -1.0, gain = 1.0, drive = 0.0;
  double tremoloRate = 0.0, tremoloDepth = 0.0, vibratoRate = 0.0, vibratoDepth = 0.0;
  Envelope env;
  std::vector<Filter> filters;
  Repeat repeat;
};

Filter ReadFilter(const Json& f, const std::string& p) {
  if (!f.is_object()) Bad(p, "expected a filter object");
  Filter out;
  std::string type = f.value("type", std::string("lowpass"));
  if (type == "lowpass") out.type = FilterType::Lowpass;
  else if (type == "highpass") out.type = FilterType::Highpass;
  else if (type == "bandpass") out.type = FilterType::Bandpass;
  else Bad(p + "/type", "expected lowpass, highpass or bandpass");
  out.freq = ReadCurve(f, "freq", 1000.0, 10.0, 20000.0, p);
  out.q = Num(f, "q", 0.707, 0.1, 40.0, p);
  return out;
}

// An absent key gives an empty list, which the caller reads as a factor of 1 for each repeat. A
// list written out but empty is an error.
std::vector<double> ReadList(const Json& j, const char* key, const std::string& p, double lo, double hi) {
  std::vector<double> out;
  if (!j.contains(key)) return out;
  const Json& v = j[key];
  if (!v.is_array() || v.empty()) Bad(p + "/" + key, "expected a list of numbers");
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) Bad(p + "/" + key + "/" + std::to_string(i), "expected a number");
    double d = v[i].get<double>();
    if (!std::isfinite(d) || d < lo || d > hi) Bad(p + "/" + key + "/" + std::to_string(i), "out of range");
    out.push_back(d);
  }
  return out;
}

Layer ReadLayer(const Json& j, const std::string& p) {
  if (!j.is_object()) Bad(p, "expected a layer object");
  Layer l;
  std::string src = j.value("source", std::string("sine"));
  static const std::pair<const char*, Source> kSources[] = {{"noise", Source::Noise}, {"sine", Source::Sine},
                                                            {"square", Source::Square}, {"saw", Source::Saw},
                                                            {"triangle", Source::Triangle}, {"pulse", Source::Pulse}};
  bool found = false;
  for (auto& [n, s] : kSources)
    if (src == n) l.source = s, found = true;
  if (!found) Bad(p + "/source", "expected noise, sine, square, saw, triangle or pulse");
  std::string color = j.value("color", std::string("white"));
  if (color == "white") l.color = Noise::White;
  else if (color == "pink") l.color = Noise::Pink;
  else if (color == "brown") l.color = Noise::Brown;
  else Bad(p + "/color", "expected white, pink or brown");
  l.freq = ReadCurve(j, "freq", 440.0, 1.0, 20000.0, p);
  l.jitter = Num(j, "jitter", 0.0, 0.0, 1.0, p);
  l.start = Num(j, "start", 0.0, 0.0, kMaxRecipeSeconds, p);
  l.length = Num(j, "length", -1.0, 0.0, kMaxRecipeSeconds, p);
  l.gain = Num(j, "gain", 1.0, 0.0, 16.0, p);
  l.drive = Num(j, "drive", 0.0, 0.0, 50.0, p);
  if (j.contains("tremolo")) {
    const Json& t = j["tremolo"];
    l.tremoloRate = Num(t, "rate", 0.0, 0.0, 200.0, p + "/tremolo");
    l.tremoloDepth = Num(t, "depth", 0.0, 0.0, 1.0, p + "/tremolo");
  }
  if (j.contains("vibrato")) {
    const Json& t = j["vibrato"];
    l.vibratoRate = Num(t, "rate", 0.0, 0.0, 200.0, p + "/vibrato");
    l.vibratoDepth = Num(t, "depth", 0.0, 0.0, 1.0, p + "/vibrato");
  }
  if (j.contains("env")) {
    const Json& e = j["env"];
    std::string ep = p + "/env";
    if (e.is_array()) {
      l.env.points = true;
      // ReadCurve looks its value up by key, so the bare array is wrapped in an object; problems
      // are then still reported under the layer's /env path.
      Json wrap = {{"env", e}};
      l.env.curve = ReadCurve(wrap, "env", 0.0, 0.0, 1.0, p);
    } else if (e.is_object()) {
      l.env.attack = Num(e, "attack", 0.005, 0.0005, kMaxRecipeSeconds, ep);
      l.env.hold = Num(e, "hold", 0.0, 0.0, kMaxRecipeSeconds, ep);
      l.env.decay = Num(e, "decay", 0.0, 0.0, kMaxRecipeSeconds, ep);
      // The default depends on decay: a recipe that gives one fades to silence unless it names a
      // sustain, while one without stays at full level.
      l.env.sustain = Num(e, "sustain", e.contains("decay") ? 0.0 : 1.0, 0.0, 1.0, ep);
      l.env.release = Num(e, "release", 0.01, 0.0, kMaxRecipeSeconds, ep);
    } else {
      Bad(ep, "expected an envelope object or a list of [time, level] pairs");
    }
  }
  // Both keys may be present. The filters run in series, the single one first and then the list in
  // its order.
  if (j.contains("filter")) l.filters.push_back(ReadFilter(j["filter"], p + "/filter"));
  if (j.contains("filters")) {
    const Json& fs = j["filters"];
    if (!fs.is_array()) Bad(p + "/filters", "expected a list of filters");
    for (std::size_t i = 0; i < fs.size(); ++i) l.filters.push_back(ReadFilter(fs[i], p + "/filters/" + std::to_string(i)));
  }
  if (j.contains("repeat")) {
    const Json& r = j["repeat"];
    std::string rp = p + "/repeat";
    if (!r.is_object()) Bad(rp, "expected a repeat object");
    l.repeat.count = static_cast<int>(Num(r, "count", 1, 1, 4096, rp));
    l.repeat.every = Num(r, "every", 0.0, 0.0, kMaxRecipeSeconds, rp);
    l.repeat.timingJitter = Num(r, "jitter", 0.0, 0.0, 1.0, rp);
    l.repeat.gainStep = Num(r, "gainStep", 1.0, 0.0, 4.0, rp);
    l.repeat.freqs = ReadList(r, "freqs", rp, 0.01, 100.0);
    l.repeat.gains = ReadList(r, "gains", rp, 0.0, 16.0);
  }
  return l;
}

// RBJ biquad, coefficients refreshed every few samples while the cutoff moves.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  // Changes only the coefficients and keeps the past samples, so the cutoff can move during a
  // sound without restarting the filter. The clamp holds the cutoff below half the sample rate: at
  // 22050 Hz it stops at 9922.5.
  void Set(FilterType type, double f, double q, double rate) {
    f = std::clamp(f, 10.0, rate * 0.45);
    double w = 2.0 * 3.141592653589793 * f / rate, cw = std::cos(w), alpha = std::sin(w) / (2.0 * q);
    double a0 = 1.0 + alpha;
    switch (type) {
      case FilterType::Lowpass: b0 = (1 - cw) / 2; b1 = 1 - cw; b2 = (1 - cw) / 2; break;
      case FilterType::Highpass: b0 = (1 + cw) / 2; b1 = -(1 + cw); b2 = (1 + cw) / 2; break;
      case FilterType::Bandpass: b0 = alpha; b1 = 0; b2 = -alpha; break;
    }
    // Run has no a0 term, so all five coefficients must be divided by it here.
    b0 /= a0; b1 /= a0; b2 /= a0;
    a1 = -2 * cw / a0;
    a2 = (1 - alpha) / a0;
  }
  double Run(double x) {
    double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1; x1 = x; y2 = y1; y1 = y;
    return y;
  }
};

constexpr double kTwoPi = 6.283185307179586;

// Renders one instance of a layer into out, starting at sample offset.
void RenderInstance(const Layer& l, double len, double freqMul, double gain, std::mt19937& rng, int rate,
                    std::vector<double>& out, std::size_t offset) {
  std::uniform_real_distribution<double> uni(-1.0, 1.0);
  std::vector<Biquad> biquads(l.filters.size());
  auto n = static_cast<std::size_t>(len * rate);
  double phase = 0.0, wander = 0.0, pink[7] = {0, 0, 0, 0, 0, 0, 0}, brown = 0.0, grain = 0.0;
  // A pulse is a grain of noise about 1.5 ms long: enough energy to ring a filter like a tick.
  const double grainFade = std::exp(-1.0 / (0.0015 * rate));
  // Adds to what is already in the buffer. An instance that runs past the end is cut there, and
  // one whose offset lies beyond it renders nothing.
  for (std::size_t i = 0; i < n && offset + i < out.size(); ++i) {
    double t = static_cast<double>(i) / rate;
    // Sample 0 qualifies too, so the coefficients are set before the first Run. At 22050 Hz a
    // moving cutoff is updated about every 0.7 ms.
    if (i % 16 == 0)
      for (std::size_t k = 0; k < biquads.size(); ++k)
        biquads[k].Set(l.filters[k].type, l.filters[k].freq.At(t), l.filters[k].q, rate);
    double s = 0.0;
    // Noise has no pitch: freq, the repeat's frequency multiplier, jitter and vibrato act only on
    // the other sources.
    if (l.source == Source::Noise) {
      double w = uni(rng);
      if (l.color == Noise::White) {
        s = w;
      } else if (l.color == Noise::Pink) {  // Paul Kellett's economy pink filter
        pink[0] = 0.99886 * pink[0] + w * 0.0555179;
        pink[1] = 0.99332 * pink[1] + w * 0.0750759;
        pink[2] = 0.96900 * pink[2] + w * 0.1538520;
        pink[3] = 0.86650 * pink[3] + w * 0.3104856;
        pink[4] = 0.55000 * pink[4] + w * 0.5329522;
        pink[5] = -0.7616 * pink[5] - w * 0.0168980;
        s = (pink[0] + pink[1] + pink[2] + pink[3] + pink[4] + pink[5] + pink[6] + w * 0.5362) * 0.11;
        // Set after the sum, so each sample uses the share left by the one before.
        pink[6] = w * 0.115926;
      } else {
        // A leaky running sum: the division pulls it back towards zero, so it cannot drift beyond
        // -1 to 1.
        brown = (brown + 0.02 * w) / 1.02;
        s = brown * 3.5;
      }
    } else {
      double f = l.freq.At(t) * freqMul;
      if (l.jitter > 0.0) {
        // A random walk drawn back towards zero. It can still pass 1, hence the clamp below, which
        // makes jitter the largest deviation: 0.02 at 440 Hz stays within 431.2 to 448.8.
        wander += uni(rng) * 0.05;
        wander *= 0.995;
        f *= 1.0 + l.jitter * std::clamp(wander, -1.0, 1.0);
      }
      if (l.vibratoDepth > 0.0) f *= 1.0 + l.vibratoDepth * std::sin(kTwoPi * l.vibratoRate * t);
      double before = phase;
      // Phase counts cycles and is summed step by step, so a changing frequency bends the wave
      // without a jump. It is not wrapped, because the pulse source compares whole cycles.
      phase += f / rate;
      double ph = phase - std::floor(phase);
      switch (l.source) {
        case Source::Sine: s = std::sin(kTwoPi * ph); break;
        case Source::Square: s = ph < 0.5 ? 1.0 : -1.0; break;
        case Source::Saw: s = 2.0 * ph - 1.0; break;
        case Source::Triangle: s = ph < 0.5 ? 4.0 * ph - 1.0 : 3.0 - 4.0 * ph; break;
        case Source::Pulse:
          // A new grain starts when a cycle completes, so the first comes one period in: at 10 Hz,
          // after 0.1 s.
          if (std::floor(phase) != std::floor(before)) grain = 1.0;
          s = grain * uni(rng);
          grain *= grainFade;
          break;
        default: break;
      }
    }
    // Filters and drive come before the envelope. The fade therefore lowers the level without
    // changing the amount of distortion, and it also shapes the filters' ringing.
    for (Biquad& b : biquads) s = b.Run(s);
    // Dividing by tanh(drive) keeps an input of 1 at 1, so more drive bends the wave without
    // lowering full level.
    if (l.drive > 0.0) s = std::tanh(s * l.drive) / std::tanh(l.drive);
    double e = l.env.At(t, len);
    // Swings the gain between 1 and 1 - depth, starting at 1.
    if (l.tremoloDepth > 0.0) e *= 1.0 - l.tremoloDepth * 0.5 * (1.0 - std::cos(kTwoPi * l.tremoloRate * t));
    out[offset + i] += s * e * gain;
  }
}

}  // namespace

namespace {
// Bump when the synthesiser's output changes, so old baked clips are not used.
constexpr std::string_view kSynthVersion = "synth-1";

template <class T>
void Put(std::string& out, T v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}
template <class T>
bool Take(const std::string& in, std::size_t& at, T& v) {
  // Callers keep at within the string, so the subtraction cannot wrap. On failure neither at nor v
  // changes.
  if (in.size() - at < sizeof v) return false;
  std::memcpy(&v, in.data() + at, sizeof v);
  at += sizeof v;
  return true;
}
}  // namespace

// Fields are packed without padding in the machine's own byte order: 13 bytes, the caption, an
// 8-byte count, then the samples. The name is left out, and SynthesizeBaked sets it after reading.
std::string SerializeClip(const ClipData& c) {
  std::string out;
  Put<std::int32_t>(out, c.sampleRate);
  Put<std::int32_t>(out, c.channels);
  Put<std::uint8_t>(out, c.loopHint ? 1 : 0);
  Put<std::uint32_t>(out, static_cast<std::uint32_t>(c.caption.size()));
  out += c.caption;
  Put<std::uint64_t>(out, c.samples.size());
  out.append(reinterpret_cast<const char*>(c.samples.data()), c.samples.size() * sizeof(std::int16_t));
  return out;
}

bool DeserializeClip(const std::string& in, ClipData& c) {
  std::size_t at = 0;
  std::int32_t rate = 0, channels = 0;
  std::uint8_t loop = 0;
  std::uint32_t captionBytes = 0;
  std::uint64_t samples = 0;
  if (!Take(in, at, rate) || !Take(in, at, channels) || !Take(in, at, loop) || !Take(in, at, captionBytes)) return false;
  // The caption must fit before at moves past it, or the next Take would subtract beyond the end.
  if (rate < 8000 || rate > 48000 || channels < 1 || channels > 2 || captionBytes > in.size() - at) return false;
  c.caption.assign(in, at, captionBytes);
  at += captionBytes;
  // Comparing by division means a huge count cannot overflow. The odd-byte test is needed as well:
  // 5 bytes left would otherwise pass for 2 samples.
  if (!Take(in, at, samples) || samples != (in.size() - at) / sizeof(std::int16_t) || (in.size() - at) % 2) return false;
  c.sampleRate = rate;
  c.channels = channels;
  c.loopHint = loop != 0;
  c.samples.resize(static_cast<std::size_t>(samples));
  // The caption can have any length, so the samples may start at an unaligned offset; copying
  // avoids reading them in place.
  std::memcpy(c.samples.data(), in.data() + at, c.samples.size() * sizeof(std::int16_t));
  return true;
}

std::shared_ptr<ClipData> SynthesizeBaked(const std::string& bytes, const std::string& name) {
  // The version, name and recipe bytes all feed the key, so a change to any of them looks up a
  // different entry.
  const std::uint64_t key = baked::Hash(bytes, baked::Hash(name, baked::Hash(kSynthVersion)));
  auto clip = std::make_shared<ClipData>();
  std::string payload;
  if (baked::Read("sound", key, payload) && DeserializeClip(payload, *clip)) {
    clip->name = name;
    return clip;
  }
  // Replaces the clip, dropping anything a failed DeserializeClip had already filled in. Bad
  // recipes throw here, before the write.
  clip = SynthesizeRecipe(ParseJsonLimited(bytes, SceneLoader::kMaxDepth, MaxFileBytes(FileKind::SoundClip)), name);
  baked::Write("sound", key, SerializeClip(*clip));
  return clip;
}

std::shared_ptr<ClipData> SynthesizeRecipe(const Json& r, const std::string& name) {
  const std::string root = "";
  if (!r.is_object()) Bad("/", "expected a recipe object");
  auto clip = std::make_shared<ClipData>();
  clip->name = name;
  clip->channels = 1;
  // DeserializeClip accepts the same range. Widening only this one would make baked clips
  // unreadable and render them again on each load.
  clip->sampleRate = static_cast<int>(Num(r, "sampleRate", 22050, 8000, 48000, root));
  if (r.contains("caption")) {
    if (!r["caption"].is_string()) Bad("/caption", "expected a string");
    clip->caption = r["caption"].get<std::string>();
  }
  if (!r.contains("length")) Bad("/length", "missing: the clip's length in seconds");
  double length = Num(r, "length", 1.0, 0.01, kMaxRecipeSeconds, root);
  bool loop = r.value("loop", false);
  clip->loopHint = loop;
  double peak = Num(r, "peak", 0.8, 0.0, 1.0, root);
  auto seed = static_cast<std::uint32_t>(Num(r, "seed", 1, 0, 4294967295.0, root));
  if (!r.contains("layers") || !r["layers"].is_array() || r["layers"].empty())
    Bad("/layers", "expected a list of layers");

  // A looping clip renders a short tail past its end and folds it over its start, so the
  // wrap is seamless.
  const double fold = loop ? 0.05 : 0.0;
  const int rate = clip->sampleRate;
  std::vector<double> mix(static_cast<std::size_t>((length + fold) * rate) + 1, 0.0);
  const Json& layers = r["layers"];
  for (std::size_t li = 0; li < layers.size(); ++li) {
    std::string lp = "/layers/" + std::to_string(li);
    Layer l = ReadLayer(layers[li], lp);
    // Each layer has its own generator, so editing one leaves the others' random draws alone,
    // while reordering them does not. The unsigned arithmetic simply wraps.
    std::mt19937 rng(seed * 7919u + static_cast<std::uint32_t>(li) * 104729u);
    std::uniform_real_distribution<double> uni(-1.0, 1.0);
    // A length the recipe gives is used as it stands. Otherwise the layer fills the rest: start
    // 0.5 in a 2 s looping clip gives 1.55 s, including the tail for the fold.
    double len = l.length >= 0.0 ? l.length : std::max(0.0, length - l.start) + fold;
    double gain = l.gain;
    for (int k = 0; k < l.repeat.count; ++k) {
      // Jitter moves a repeat up to that many seconds either way, and the clamp below keeps early
      // ones from starting before the clip.
      double at = l.start + k * l.repeat.every + l.repeat.timingJitter * uni(rng);
      at = std::max(0.0, at);
      double g = gain;
      // The list cycles while gainStep builds up: gains [1, 0.5] with a step of 0.5 give 1, 0.25,
      // 0.25, 0.125.
      if (!l.repeat.gains.empty()) g *= l.repeat.gains[static_cast<std::size_t>(k) % l.repeat.gains.size()];
      double fm = l.repeat.freqs.empty() ? 1.0 : l.repeat.freqs[static_cast<std::size_t>(k) % l.repeat.freqs.size()];
      if (g > 0.0) RenderInstance(l, len, fm, g, rng, rate, mix, static_cast<std::size_t>(at * rate));
      gain *= l.repeat.gainStep;
    }
  }

  auto frames = static_cast<std::size_t>(length * rate);
  if (loop) {
    auto f = static_cast<std::size_t>(fold * rate);
    for (std::size_t i = 0; i < f && frames + i < mix.size(); ++i) {
      double u = static_cast<double>(i) / static_cast<double>(f);
      // Sine and cosine keep the summed power even across the fade. At i = 0 only the tail is
      // heard, so the first sample follows directly on the last one before the wrap.
      double in = std::sin(u * 1.5707963267948966), out = std::cos(u * 1.5707963267948966);
      mix[i] = mix[i] * in + mix[frames + i] * out;
    }
  }
  mix.resize(frames);
  double maxAbs = 0.0;
  for (double v : mix) maxAbs = std::max(maxAbs, std::abs(v));
  // A peak of 0 leaves the mix at its own level, and a silent mix avoids the division. A loudest
  // sample of 2.5 with peak 0.8 gives a scale of 0.32.
  double scale = (peak > 0.0 && maxAbs > 1e-9) ? peak / maxAbs : 1.0;
  clip->samples.resize(frames);
  // The clamp matters when the scale stayed 1, since summed layers can exceed full level and would
  // not fit 16 bits.
  for (std::size_t i = 0; i < frames; ++i)
    clip->samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(mix[i] * scale, -1.0, 1.0) * 32767.0));
  return clip;
}

}  // namespace fd
