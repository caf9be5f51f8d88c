#pragma once
// DirectorController: wraps the timeline player of the final game-over cutscene.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/timeline/TimelinePlayer.h"

class DirectorController : public fd::Component {
 public:
  fd::Handle<fd::TimelinePlayer> playableDirector;

  /// Follow the game clock, hold the last frame, never start by itself.
  void Start() override;
  /// Starts the timeline.
  void Play();

  static void Describe(fd::TypeBuilder<DirectorController>& t) {
    t.Field("playableDirector", &DirectorController::playableDirector);
    t.Op("Play", &DirectorController::Play);
  }
};
