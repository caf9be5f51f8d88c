/*
 * Shows or hides a canvas by the player's distance and, while it is shown, turns the first child
 * towards him. Start gathers the handles; Update repeats the player lookup for as long as it has
 * found none.
 */
#include "frontend/UIFlareLook.h"

#include "names/Names.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

void UIFlareLook::FindPlayer() { playerTransform.Reset(scene().FindWithTag(fd::names::tag::kPlayer)); }

void UIFlareLook::Start() {
  FindPlayer();
  canvas.Reset(gameObject().GetComponent<fd::Canvas>());
  const auto& kids = gameObject().children();
  rectImage.Reset(kids.empty() ? nullptr : kids.front()->GetComponent<fd::RectTransform>());
}

void UIFlareLook::Update() {
  // The house's player wakes up switched off, so a lookup on the first frame can miss him:
  // look again until he is there.
  if (!playerTransform) FindPlayer();
  fd::SceneObject* player = playerTransform.Get();
  fd::Canvas* c = canvas.Get();
  if (!player) {
    if (c) c->SetEnabled(false);
    return;
  }
  fd::Vec3 here = gameObject().position(), there = player->position();
  // Strictly nearer: with distance 3 a player at 2.9 shows the marker and one at exactly 3 hides
  // it. The default of 0 never shows it.
  if (fd::Distance(here, there) < distance) {
    if (c) c->SetEnabled(true);
    if (fd::RectTransform* r = rectImage.Get()) {
      fd::SceneObject& o = r->gameObject();
      fd::Vec3 aim = there + fd::Vec3{0, 1.5f, 0};
      fd::Vec3 dir = aim - o.position();
      // A direction of almost no length gives no heading, so the child keeps its last rotation.
      if (dir.Length() > 1e-6f) o.SetRotation(fd::Quat::LookRotation(dir, fd::Vec3::Up()));
    }
  } else if (c) {
    c->SetEnabled(false);
  }
}
