/*
 * Maps each action code to a handler function through a fixed array. The array is built once, on
 * first use, by calling each group's registration function in turn. A later registration of a code
 * replaces an earlier one, so the call order in Instance decides which group's handler is kept.
 * ActionSlots reads the five decoded parameters with numbering from 1. RegisterPendingActions
 * gives system, form and network codes the do-nothing handler until a later group overwrites them.
 */
#include "script/ActionTable.h"

#include "data/IntegerText.h"

namespace vz {

namespace {

// Returned by reference for slot numbers out of range; as a namespace-scope constant it outlives
// every caller holding that reference.
const ZunaValue kEmpty;

}  // namespace

const ZunaValue& ActionSlots::Value(int n) const {
    // Slot n reads index n-1, so Value(1) is values[0] and Value(5) is values[4]; Value(0) or
    // Value(6) returns kEmpty.
    return n >= 1 && n <= 5 ? values[size_t(n - 1)] : kEmpty;
}

bool ActionSlots::IsEmpty(int n) const {
    return std::holds_alternative<std::monostate>(Value(n));
}

int32_t ActionSlots::Int(int n) const {
    const ZunaValue& v = Value(n);
    // An integer is returned as is, a text goes through SafeStrToInt, and an empty slot falls
    // through to 0.
    if (auto* i = std::get_if<int32_t>(&v)) return *i;
    if (auto* s = std::get_if<std::string>(&v)) return SafeStrToInt(*s);
    return 0;
}

std::string ActionSlots::Text(int n) const {
    return ValueText(Value(n));
}

ControlResult ActionNothing(ActionContext&, const ActionSlots&, const TZPFExeAction&, int32_t) {
    return ControlResult::Continue;
}

void ActionTable::Register(int32_t code, ActionHandler handler) {
    // A code twice registered keeps the last handler; codes out of range are dropped without
    // notice.
    if (code >= 0 && code <= kLastActionCode) handlers_[size_t(code)] = handler;
}

ActionHandler ActionTable::Find(int32_t code) const {
    // handlers_ starts value-initialized, so codes never registered also come back null.
    if (code < 0 || code > kLastActionCode) return nullptr;
    return handlers_[size_t(code)];
}

const ActionTable& ActionTable::Instance() {
    // The table is a function-local static filled by the lambda exactly once; C++ makes this first
    // initialization thread-safe.
    static const ActionTable table = [] {
        ActionTable t;
        // Pending goes first so later groups overwrite its ActionNothing entries; GetProperty, for
        // example, is set by the network group and then replaced by the form group.
        RegisterPendingActions(t);
        RegisterNetworkActions(t);
        RegisterTextActions(t);
        RegisterCharacterActions(t);
        RegisterFormActions(t);
        RegisterCanvasActions(t);
        RegisterXmlActions(t);
        // The runner depends on the flow codes: they go last so no group
        // can replace them.
        RegisterFlowActions(t);
        return t;
    }();
    return table;
}

// Every code in this list continues the script and does nothing until a later group registers a
// real handler for it.
void RegisterPendingActions(ActionTable& table) {
    // Forms, files, system and network.
    for (ActionCode code :
         {ActionCode::OpenAddress, ActionCode::SendKeys, ActionCode::RightClick,
          ActionCode::LeftClick, ActionCode::DoubleClick, ActionCode::GlidePointer,
          ActionCode::RunFile, ActionCode::ShowForm, ActionCode::HideForm, ActionCode::HideAllForms,
          ActionCode::OpenAddressWithVariable, ActionCode::GetProperty, ActionCode::SetProperty,
          ActionCode::RunOnStartup, ActionCode::DoNotRunOnStartup, ActionCode::CloseForm,
          ActionCode::LaunchCompanion, ActionCode::OpenCompanion, ActionCode::DownloadFile})
        table.Register(code, ActionNothing);
}

}  // namespace vz
