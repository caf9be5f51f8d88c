// Procedural shapes and mesh files (the mesh code lives in core; the renderer is its main user).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/MeshData.h"
#include "platform/core/Paths.h"

using namespace fd;

TEST(ProceduralMesh, ShapesHaveDocumentedSizesAndFaceOutwardsClockwise) {
  // Expected full extents along each axis, not half sizes or radii: the cylinder and the capsule
  // are 2 high and 1 wide.
  struct Case {
    const char* name;
    Vec3 size;
  } cases[] = {{"box", {1, 1, 1}},      {"plane", {1, 0, 1}},  {"quad", {1, 1, 0}},
               {"cylinder", {1, 2, 1}}, {"sphere", {1, 1, 1}}, {"capsule", {1, 2, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = GetMesh(c.name);
    ASSERT_TRUE(m);
    ASSERT_FALSE(m->indices.empty());
    // The loop below reads indices in threes, so a count that is not a multiple of three would
    // make it run past the end.
    ASSERT_EQ(m->indices.size() % 3, 0u);
    ASSERT_EQ(m->normals.size(), m->positions.size());
    ASSERT_EQ(m->uvs.size(), m->positions.size());
    Vec3 size = m->boundsMax - m->boundsMin;
    EXPECT_NEAR(size.x, c.size.x, 1e-4f);
    EXPECT_NEAR(size.y, c.size.y, 1e-4f);
    EXPECT_NEAR(size.z, c.size.z, 1e-4f);
    EXPECT_NEAR((m->boundsMax + m->boundsMin).Length(), 0.0f, 1e-4f) << "centred on the origin";
    for (std::size_t i = 0; i < m->indices.size(); i += 3) {
      Vec3 a = m->positions[m->indices[i]], b = m->positions[m->indices[i + 1]], cc = m->positions[m->indices[i + 2]];
      // With clockwise winding this product points out of the front. For (0,0,0), (0,1,0), (1,0,0)
      // it is (0,0,-1), towards a viewer at -Z.
      Vec3 face = Cross(b - a, cc - a);
      if (face.SqrLength() < 1e-10f) continue;  // the poles' degenerate slivers
      // The sum of the three vertex normals stands for the outward direction, since on curved
      // shapes each corner has its own. Only the sign of the dot product matters, so nothing is
      // normalized.
      Vec3 n = m->normals[m->indices[i]] + m->normals[m->indices[i + 1]] + m->normals[m->indices[i + 2]];
      ASSERT_GT(Dot(face, n), 0.0f) << "triangle " << i / 3 << " is not clockwise seen from its front";
    }
  }
  // Compares the returned pointers, not the contents: a second request for a name must give the
  // same mesh object.
  EXPECT_EQ(GetMesh("box"), GetMesh("box")) << "made once";
}

class MeshFile : public testing::Test {
 protected:
  // One folder per process: ctest runs each test case as its own process, side by side.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("fivedays-mesh-test-" + std::to_string(::getpid()));
  void SetUp() override {
    std::filesystem::create_directories(dir / "meshes");
    // Mesh names are resolved against this folder, so it has to be set before the first GetMesh
    // call of a test.
    paths::SetAssetDir(dir.string());
  }
  void TearDown() override {
    // The asset folder is a setting of the whole process, so it is reset before the directory it
    // points to is removed.
    paths::SetAssetDir("");
    std::filesystem::remove_all(dir);
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before a test
  // reads it.
  void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
};

TEST_F(MeshFile, ReadsVerticesAndComputesMissingNormals) {
  Write("meshes/tri.json", R"({"positions": [0, 0, 0, 0, 1, 0, 1, 0, 0], "indices": [0, 1, 2]})");
  std::string error;
  auto m = GetMesh("meshes/tri.json", &error);
  ASSERT_TRUE(m) << error;
  ASSERT_EQ(m->positions.size(), 3u);
  EXPECT_EQ(m->positions[1], Vec3(0, 1, 0));
  // Clockwise from the front when seen from -Z, so the computed normal faces -Z.
  EXPECT_NEAR(m->normals[0].z, -1.0f, 1e-5f);
  // The largest value on each axis taken separately, so it need not be a vertex: (1, 1, 0) is not
  // a corner of this triangle.
  EXPECT_EQ(m->boundsMax, Vec3(1, 1, 0));
}

TEST_F(MeshFile, RefusesBrokenFilesWithTheReason) {
  // The reason is mostly a path to the offending value. Five numbers do not make whole vertices,
  // so the array itself is named, while index 1 with a single vertex is out of range and is named
  // by its place, "/indices/2". 1e300 is valid JSON but too large for a float.
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {
      {R"({"positions": [0, 0, 0, 1, 1], "indices": [0, 0, 0]})", "/positions"},
      {R"({"positions": [0, 0, 0], "indices": [0, 0, 1]})", "/indices/2"},
      {R"({"positions": [0, 0, 0], "indices": [0, 0, -1]})", "/indices/2"},
      {R"({"positions": [0, 0, 0], "indices": [0, 0]})", "/indices"},
      {R"({"positions": [0, 0, 1e300], "indices": [0, 0, 0]})", "/positions/2"},
      {R"({"positions": [0, 0, "x"], "indices": [0, 0, 0]})", "/positions/2"},
      {R"({"positions": [0, 0, 0], "normals": [0, 1], "indices": [0, 0, 0]})", "/normals"},
      {R"({"positions": [0, 0, 0]})", "/indices"},
      {R"([1, 2, 3])", "expected an object"},
      {R"({"positions": [0, 0, 0], "indices": [0, 0, 0]} trailing)", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case has its own file name, so a result remembered for one name cannot answer for the
    // next.
    std::string name = "meshes/bad" + std::to_string(n++) + ".json";
    Write(name, c.text);
    std::string error;
    EXPECT_FALSE(GetMesh(name, &error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // The message must contain the mesh name too, so that a log line alone is enough to find the
    // broken file.
    EXPECT_NE(error.find(name), std::string::npos) << "names the file: " << error;
  }
}

TEST_F(MeshFile, UnknownNamesAndPathsOutsideTheAssetsAreRefused) {
  std::string error;
  EXPECT_FALSE(GetMesh("torus", &error));
  EXPECT_NE(error.find("torus"), std::string::npos);
  // The reason is checked as well, because a plain "not found" would also refuse this path without
  // proving that climbing out of the folder is detected.
  EXPECT_FALSE(GetMesh("../etc/passwd", &error));
  EXPECT_NE(error.find("leaves the asset folder"), std::string::npos) << error;
  EXPECT_FALSE(GetMesh("/etc/passwd", &error));
}
