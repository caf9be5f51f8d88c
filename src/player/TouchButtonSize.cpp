/*
 * Records the scene's layout of the direct children once, then sets sizes from those records
 * whenever the option changes. Working from the records keeps repeated changes from multiplying:
 * 150 followed by 120 ends at 1.2 times the scene size, not 1.8.
 */
#include "player/TouchButtonSize.h"

#include "platform/core/GameOptions.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/OnScreenStick.h"
#include "player/PlayerOptions.h"

void TouchButtonSize::Start() {
  for (fd::SceneObject* child : gameObject().children())
    if (auto* rt = child->GetComponent<fd::RectTransform>()) {
      auto* stick = child->GetComponent<fd::OnScreenStick>();
      // A child without a stick records a range of 0, which Apply does not use.
      originals_.push_back({rt, rt->sizeDelta, rt->anchoredPosition, stick ? stick->movementRange : 0.0f});
    }
  fd::GameOptions& o = fd::GameOptions::Get();
  o.Watch(this, {opt::kTouchButtonSize}, [this, &o] { Apply(o.Number(opt::kTouchButtonSize)); });
}

// The watching callback captures this, so it has to be removed before the component goes.
void TouchButtonSize::OnDestroy() { fd::GameOptions::Get().Unwatch(this); }

void TouchButtonSize::Apply(float percent) {
  float k = fd::Clamp(percent, 100.0f, 150.0f) / 100.0f;
  for (const Original& o : originals_) {
    fd::RectTransform* rt = o.rect.Get();
    if (!rt) continue;
    rt->sizeDelta = o.size * k;
    // Anchored to a corner: moving out from it by the same share keeps the margin in scale.
    rt->anchoredPosition = o.position * k;
    if (auto* stick = rt->gameObject().GetComponent<fd::OnScreenStick>()) stick->movementRange = o.range * k;
  }
}
