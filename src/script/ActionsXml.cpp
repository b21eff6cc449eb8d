// XML document actions: choosing the current named document, loading and
// saving it, and reading and changing the children of its root. A load runs
// the success or the failure script, with the sender of the running script.
// All of them continue the script.
#include <optional>
#include <string>

#include "expr/SystemState.h"
#include "script/ActionContext.h"
#include "script/ActionTable.h"
#include "script/ScriptRunner.h"
#include "script/XmlDocuments.h"

namespace vz {

namespace {

using R = ControlResult;
// Every XML action returns this value, so none of them stops the script.
constexpr R kGo = R::Continue;

// Stores a value an action read; nothing when there is no variable or no
// value came back.
template <typename T>
void Store(ActionContext& z, int32_t varPos, const std::optional<T>& value) {
    // -1 means no target variable, and an empty optional means the read gave nothing; in both
    // cases the variable keeps its old value.
    if (varPos == -1 || !value) return;
    if (TZunaVariable* v = z.runner.VariableAt(varPos)) z.runner.AssignVariable(*v, *value);
}

// Success runs P2, failure P3; the loaded document is already current when
// the success script runs.
void Finish(ActionContext& z, const ActionSlots& p, const XmlLoadOutcome& outcome) {
    // LastError is recorded before the NoDocument check, so it is set even when no script runs.
    if (outcome.lastError) z.state.LastError = *outcome.lastError;
    // With no document, neither the success script nor the failure script runs.
    if (outcome.result == XmlLoadResult::NoDocument) return;
    // A copy: the script that runs replaces the runner's sender.
    ScriptSender sender = z.runner.Sender();
    // Only a Loaded result runs P2; every other result counts as failure and runs P3.
    int32_t script = outcome.result == XmlLoadResult::Loaded ? p.Int(2) : p.Int(3);
    // The fired script gets the copied sender and empty form and control names.
    z.runner.FireScript(script, sender, "", "");
}

R SelectXmlDocument(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    // Slot 1 names the document that later actions work on.
    z.xml.Select(p.Text(1));
    return kGo;
}

R DeleteXmlDocument(ActionContext& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    z.xml.DeleteCurrent();
    return kGo;
}

R LoadXmlFromAddress(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    Finish(z, p, z.xml.LoadFromAddress(p.Text(1)));
    return kGo;
}

R LoadXmlFile(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    Finish(z, p, z.xml.LoadFile(p.Text(1)));
    return kGo;
}

R SaveXmlFile(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    z.xml.SaveFile(p.Text(1));
    return kGo;
}

R AddNode(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    // The three texts are passed as given, with no template expansion here.
    z.xml.AddNode(p.Text(1), p.Text(2), p.Text(3));
    return kGo;
}

R DeleteNode(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    z.xml.DeleteNode(p.Text(1), p.Int(2));
    return kGo;
}

R CountNodes(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    int32_t var = p.VarPos(2);
    // Checking the slot first skips the document read when there is no target, even though Store
    // checks again.
    if (var != -1) Store(z, var, z.xml.CountNodes(p.Text(1)));
    return kGo;
}

R CountAttributes(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    int32_t var = p.VarPos(3);
    // Slot 1 is the node name and slot 2 the node index; the count goes into slot 3.
    if (var != -1) Store(z, var, z.xml.CountAttributes(p.Text(1), p.Int(2)));
    return kGo;
}

R GetNodeName(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    int32_t var = p.VarPos(2);
    if (var != -1) Store(z, var, z.xml.GetNodeName(p.Int(1)));
    return kGo;
}

R GetAttribute(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    int32_t var = p.VarPos(4);
    // Slots 1 to 3 pick the node and attribute, and slot 4 is the target; an attribute that is not
    // found leaves the variable unchanged.
    if (var != -1) Store(z, var, z.xml.GetAttribute(p.Text(1), p.Text(2), p.Int(3)));
    return kGo;
}

R SetAttribute(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    z.xml.SetAttribute(p.Text(1), p.Text(2), p.Int(3), p.Text(4));
    return kGo;
}

R SetOrAddAttribute(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    z.xml.SetOrAddAttribute(p.Text(1), p.Text(2), p.Int(3), p.Text(4));
    return kGo;
}

R GetAttributeName(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    int32_t var = p.VarPos(4);
    // Slot 3 holds an index used by the lookup, and the name read goes into slot 4 only if one
    // comes back.
    if (var != -1) Store(z, var, z.xml.GetAttributeName(p.Text(1), p.Int(2), p.Int(3)));
    return kGo;
}

R DeleteAttribute(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    // Slots 1 to 3 locate the attribute to remove, with slots 2 and 3 passed as integers.
    z.xml.DeleteAttribute(p.Text(1), p.Int(2), p.Int(3));
    return kGo;
}

}  // namespace

// Binds each XML action code to its handler in the shared action table.
void RegisterXmlActions(ActionTable& table) {
    table.Register(ActionCode::SelectXmlDocument, SelectXmlDocument);
    table.Register(ActionCode::DeleteXmlDocument, DeleteXmlDocument);
    table.Register(ActionCode::LoadXmlFromAddress, LoadXmlFromAddress);
    table.Register(ActionCode::LoadXmlFile, LoadXmlFile);
    table.Register(ActionCode::SaveXmlFile, SaveXmlFile);
    table.Register(ActionCode::AddNode, AddNode);
    table.Register(ActionCode::DeleteNode, DeleteNode);
    table.Register(ActionCode::CountNodes, CountNodes);
    table.Register(ActionCode::CountAttributes, CountAttributes);
    table.Register(ActionCode::GetNodeName, GetNodeName);
    table.Register(ActionCode::GetAttribute, GetAttribute);
    table.Register(ActionCode::SetAttribute, SetAttribute);
    table.Register(ActionCode::SetOrAddAttribute, SetOrAddAttribute);
    table.Register(ActionCode::GetAttributeName, GetAttributeName);
    table.Register(ActionCode::DeleteAttribute, DeleteAttribute);
}

}  // namespace vz
