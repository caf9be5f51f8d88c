#pragma once
// Tool puzzles: ChainCutter cuts a chain away, Crowbar prises a held object loose so it falls
// under physics. The tool stays in the hand; each counts one step 0.2 s after the use.
#include <string>

#include "interaction/ObjectInteractive.h"
#include "interaction/PickupItem.h"
#include "platform/audio/SoundClip.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/core/Sequence.h"
#include "platform/physics/Rigidbody.h"
#include "puzzles/PuzzleManager.h"

class ChainCutter : public ObjectInteractive {
 public:
  fd::Handle<PickupItem> pickupItem;
  fd::Handle<PuzzleManager> puzzleManager;
  std::string message;
  fd::SoundClip clipCut;
  bool canUse = true;

  /// Without the tool: the hint; with it: the cut, once.
  void Action() override;

  static void Describe(fd::TypeBuilder<ChainCutter>& t);

 private:
  fd::Sequence UseCut();
};

class Crowbar : public ObjectInteractive {
 public:
  fd::Handle<PickupItem> pickupItem;
  float forceFall = 0;
  fd::Handle<PuzzleManager> puzzleManager;
  std::string message;
  bool canUse = true;
  fd::Handle<fd::Rigidbody> rig;

  void Start() override;
  /// Without the tool: the hint; with it: the prise, once.
  void Action() override;

  static void Describe(fd::TypeBuilder<Crowbar>& t);

 private:
  fd::Sequence UsePeDeCabra();
};
