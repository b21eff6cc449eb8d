// The structured actions. They only report to the runner, which moves the
// position in the script (ScriptRunner.cpp).
#include "script/ActionTable.h"
#include "script/ActionContext.h"
#include "script/TextTemplates.h"

namespace vz {

namespace {

ControlResult If(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    return z.texts.EvaluateCondition(p.Text(1)) ? ControlResult::IfTaken
                                                : ControlResult::IfSkipped;
}

ControlResult While(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    return z.texts.EvaluateCondition(p.Text(1)) ? ControlResult::LoopEnter
                                                : ControlResult::LoopSkip;
}

ControlResult EndWhile(ActionContext&, const ActionSlots&, const TZPFExeAction&, int32_t) {
    return ControlResult::LoopBack;
}

ControlResult Stop(ActionContext&, const ActionSlots&, const TZPFExeAction&, int32_t) {
    return ControlResult::StopScript;
}

ControlResult Break(ActionContext&, const ActionSlots&, const TZPFExeAction&, int32_t) {
    return ControlResult::BreakLoop;
}

}  // namespace

void RegisterFlowActions(ActionTable& table) {
    table.Register(ActionCode::If, If);
    table.Register(ActionCode::Else, ActionNothing);   // Else: the runner skips the else branch
    table.Register(ActionCode::EndIf, ActionNothing);  // End If
    table.Register(ActionCode::While, While);
    table.Register(ActionCode::EndWhile, EndWhile);
    table.Register(ActionCode::StopScript, Stop);
    table.Register(ActionCode::BreakLoop, Break);
    table.Register(ActionCode::Note, ActionNothing);  // Note: text for the author only
}

}  // namespace vz
