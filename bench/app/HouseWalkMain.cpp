// Runs the walking house for N frames (default 600): the program callgrind measures.
//   fd_house_walk [FRAMES] [stand] [--without-items]
// `stand` keeps the player still; `--without-items` switches every carryable item off after
// the load, so two runs give what the items cost per frame in the same house.
#include <cstdlib>
#include <cstring>

#include "bench/app/HouseWalker.h"
#include "interaction/PickupItem.h"

int main(int argc, char** argv) {
  int frames = argc > 1 ? std::atoi(argv[1]) : 600;
  bool stand = false, withoutItems = false;
  for (int i = 2; i < argc; ++i) {
    if (!std::strcmp(argv[i], "stand")) stand = true;
    if (!std::strcmp(argv[i], "--without-items")) withoutItems = true;
  }
  fd::bench::HouseWalker walker(!stand);
  if (withoutItems)
    for (PickupItem* item : walker.world().scene().FindObjectsOfType<PickupItem>()) item->gameObject().SetActive(false);
  for (int i = 0; i < frames; ++i) walker.Step();
  return 0;
}
