/*
 * Keeps one process-wide state, made on first use; reset clears every field but keeps the platform
 * pointer.
 */
#include "expr/SystemState.h"

namespace vz {

TSystemState& SystemState() {
    static TSystemState state;
    return state;
}

void ResetSystemState() {
    const Platform* platform = SystemState().platform;
    SystemState() = TSystemState{};
    SystemState().platform = platform;
}

}  // namespace vz
