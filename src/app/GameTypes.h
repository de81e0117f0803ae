#pragma once
// Every component type, resource section and settings block a scene file may name.

namespace rv {

class TypeRegistry;

void RegisterGameTypes(TypeRegistry& registry);

} // namespace rv
