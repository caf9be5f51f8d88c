// The renderer's passes after the lit scene: debug geometry, outlines, the final pass and
// the 2D overlays.
#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/RendererImpl.h"

namespace fd {

// Uploads one batch at a time into a single shared buffer and draws it before the next upload
// replaces the data. Depth writes are off, so debug shapes don't hide one another, and culling is
// off, so triangles show from both sides. Every state changed here is put back at the end because
// later passes expect the defaults.
void Renderer::Impl::DrawDebug(RenderWorld& world) {
  const auto& batches = world.debugBatches();
  if (batches.empty() || !DebugProgram()) return;
  gl.UseProgram(debugProgram);
  glBindVertexArray(debugVao);
  // Binding a vertex array doesn't bring back the GL_ARRAY_BUFFER binding, so glBufferData below
  // needs this bind to reach debugVbo.
  glBindBuffer(GL_ARRAY_BUFFER, debugVbo);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  for (const RenderWorld::DebugBatch& b : batches) {
    if (b.points.empty()) continue;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.points.size() * sizeof(Vec3)), b.points.data(), GL_STREAM_DRAW);
    glUniform4f(debugColor, b.color.r, b.color.g, b.color.b, b.color.a);
    if (b.lines) {
      gl.DrawArrays(GL_LINES, 0, static_cast<GLsizei>(b.points.size()));
    } else {
      // Pulled towards the eye so a mesh lying on the floor is not lost in it.
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(-1.0f, -2.0f);
      gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(b.points.size()));
      glDisable(GL_POLYGON_OFFSET_FILL);
    }
  }
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
}

// Works in two sweeps over the same parts: the first marks the objects' pixels in the stencil, the
// second draws colour around them or, in hidden-only mode, over their covered areas. A renderer
// below two outlined objects becomes two parts, one for each outline's colour and mode.
void Renderer::Impl::DrawOutlines(RenderWorld& world, int targetW, int targetH) {
  std::vector<Outline*> outlines = world.outlines();
  if (outlines.empty() || !outlineProgram) return;
  struct Part {
    const Outline* outline;
    const GpuMesh* mesh;
    Mat4 model;
  };
  std::vector<Part> parts;
  for (Outline* o : outlines) {
    for (MeshRenderer* r : o->gameObject().GetComponentsInChildren<MeshRenderer>()) {
      if (!r->isActiveAndEnabled() || !r->mesh() || !world.frustum().Intersects(r->bounds())) continue;
      // The part keeps the address of what Get returned, so that mesh entry must stay where it is
      // until the last draw below.
      parts.push_back({o, &meshes->Get(r->meshShared()), r->gameObject().localToWorld()});
    }
    // Cleared even when all the parts are culled; only the early return above leaves the flag set.
    o->needsRebuild = false;
  }
  gl.stats.outlines = static_cast<int>(outlines.size());
  if (parts.empty()) return;

  gl.UseProgram(outlineProgram);
  auto draw = [&](const Part& p, float widthPx) {
    glUniform4f(outlineParams, widthPx, static_cast<float>(targetW), static_cast<float>(targetH), 0.0f);
    glUniformMatrix4fv(outlineModel, 1, GL_FALSE, p.model.m);
    glBindVertexArray(p.mesh->vao);
    gl.DrawElements(GL_TRIANGLES, p.mesh->indexCount, 0);
  };
  glDisable(GL_CULL_FACE);  // mirrored parts and thin shells alike
  glEnable(GL_STENCIL_TEST);
  glStencilMask(0xFF);
  glDepthMask(GL_FALSE);

  // 1. Mark the object's own pixels: all of them, or in visible-only mode those in front.
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glStencilFunc(GL_ALWAYS, 1, 0xFF);
  // The mark is written only where the depth test passes too, which is how visible-only objects
  // leave their covered pixels unmarked.
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // The mesh is drawn again over its own depth; the pull towards the eye lets its surface pass
  // GL_LEQUAL despite small rounding differences.
  glPolygonOffset(-1.0f, -1.0f);
  // All marks use the value 1 and are laid before any band, so a band also stays off the pixels of
  // other marked objects.
  for (const Part& p : parts) {
    if (p.outline->mode == Outline::Mode::HiddenOnly) continue;
    glDepthFunc(p.outline->mode == Outline::Mode::VisibleOnly ? GL_LEQUAL : GL_ALWAYS);
    draw(p, 0.0f);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);

  // 2. The band: the shape pushed outwards, kept off the marked pixels. In visible-only mode
  // it must also pass the depth test, so a wall in front hides it.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  // Widths are given for a picture 720 lines high: at 1080 lines the scale is 1.5, and a width of
  // 4 becomes 6 pixels.
  const float scale = static_cast<float>(targetH) / 720.0f;
  for (const Part& p : parts) {
    const Rgba c = p.outline->color;
    glUniform4f(outlineColor, c.r, c.g, c.b, c.a);
    switch (p.outline->mode) {
      case Outline::Mode::All:
        glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
        glDepthFunc(GL_ALWAYS);
        draw(p, std::max(0.0f, p.outline->width) * scale);
        break;
      case Outline::Mode::VisibleOnly:
        glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
        glDepthFunc(GL_LEQUAL);
        draw(p, std::max(0.0f, p.outline->width) * scale);
        break;
      case Outline::Mode::HiddenOnly:
        // This mode left no mark in the first sweep, so the stencil is ignored. GL_GREATER with no
        // widening fills the parts of the shape that lie behind something nearer.
        glStencilFunc(GL_ALWAYS, 1, 0xFF);
        glDepthFunc(GL_GREATER);
        draw(p, 0.0f);
        break;
    }
  }
  glDisable(GL_BLEND);
  glDisable(GL_STENCIL_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

void Renderer::Impl::DrawPost(GLuint sceneTexture, int, int) {
  gl.UseProgram(PostProgram());
  gl.BindTexture(0, sceneTexture);
  // The shader raises each channel to this power: brightness 2 gives 0.5, which lifts 0.25 to 0.5
  // and leaves black and white alone.
  glUniform1f(postGamma, 1.0f / QualitySettings::brightness());
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  // The vertex shader builds its three corners from gl_VertexID, so no attributes are needed, but
  // a core profile still wants a vertex array bound.
  glBindVertexArray(emptyVao);
  gl.DrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
}

void Renderer::Impl::DrawOverlayLists(const std::vector<const DrawList2D*>& lists, int w, int h) {
  bool any = false;
  for (const DrawList2D* l : lists) any = any || (l && !l->indices.empty());
  if (!any || !overlayProgram) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_BLEND);
  // Alpha has its own factors so coverage adds up in the target: 0.5 drawn over 0.5 gives 0.5 +
  // 0.5 * 0.5 = 0.75. An opaque target stays at 1.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glViewport(0, 0, w, h);
  gl.UseProgram(overlayProgram);
  glUniform2f(overlayScreen, static_cast<float>(w), static_cast<float>(h));
  glBindVertexArray(overlayVao);
  for (const DrawList2D* l : lists) {
    if (!l || l->indices.empty() || l->vertices.empty()) continue;
    // An index past the vertices would make GL read outside the buffer.
    const auto vertexCount = static_cast<std::uint32_t>(l->vertices.size());
    if (*std::max_element(l->indices.begin(), l->indices.end()) >= vertexCount) {
      log::WarnOnce("overlay-index", "a 2D draw list indexes past its vertices; it is not drawn");
      continue;
    }
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(l->vertices.size() * sizeof(Vertex2D)), l->vertices.data(),
                 GL_STREAM_DRAW);
    // The index buffer binding belongs to the vertex array, so this fills the one held by
    // overlayVao.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(l->indices.size() * sizeof(std::uint32_t)),
                 l->indices.data(), GL_STREAM_DRAW);
    const auto total = static_cast<std::uint32_t>(l->indices.size());
    for (const Batch2D& b : l->batches) {
      if (b.indexCount == 0 || b.firstIndex >= total) continue;
      // The test above keeps the subtraction from wrapping below zero. With 12 indices, a batch
      // starting at 6 and asking for 9 draws 6.
      const std::uint32_t count = std::min(b.indexCount, total - b.firstIndex);
      gl.BindTexture(0, b.image ? textures->Get(*b.image, frame) : textures->white());
      if (b.clipW >= 0) {
        glEnable(GL_SCISSOR_TEST);
        // Clip boxes count down from the top while glScissor counts up from the bottom: with h
        // 720, clipY 10 and clipH 100, the box starts at 610. A negative height becomes 0, since
        // GL rejects negative sizes; a negative width means no clipping.
        glScissor(b.clipX, h - (b.clipY + std::max(0, b.clipH)), b.clipW, std::max(0, b.clipH));
      } else {
        glDisable(GL_SCISSOR_TEST);
      }
      gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), b.firstIndex * sizeof(std::uint32_t));
    }
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
}

}  // namespace fd
