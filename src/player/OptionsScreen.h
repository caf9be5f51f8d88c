#pragma once
// OptionsScreen: the player's options on four pages (sound and picture, captions and look,
// keyboard, pad), each a list of rows: sliders, on/off switches, choices and bindings. A
// pointer or a finger works every control; keys and a pad go through the UI's focus engine
// like every other panel (arrows, Tab, d-pad or stick move; left and right step a slider;
// Enter or south presses; Escape or east goes back), and the shoulders switch pages. A
// binding row waits for the next key or button; a key bound twice on one device shows a
// warning. Every change applies at once and is saved; "Reset to defaults" brings back the game
// as it ships. The screen builds its widgets under its own object, which carries a
// screen-space Canvas and a FocusGroup above the menu's and the pause screen's; Open() shows
// it, Close() hides it and calls onClose.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneEvent.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

class OptionsScreen : public fd::Component {
 public:
  /// The panel hidden while the screen shows (the menu, the pause screen); shown on Close().
  fd::Handle<fd::SceneObject> returnTo;
  /// Called after Close().
  fd::SceneEvent onClose;

  static void Describe(fd::TypeBuilder<OptionsScreen>& t);

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  /// Shows the screen on its first page.
  void Open();
  /// Saves, hides the screen and calls onClose.
  void Close();
  /// Every option back to its default (and saved).
  void ResetToDefaults();

  enum class RowKind { Number, Flag, Choice, Binding };
  struct Row {
    std::string key;
    std::string label;
    RowKind kind = RowKind::Flag;
    fd::Handle<fd::SceneObject> object;
    fd::Handle<fd::Image> background;
    fd::Handle<fd::Text> value;
    fd::Handle<fd::Slider> slider;
    /// What the focus lands on: the slider, the switch, the binding's button.
    fd::Handle<fd::Selectable> control;
  };
  static constexpr int kPages = 4;
  int page() const { return page_; }
  void ShowPage(int page);
  /// The rows of the page showing.
  const std::vector<Row>& rows() const { return pages_[page_]; }
  /// The row whose control holds the focus, or -1.
  int selected() const;
  /// Moves the focus to a row's control.
  void Select(int row);
  /// A row's value one step on: a slider steps, a switch flips, a choice turns.
  void Step(int row, int direction);
  /// A row's control pressed: a switch flips, a choice turns, a binding waits for a key.
  void Activate(int row);
  /// The binding row waiting for a key or button, or -1.
  int capturing() const { return capturing_; }
  /// True while some options screen waits for a key: the game's own keys (pause) keep still.
  static bool KeyAwaited();
  /// The conflict warning showing ("" when none).
  std::string warning() const;
  /// What a row's control shows now ("75 %", "On", "Large", "F").
  std::string ValueText(const Row& row) const;

 private:
  void Build();
  fd::SceneObject* Panel(fd::SceneObject* parent, const std::string& name, fd::Vec2 anchorMin, fd::Vec2 anchorMax,
                         fd::Vec2 pos, fd::Vec2 size, fd::Rgba color, const char* picture = "white");
  fd::Text* Label(fd::SceneObject* parent, const std::string& text, float size, fd::Vec2 pos, fd::Vec2 box,
                  fd::TextAlignment alignment);
  fd::SceneObject* PushButton(fd::SceneObject* parent, const std::string& text, fd::Vec2 pos, fd::Vec2 size,
                              std::function<void()> click);
  void AddRow(int page, const std::string& key, const std::string& label, RowKind kind);
  void BuildCalibration(fd::SceneObject* parent);
  void Refresh();
  void Capture();
  void EndCapture();
  void Bind(const std::string& key, const std::string& path);
  void FocusOn(fd::Selectable* control);

  static inline const OptionsScreen* awaiting_ = nullptr;
  static inline int awaitEndedFrame_ = -1;  // the key that ended a wait is not the game's either
  std::vector<Row> pages_[kPages];
  std::vector<fd::Handle<fd::SceneObject>> pageObjects_, tabs_;
  fd::Handle<fd::Text> warning_;
  fd::Handle<fd::Image> calibrationBack_, calibrationMark_;
  fd::Handle<fd::FocusGroup> focusGroup_;
  int page_ = 0, capturing_ = -1;
  float captureLeft_ = 0;
  // The frame a capture began or ended: the press that started it is not taken as the new
  // key, and the key taken does not also reach the focus engine.
  int captureFrame_ = 0;
  // A page switched in: its first row takes the focus once it is on screen.
  fd::Handle<fd::Selectable> focusNext_;
  fd::Handle<fd::Selectable> opener_;  // what held the focus when the screen opened
  int pageFrame_ = 0;
  bool built_ = false, refreshing_ = false, dirty_ = false;
};
