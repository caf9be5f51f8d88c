#pragma once
// GLSL sources of the renderer, without their version line (Gl.h's VersionLine is put in
// front at load). They use only what GLSL ES 3.00 has, so a phone build compiles them as is.

namespace fd::shaders {

/// The per-frame uniform block every 3D program shares (std140; mirrors FrameBlock).
extern const char* const kFrameBlock;

/// Lit surfaces; define INSTANCING for per-instance model matrices, SPECULAR_OFF for none.
extern const char* const kLitVertex;
extern const char* const kLitFragment;
/// Depth only, for the shadow map; INSTANCING as above.
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
/// The outline band: the mesh pushed out along its smoothed normals by a width in pixels.
extern const char* const kOutlineVertex;
extern const char* const kFlatFragment;
/// Debug lines and triangles in world space.
extern const char* const kDebugVertex;
/// Full-screen final pass: scales the 3D picture to the window and applies brightness.
extern const char* const kPostVertex;
extern const char* const kPostFragment;
/// Screen-space 2D triangles in pixels.
extern const char* const kOverlayVertex;
extern const char* const kOverlayFragment;

}  // namespace fd::shaders
