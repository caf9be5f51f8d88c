// Patrol choices: never the same point twice in a row, never point 0 first, and a patrol set
// of fewer than two points (which would draw for ever) gives its one point, or none.
#include "tests/game/wife/WifeWorld.h"

namespace {

using wife_test::Layout;
using wife_test::WifeWorld;

struct Draws : WifeWorld {
  std::vector<int> Draw(int count, int n) {
    Layout l;
    l.points.clear();
    for (int i = 0; i < count; ++i) l.points.push_back({-6.0f + 3.0f * static_cast<float>(i), 0, -6});
    Make(l);
    std::vector<int> got;
    got.push_back(points->currentIndex);  // the Wife's first choice
    for (int i = 0; i < n; ++i) {
      fd::SceneObject* p = points->RandomWayPoint();
      got.push_back(p ? p->GetSiblingIndex() : -1);
      if (p) {
        EXPECT_EQ(p->GetSiblingIndex(), points->currentIndex);
      }
    }
    return got;
  }
};

TEST_F(Draws, NeverRepeatsAndNeverStartsAtPointZero) {
  for (int count : {2, 5}) {
    SCOPED_TRACE(count);
    std::vector<int> got = Draw(count, 400);
    EXPECT_NE(got.front(), 0) << "the first choice after a load is never point 0";
    EXPECT_EQ(ai->target.Get(), Point(got.front()));
    std::vector<int> seen(static_cast<std::size_t>(count), 0);
    for (std::size_t i = 0; i < got.size(); ++i) {
      ++seen[static_cast<std::size_t>(got[i])];
      if (i > 0) {
        EXPECT_NE(got[i], got[i - 1]) << "draw " << i;
      }
    }
    for (int s : seen) EXPECT_GT(s, 0) << "every point comes up";
  }
}

TEST_F(Draws, OnePointIsAlwaysChosenAndNoPointGivesNoTarget) {
  std::vector<int> one = Draw(1, 5);
  for (int i : one) EXPECT_EQ(i, 0);
  std::vector<int> none = Draw(0, 5);
  for (std::size_t i = 1; i < none.size(); ++i) EXPECT_EQ(none[i], -1);
}

TEST_F(WifeWorld, WithNoPatrolPointsSheStandsAndWithOneSheKeepsReturningToIt) {
  Layout l;
  l.points.clear();
  Make(l);
  fd::Vec3 start = wife->position();
  Seconds(3);
  EXPECT_EQ(ai->target.Get(), nullptr);
  EXPECT_EQ(ai->state, State::Wallk);
  EXPECT_TRUE(agent->isStopped);
  EXPECT_FALSE(anim->GetBool("Move"));
  EXPECT_LT(fd::Distance(wife->position(), start), 0.01f);

  l.points = {{3, 0, 0}};
  Make(l);
  // Walks there, pauses, takes the same point again and pauses again: no hang.
  int pauses = 0;
  State last = ai->state;
  for (int i = 0; i < 60 * 12; ++i) {
    world.Step();
    if (ai->state == State::Iddle && last != State::Iddle) ++pauses;
    last = ai->state;
  }
  EXPECT_GE(pauses, 2);
  EXPECT_EQ(ai->target.Get(), Point(0));
  EXPECT_LT(fd::Distance(wife->position(), Point(0)->position()), 1.2f);
}

}  // namespace
