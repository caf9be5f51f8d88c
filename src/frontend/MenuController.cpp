/*
 * Drives the menu in two one-way steps, each guarded by a flag that Start sets and the step
 * clears. StartShowMenuGame swaps the title for the main menu and, through EnablePlay, unlocks the
 * play button 2 s later. ComecaJogo then locks the button, starts the fade and, through LoadHouse,
 * asks the engine for the house after 1 s. Handles are tested before use, so an empty one skips
 * just its own effect.
 */
#include "frontend/MenuController.h"

#include "names/Names.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"

namespace names = fd::names;

void MenuController::Describe(fd::TypeBuilder<MenuController>& t) {
  t.Field("mainContainer", &MenuController::mainContainer);
  t.Field("iniciateObject", &MenuController::iniciateObject);
  t.Field("btnGameplay", &MenuController::btnGameplay);
  t.Field("textMeshProLogo", &MenuController::textMeshProLogo);
  t.Field("animFades", &MenuController::animFades);
  t.Field("canvasGroup", &MenuController::canvasGroup);
  t.Field("panelFadeStart", &MenuController::panelFadeStart);
  t.Op("StartShowMenuGame", &MenuController::StartShowMenuGame);
  t.Op("ComecaJogo", &MenuController::ComecaJogo);
  t.Op("SetHighLightObjects", &MenuController::SetHighLightObjects);
  t.Op("DarkMode", &MenuController::DarkMode);
}

void MenuController::Start() {
  CanUseStartButton = true;
  CanInteractStartShowMenu = true;
  // These two calls write to the settings, so a choice stored on an earlier visit is overwritten
  // here.
  SetHighLightObjects(true);
  DarkMode(false);
  if (fd::Button* b = btnGameplay.Get()) b->interactable = false;
}

void MenuController::StartShowMenuGame() {
  if (!CanInteractStartShowMenu) return;
  // Cleared before anything starts, so a second tap cannot restart the fades or run a second
  // EnablePlay.
  CanInteractStartShowMenu = false;
  if (fd::AnimationController* a = animFades.Get()) a->CrossFade(names::anim::kBlackFade, names::anim::kCrossFade);
  if (fd::Text* logo = textMeshProLogo.Get()) logo->CrossFadeAlpha(0.0f, 1.0f);
  if (fd::SceneObject* m = mainContainer.Get()) m->SetActive(true);
  // The same 2 s that EnablePlay waits, so the title goes at about the time the play button starts
  // to work.
  if (fd::SceneObject* title = iniciateObject.Get()) Destroy(title, 2.0f);
  StartSequence(EnablePlay());
}

fd::Sequence MenuController::EnablePlay() {
  co_await fd::Wait(2.0f);
  if (fd::Button* b = btnGameplay.Get()) b->interactable = true;
}

void MenuController::ComecaJogo() {
  // This flag is true from Start on, so before the title is tapped it is the button's interactable
  // state that holds play back. The flag's part is to let one press through and no more, which
  // keeps LoadHouse from running twice.
  if (!CanUseStartButton) return;
  if (fd::Button* b = btnGameplay.Get()) b->interactable = false;
  CanUseStartButton = false;
  if (fd::SceneObject* p = panelFadeStart.Get()) p->SetActive(true);
  if (fd::CanvasGroup* g = canvasGroup.Get()) g->SetEnabled(false);
  if (fd::AnimationController* a = animFades.Get()) a->CrossFade(names::anim::kFadeStart, names::anim::kCrossFadeStart);
  StartSequence(LoadHouse());
}

fd::Sequence MenuController::LoadHouse() {
  // Leaves the fade a second to run before loading is requested.
  co_await fd::Wait(1.0f);
  // The menu keeps drawing while the house is read; the house replaces it once it is ready.
  if (fd::Engine* e = scene().engine()) e->LoadSceneAsync(names::scene::kHouse);
}

void MenuController::SetHighLightObjects(bool _value) { fd::Settings().SetInt(names::key::kHighLight, _value ? 1 : 0); }

void MenuController::DarkMode(bool _value) { fd::Settings().SetInt(names::key::kDarkMode, _value ? 1 : 0); }
