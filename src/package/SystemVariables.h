#pragma once
// The package's variables (record 143) and the 36 system variables every
// load appends after them.
#include <cstdint>

#include "data/WireStream.h"
#include "expr/uZunaVariable.h"

namespace vz {

class TZPF;
struct SystemState;

// Ids of the system variables start here, in system-type order.
constexpr int32_t kFirstSystemVariableId = 65535;

// The built-in name of a system type (1 to 36), or nullptr.
const char* SystemVariableName(int32_t systemType);

// Record 143: replaces the variables with the package's own.
void ReadVariableRecord(TZPF& zpf, MemoryStream& s);
// Writes the package's own variables (not the system variables).
void WriteVariableRecord(MemoryStream& s, const TZPF& zpf);

// Appends the 36 system variables to the variable list (not to the user
// variables).
void AppendSystemVariables(TZPF& zpf);

// Gives the package's variables the character's hooks: the system variables
// only the move hook, the others all four.
void InstallVariableHooks(TZPF& zpf, const VariableHooks& hooks);

// Every variable of the package reads and writes its live values in `state`
// from now on.
void UseSystemState(TZPF& zpf, SystemState& state);

}  // namespace vz
