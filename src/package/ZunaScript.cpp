/*
 * Scripts go to and from the stream through VisitScriptFields, so loading and saving share one
 * field order. ReadScriptRecord replaces every script and the id counter, while MakeLoaderScript
 * appends scripts that take ids from that counter.
 */
#include "package/ZunaScript.h"

#include <memory>

#include "package/uZPF.h"

namespace vz {

namespace {
// id + name + description + two stored values + trigger + action count
constexpr size_t kMinStoredScript = 4 + 1 + 1 + 4 + 4 + 4 + 4;
}  // namespace

void TZunaScript::LoadFrom(MemoryStream& s) {
    FieldsFromStream reader(s);
    VisitScriptFields(reader, *this);
}

void TZunaScript::SaveTo(MemoryStream& s) const {
    FieldsToStream writer(s);
    VisitScriptFields(writer, *this);
}

int32_t CalledScriptId(const TZPFExeAction& action) {
    // Two int32 values need 8 bytes; the called id is the second one, at offset 4.
    if (action.params.size() < 8) return -1;
    size_t index = 4;
    return CursorReadInt32(action.params, index);
}

void ReadScriptRecord(TZPF& zpf, MemoryStream& s) {
    zpf.Scripts.clear();
    zpf.NextScriptId = ReadInt32(s);
    int32_t count = ReadInt32(s);
    RequireRoom(s, count, kMinStoredScript);
    zpf.Scripts.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto script = std::make_unique<TZunaScript>();
        script->LoadFrom(s);
        zpf.Scripts.push_back(std::move(script));
    }
}

int32_t MakeLoaderScript(TZPF& zpf, const std::string& description, const TZPFActionList& actions,
                         ScriptOrigin origin) {
    auto script = std::make_unique<TZunaScript>();
    // Post-increment: with NextScriptId 5 the script gets id 5 and the name "Script-5", and the
    // counter becomes 6.
    script->Id = zpf.NextScriptId++;
    script->Name = "Script-" + std::to_string(script->Id);
    script->Description = description;
    script->Trigger = -1;
    script->Actions = actions;
    script->Origin = origin;
    // Kept before the move, because script is empty once it has been moved into the list.
    int32_t id = script->Id;
    zpf.Scripts.push_back(std::move(script));
    return id;
}

}  // namespace vz
