/*
 * Enters the eleven puzzle components in the type registry, from the step counter to the garage
 * stations, each under its class name.
 */
#include "puzzles/RegisterPuzzles.h"

#include "puzzles/GaragePuzzles.h"
#include "puzzles/PuzzleManager.h"
#include "puzzles/PuzzlePieces.h"
#include "puzzles/ToolPuzzles.h"

// ObjectInteractive, the base that several of these inherit fields from, is not registered here.
void RegisterPuzzleComponents(fd::TypeRegistry& registry) {
  registry.Register<PuzzleManager>("PuzzleManager");
  registry.Register<ObjectPuzzle>("ObjectPuzzle");
  registry.Register<GlobalPuzzle>("GlobalPuzzle");
  registry.Register<ChainCutter>("ChainCutter");
  registry.Register<Crowbar>("Crowbar");
  registry.Register<ThreadGarage>("ThreadGarage");
  registry.Register<DoorGarageTurnOn>("DoorGarageTurnOn");
  registry.Register<CarJackScript>("CarJackScript");
  registry.Register<DoorCar>("DoorCar");
  registry.Register<RotateWheel>("RotateWheel");
  registry.Register<CarCheck>("CarCheck");
}
