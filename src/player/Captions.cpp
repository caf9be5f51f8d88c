#include "player/Captions.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Clock.h"
#include "platform/core/GameOptions.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "player/PlayerOptions.h"

namespace {

constexpr float kPadding = 10.0f;

}  // namespace

void Captions::Describe(fd::TypeBuilder<Captions>& t) {
  t.Field("text", &Captions::text);
  t.Field("box", &Captions::box);
  t.Field("holdSeconds", &Captions::holdSeconds);
  t.Field("clips", &Captions::clips);
}

void Captions::OnEnable() {
  audio_ = scene().System<fd::AudioSystem>();
  if (audio_) audio_->AddHearing(this, [this](const fd::HeardSound& s) { Hear(s); });
  fd::GameOptions& o = fd::GameOptions::Get();
  o.Watch(this, {opt::kCaptions, opt::kCaptionSize}, [this, &o] {
    on_ = o.Flag(opt::kCaptions);
    size_ = o.Text(opt::kCaptionSize);
    // Dropping the lines here keeps old captions from returning when the option is switched back
    // on.
    if (!on_) lines_.clear();
    Show();
  });
}

void Captions::OnDisable() {
  // The hearing callback captures this, so it must not outlive the enabled state.
  if (audio_) audio_->RemoveHearing(this);
  audio_ = nullptr;
  fd::GameOptions::Get().Unwatch(this);
  lines_.clear();
  Show();
}

float Captions::FontSize(const std::string& size) {
  if (size == "small") return 20.0f;
  if (size == "large") return 32.0f;
  return 26.0f;
}

std::string Captions::Where(fd::Vec3 eye, fd::Quat rotation, fd::Vec3 p) {
  fd::Vec3 local = rotation.Inverse() * (p - eye);
  float flat = std::sqrt(local.x * local.x + local.z * local.z);
  float distance = (p - eye).Length();
  std::string side;
  // Only horizontal offset decides the side, but distance includes height: with a level view, a
  // sound 4 units overhead reads "here, near".
  if (flat < 0.5f) {
    side = "here";
  } else {
    // Yaw from straight ahead: 0 ahead, 90 right, 180 behind (+X right, +Z forward).
    float yaw = std::atan2(local.x, local.z) * 57.29578f;
    if (std::fabs(yaw) <= 45.0f) side = "ahead";
    else if (std::fabs(yaw) >= 135.0f) side = "behind";
    else side = yaw > 0 ? "right" : "left";
  }
  const char* near = distance <= 3.0f ? "close" : distance <= 8.0f ? "near" : "far";
  return side + ", " + near;
}

std::string Captions::Format(const Line& line) {
  return line.where.empty() ? line.caption : line.caption + " " + line.where;
}

void Captions::Hear(const fd::HeardSound& s) {
  if (!on_ || !s.clip || s.clip->caption.empty()) return;
  const std::string& name = s.clip->name;
  // rfind from position 0 is a prefix test; an empty clips list captions nothing.
  if (std::none_of(clips.begin(), clips.end(), [&](const std::string& c) { return name.rfind(c, 0) == 0; })) return;
  Line line;
  line.caption = s.clip->caption;
  // "[engine]" becomes "[engine stops]", which no longer equals the running sound's caption and so
  // gets its own line.
  if (s.stopped && line.caption.size() > 1 && line.caption.back() == ']')
    line.caption = line.caption.substr(0, line.caption.size() - 1) + " stops]";
  if (s.positioned) {
    const fd::MainView& view = fd::Screen::mainView();
    if (view.valid) {
      line.where = Where(view.position, view.rotation, s.position);
    } else if (fd::Camera* cam = fd::Camera::current()) {
      line.where = Where(cam->gameObject().position(), cam->gameObject().rotation(), s.position);
    }
  }
  line.left = holdSeconds;
  // A repeated sound refreshes its line (and where it is now) rather than stacking copies.
  auto same = std::find_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.caption == line.caption; });
  // Erasing and appending keeps the list ordered by last hearing, so the trim below drops the
  // sound unheard for longest.
  if (same != lines_.end()) lines_.erase(same);
  lines_.push_back(line);
  std::size_t most = size_ == "large" ? 2 : 3;
  if (lines_.size() > most) lines_.erase(lines_.begin(), lines_.end() - static_cast<std::ptrdiff_t>(most));
  Show();
}

void Captions::Update() {
  if (lines_.empty()) return;
  FitBox();
  // Unscaled time lets lines expire even at time scale 0.
  float dt = fd::GameClock().unscaledDeltaTime();
  std::size_t before = lines_.size();
  for (Line& l : lines_) l.left -= dt;
  std::erase_if(lines_, [](const Line& l) { return l.left <= 0; });
  if (lines_.size() != before) Show();
}

void Captions::FitBox() {
  // The box hugs the last laid-out text, within the width the scene gave it.
  fd::Text* t = text.Get();
  auto* rt = gameObject().GetComponent<fd::RectTransform>();
  if (!t || !rt || !rt->laidOut() || t->layout().contentWidth <= 0) return;
  if (maxWidth_ <= 0) maxWidth_ = rt->sizeDelta.x;
  // Only a layout of the lines showing now, made at the full width, tells their width; one
  // made in a box hugging older, shorter lines would have wrapped.
  if (t->layoutCount() == layoutsAtShow_) return;
  rt->sizeDelta.x = std::min(maxWidth_, t->layout().contentWidth * t->layoutScale() + 4 * kPadding + 24);
}

void Captions::Show() {
  fd::Text* t = text.Get();
  fd::Image* b = box.Get();
  bool visible = on_ && !lines_.empty();
  if (t) {
    std::string all;
    for (const Line& l : lines_) all += (all.empty() ? "" : "\n") + Format(l);
    t->SetText(all);
    t->fontSize = FontSize(size_);
    t->lineSpacing = 0;
    t->SetEnabled(visible);
  }
  if (b) b->SetEnabled(visible);
  // The box grows upwards from its bottom edge, which sits above the message line.
  float height = float(std::max<std::size_t>(lines_.size(), 1)) * FontSize(size_) * 1.25f + 2 * kPadding;
  if (fd::RectTransform* rt = gameObject().GetComponent<fd::RectTransform>()) {
    rt->sizeDelta.y = height;
    // Laid out at the full width first; FitBox then hugs what that layout measured.
    if (maxWidth_ > 0) rt->sizeDelta.x = maxWidth_;
  }
  layoutsAtShow_ = t ? t->layoutCount() : 0;
}
