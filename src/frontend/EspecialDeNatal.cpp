/*
 * Switches a stored seasonal theme on and off. Awake takes one of two paths: in the menu it just
 * looks up the toggle, elsewhere it reads the stored value and applies it to the decorations and
 * the Wife. CheckNatal is the writing side: it stores the toggle's state and dresses the menu's
 * Wife through the same SetMaterialWifeNatal.
 */
#include "frontend/EspecialDeNatal.h"

#include "names/Names.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/SettingsStore.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Toggle.h"

namespace names = fd::names;

void EspecialDeNatal::Describe(fd::TypeBuilder<EspecialDeNatal>& t) {
  t.Field("objetosNatal", &EspecialDeNatal::objetosNatal);
  t.Field("chapeuNatal", &EspecialDeNatal::chapeuNatal);
  t.Field("skinnedMeshRenderers", &EspecialDeNatal::skinnedMeshRenderers);
  t.Field("textureNormal", &EspecialDeNatal::textureNormal);
  t.Field("texturaNatal", &EspecialDeNatal::texturaNatal);
  t.Op("CheckNatal", &EspecialDeNatal::CheckNatal);
}

void EspecialDeNatal::Awake() {
  if (scene().buildIndex() == names::scene::kMenu) {
    fd::SceneObject* o = scene().Find(names::object::kToggleNatal);
    toggleNatal.Reset(o ? o->GetComponent<fd::Toggle>() : nullptr);
    return;
  }
  fd::SettingsStore& store = fd::Settings();
  // The theme is on for a stored 1 alone; a missing key or another number means off.
  bool theme = store.HasKey(names::key::kNatal) && store.GetInt(names::key::kNatal, 0) == 1;
  for (const auto& h : objetosNatal)
    if (fd::SceneObject* o = h.Get()) o->SetActive(theme);
  SetMaterialWifeNatal(theme);
}

void EspecialDeNatal::SetMaterialWifeNatal(bool IsNatal) {
  for (const auto& h : skinnedMeshRenderers) {
    if (fd::MeshRenderer* r = h.Get()) r->ownMaterial().SetTexture(IsNatal ? texturaNatal : textureNormal);
    if (fd::SceneObject* hat = chapeuNatal.Get()) hat->SetActive(IsNatal);
  }
}

void EspecialDeNatal::CheckNatal() {
  fd::Toggle* t = toggleNatal.Get();
  // A missing toggle counts as off, and that 0 is stored too.
  bool on = t && t->isOn();
  fd::Settings().SetInt(names::key::kNatal, on ? 1 : 0);
  // Set here as well, since the call below reaches the hat only when the renderer list has
  // entries.
  if (fd::SceneObject* hat = chapeuNatal.Get()) hat->SetActive(on);
  SetMaterialWifeNatal(on);
}
