#pragma once
// The GL renderer: one per window, shared by every scene. It keeps the GPU copies of meshes,
// textures and shaders, and draws a RenderWorld: shadow map, lit 3D pass, debug geometry,
// outlines, the final pass (render scale, MSAA resolve, brightness), then the 2D overlays.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/DrawList2D.h"
#include "platform/core/Engine.h"
#include "platform/render/RenderStats.h"

namespace fd {

class GlLoader;
class RenderWorld;
class Window;

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Draws a scene's frame into the window's back buffer.
  void DrawFrame(RenderWorld& world);
  /// Clears the back buffer to a colour only (what a frame with no scene shows).
  void DrawEmpty(Rgba color);
  /// Draws 2D lists straight onto the back buffer (used by DrawFrame; tools may call it).
  void DrawOverlays(const std::vector<const DrawList2D*>& lists);
  /// Makes GPU textures and meshes for everything a scene uses, so its first frame does not stall.
  void Preload(RenderWorld& world);
  /// Starts reading textures on the worker threads before the scene that uses them is built,
  /// and with a loader uploading them on its thread as they come, with those more names there.
  void PrefetchTextures(const std::vector<std::string>& names, std::function<std::vector<std::string>()> more = nullptr);
  /// Contexts on threads of their own for a load's texture uploads and program builds (see
  /// GlLoader); null: on this thread.
  void SetLoaders(std::shared_ptr<GlLoader> textures, std::shared_ptr<GlLoader> programs);
  /// Waits for the uploads and programs a preload gave the loaders (the end of a load; a frame
  /// that needs one of them earlier waits for it then).
  void FinishUploads();

  /// Merges still renderers into static batches (on by default); off draws each on its own.
  void SetStaticBatching(bool on);
  /// Lets renderers that may move but rest at the first frame (items, drawers) join those
  /// batches until they first move (on by default).
  void SetRestingBatching(bool on);
  /// Lets one instanced run or static batch serve materials that differ in look (highlight,
  /// emission, uv settings) as well as colour, where the lights allow (on by default); off
  /// splits them by look.
  void SetLookMerging(bool on);
  /// Puts material textures alike (size, format, mips) into shared arrays, so their draws need
  /// one bind (on by default); off gives each texture an array of its own.
  void SetTextureGrouping(bool on);

  /// Counters of the last frame drawn.
  const RenderStats& lastFrame() const { return last_; }

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  RenderStats last_;
};

/// Engine module that owns the renderer; added by InstallRender when there is a window.
class RenderModule : public EngineModule {
 public:
  explicit RenderModule(Window* window);
  /// Starts reading the textures a scene names while it is built.
  void OnSceneParsed(const SceneStrings& scene) override;
  /// The load is done once its textures are up.
  void OnSceneActivated(Scene& scene) override;
  Renderer& renderer() { return renderer_; }
  Window* window() const { return window_; }

 private:
  Window* window_;
  Renderer renderer_;
};

/// Counters of the last frame drawn by the running engine's renderer (zeros when none).
RenderStats LastFrameRenderStats();

}  // namespace fd
