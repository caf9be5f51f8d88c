#pragma once
// Levels: one row of the Wife's speeds and timings for a difficulty level. Every field is 0
// unless the scene sets it.
#include "platform/core/Reflection.h"

struct Levels {
  float followSpeed = 0;
  float followPlayerSpeed = 0;
  float timeStopped = 0;
  float timeStoppFollow = 0;

  static void Describe(fd::TypeBuilder<Levels>& t) {
    t.Field("followSpeed", &Levels::followSpeed);
    t.Field("followPlayerSpeed", &Levels::followPlayerSpeed);
    t.Field("timeStopped", &Levels::timeStopped);
    t.Field("timeStoppFollow", &Levels::timeStoppFollow);
  }
};
