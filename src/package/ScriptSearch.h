#pragma once
// Whether a script uses an action code, itself or through the scripts it
// calls.
#include <cstdint>

namespace vz {

class TZPF;
class TZunaScript;

// True when an action of the script has the code, or a call-script action
// calls a script that uses it, searched the same way. Each script is searched
// at most once per query, so call cycles end.
bool ScriptUsesCode(const TZPF& zpf, const TZunaScript& script, int32_t code);

}  // namespace vz
