#pragma once
// GameController: one run in the house. It counts the days and shows each day's title between
// fades, runs the game-over sequence when the Wife catches the player, ends the run after the
// last day, plays the front-door and garage endings, carries the hiding places' exit event and
// switches fog on in dark mode.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/anim/AnimationController.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Sequence.h"
#include "platform/timeline/TimelinePlayer.h"
#include "platform/ui/Text.h"

class PlayerController;
class InteractiveScript;
class DirectorController;

class GameController : public fd::Component {
 public:
  /// What a hiding place subscribes to leave when the player is caught or taps the button.
  using OnExitHide = std::function<void()>;

  /// Class-wide list of OnExitHide subscribers. Each one belongs to a component and is
  /// dropped once that component is destroyed, so no load of the scene sees an older one's.
  class ExitHideList {
   public:
    /// Adds fn for as long as owner lives; called after those subscribed before it.
    void Subscribe(fd::Component& owner, OnExitHide fn);
    /// Drops every subscriber of owner.
    void Unsubscribe(const fd::Component& owner);
    /// Calls every live subscriber in subscription order; one added meanwhile waits for the next call.
    void operator()();
    /// Live subscribers; dead ones are dropped here too.
    std::size_t size();
    bool empty() { return size() == 0; }

   private:
    struct Entry {
      fd::Handle<fd::Component> owner;
      OnExitHide fn;
    };
    void DropDead();
    std::vector<Entry> entries_;
  };

  fd::Handle<fd::TimelinePlayer> directiorGarage;
  fd::Handle<fd::SceneObject> playerObj;
  fd::Handle<fd::SceneObject> cameraObjGarage;
  fd::Handle<fd::SceneObject> macaquinho;
  fd::Handle<fd::SceneObject> canvasAllControlesObject;
  /// Looked up on playerObj on the first frame.
  fd::Handle<PlayerController> playerController;
  fd::Handle<InteractiveScript> interactiveScript;
  fd::Handle<fd::SceneObject> btnExitHide;
  /// The Wife's respawn points; at least one.
  std::vector<fd::Handle<fd::SceneObject>> spawnerWifePoints;
  fd::Handle<fd::SceneObject> pointSpawnerPlayer;
  fd::Handle<fd::Text> textMeshProDay;
  /// 0 at load, 1 after the first frame; 6 ends the run.
  std::int32_t currentDay = 0;
  fd::Handle<fd::AnimationController> animFadeScreen;
  fd::Handle<fd::SceneObject> canvasEndGameobj;
  fd::Handle<fd::SceneObject> escapedMessageObj;
  fd::Handle<fd::SceneObject> textGameOverobj;
  fd::Handle<DirectorController> directorControllerGameOver;
  fd::Handle<fd::SceneObject> pointMorteJogador;

  static inline ExitHideList onExitHide;

  void Awake() override;
  void Start() override;

  /// The Wife caught the player: starts the game-over sequence.
  void _GameOver();
  /// Starts the front-door ending.
  void Escape();
  /// Starts the garage ending (bound to the car's end event in the scene).
  void EscapeGarage();
  /// Makes every hiding place let the player out, then hides the exit button.
  void ExitHide();
  /// Shows the exit button (a hiding place calls it just after the player hides).
  void ShowUIExitHide();
  /// Fog on when the stored "DarkMode" is 1, off otherwise.
  void SetDarkModeGame();

  static void Describe(fd::TypeBuilder<GameController>& t);

 private:
  fd::Sequence Days();
  fd::Sequence GameOver();
  fd::Sequence EscapeDoorSequence();
  fd::Sequence EscapeGarageSequence();
  void Fade(std::string_view state);
  void Respawn();
};
