/*
 * Hands the quit request to the scene's engine, if any.
 */
#include "frontend/DesktopQuit.h"

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

void DesktopQuit::Quit() {
  if (fd::Engine* e = scene().engine()) e->RequestQuit();
}
