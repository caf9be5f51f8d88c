#pragma once
// Image: a picture (or plain colour) filling its rectangle, optionally only part of it.
#include "platform/ui/Graphic.h"
#include "platform/ui/Picture.h"
#include "platform/ui/UiEnumCodec.h"

namespace fd {

/// How fillAmount cuts the rectangle. None draws it whole.
enum class FillMethod { None, Horizontal, Vertical, Radial };
inline constexpr std::pair<FillMethod, const char*> kFillMethodNames[] = {
    {FillMethod::None, "None"}, {FillMethod::Horizontal, "Horizontal"},
    {FillMethod::Vertical, "Vertical"}, {FillMethod::Radial, "Radial"}};
template <>
struct Codec<FillMethod> : EnumCodec<FillMethod, kFillMethodNames> {};

class Image : public Graphic {
 public:
  Picture picture;
  FillMethod fillMethod = FillMethod::None;
  /// Share of the rectangle drawn, 0 to 1.
  float fillAmount = 1.0f;
  /// Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 top, 1 right, 2 bottom, 3 left.
  int fillOrigin = 0;
  /// Radial fills sweep clockwise from the origin (else anticlockwise).
  bool fillClockwise = true;
  /// Keeps the picture's aspect ratio, centred in the rectangle.
  bool preserveAspect = false;

  static void Describe(TypeBuilder<Image>& t);

  void Paint(UiPainter& painter, const UiRect& rect, Rgba finalColor) override;
};

}  // namespace fd
