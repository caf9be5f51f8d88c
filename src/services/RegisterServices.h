#pragma once
// Registration of the services folder's components.
namespace fd {
class TypeRegistry;
}

/// Registers MediationScript and TriggerADS.
void RegisterServicesComponents(fd::TypeRegistry& registry);
