#pragma once
// PuzzleManager: counts the steps of one puzzle and fires its scene event once the count is
// full (and at every call after that).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneEvent.h"

// A list of flags; the generic list codec cannot bind vector<bool>'s proxy elements.
template <>
struct fd::Codec<std::vector<bool>> {
  static void Read(const Json& v, std::vector<bool>& out, LoadContext& ctx, const std::string& path) {
    if (!v.is_array()) detail::Fail(path, "expected a list, found " + detail::Describe(v));
    out.assign(v.size(), false);
    for (std::size_t i = 0; i < v.size(); ++i) {
      bool b = false;
      Codec<bool>::Read(v[i], b, ctx, path + "/" + std::to_string(i));
      out[i] = b;
    }
  }
  static Json Write(const std::vector<bool>& v) {
    Json a = Json::array();
    for (bool b : v) a.push_back(b);
    return a;
  }
  static void Copy(std::vector<bool>& d, const std::vector<bool>& s, const CopyContext&) { d = s; }
  static bool Equal(const std::vector<bool>& a, const std::vector<bool>& b) { return a == b; }
};

class PuzzleManager : public fd::Component {
 public:
  std::vector<bool> madePuzzle;
  fd::SceneEvent eventPuzzle;
  std::int16_t incrementPuzzle = 0;
  /// True once the puzzle is complete.
  bool made = false;

  /// Counts one step; a full count fires eventPuzzle and sets made.
  void MakePuzzle();

  static void Describe(fd::TypeBuilder<PuzzleManager>& t);
};
