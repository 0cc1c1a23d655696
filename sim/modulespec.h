#pragma once

#include <string>
#include <vector>

#include "sim/bus.h"

namespace sim {

// The syntax of --module, for messages and the usage.
extern const char* const ModuleSpecSyntax;

// Adds a module for each address of a list such as "1,2,5-8" that is not on the bus yet; false when
// the list does not parse or names an address outside 1 to 250.
bool AddModules(const std::string& list, std::vector<ModuleSettings>& modules);

// Applies "ADDRESS:SETTING[,SETTING...]" to the module at ADDRESS, adding it when it is not on the
// bus yet; false (and nothing changed) when the text does not parse.
bool ApplyModuleSpec(const std::string& spec, std::vector<ModuleSettings>& modules);

} // namespace sim
