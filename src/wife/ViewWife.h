#pragma once
// ViewWife: the Wife's sight. A player inside her range and cone with a clear line keeps her
// chasing at the chase speed; lost sight adds up over the chase until she gives up.
#include <cstdint>

#include "platform/audio/SoundSource.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

class WifeIA;

class ViewWife : public fd::Component {
 public:
  /// The player must be strictly closer than this.
  float distanceView = 0;
  /// Half-angle of the cone: the player must be strictly less than this off her forward axis.
  float degrees = 90;
  float timerStoppFollow = 0;
  /// Seconds of lost sight counted over the chase.
  float timerStoppIncrement = 0;
  fd::Handle<fd::SceneObject> PlayerTarget;
  fd::Handle<WifeIA> wifeIA;
  bool outView = false;
  fd::Handle<fd::SoundSource> audioSourceUngry;
  /// Layers whose colliders the sight line can hit.
  std::uint32_t layerMaskIgnore = 0;
  /// The newest sight.
  static inline fd::Handle<ViewWife> instance;

  void Awake() override;
  void Start() override;
  void Update() override;

  /// She sees the player: in range, in the cone and the first thing the sight line hits.
  bool Look();
  /// A chase is over: no lost sight counted, not timing.
  void ResetView();
  /// From her to the player.
  fd::Vec3 GetDirection() const;

  static void Describe(fd::TypeBuilder<ViewWife>& t) {
    t.Field("distanceView", &ViewWife::distanceView);
    t.Field("degrees", &ViewWife::degrees);
    t.Field("timerStoppFollow", &ViewWife::timerStoppFollow);
    t.Field("layerMaskIgnore", &ViewWife::layerMaskIgnore);
    t.Op("ResetView", &ViewWife::ResetView);
  }
};
