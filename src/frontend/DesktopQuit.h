#pragma once
// DesktopQuit: the menu's Quit button on a desktop, where a game window needs a way out.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class DesktopQuit : public fd::Component {
 public:
  /// Ends the game after this frame.
  void Quit();
  static void Describe(fd::TypeBuilder<DesktopQuit>& t) { t.Op("Quit", &DesktopQuit::Quit); }
};
