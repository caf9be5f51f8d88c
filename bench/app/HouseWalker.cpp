#include "bench/app/HouseWalker.h"

#include <cstdio>
#include <cstdlib>

#include "app/Platform.h"
#include "names/Names.h"
#include "platform/core/Log.h"
#include "platform/input/InputDevices.h"

namespace fd::bench {

HouseWalker::HouseWalker() {
  log::SetStderr(false);
  names::RegisterLayers();
  app::RegisterAllComponents();
  app::Options o;
  o.headless = true;
  world_ = std::make_unique<test::TestWorld>([o](Engine& e) { app::InstallPlatform(e, o, nullptr); });
  world_->engine().RegisterScene(names::scene::kHouse, std::string(names::scene::kHouseFile));
  std::string error;
  if (!world_->engine().LoadSceneNow(names::scene::kHouse, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  // Past the wake-up intro: the player is handed control after about nine seconds.
  for (int i = 0; i < 60 * 15 && !world_->scene().FindWithTag("Player"); ++i) world_->Step();
  world_->Step();
  InputDevices::Get()->virtualDevices().PressKey(Key::W);
}

void HouseWalker::Step() {
  // Sweep the view left and right so the walk bounces around the room.
  float turn = (frame_++ / 120) % 2 ? 6.0f : -6.0f;
  InputDevices::Get()->virtualDevices().MoveMouse({turn, 0});
  world_->Step();
}

}  // namespace fd::bench
