/*
 * Registers the render component types and arranges for new scenes to get a RenderWorld, with one
 * Renderer shared between them when a window is open.
 */
#include "platform/render/Render.h"

#include "platform/core/Engine.h"
#include "platform/core/MeshData.h"
#include "platform/render/Camera.h"
#include "platform/render/FreeFlyCamera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelMaterial.h"
#include "platform/render/Outline.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace fd {

void RegisterRenderComponents(TypeRegistry& r) {
  r.Register<MeshFilter>("MeshFilter");
  r.Register<MeshRenderer>("MeshRenderer");
  r.Register<Light>("Light");
  r.Register<Camera>("Camera");
  r.Register<Outline>("Outline");
  r.Register<FreeFlyCamera>("FreeFlyCamera");
  r.Register<ModelMaterial>("ModelMaterial");
}

void InstallRender(Engine& engine, Window* window) {
  Renderer* renderer = nullptr;
  if (window && window->isOpen()) renderer = &engine.AddModule(std::make_unique<RenderModule>(window))->renderer();
  // Captured by value, because the factory can run after this function has returned. The pointer
  // stays null without an open window, and RenderWorld then skips preloading and drawing.
  engine.AddSystemFactory([renderer](Scene& s) {
    s.AddSystem(typeid(RenderWorld), std::make_unique<RenderWorld>(s, renderer));
  });
}

}  // namespace fd
