#include "app/Platform.h"

#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/input/InputDevices.h"
#include "platform/physics/Physics.h"
#include "platform/render/Render.h"
#include "player/RegisterInput.h"

namespace fd::app {

void RegisterAllComponents() {
  TypeRegistry& r = Types();
  RegisterPhysicsComponents(r);
  RegisterRenderComponents(r);
  RegisterPlayerInputComponents(r);
}

void InstallPlatform(Engine& engine, const Options& options, Window* window) {
  engine.AddModule(std::make_unique<InputDevices>(!options.headless));
  InstallPhysics(engine);
  InstallRender(engine, window);
}

}  // namespace fd::app
