// Meshes put up together (vertex arrays made on the worker threads) give the very buffers that
// putting them up one by one gives, under the same names.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/MeshData.h"
#include "platform/render/GpuResources.h"
#include "tests/platform/render/RenderFixture.h"

using namespace fd;

namespace {

std::vector<char> BufferBytes(GLenum target, GLuint buffer) {
  glBindBuffer(target, buffer);
  GLint size = 0;
  glGetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
  std::vector<char> bytes(static_cast<std::size_t>(size));
  glGetBufferSubData(target, 0, size, bytes.data());
  return bytes;
}

}  // namespace

TEST(MeshUpload, MeshesPutUpTogetherEqualThemPutUpOneByOne) {
  test::RenderFixture fx;
  ASSERT_TRUE(fx.hasWindow());
  // Shared corners with hard normals (box), none shared (quad), many vertices (sphere); repeats
  // and a missing mesh as a scene's renderers give them.
  std::vector<std::shared_ptr<const MeshData>> meshes;
  for (int round = 0; round < 6; ++round)
    for (const char* name : {"box", "sphere", "quad", "capsule", "cylinder", "plane"}) {
      // A copy of its own each round: as many meshes as a room's, not one cached each.
      meshes.push_back(std::make_shared<MeshData>(*GetMesh(name)));
      if (round == 2) meshes.push_back(meshes.back());
    }
  meshes.insert(meshes.begin() + 3, nullptr);

  struct Up {
    GLuint vao;
    std::vector<char> vertices, indices;
    GLsizei count;
  };
  auto upload = [&](bool together) {
    MeshCache cache(0);
    if (together) cache.Load(meshes);
    std::vector<Up> out;
    for (const auto& m : meshes) {
      if (!m) continue;
      const GpuMesh& g = cache.Get(m);
      out.push_back({g.vao, BufferBytes(GL_ARRAY_BUFFER, g.vbo), BufferBytes(GL_ELEMENT_ARRAY_BUFFER, g.ibo), g.indexCount});
    }
    glBindVertexArray(0);
    return out;
  };
  const std::vector<Up> one = upload(false), together = upload(true);
  ASSERT_EQ(one.size(), together.size());
  for (std::size_t i = 0; i < one.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(together[i].vao - together[0].vao, one[i].vao - one[0].vao);
    EXPECT_EQ(together[i].vertices, one[i].vertices);
    EXPECT_EQ(together[i].indices, one[i].indices);
    EXPECT_EQ(together[i].count, one[i].count);
    EXPECT_FALSE(one[i].vertices.empty());
  }
}
