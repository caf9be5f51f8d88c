#pragma once
// WakeUp: the intro. It waits 3.5 s, plays the intro timeline on its own object, and near the
// timeline's end switches the player on, gives back the input and removes itself.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/timeline/TimelinePlayer.h"

class PlayerController;

class WakeUp : public fd::Component {
 public:
  /// Seconds before the timeline's end at which the player gets control.
  static constexpr float kHandOverBeforeEnd = 0.1234f;
  static constexpr float kDelay = 3.5f;

  /// Inactive until the intro ends.
  fd::Handle<fd::SceneObject> playerObject;
  fd::Handle<PlayerController> playerController;
  /// Found on this object on the first frame.
  fd::Handle<fd::TimelinePlayer> playableDirector;

  void Start() override;
  void Update() override;
  /// Starts the intro timeline.
  void PlayWakeup();

  static void Describe(fd::TypeBuilder<WakeUp>& t);
};
