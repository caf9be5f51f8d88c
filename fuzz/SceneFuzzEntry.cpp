#include "fuzz/SceneFuzzEntry.h"

#include <memory>
#include <string>
#include <string_view>

#include "app/Platform.h"
#include "names/Names.h"
#include "platform/core/Engine.h"
#include "platform/core/MeshData.h"
#include "platform/core/Paths.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneEvent.h"

namespace fd::fuzz {
namespace {

// Every kind of setting the loader reads, so the fuzzer reaches each codec.
class Everything : public Component {
 public:
  bool b = false;
  int i = 0;
  float f = 0;
  std::string s;
  Vec2 v2;
  Vec3 v3;
  Quat q;
  Rgba c;
  AssetPath path;
  Handle<SceneObject> ref;
  Handle<Everything> self;
  std::vector<Handle<SceneObject>> refs;
  std::vector<float> numbers;
  SceneEvent onFire;
  // The strings are the names under which fields and operations are registered, so a new member
  // has to be added here too before scene text can set it.
  static void Describe(TypeBuilder<Everything>& t) {
    t.Field("b", &Everything::b).Field("i", &Everything::i).Field("f", &Everything::f).Field("s", &Everything::s);
    t.Field("v2", &Everything::v2).Field("v3", &Everything::v3).Field("q", &Everything::q).Field("c", &Everything::c);
    t.Field("path", &Everything::path).Field("ref", &Everything::ref).Field("self", &Everything::self);
    t.Field("refs", &Everything::refs).Field("numbers", &Everything::numbers).Field("onFire", &Everything::onFire);
    t.Op("Ping", &Everything::Ping).Op("SetF", &Everything::SetF);
  }
  void Ping() {}
  void SetF(float x) { f = x; }
};

// The game's own set-up for a headless run: its layers, every component type it registers
// and the platform it installs, so a fuzzed scene builds what the game would.
struct Setup {
  Setup() {
    paths::SetHome("/nonexistent-fivedays-fuzz-home");
    names::RegisterLayers();
    app::RegisterAllComponents();
    Types().Register<Everything>("Everything");
    Engine::Options eo;
    eo.headless = true;
    engine = std::make_unique<Engine>(eo);
    app::Options o;
    o.headless = true;
    app::InstallPlatform(*engine, o, nullptr);
  }
  std::unique_ptr<Engine> engine;
};

}  // namespace

void LoadSceneBytes(const std::uint8_t* data, std::size_t size) {
  // Static, so registration and engine construction happen once and not per input.
  static Setup setup;
  std::string error;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto doc = setup.engine->loader().ParseText(text, "fuzz.json", &error);
  if (!doc) return;
  auto scene = setup.engine->Build(*doc, -1, &error);
}

}  // namespace fd::fuzz
