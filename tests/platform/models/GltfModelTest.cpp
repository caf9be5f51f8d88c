// The glTF model loader: what Blender exports loads with its materials, in the game's axes;
// damaged or hostile files are refused with a message naming the file.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/GltfModel.h"
#include "platform/core/Paths.h"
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

}  // namespace
}  // namespace fd
