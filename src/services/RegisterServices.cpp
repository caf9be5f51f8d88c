/*
 * Puts the services components in the type registry, each under a string equal to its class name,
 * NetworkController and LinksScript included.
 */
#include "services/RegisterServices.h"

#include "services/LinksScript.h"
#include "services/MediationScript.h"
#include "services/NetworkController.h"
#include "services/TriggerADS.h"

void RegisterServicesComponents(fd::TypeRegistry& registry) {
  registry.Register<MediationScript>("MediationScript");
  registry.Register<TriggerADS>("TriggerADS");
  registry.Register<LinksScript>("LinksScript");
  registry.Register<NetworkController>("NetworkController");
}
