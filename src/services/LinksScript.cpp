/*
 * Copies the three addresses from the build settings once, at construction, and passes the
 * matching one to the URL opener on each call.
 */
#include "services/LinksScript.h"

#include "platform/services/AppServices.h"
#include "platform/services/LinkSettings.h"

LinksScript::LinksScript()
    : myGamesLink(fd::BuildLinkSettings().myGames),
      linkRateGame(fd::BuildLinkSettings().rateGame),
      linkYoutube(fd::BuildLinkSettings().youtube) {}

void LinksScript::RateGame() { fd::OpenUrl(linkRateGame); }
void LinksScript::GoToYoutube() { fd::OpenUrl(linkYoutube); }
void LinksScript::MyGames() { fd::OpenUrl(myGamesLink); }
