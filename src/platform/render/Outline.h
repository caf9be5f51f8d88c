#pragma once
// The outline highlight: a band of colour around the object's meshes (its own and its
// children's renderers), a fixed number of pixels wide.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace fd {

class Outline : public Component {
 public:
  enum class Mode {
    All = 0,          ///< drawn around the whole shape, also through walls
    VisibleOnly = 1,  ///< drawn only where the object is not hidden behind other geometry
    HiddenOnly = 2,   ///< only the parts hidden behind other geometry, as a silhouette
  };

  Rgba color{1.0f, 0.78f, 0.25f, 1.0f};
  float width = 3.0f;  ///< pixels at 720 lines; scaled with the picture height
  Mode mode = Mode::All;

  static void Describe(TypeBuilder<Outline>& t);
  /// Asks the renderer to rebuild what it keeps for this outline (after mode or mesh changes).
  void MarkForRebuild() { needsRebuild = true; }
  bool needsRebuild = true;
};

/// Scene data writes the mode as "All", "VisibleOnly" or "HiddenOnly" (or 0, 1, 2).
template <>
struct Codec<Outline::Mode> {
  static void Read(const Json& v, Outline::Mode& out, LoadContext& ctx, const std::string& path);
  static Json Write(const Outline::Mode& v);
  static void Copy(Outline::Mode& d, const Outline::Mode& s, const CopyContext&) { d = s; }
  static bool Equal(const Outline::Mode& a, const Outline::Mode& b) { return a == b; }
};

}  // namespace fd
