/*
 * Marks the next flag of madePuzzle at each call; the list's length is the number of steps.
 */
#include "puzzles/PuzzleManager.h"

void PuzzleManager::Describe(fd::TypeBuilder<PuzzleManager>& t) {
  t.Field("madePuzzle", &PuzzleManager::madePuzzle);
  t.Field("eventPuzzle", &PuzzleManager::eventPuzzle);
  t.Op("MakePuzzle", &PuzzleManager::MakePuzzle);
}

void PuzzleManager::MakePuzzle() {
  auto steps = static_cast<std::int16_t>(madePuzzle.size());
  if (incrementPuzzle < steps) {
    madePuzzle[static_cast<std::size_t>(incrementPuzzle)] = true;
    ++incrementPuzzle;
  }
  // With three flags, the third call completes the puzzle; an empty list completes at the first.
  // made is set before the event, so its listeners already see it.
  if (incrementPuzzle >= steps) {
    made = true;
    eventPuzzle.Invoke();
  }
}
