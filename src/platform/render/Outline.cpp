/*
 * Converts the outline mode between scene data and the enum, and lists the component's fields and
 * its one operation for reflection.
 */
#include "platform/render/Outline.h"

namespace fd {

void Codec<Outline::Mode>::Read(const Json& v, Outline::Mode& out, LoadContext& ctx, const std::string& path) {
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    if (s == "All") out = Outline::Mode::All;
    else if (s == "VisibleOnly") out = Outline::Mode::VisibleOnly;
    else if (s == "HiddenOnly") out = Outline::Mode::HiddenOnly;
    else detail::Fail(path, "expected \"All\", \"VisibleOnly\" or \"HiddenOnly\", found " + detail::Describe(v));
    return;
  }
  // Numbers are range-checked before the cast, so 3 or -1 is refused and never becomes a Mode
  // without a name.
  int i = 0;
  Codec<int>::Read(v, i, ctx, path);
  if (i < 0 || i > 2) detail::Fail(path, "outline mode must be 0, 1 or 2");
  out = static_cast<Outline::Mode>(i);
}

// Writes the names Read accepts, so a saved mode loads back unchanged.
Json Codec<Outline::Mode>::Write(const Outline::Mode& v) {
  return v == Outline::Mode::All ? "All" : v == Outline::Mode::VisibleOnly ? "VisibleOnly" : "HiddenOnly";
}

void Outline::Describe(TypeBuilder<Outline>& t) {
  t.Field("color", &Outline::color);
  t.Field("width", &Outline::width);
  t.Field("mode", &Outline::mode);
  t.Op("MarkForRebuild", &Outline::MarkForRebuild);
}

}  // namespace fd
