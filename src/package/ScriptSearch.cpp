/*
 * Answers whether a script, or any script it reaches through call-script actions, contains a given
 * action code, walking the call graph depth first with the first match ending the search.
 */
#include "package/ScriptSearch.h"

#include <unordered_set>
#include <vector>

#include "package/ZunaScript.h"
#include "package/uZPF.h"

namespace vz {

bool ScriptUsesCode(const TZPF& zpf, const TZunaScript& script, int32_t code) {
    // An explicit stack: call chains come from the package and may be deep.
    std::unordered_set<const TZunaScript*> searched{&script};
    std::vector<const TZunaScript*> pending{&script};
    while (!pending.empty()) {
        const TZunaScript* current = pending.back();
        pending.pop_back();
        for (const auto& action : current->Actions) {
            if (action.code == code) return true;
            if (action.code != kCodeCallScript) continue;
            const TZunaScript* called = zpf.ScriptById(CalledScriptId(action));
            // The searched set admits each script once, so with A calling B and B calling A, B is
            // pushed once and A never again. An id that finds no script yields null and is
            // skipped.
            if (called && searched.insert(called).second) pending.push_back(called);
        }
    }
    return false;
}

}  // namespace vz
