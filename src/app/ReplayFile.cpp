/*
 * Writes and reads replay files laid out as header, frames, a 4-byte frame count and an 8-byte
 * checksum. ReplayWriter encodes the header once, then each frame goes through Stage, optional
 * gate changes and Commit, which appends it to the body; WriteTo adds count and checksum.
 * ReadReplay checks the envelope first, then rebuilds full frames by applying each stored change
 * to the frame before. The byte order of fields exists only in code, so every Put and Get pair,
 * and the constructor and ReadReplay, must change together.
 */
#include "app/ReplayFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

namespace fd::app {
namespace {

constexpr char kMagic[8] = {'F', 'D', 'R', 'E', 'P', 'L', 'A', 'Y'};
// Raise this when the layout changes, or ReadReplay will take old bytes for the new fields.
constexpr std::uint32_t kFormat = 1;
// Larger than days of play; anything bigger is not a replay.
constexpr std::size_t kMaxFileBytes = 256u << 20;

// Bits of a frame's first byte, telling which parts follow; the parts come in this order. A mask
// of 5 means a time step, then mouse state, with everything else unchanged.
enum : std::uint8_t { kDt = 1, kKeyboard = 2, kMouse = 4, kGamepad = 8, kTouch = 16, kGate = 32 };

// The result can be fed back in as h, so hashing pieces in turn equals hashing them joined.
// WriteTo relies on that for its separate buffers, while ReadReplay hashes the file in one go.
std::uint64_t Fnv(std::uint64_t h, const std::uint8_t* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}
constexpr std::uint64_t kFnvStart = 0xcbf29ce484222325ull;

// Appends raw values to a byte vector it doesn't own. Numbers go out in the machine's own byte
// order and with no padding between them.
struct Out {
  std::vector<std::uint8_t>& b;
  void Bytes(const void* p, std::size_t n) {
    if (n == 0) return;
    std::size_t at = b.size();
    b.resize(at + n);
    std::memcpy(b.data() + at, p, n);
  }
  template <class T>
  void Pod(T v) { Bytes(&v, sizeof v); }
  void Str(const std::string& s) {
    Pod(static_cast<std::uint32_t>(s.size()));
    Bytes(s.data(), s.size());
  }
  template <std::size_t N>
  void Bits(const std::bitset<N>& bits) {
    // Eight flags to a byte, lowest index in the lowest bit. With N = 10 and flags 0 and 9 set,
    // the bytes are 1 and 2.
    for (std::size_t i = 0; i < N; i += 8) {
      std::uint8_t byte = 0;
      for (std::size_t j = 0; j < 8 && i + j < N; ++j) byte |= bits.test(i + j) ? 1u << j : 0u;
      Pod(byte);
    }
  }
  void V2(Vec2 v) { Pod(v.x); Pod(v.y); }
};

// Reads what Out wrote, with a failure flag that sticks: after the first short read every value
// comes back as zero or empty and at stays put. Callers can therefore read a run of fields and
// test ok once. at never passes n, so n - at can't wrap.
struct In {
  const std::uint8_t* p;
  std::size_t n, at = 0;
  bool ok = true;
  void Bytes(void* out, std::size_t k) {
    if (!ok || n - at < k) {
      ok = false;
      std::memset(out, 0, k);
      return;
    }
    std::memcpy(out, p + at, k);
    at += k;
  }
  template <class T>
  T Pod() {
    T v{};
    Bytes(&v, sizeof v);
    return v;
  }
  std::string Str() {
    auto k = Pod<std::uint32_t>();
    // The length is tested against the bytes left before the string is built, so a damaged length
    // can't ask for gigabytes.
    if (!ok || n - at < k) {
      ok = false;
      return {};
    }
    std::string s(reinterpret_cast<const char*>(p + at), k);
    at += k;
    return s;
  }
  template <std::size_t N>
  void Bits(std::bitset<N>& bits) {
    for (std::size_t i = 0; i < N; i += 8) {
      auto byte = Pod<std::uint8_t>();
      for (std::size_t j = 0; j < 8 && i + j < N; ++j) bits.set(i + j, (byte >> j) & 1u);
    }
  }
  Vec2 V2() {
    float x = Pod<float>();
    float y = Pod<float>();
    return {x, y};
  }
};

void Put(Out& o, const KeyboardState& k) {
  o.Pod<std::uint8_t>(k.present);
  o.Bits(k.down);
  o.Bits(k.pressed);
}
void Get(In& i, KeyboardState& k) {
  k.present = i.Pod<std::uint8_t>() != 0;
  i.Bits(k.down);
  i.Bits(k.pressed);
}
void Put(Out& o, const MouseState& m) {
  o.Pod<std::uint8_t>(m.present);
  o.V2(m.position);
  o.V2(m.delta);
  o.Bits(m.down);
  o.Bits(m.pressed);
}
void Get(In& i, MouseState& m) {
  m.present = i.Pod<std::uint8_t>() != 0;
  m.position = i.V2();
  m.delta = i.V2();
  i.Bits(m.down);
  i.Bits(m.pressed);
}
void Put(Out& o, const GamepadState& g) {
  o.Pod<std::uint8_t>(g.present);
  o.V2(g.leftStick);
  o.V2(g.rightStick);
  o.Pod(g.leftTrigger);
  o.Pod(g.rightTrigger);
  o.Bits(g.down);
  o.Bits(g.pressed);
}
void Get(In& i, GamepadState& g) {
  g.present = i.Pod<std::uint8_t>() != 0;
  g.leftStick = i.V2();
  g.rightStick = i.V2();
  g.leftTrigger = i.Pod<float>();
  g.rightTrigger = i.Pod<float>();
  i.Bits(g.down);
  i.Bits(g.pressed);
}
void Put(Out& o, const TouchState& t) {
  o.Pod<std::uint8_t>(t.present);
  // No slot count is stored; reader and writer both rely on the fixed size of slots.
  for (const TouchSlot& s : t.slots) {
    o.Pod(s.fingerId);
    o.Pod<std::uint8_t>(s.active);
    o.V2(s.position);
    o.V2(s.delta);
    o.Pod(static_cast<std::uint8_t>(s.phase));
  }
}
void Get(In& i, TouchState& t) {
  t.present = i.Pod<std::uint8_t>() != 0;
  for (TouchSlot& s : t.slots) {
    s.fingerId = i.Pod<std::int64_t>();
    s.active = i.Pod<std::uint8_t>() != 0;
    s.position = i.V2();
    s.delta = i.V2();
    auto phase = i.Pod<std::uint8_t>();
    // Values past the last TouchPhase mark the input as bad, which makes ReadReplay reject the
    // whole file.
    if (phase > static_cast<std::uint8_t>(TouchPhase::Canceled)) i.ok = false;
    s.phase = static_cast<TouchPhase>(phase);
  }
}

template <class T>
std::vector<std::uint8_t> Encode(const T& state) {
  std::vector<std::uint8_t> b;
  Out o{b};
  Put(o, state);
  return b;
}

// write may accept only part of the data, so this goes on from where it stopped until nothing is
// left.
bool WriteAll(int fd, const std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace

ReplayWriter::ReplayWriter(ReplayHeader h) {
  Out o{head_};
  o.Bytes(kMagic, sizeof kMagic);
  o.Pod(kFormat);
  o.Str(h.version);
  o.Pod(h.seed);
  o.Pod(h.scene);
  o.Pod<std::uint8_t>(h.ads);
  o.Pod(h.width);
  o.Pod(h.height);
  o.Str(h.settings);
  o.Str(h.options);
  o.Pod(static_cast<std::uint32_t>(h.optionArgs.size()));
  for (const std::string& a : h.optionArgs) o.Str(a);
  o.Str(h.bot);
  // The first frame is stored against all-default states, as a replay starts from them.
  last_.dt = -1;
  body_.reserve(1 << 16);
  staged_.reserve(1024);
}

// Encodes f as its difference from last_, the last committed frame, so staging twice before a
// Commit simply replaces the first attempt. If only the mouse moved, the mask is 32 + 4 = 36,
// followed by the mouse bytes and the two gate bytes.
void ReplayWriter::Stage(const ReplayFrame& f) {
  std::uint8_t mask = kGate;
  staged_.clear();
  // Holds the place of the mask, which is known only after the sections have been compared.
  staged_.push_back(0);
  Out o{staged_};
  if (f.dt != last_.dt) {
    mask |= kDt;
    o.Pod(f.dt);
  }
  auto section = [&](std::uint8_t bit, const auto& now, const auto& before) {
    auto a = Encode(now);
    // The first frame stores all four sections whatever they hold; later ones store a section only
    // when its encoded bytes differ.
    if (frames_ > 0 && a == Encode(before)) return;
    mask |= bit;
    o.Bytes(a.data(), a.size());
  };
  section(kKeyboard, f.input.keyboard, last_.input.keyboard);
  section(kMouse, f.input.mouse, last_.input.mouse);
  section(kGamepad, f.input.gamepad, last_.input.gamepad);
  section(kTouch, f.input.touch, last_.input.touch);
  staged_[0] = mask;
  o.Pod(f.gateCount);
  o.Pod(f.gateBits);
  stagedFrame_ = f;
  hasStaged_ = true;
}

void ReplayWriter::SetStagedGate(std::uint8_t count, std::uint8_t bits) {
  if (!hasStaged_) return;
  // The gate bytes are always the last two of a staged frame, so they can be patched without
  // encoding the input again.
  staged_[staged_.size() - 2] = count;
  staged_[staged_.size() - 1] = bits;
  stagedFrame_.gateCount = count;
  stagedFrame_.gateBits = bits;
}

void ReplayWriter::Commit() {
  if (!hasStaged_) return;
  // Most frames ask nothing of background work: they leave the answers out.
  if (stagedFrame_.gateBits == 0) {
    // A mask of 36 becomes 4 and the two trailing bytes go. The reader sets count and bits to 0
    // when the gate bit is missing.
    staged_[0] = static_cast<std::uint8_t>(staged_[0] & ~kGate);
    staged_.resize(staged_.size() - 2);
  }
  Out{body_}.Bytes(staged_.data(), staged_.size());
  // Moves the baseline for the next Stage; it must be exactly the frame just appended, or later
  // differences would decode wrongly.
  last_ = stagedFrame_;
  hasStaged_ = false;
  ++frames_;
}

bool ReplayWriter::WriteTo(int fd, bool withStaged) const {
  // Asking for a staged frame when there is none gives the plain file. A staged frame is written
  // with its gate bytes still in place, which the reader accepts because the mask says so.
  withStaged = withStaged && hasStaged_;
  std::uint32_t count = frames_ + (withStaged ? 1 : 0);
  std::uint64_t h = Fnv(Fnv(kFnvStart, head_.data(), head_.size()), body_.data(), body_.size());
  if (withStaged) h = Fnv(h, staged_.data(), staged_.size());
  std::uint8_t tail[12];
  std::memcpy(tail, &count, 4);
  // The checksum covers the count but not itself, matching the size - 8 bytes ReadReplay hashes.
  h = Fnv(h, tail, 4);
  std::memcpy(tail + 4, &h, 8);
  return WriteAll(fd, head_.data(), head_.size()) && WriteAll(fd, body_.data(), body_.size()) &&
         (!withStaged || WriteAll(fd, staged_.data(), staged_.size())) && WriteAll(fd, tail, sizeof tail);
}

bool ReplayWriter::Save(const std::string& path, std::string* error) const {
  // Written aside, then renamed: a replay on disk is whole or absent.
  std::string part = path + ".part";
  int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = fd >= 0 && WriteTo(fd);
  // A failed close counts as a failed save, since some write errors show up only there.
  if (fd >= 0) ok = ::close(fd) == 0 && ok;
  if (ok) ok = std::rename(part.c_str(), path.c_str()) == 0;
  if (!ok) {
    if (error) *error = path + ": cannot write the replay: " + std::strerror(errno);
    std::remove(part.c_str());
  }
  return ok;
}

std::optional<Replay> ReadReplay(const std::string& path, const std::string& expectedVersion, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<Replay> {
    if (error) *error = path + ": " + why;
    return std::nullopt;
  };
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return fail("cannot read the file");
  auto size = static_cast<std::size_t>(file.tellg());
  if (size > kMaxFileBytes) return fail("too large to be a replay");
  std::vector<std::uint8_t> bytes(size);
  file.seekg(0);
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  if (!file) return fail("cannot read the file");

  // 20 bytes is the least that can hold the magic, count and checksum, and the reads from the end
  // below depend on it.
  if (size < sizeof kMagic + 12 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    return fail("not a replay file");
  std::uint64_t stored;
  std::memcpy(&stored, bytes.data() + size - 8, 8);
  if (Fnv(kFnvStart, bytes.data(), size - 8) != stored) return fail("the replay is damaged (its checksum does not match)");

  // Stops before the count and checksum, so frame data can't run into them.
  In in{bytes.data(), size - 12};
  in.at = sizeof kMagic;
  if (auto format = in.Pod<std::uint32_t>(); format != kFormat)
    return fail("replay format " + std::to_string(format) + ", this build reads format " + std::to_string(kFormat));
  Replay r;
  ReplayHeader& h = r.header;
  h.version = in.Str();
  // With a header cut short the version is unreliable, so this is skipped and the damage message
  // below is given.
  if (in.ok && h.version != expectedVersion)
    return fail("recorded by fivedays " + h.version + ", this is fivedays " + expectedVersion);
  h.seed = in.Pod<std::uint64_t>();
  h.scene = in.Pod<std::int32_t>();
  h.ads = in.Pod<std::uint8_t>() != 0;
  h.width = in.Pod<std::int32_t>();
  h.height = in.Pod<std::int32_t>();
  h.settings = in.Str();
  h.options = in.Str();
  for (auto n = in.Pod<std::uint32_t>(); in.ok && n > 0; --n) h.optionArgs.push_back(in.Str());
  h.bot = in.Str();
  std::uint32_t count;
  std::memcpy(&count, bytes.data() + size - 12, 4);
  // Each frame takes at least its mask byte.
  if (!in.ok || count > in.n - in.at) return fail("the replay is damaged (its header is cut short)");

  // Lives outside the loop so that parts missing from a frame keep the previous frame's values.
  // Only the gate fields are cleared each time.
  ReplayFrame f;
  r.frames.reserve(count);
  for (std::uint32_t k = 0; k < count && in.ok; ++k) {
    auto mask = in.Pod<std::uint8_t>();
    // Unknown bits would mean data of unknown length, after which no later frame could be located.
    if (mask & ~(kDt | kKeyboard | kMouse | kGamepad | kTouch | kGate)) in.ok = false;
    if (mask & kDt) f.dt = in.Pod<float>();
    if (mask & kKeyboard) Get(in, f.input.keyboard);
    if (mask & kMouse) Get(in, f.input.mouse);
    if (mask & kGamepad) Get(in, f.input.gamepad);
    if (mask & kTouch) Get(in, f.input.touch);
    f.gateCount = f.gateBits = 0;
    if (mask & kGate) {
      f.gateCount = in.Pod<std::uint8_t>();
      f.gateBits = in.Pod<std::uint8_t>();
      // gateBits has room for eight answers.
      if (f.gateCount > 8) in.ok = false;
    }
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(f.dt >= 0 && f.dt <= 10)) in.ok = false;
    r.frames.push_back(f);
  }
  // Leftover bytes are as wrong as missing ones: the frames must end exactly where the count
  // begins.
  if (!in.ok || in.at != in.n) return fail("the replay is damaged (frame data does not add up)");
  return r;
}

}  // namespace fd::app
