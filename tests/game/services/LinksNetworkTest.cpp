// The menu's three links and the house's connectivity watch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/services/AppServices.h"
#include "platform/services/LinkSettings.h"
#include "player/InputController.h"
#include "player/PlayerController.h"
#include "services/NetworkController.h"
#include "tests/game/frontend/MenuKit.h"

using namespace fd;
using namespace fd::test;

// Covers four things: the menu's buttons hand their addresses to a replaceable opener, OpenUrl
// filters what it passes on, a default route is recognised in route table text, and losing the
// connection in the house sends the game back to the menu. The link tests install a lambda that
// records addresses and opens nothing. The offline tests switch a fake reachability on and off and
// step the game, watching the notice, the player's components and the active scene.
TEST(Links, EachButtonOpensItsAddressThroughTheOpener) {
  auto game = MakeGameWorld();
  std::vector<std::string> opened;
  SetUrlOpener([&](const std::string& u) {
    opened.push_back(u);
    return true;
  });
  ASSERT_TRUE(LoadMenu(*game));
  ClickOn(*game, "TapArea");
  game->RunFor(0.5f);
  ClickOn(*game, "RateButton");
  ClickOn(*game, "ChannelButton");
  ClickOn(*game, "GamesButton");
  // The opener captures a local vector by reference, so it is removed before that vector goes out
  // of scope.
  SetUrlOpener(nullptr);
  const LinkSettings& l = BuildLinkSettings();
  // Comparing whole vectors checks the order of the clicks as well, and would catch a button that
  // opened its address twice.
  EXPECT_EQ(opened, (std::vector<std::string>{l.rateGame, l.youtube, l.myGames}));
  EXPECT_NE(l.rateGame.find("/store/apps/details?id="), std::string::npos);
  EXPECT_NE(l.myGames.find("/store/apps/developer?id="), std::string::npos);
  EXPECT_NE(l.youtube.find("/channel/"), std::string::npos);
}

TEST(Links, OnlyWebAddressesAreHandedOn) {
  std::vector<std::string> opened;
  SetUrlOpener([&](const std::string& u) {
    opened.push_back(u);
    return true;
  });
  // Rejected here are other schemes, an address with no host, a space inside, text before the
  // scheme and a trailing newline. The count at the end shows that none of them reached the
  // opener.
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://", "https://a b", "-e https://x",
                          "http:///x", "https://x\n"})
    EXPECT_FALSE(OpenUrl(bad)) << bad;
  EXPECT_TRUE(OpenUrl("https://example.org/channel/x"));
  SetUrlOpener(nullptr);
  EXPECT_EQ(opened.size(), 1u);
}

TEST(Reachability, ADefaultRouteOnAnInterfaceThatIsUp) {
  const char* v4Header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\n";
  // Stands in for asking the system about an interface. eth1 and lo are not on the list, so their
  // default routes must not count.
  auto up = [](const std::string& i) { return i == "eth0" || i == "wlan0"; };
  struct Case {
    std::string v4, v6;
    bool reachable;
  } cases[] = {
      {std::string(v4Header) + "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\n", "", true},
      {std::string(v4Header) + "eth1\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\n", "", false},  // down
      {std::string(v4Header) + "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\n", "", false},  // no default
      {std::string(v4Header) + "eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\n", "", false},  // not up
      {v4Header, "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                 "fe800000000000000000000000000001 00000400 00000001 00000000 00000003 wlan0\n", true},
      {v4Header, "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                 "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200 lo\n", false},
      {"", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Reachability::HasDefaultRoute(c.v4, c.v6, up), c.reachable) << c.v4 << c.v6;
}

namespace {

class Offline : public testing::Test {
 protected:
  void SetUp() override {
    game = MakeGameWorld();
    std::string error;
    player = LoadHouseAndWake(*game, &error);
    // A fatal failure here makes googletest skip the test body, but TearDown still runs.
    ASSERT_TRUE(player) << error;
  }
  void TearDown() override {
    // The fake and the clock are reached through static calls, not through this fixture's game, so
    // they are reset for the tests that follow.
    Reachability::UseFake(true);
    GameClock().timeScale = 1;
  }
  std::unique_ptr<TestWorld> game;
  SceneObject* player = nullptr;
};

}  // namespace

TEST_F(Offline, MidRunStopsThePlayerShowsTheNoticeAndReturnsFiveSecondsLaterEvenIfBackOnline) {
  auto* watch = game->scene().FindObjectOfType<NetworkController>();
  ASSERT_TRUE(watch);
  SceneObject* notice = watch->objUConection.Get();
  EXPECT_FALSE(notice->activeSelf());
  Reachability::UseFake(false);
  game->Step();
  EXPECT_TRUE(notice->activeSelf());
  EXPECT_FALSE(player->GetComponent<InputController>()->enabled());
  EXPECT_FALSE(player->GetComponent<PlayerController>()->enabled());
  // Being back online must not cancel the countdown that has already begun.
  Reachability::UseFake(true);
  game->RunFor(4.8f);
  EXPECT_EQ(game->engine().activeSceneIndex(), names::scene::kHouse);
  // 4.8 + 0.3 = 5.1 s, just past the five; the two extra steps leave room for the scene change.
  game->RunFor(0.3f);
  game->Step(2);
  EXPECT_EQ(game->engine().activeSceneIndex(), names::scene::kMenu);
}

TEST_F(Offline, WhilePausedTheFiveSecondsWait) {
  Reachability::UseFake(false);
  game->Step();
  GameClock().timeScale = 0;
  // With the time scale at 0 these 600 steps add no scaled time, so the countdown must still have
  // its full length to run afterwards.
  game->Step(60 * 10);
  EXPECT_EQ(game->engine().activeSceneIndex(), names::scene::kHouse);
  GameClock().timeScale = 1;
  game->RunFor(5.1f);
  game->Step(2);
  EXPECT_EQ(game->engine().activeSceneIndex(), names::scene::kMenu);
  EXPECT_EQ(GameClock().timeScale, 1.0f);
}
