#pragma once
// LinksScript: the menu's three outside links. The addresses are build settings; the
// platform's URL opener takes over and the game does not watch what happens next.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class LinksScript : public fd::Component {
 public:
  const std::string myGamesLink;
  const std::string linkRateGame;
  const std::string linkYoutube;

  LinksScript();

  /// Opens the game's store page.
  void RateGame();
  /// Opens the maker's channel page.
  void GoToYoutube();
  /// Opens the store page that lists the maker's games.
  void MyGames();

  static void Describe(fd::TypeBuilder<LinksScript>& t) {
    t.Op("RateGame", &LinksScript::RateGame);
    t.Op("GoToYoutube", &LinksScript::GoToYoutube);
    t.Op("MyGames", &LinksScript::MyGames);
  }
};
