#pragma once
// What the last drawn frame cost, for tests and benchmarks.
namespace fd {

struct RenderStats {
  int drawCalls = 0;      ///< every glDraw* call, 2D included
  int instancedDraws = 0; ///< of which instanced
  int batchDraws = 0;     ///< of which static batches (also counted as instanced)
  int programBinds = 0;   ///< changes of the bound shader program
  int textureBinds = 0;   ///< changes of a texture unit's binding
  int triangles = 0;
  int visibleRenderers = 0;
  int lights = 0;         ///< point and spot lights lit this frame
  int outlines = 0;
  int sceneWidth = 0;     ///< the 3D picture's size in pixels (below the window's at a render scale under 1)
  int sceneHeight = 0;
};

}  // namespace fd
