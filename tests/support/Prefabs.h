#pragma once
// Test helper: copies a prefab's root into a scene that is still being filled.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"

namespace fd::test {

/// The copy, or null with a test failure naming the problem.
inline SceneObject* SpawnPrefab(Engine& e, Scene& into, const std::string& prefab) {
  std::string error;
  auto doc = e.loader().ParseText(R"({"name": "Spawn", "objects": [{"id": "p", "prefab": ")" + prefab + R"("}]})",
                                  "spawn.json", &error);
  if (!doc) {
    ADD_FAILURE() << error;
    return nullptr;
  }
  std::unique_ptr<Scene> source = e.Build(*doc, -1, &error);
  if (!source) {
    ADD_FAILURE() << error;
    return nullptr;
  }
  return into.Instantiate(*source->roots().front());
}

}  // namespace fd::test
