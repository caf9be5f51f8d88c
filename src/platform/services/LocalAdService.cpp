/*
 * Serves interstitials from local cards. Each ad object has an AdState that goes from Idle through
 * Queued, and Painting when pictures are wanted, to Ready, then back to Idle when Show takes its
 * card. Initialise and Load only queue work in pending_; the next BeginFrame carries it out, fires
 * the events and may close the card, while EndFrame draws it. Handlers can destroy ad objects or
 * ask for more, so delayed work finds its state again by id and skips an id that is gone.
 */
#include "platform/services/LocalAdService.h"

#include <chrono>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Screen.h"
#include "platform/input/InputDevices.h"
#include "platform/input/Pointer.h"
#include "platform/render/Renderer.h"
#include "platform/services/AdCardView.h"
#include "platform/services/AdSettings.h"

namespace fd {

// The game owns this object and the service keeps only a raw pointer to it, so the destructor must
// call Forget before that pointer dangles. Once the service is gone, lock() fails and calls do
// nothing.
class LocalAdService::Interstitial final : public InterstitialAd {
 public:
  Interstitial(std::weak_ptr<LocalAdService*> link, std::uint32_t id) : link_(std::move(link)), id_(id) {}
  ~Interstitial() override {
    if (auto s = link_.lock()) (*s)->Forget(id_);
  }
  void Load() override {
    if (auto s = link_.lock()) (*s)->RequestLoad(id_);
  }
  bool IsReady() const override {
    auto s = link_.lock();
    return s && (*s)->IsReady(id_);
  }
  void Show(const std::string& placement) override {
    if (auto s = link_.lock()) (*s)->Show(id_, placement);
  }

 private:
  std::weak_ptr<LocalAdService*> link_;
  std::uint32_t id_;
};

namespace {
std::string CatalogueFile() { return (std::filesystem::path(paths::AssetDir()) / kAdCardsAsset).string(); }
}  // namespace

LocalAdService::LocalAdService(Engine& engine, Options options)
    : engine_(engine), options_(std::move(options)), link_(std::make_shared<LocalAdService*>(this)) {}

// Cuts the ad objects off before the members are destroyed. Left to itself, link_ would go after
// ads_, and a late call could still reach the service in between.
LocalAdService::~LocalAdService() { link_.reset(); }

double LocalAdService::Now() const {
  if (options_.realClock) return options_.realClock();
  // The loop's own measure of real time: a replay repeats it, the wall clock would not.
  return engine_.realTime();
}

void LocalAdService::SelfCheck() {
  std::string error;
  std::vector<AdCard> cards = LoadAdCards(CatalogueFile(), &error);
  if (cards.empty()) log::Warning("ads: self-check: " + error);
  else log::Info("ads: self-check: local cards (" + std::to_string(cards.size()) + ")");
}

void LocalAdService::Initialise(const std::string& appKey, const std::optional<std::string>&) {
  // A service refuses a key it cannot use; the key itself stays out of the log.
  if (!IsAppKeyFormat(appKey)) {
    log::Warning("ads: initialisation refused: the application key is malformed");
    return;
  }
  // initialised_ stays false until the next BeginFrame handles this entry; a load asked for before
  // then is dropped, not kept.
  pending_.push_back({Pending::Kind::Initialised, 0, {}});
}

std::unique_ptr<InterstitialAd> LocalAdService::CreateInterstitial(const std::string& adUnitId) {
  // Ids are not handed out again as ads are forgotten, so a queued entry for a destroyed ad cannot
  // reach a newer one.
  std::uint32_t id = nextAd_++;
  auto ad = std::make_unique<Interstitial>(link_, id);
  AdState& s = ads_[id];
  s.ad = ad.get();
  s.unit = adUnitId;
  if (!IsAdUnitIdFormat(adUnitId)) log::WarnOnce("ads.unit", "ads: the ad unit is malformed; it will never load");
  return ad;
}

void LocalAdService::Forget(std::uint32_t ad) { ads_.erase(ad); }

void LocalAdService::RequestLoad(std::uint32_t ad) {
  auto it = ads_.find(ad);
  if (it == ads_.end() || !initialised_ || !IsAdUnitIdFormat(it->second.unit)) return;
  AdState& s = it->second;
  if (s.step != AdState::Step::Idle) return;  // one at a time: loading or loaded already
  s.step = AdState::Step::Queued;
  pending_.push_back({Pending::Kind::Load, ad, {}});
}

bool LocalAdService::IsReady(std::uint32_t ad) const {
  auto it = ads_.find(ad);
  return it != ads_.end() && it->second.step == AdState::Step::Ready;
}

void LocalAdService::StartLoad(std::uint32_t ad) {
  auto it = ads_.find(ad);
  if (it == ads_.end()) return;
  AdState& s = it->second;
  std::string error;
  std::vector<AdCard> cards = LoadAdCards(CatalogueFile(), &error);
  if (cards.empty()) {
    // Failures to load are not reported to the game; the next request tries again.
    log::WarnOnce("ads.cards", "ads: no card can be loaded: " + error);
    s.step = AdState::Step::Idle;
    return;
  }
  // Cards take turns across all ad objects: with three cards, successive loads take 0, 1, 2, then
  // 0 again.
  s.card = cards[nextCard_++ % cards.size()];
  if (options_.paint) {
    auto cached = pictures_.find(s.card.name);
    if (cached == pictures_.end()) {
      // The worker gets its own copies of art and accent, since the ad may be forgotten while it
      // paints. The shared future is kept by card name, so each card is painted once per service.
      auto job = std::async(std::launch::async, [art = s.card.art, accent = s.card.accent]() -> std::shared_ptr<const Image2D> {
        return PaintAdCardArt(art, accent, kPictureWidth, kPictureHeight);
      });
      cached = pictures_.emplace(s.card.name, job.share()).first;
    }
    s.picture = cached->second;
    s.step = AdState::Step::Painting;
  }
  // Tried at once: without painting the ad becomes Ready here, and a picture painted for an
  // earlier load need not wait another frame.
  FinishLoad(ad);
}

void LocalAdService::FinishLoad(std::uint32_t ad) {
  auto it = ads_.find(ad);
  if (it == ads_.end()) return;
  AdState& s = it->second;
  if (s.step == AdState::Step::Painting) {
    // On false the step stays Painting, and the next BeginFrame tries again.
    if (!engine_.FinishBackground(s.picture)) return;
    s.card.picture = s.picture.get();
    s.picture = {};
  }
  // Set before the event fires, so an onLoaded handler can call Show straight away.
  s.step = AdState::Step::Ready;
  AdInfo info{s.unit, {}, s.card.name};
  s.ad->onLoaded.Fire(info);  // may destroy the ad object: s is not used after this
}

void LocalAdService::Show(std::uint32_t ad, const std::string& placement) {
  auto it = ads_.find(ad);
  // Nothing ready, or a card already up: refused, as a service refuses.
  if (it == ads_.end() || it->second.step != AdState::Step::Ready || shown_) return;
  AdState& s = it->second;
  // Idle again while the card is up, so the same ad object can load its next card behind it.
  s.step = AdState::Step::Idle;
  // The card moves into shown_, so it stays up even if its ad object is destroyed. The time starts
  // the closing delay, and the frame number keeps BeginFrame from closing it too early.
  shown_ = Shown{std::move(s.card), Now(), frame_};
  s.card = {};
  ++shownCount_;
  engine_.SetSuspended(true);
  if (options_.presentation == Presentation::Cards) {
    // The player needs a pointer to click the card away; the game gets its own back after.
    shown_->pointerVisible = PointerVisible();
    shown_->pointerLocked = PointerLocked();
    SetPointer(true, false);
  }
  pending_.push_back({Pending::Kind::Displayed, ad, {s.unit, placement, shown_->card.name}});
}

// A card shown at 12.0 cannot be closed at 12.9 but can at 13.0. A press made too early is not
// remembered.
bool LocalAdService::closable() const { return shown_ && Now() - shown_->at >= kCloseAfterSeconds; }

bool LocalAdService::PlayerAsksToClose() const {
  const InputDevices* in = InputDevices::Get();
  if (!in) return false;
  if (in->keyboard().WasPressedThisFrame(Key::Escape) || in->mouse().WasPressedThisFrame(MouseButton::Left) ||
      in->gamepad().WasPressedThisFrame(GamepadButton::East))
    return true;
  // Only a touch that begins this frame counts; a finger already resting on the screen does not
  // close the card.
  for (const TouchSlot& t : in->touch().slots)
    if (t.active && t.phase == TouchPhase::Began) return true;
  return false;
}

// Needs a card up: the saved pointer state is read from shown_ before it is reset.
void LocalAdService::Close() {
  if (options_.presentation == Presentation::Cards) SetPointer(shown_->pointerVisible, shown_->pointerLocked);
  shown_.reset();
  engine_.SetSuspended(false);
}

void LocalAdService::BeginFrame() {
  ++frame_;
  std::vector<std::uint32_t> painting;
  // Ids are collected first because FinishLoad fires onLoaded, and a handler that creates or
  // destroys an ad would change ads_ under this loop.
  for (const auto& [id, s] : ads_)
    if (s.step == AdState::Step::Painting) painting.push_back(id);
  for (std::uint32_t id : painting) FinishLoad(id);

  // What was asked for during the last frame; what the handlers ask for waits a frame more.
  std::vector<Pending> due;
  due.swap(pending_);
  for (Pending& p : due) {
    switch (p.kind) {
      case Pending::Kind::Initialised:
        // Set before the event, so a Load called from an onInitialised handler is accepted.
        initialised_ = true;
        onInitialised.Fire(AdConfiguration{"local cards"});
        break;
      case Pending::Kind::Load:
        StartLoad(p.ad);
        break;
      case Pending::Kind::Displayed:
        if (auto it = ads_.find(p.ad); it != ads_.end()) it->second.ad->onDisplayed.Fire(p.info);
        break;
    }
  }

  // A handler above may have just shown a card, which must last past this frame. One shown in
  // frame 7 can close from frame 8, after its Displayed event has been delivered by the loop
  // above.
  if (!shown_ || shown_->frame == frame_) return;
  if (options_.presentation == Presentation::CloseNextFrame) Close();
  else if (closable() && PlayerAsksToClose()) Close();
}

void LocalAdService::EndFrame() {
  if (!shown_ || options_.presentation != Presentation::Cards) return;
  RenderModule* render = engine_.Module<RenderModule>();
  if (!render) return;
  float progress = static_cast<float>((Now() - shown_->at) / kCloseAfterSeconds);
  DrawAdCard(shown_->card, Screen::width(), Screen::height(), progress, drawList_);
  // The black frame comes first, so the suspended game does not show around or behind the card.
  render->renderer().DrawEmpty({0, 0, 0, 1});
  render->renderer().DrawOverlays({&drawList_});
}

}  // namespace fd
