// The glTF model loader: what Blender exports loads with its materials, in the game's axes;
// damaged or hostile files are refused with a message naming the file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <optional>
#include <thread>
#include <nlohmann/json.hpp>

#include "platform/core/GltfModel.h"
#include "platform/core/Paths.h"
#include "platform/core/TaskPool.h"
#include "platform/render/ProceduralTextures.h"

namespace fd {
namespace {

using nlohmann::json;

// A one-triangle .glb: the triangle lies in the XY plane and faces +Z (counter-clockwise seen
// from +Z, as glTF wants its fronts). `edit` may change the document before it is packed.
std::string MakeGlb(const std::function<void(json&)>& edit = {}, std::uint32_t vertexCount = 3) {
  const float pos[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const float nrm[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  const std::uint16_t idx[4] = {0, 1, 2, 9};  // the 9 is only read by a damaged accessor
  std::string bin(reinterpret_cast<const char*>(pos), sizeof pos);
  bin.append(reinterpret_cast<const char*>(nrm), sizeof nrm);
  bin.append(reinterpret_cast<const char*>(idx), sizeof idx);
  json doc = {
      {"asset", {{"version", "2.0"}}},
      {"scene", 0},
      {"scenes", {{{"nodes", {0}}}}},
      {"nodes", {{{"mesh", 0}, {"translation", {0, 0, 2}}}}},
      {"meshes", {{{"primitives", {{{"attributes", {{"POSITION", 0}, {"NORMAL", 1}}}, {"indices", 2}, {"material", 0}}}}}}},
      {"materials", {{{"name", "wood"},
                      {"pbrMetallicRoughness", {{"baseColorFactor", {0.25, 0.0625, 1.0, 1.0}}, {"roughnessFactor", 0.8}}}}}},
      {"buffers", {{{"byteLength", bin.size()}}}},
      {"bufferViews", {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}},
                       {{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 36}},
                       {{"buffer", 0}, {"byteOffset", 72}, {"byteLength", 6}}}},
      {"accessors", {{{"bufferView", 0}, {"componentType", 5126}, {"count", vertexCount}, {"type", "VEC3"},
                      {"min", {0, 0, 0}}, {"max", {1, 1, 0}}},
                     {{"bufferView", 1}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}},
                     {{"bufferView", 2}, {"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}}}},
  };
  if (edit) edit(doc);
  std::string js = doc.dump();
  while (js.size() % 4) js += ' ';
  while (bin.size() % 4) bin += '\0';
  auto u32 = [](std::string& s, std::uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); };
  std::string out = "glTF";
  u32(out, 2);
  u32(out, static_cast<std::uint32_t>(12 + 8 + js.size() + 8 + bin.size()));
  u32(out, static_cast<std::uint32_t>(js.size()));
  out += "JSON";
  out += js;
  u32(out, static_cast<std::uint32_t>(bin.size()));
  out += std::string("BIN\0", 4);
  out += bin;
  return out;
}

TEST(GltfModel, LoadsATriangleInTheGameAxesWithItsMaterial) {
  std::string error;
  auto m = ParseGltfModel(MakeGlb(), "models/Tri.glb", &error);
  ASSERT_TRUE(m) << error;
  ASSERT_EQ(m->primitives.size(), 1u);
  const GltfPrimitive& p = m->primitives[0];
  const MeshData& mesh = *p.mesh;
  ASSERT_EQ(mesh.positions.size(), 3u);
  // X is mirrored into the left-handed world; the node's translation is applied.
  EXPECT_FLOAT_EQ(mesh.positions[1].x, -1.0f);
  EXPECT_FLOAT_EQ(mesh.positions[1].z, 2.0f);
  EXPECT_FLOAT_EQ(mesh.normals[0].z, 1.0f);
  // The winding as stored must give the file's normal under the game's clockwise-front rule,
  // which is how the renderer's culling and the normal generator read it.
  MeshData again = mesh;
  ComputeMeshNormals(again);
  EXPECT_NEAR(again.normals[0].z, 1.0f, 1e-5f);
  // Colour as the picture shows it (the square root of the linear factor), roughness kept.
  EXPECT_NEAR(p.baseColor.r, 0.5f, 1e-5f);
  EXPECT_NEAR(p.baseColor.g, 0.25f, 1e-5f);
  EXPECT_NEAR(p.roughness, 0.8f, 1e-5f);
  EXPECT_EQ(p.materialName, "wood");
  EXPECT_TRUE(p.texture.empty());
}

TEST(GltfModel, NamesATextureNextToTheModelAndRefusesOneOutsideAssets) {
  auto withImage = [](const std::string& uri) {
    return [uri](json& d) {
      d["images"] = {{{"uri", uri}}};
      d["textures"] = {{{"source", 0}}};
      d["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 0}};
    };
  };
  std::string error;
  auto ok = ParseGltfModel(MakeGlb(withImage("tex/bark.png")), "models/Tree.glb", &error);
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(ok->primitives[0].texture, "models/tex/bark.png");
  for (const char* bad : {"/etc/passwd", "../../secret.png", "tex/../../x.png"}) {
    error.clear();
    EXPECT_FALSE(ParseGltfModel(MakeGlb(withImage(bad)), "models/Tree.glb", &error)) << bad;
    EXPECT_NE(error.find("models/Tree.glb"), std::string::npos) << error;
    EXPECT_NE(error.find("texture"), std::string::npos) << error;
  }
}

TEST(GltfModel, RefusesDamagedAndHostileFilesNamingTheFile) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* says;
  };
  std::string good = MakeGlb();
  std::vector<Case> cases = {
      {"truncated", good.substr(0, good.size() - 10), "truncated"},
      {"not a glb", std::string("{\"asset\":{}}") + std::string(20, ' '), "not a glTF binary"},
      {"buffer view past the buffer",
       MakeGlb([](json& d) { d["bufferViews"][0]["byteOffset"] = 4000; }), ""},
      {"accessor past its view", MakeGlb([](json& d) { d["accessors"][0]["byteOffset"] = 32; }), "outside"},
      {"index past the last vertex", MakeGlb([](json& d) { d["accessors"][2]["byteOffset"] = 2; d["accessors"][2]["count"] = 3; d["bufferViews"][2]["byteLength"] = 8; }), ""},
      {"external buffer", MakeGlb([](json& d) { d["buffers"][0]["uri"] = "/dev/zero"; }), ""},
      {"vertex bomb", MakeGlb({}, 1'000'000), "more than"},
      {"node loop", MakeGlb([](json& d) { d["nodes"][0]["children"] = {0}; }), ""},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseGltfModel(c.bytes, "models/Bad.glb", &error)) << c.what;
    EXPECT_EQ(error.rfind("models/Bad.glb: ", 0), 0u) << c.what << ": " << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
  }
}

TEST(GltfModel, CommittedModelsLoadWithinTheLimits) {
  // The props exported from Blender: each loads within the limits, and some of each one's
  // materials are drawn with a texture the renderer makes.
  int models = 0;
  for (const char* name : {"Bed", "Sofa", "Nightstand", "CarBody", "Wheel", "Bookcase", "Island"}) {
    std::string error;
    auto m = GetGltfModel(std::string("models/") + name + ".glb", &error);
    ASSERT_TRUE(m) << error;
    ++models;
    EXPECT_GE(m->primitives.size(), 2u) << name;
    int textured = 0;
    for (const auto& p : m->primitives) {
      EXPECT_FALSE(p.mesh->indices.empty());
      EXPECT_TRUE(p.texture.empty()) << "props are drawn with the game's own textures";
      textured += IsProceduralTexture(p.materialName) ? 1 : 0;
    }
    if (std::string(name) != "Wheel") {
      EXPECT_GT(textured, 0) << name;
    }
  }
  EXPECT_EQ(models, 7);
  std::string file;
  std::size_t index = 0;
  EXPECT_TRUE(SplitModelMeshName("models/Bed.glb#12", &file, &index));
  EXPECT_EQ(file, "models/Bed.glb");
  EXPECT_EQ(index, 12u);
  for (const char* bad : {"models/Bed.glb", "models/Bed.glb#", "models/Bed.glb#x", "box", "a.json#1"})
    EXPECT_FALSE(SplitModelMeshName(bad, &file, &index)) << bad;
  std::string error;
  EXPECT_FALSE(GetMesh("models/Bed.glb#999", &error));
  EXPECT_NE(error.find("primitives"), std::string::npos) << error;
}

// ---- Models read on the worker pool ------------------------------------------------------

// An assets folder of its own, so the process-wide model table has never seen its files.
class GltfModelPool : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("fd-gltf-pool-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "models");
    paths::SetAssetDir(dir_.string());
  }
  void TearDown() override {
    paths::SetAssetDir("");
    std::filesystem::remove_all(dir_);
  }
  void Write(const std::string& assetPath, const std::string& bytes) {
    std::ofstream(dir_ / assetPath, std::ios::binary) << bytes;
  }
  std::filesystem::path dir_;
};

void ExpectSameModel(const GltfModel& a, const GltfModel& b, const std::string& what) {
  ASSERT_EQ(a.primitives.size(), b.primitives.size()) << what;
  for (std::size_t i = 0; i < a.primitives.size(); ++i) {
    const GltfPrimitive& p = a.primitives[i];
    const GltfPrimitive& q = b.primitives[i];
    EXPECT_EQ(p.materialName, q.materialName) << what << " #" << i;
    EXPECT_EQ(p.baseColor, q.baseColor) << what << " #" << i;
    EXPECT_EQ(p.roughness, q.roughness) << what << " #" << i;
    EXPECT_EQ(p.texture, q.texture) << what << " #" << i;
    EXPECT_EQ(p.mesh->positions, q.mesh->positions) << what << " #" << i;
    EXPECT_EQ(p.mesh->normals, q.mesh->normals) << what << " #" << i;
    EXPECT_EQ(p.mesh->uvs, q.mesh->uvs) << what << " #" << i;
    EXPECT_EQ(p.mesh->indices, q.mesh->indices) << what << " #" << i;
  }
}

TEST_F(GltfModelPool, EveryCommittedModelReadOnThePoolEqualsItParsedInlineAndIsMadeOnce) {
  // Every model the game ships, prefetched on four workers while three threads ask for all of
  // them in different orders: each path gives one model, equal to the file parsed inline.
  const auto shipped = std::filesystem::path(FIVEDAYS_SOURCE_DIR) / "assets" / "models";
  std::vector<std::string> paths;
  std::map<std::string, std::string> bytes;
  for (const auto& entry : std::filesystem::directory_iterator(shipped)) {
    if (entry.path().extension() != ".glb") continue;
    std::string assetPath = "models/" + entry.path().filename().string();
    std::ifstream in(entry.path(), std::ios::binary);
    bytes[assetPath].assign(std::istreambuf_iterator<char>(in), {});
    Write(assetPath, bytes[assetPath]);
    paths.push_back(assetPath);
  }
  ASSERT_GE(paths.size(), 30u);
  TaskPool pool(4);
  for (const std::string& p : paths) PrefetchGltfModel(p, pool);
  std::vector<std::map<std::string, std::shared_ptr<const GltfModel>>> seen(3);
  std::vector<std::thread> askers;
  for (std::size_t t = 0; t < seen.size(); ++t)
    askers.emplace_back([&, t] {
      for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string& p = paths[t == 1 ? paths.size() - 1 - i : (i + t * 7) % paths.size()];
        seen[t][p] = GetGltfModel(p);
      }
    });
  for (std::thread& t : askers) t.join();
  for (const std::string& p : paths) {
    std::string error;
    auto inline_ = ParseGltfModel(bytes[p], p, &error);
    ASSERT_TRUE(inline_) << error;
    ASSERT_TRUE(seen[0][p]) << p;
    for (const auto& s : seen) EXPECT_EQ(s.at(p), seen[0][p]) << p << " was made twice";
    EXPECT_EQ(GetGltfModel(p), seen[0][p]) << p;
    ExpectSameModel(*seen[0][p], *inline_, p);
  }
}

TEST_F(GltfModelPool, AFailingModelGivesItsOwnErrorPrefetchedOrNotAndIsReadAgainOnceFixed) {
  struct Case {
    const char* path;
    std::optional<std::string> bytes;  // none: no file
    std::string says;
  };
  const std::string good = MakeGlb();
  const std::vector<Case> cases = {
      {"models/Missing.glb", std::nullopt, "models/Missing.glb: no such model file"},
      {"models/Cut.glb", good.substr(0, good.size() - 10), ""},
      {"models/Text.glb", std::string(40, 'x'), ""},
      {"models/Loop.glb", MakeGlb([](json& d) { d["nodes"][0]["children"] = {0}; }), ""},
  };
  TaskPool pool(2);
  for (bool prefetched : {true, false}) {
    for (const Case& c : cases) {
      std::string path = std::string(c.path).insert(7, prefetched ? "P" : "I");
      std::string expected = c.says.empty() ? "" : path + c.says.substr(std::string(c.path).size());
      if (c.bytes) {
        Write(path, *c.bytes);
        ASSERT_FALSE(ParseGltfModel(*c.bytes, path, &expected)) << path;
      }
      if (prefetched) PrefetchGltfModel(path, pool);
      std::string error;
      EXPECT_FALSE(GetGltfModel(path, &error)) << path;
      EXPECT_EQ(error, expected) << path;
      EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
      // Asked again, it is read again and fails the same way; mended, it loads.
      error.clear();
      EXPECT_FALSE(GetGltfModel(path, &error)) << path;
      EXPECT_EQ(error, expected) << path;
      Write(path, good);
      error.clear();
      EXPECT_TRUE(GetGltfModel(path, &error)) << path << ": " << error;
    }
  }
}

TEST_F(GltfModelPool, APoolTaskAskingForAModelStillQueuedBehindItMakesItInsteadOfWaiting) {
  // One worker: the prefetch sits behind the task that asks for it. Waiting for it would hang
  // this test; the asker makes the model itself and the prefetch finds it made.
  Write("models/Tri.glb", MakeGlb());
  TaskPool pool(1);
  std::promise<void> gate;
  std::promise<std::shared_ptr<const GltfModel>> got;
  pool.Post([&, open = gate.get_future().share()] {
    open.wait();
    got.set_value(GetGltfModel("models/Tri.glb"));
  });
  PrefetchGltfModel("models/Tri.glb", pool);
  gate.set_value();
  auto model = got.get_future().get();
  ASSERT_TRUE(model);
  EXPECT_EQ(GetGltfModel("models/Tri.glb"), model);
}

}  // namespace
}  // namespace fd
