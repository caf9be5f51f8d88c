#pragma once
// Wiring of the render folder: component registration and the per-scene render system.
namespace fd {

class Engine;
class TypeRegistry;
class Window;

/// Registers MeshFilter, MeshRenderer, Light, Camera, Outline and FreeFlyCamera.
void RegisterRenderComponents(TypeRegistry& registry);
/// Adds a RenderWorld to every new scene. With a window (its GL context current) a renderer
/// is made and scenes are drawn; with null, only the CPU side runs (camera choice, main view,
/// visibility notices). The window must outlive the engine.
void InstallRender(Engine& engine, Window* windowOrNull);

}  // namespace fd
