#pragma once
// Captions: the important sounds of the house as lines of text on a dark box above the message
// line: what it is, where it comes from relative to the view (left, right, behind, ahead) and
// how near. A sound heard again while its line shows refreshes that line instead of adding one.
// Shown only while the "captions" option is on; "caption_size" picks the text size.
#include <string>
#include <vector>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class Captions : public fd::Component {
 public:
  /// The caption text; its object is resized to the lines.
  fd::Handle<fd::Text> text;
  /// The dark box behind the lines (the text's parent or sibling).
  fd::Handle<fd::Image> box;
  /// Seconds a line stays after its sound was last heard.
  float holdSeconds = 4.0f;
  /// Clip paths that are captioned (a path starting with one of these).
  std::vector<std::string> clips = {
      "sounds/wife/",         "sounds/wife_",        "sounds/door_creak", "sounds/door_slam", "sounds/door_shut",
      "sounds/drawer_slide",  "sounds/item_",        "sounds/trap_",      "sounds/bell",
      "sounds/garage_motor",  "sounds/car_engine",   "sounds/chase_music", "sounds/items/"};

  static void Describe(fd::TypeBuilder<Captions>& t);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  struct Line {
    std::string caption;  ///< "[door slams]"
    std::string where;    ///< "left, near"; empty for a sound with no place
    float left = 0;       ///< seconds until it goes
  };
  /// The lines showing now, oldest first.
  const std::vector<Line>& lines() const { return lines_; }
  /// What a caption line reads: "[door slams] left, near".
  static std::string Format(const Line& line);
  /// Where a sound at p is for a listener at eye looking along rotation: "behind, close".
  static std::string Where(fd::Vec3 eye, fd::Quat rotation, fd::Vec3 p);
  /// Text size in canvas units for a size name (large is 48 px at 1080p on a 720-high canvas).
  static float FontSize(const std::string& size);

 private:
  void Hear(const fd::HeardSound& sound);
  void Show();
  void FitBox();

  std::vector<Line> lines_;
  fd::AudioSystem* audio_ = nullptr;
  bool on_ = false;
  std::string size_ = "medium";
  float maxWidth_ = 0;
  int layoutsAtShow_ = 0;  // the text's layout count when the lines last changed
};
