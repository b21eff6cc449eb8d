/*
 * Reads and writes the package's own variables and builds the system variables after them.
 * Variables owns every variable, while UserVariables points into it at the package's own ones
 * only. The writer saves UserVariables, so the appended system variables never reach the stored
 * record. Hooks and shared state are installed afterwards on every variable.
 */
#include "package/SystemVariables.h"

#include <memory>

#include "package/uZPF.h"

namespace vz {

namespace {

// id + name + note + class + type + kind + value size
constexpr size_t kMinStoredVariable = 4 + 1 + 1 + 1 + 4 + 1 + 4;

const char* const kNames[kSystemTypeCount] = {
    "SCREEN_WIDTH",
    "SCREEN_HEIGHT",
    "CONNECTED",
    "CURRENT_HOUR",
    "CURRENT_MINUTE",
    "CURRENT_SECOND",
    "CURRENT_DAY",
    "CURRENT_MONTH",
    "CURRENT_YEAR",
    "CURRENT_DAY_OF_WEEK",
    "RANDOM_NUMBER",
    "PROXY",
    "PROXY_PORT",
    "CURRENT_TIMER",
    "CURRENT_LEFT",
    "CURRENT_TOP",
    "CURRENT_WIDTH",
    "CURRENT_HEIGHT",
    "LAST_KEYBOARD",
    "CURRENT_MOUSE_X",
    "CURRENT_MOUSE_Y",
    "TASKBAR_TOP",
    "ACTIVE_WINDOW_TOP",
    "ACTIVE_WINDOW_LEFT",
    "ACTIVE_WINDOW_BOTTOM",
    "ACTIVE_WINDOW_RIGHT",
    "CURRENT_MOUSE_BUTTON",
    "SCREEN_MOUSE_X",
    "SCREEN_MOUSE_Y",
    "CURRENT_ANIMATION_NAME",
    "CURRENT_ANIMATION_INDEX",
    "CURRENT_WINDOW_STATE",
    "ACTIVE_WINDOW_ID",
    "CURRENT_FRAME_INDEX",
    "CURRENT_DRAW_COUNT",
    "LAST_ERROR",
};

bool HoldsText(int32_t type) {
    return type == kSysProxy || type == kSysProxyPort || type == kSysAnimationName;
}

}  // namespace

const char* SystemVariableName(int32_t type) {
    // Types are 1-based while kNames is 0-based, so type 1 gives the first name. Anything outside
    // 1 to kSystemTypeCount gives nullptr.
    if (type < 1 || type > kSystemTypeCount) return nullptr;
    return kNames[type - 1];
}

void ReadVariableRecord(TZPF& zpf, MemoryStream& s) {
    zpf.Variables.clear();
    zpf.UserVariables.clear();
    zpf.NextVariableId = ReadInt32(s);
    int32_t count = ReadInt32(s);
    RequireRoom(s, count, kMinStoredVariable);
    for (int32_t i = 0; i < count; ++i) {
        // The pointer is taken before the move; it stays valid because the object lives on the
        // heap, not in the vector's storage.
        auto variable = std::make_unique<TZunaVariable>();
        variable->LoadFrom(s);
        zpf.UserVariables.push_back(variable.get());
        zpf.Variables.push_back(std::move(variable));
    }
}

void WriteVariableRecord(MemoryStream& s, const TZPF& zpf) {
    WriteInt32(s, zpf.NextVariableId);
    WriteInt32(s, static_cast<int32_t>(zpf.UserVariables.size()));
    for (const TZunaVariable* variable : zpf.UserVariables) variable->SaveTo(s);
}

void AppendSystemVariables(TZPF& zpf) {
    for (int32_t type = 1; type <= kSystemTypeCount; ++type) {
        auto variable = std::make_unique<TZunaVariable>();
        // Ids follow type order from kFirstSystemVariableId: type 1 gets 65535 and type 36 gets
        // 65570.
        variable->Id = kFirstSystemVariableId + type - 1;
        variable->Name = kNames[type - 1];
        // Types up to kSysScreenHeight get class 1; every later type gets class 2.
        variable->VariableClass = type <= kSysScreenHeight ? 1 : 2;
        variable->ValueKind = HoldsText(type) ? kValueText : kValueInteger;
        // Stored while the type is still unset, so no side effect runs.
        variable->SystemType = 0;
        variable->Assign(int32_t{0});
        variable->SystemType = type;
        zpf.Variables.push_back(std::move(variable));
    }
}

void InstallVariableHooks(TZPF& zpf, const VariableHooks& hooks) {
    for (auto& variable : zpf.Variables) {
        if (variable->IsSystem())
            variable->Hooks.OnMove = hooks.OnMove;
        else
            variable->Hooks = hooks;
    }
}

void UseSystemState(TZPF& zpf, SystemState& state) {
    for (auto& variable : zpf.Variables) variable->State = &state;
}

}  // namespace vz
