#pragma once
// FPS: frames since the program started over game-clock seconds since then, written as
// "FPS: N" every frame. The label shows only when the options file turns it on (ShowFPS)
// or F3 toggles it.
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

#include "platform/ui/Text.h"

class FPS : public fd::Component {
 public:
  fd::Handle<fd::Text> text;
  int frame = 0;

  /// The whole-run average as the label shows it: truncated; the lowest int while frames
  /// count and the clock reads 0; 0 when neither has started.
  static int Figure(int frames, float seconds);

  void Start() override;
  void Update() override;

  static void Describe(fd::TypeBuilder<FPS>& t) { t.Field("text", &FPS::text); }

 private:
  bool shown_ = false;
};
