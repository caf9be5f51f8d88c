#pragma once
// Picture: what an image shows. Either a built-in picture drawn at start-up ("white",
// "circle", "ring", "rounded", "knob", "hand", "dot") or a PNG under assets/ ("ui/logo.png").
#include <string>

#include "platform/core/DrawList2D.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace fd {

struct Picture {
  std::string name;  ///< empty: no picture, the image draws its colour
  bool empty() const { return name.empty(); }
  bool operator==(const Picture&) const = default;
};

/// True when name is one of the built-in pictures.
bool IsBuiltInPicture(const std::string& name);

/// Where a picture's pixels are: an image and the part of it the picture covers (texture
/// coordinates, uv0 top-left). Built-in pictures share one atlas, so they batch together.
struct PictureView {
  const Image2D* image = nullptr;
  Vec2 uv0{0, 0}, uv1{1, 1};
  int width = 0, height = 0;  ///< the picture's own size in pixels
};

/// The pixels of a picture, made or loaded once for the process and kept for its life (the
/// renderer holds them by address). No image for an empty picture or a file that cannot be
/// read (logged once).
PictureView GetPicture(const Picture& picture);
/// The atlas that holds every built-in picture, with a white block at WhiteUV().
const Image2D* BuiltInPictureAtlas();
/// A texel of the built-in atlas that is fully white.
Vec2 BuiltInWhiteUV();

/// A picture is a built-in name or a safe asset path; both are checked at load.
template <>
struct Codec<Picture> {
  static void Read(const Json& v, Picture& out, LoadContext& ctx, const std::string& path);
  static Json Write(const Picture& v) { return v.name; }
  static void Copy(Picture& d, const Picture& s, const CopyContext&) { d = s; }
  static bool Equal(const Picture& a, const Picture& b) { return a == b; }
};

}  // namespace fd
