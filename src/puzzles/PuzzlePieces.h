#pragma once
// The two general puzzle pieces. ObjectPuzzle takes the carried item and shows it in place;
// GlobalPuzzle uses the carried item and leaves it in the hand.
#include <string>

#include "interaction/ObjectInteractive.h"
#include "interaction/PickupItem.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "puzzles/PuzzleManager.h"

class ObjectPuzzle : public ObjectInteractive {
 public:
  fd::Handle<PuzzleManager> puzzleManager;
  fd::Handle<PickupItem> pickupItem;
  std::string message;
  fd::Handle<fd::SceneObject> objPuzzle;
  fd::Handle<fd::SoundSource> audioSource;

  void Start() override;
  /// Without the item: the hint; with it: places it, counts the step and is spent.
  void Action() override;

  static void Describe(fd::TypeBuilder<ObjectPuzzle>& t);
};

class GlobalPuzzle : public ObjectInteractive {
 public:
  fd::Handle<PuzzleManager> puzzleManager;
  fd::Handle<PickupItem> pickupItem;
  std::string message;
  bool canUse = true;

  /// Without the item: the hint; with it: counts the step once and goes 2 s later.
  void Action() override;

  static void Describe(fd::TypeBuilder<GlobalPuzzle>& t);
};

/// The hint for a station used without its item, on the message line.
void ShowPuzzleMessage(const std::string& message);
/// True when item exists and is carried.
inline bool Carried(const fd::Handle<PickupItem>& item) { return item && item->equiped; }
