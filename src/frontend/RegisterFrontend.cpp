/*
 * Gives each front-end component class a text name in the type registry. A new component needs an
 * include above and a line below. The string is separate from the class name, so renaming the
 * class does not change the name it is registered under.
 */
#include "frontend/RegisterFrontend.h"

#include "frontend/DesktopQuit.h"
#include "frontend/EnableGPUMaterials.h"
#include "frontend/EspecialDeNatal.h"
#include "frontend/FPS.h"
#include "frontend/FixPanelIniciate.h"
#include "frontend/MenuController.h"
#include "frontend/PiscaPiscaArvore.h"
#include "frontend/QualityGame.h"
#include "frontend/UIFlareLook.h"

void RegisterFrontendComponents(fd::TypeRegistry& registry) {
  registry.Register<MenuController>("MenuController");
  registry.Register<QualityGame>("QualityGame");
  registry.Register<EspecialDeNatal>("EspecialDeNatal");
  registry.Register<PiscaPiscaArvore>("PiscaPiscaArvore");
  registry.Register<EnableGPUMaterials>("EnableGPUMaterials");
  registry.Register<FPS>("FPS");
  registry.Register<UIFlareLook>("UIFlareLook");
  registry.Register<FixPanelIniciate>("FixPanelIniciate");
  registry.Register<DesktopQuit>("DesktopQuit");
}
