#include "services/RegisterServices.h"

#include "services/MediationScript.h"
#include "services/TriggerADS.h"

void RegisterServicesComponents(fd::TypeRegistry& registry) {
  registry.Register<MediationScript>("MediationScript");
  registry.Register<TriggerADS>("TriggerADS");
}
