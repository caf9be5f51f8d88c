/*
 * Swaps two pairs of bulb colours each time TimePisca seconds have built up on screen. Start sets
 * index 1, so the first swap moves to 2 and lights green and yellow; the next gives 3, which wraps
 * to 1 and lights red and blue.
 */
#include "frontend/PiscaPiscaArvore.h"

#include "platform/core/Clock.h"

void PiscaPiscaArvore::Start() { colorIndex = 1; }

void PiscaPiscaArvore::OnBecameVisible() { IsOn = true; }

void PiscaPiscaArvore::OnBecameInvisible() {
  IsOn = false;
  // The wait starts afresh when the tree is seen again, but colorIndex keeps its place.
  timeCount = 0;
}

void PiscaPiscaArvore::Update() {
  if (!IsOn) return;
  timeCount += fd::GameClock().deltaTime();
  if (timeCount < TimePisca) return;
  // Time beyond TimePisca is dropped, so a long frame causes one swap, not several.
  timeCount = 0;
  colorIndex = static_cast<std::int16_t>(colorIndex + 1);
  if (colorIndex >= 3) colorIndex = 1;
  // A tree with fewer than four bulb materials cannot blink.
  if (allMaterials.size() < 4) return;
  const fd::Rgba red{1, 0, 0, 1}, blue{0, 0, 1, 1}, green{0, 1, 0, 1}, yellow{1, 235.0f / 255.0f, 4.0f / 255.0f, 1};
  bool first = colorIndex == 1;
  allMaterials[0]->SetColor(first ? red : colorApagada);
  allMaterials[1]->SetColor(first ? blue : colorApagada);
  allMaterials[2]->SetColor(first ? colorApagada : green);
  allMaterials[3]->SetColor(first ? colorApagada : yellow);
}
