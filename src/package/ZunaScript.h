#pragma once
// Scripts: numbered action lists, run by an event slot, a trigger, a menu
// entry, a form control or another script.
#include <cstdint>
#include <string>

#include "package/ActionCodes.h"
#include "data/RecordFields.h"
#include "package/ExeAction.h"

namespace vz {

class TZPF;

// Where a script came from: the package's script record, or the loader,
// which turns inline actions (oldest-layout animation slots and frame
// actions, popup menu entries) into scripts of their own.
enum class ScriptOrigin : uint8_t { Package, Animation, Menu };

class TZunaScript {
public:
    int32_t Id = -1;
    std::string Name;
    std::string Description;
    int32_t Stored[2] = {1, 0};  // kept as read
    int32_t Trigger = -1;        // -1 none, 2 at start, ...
    TZPFActionList Actions;
    ScriptOrigin Origin = ScriptOrigin::Package;

    void LoadFrom(MemoryStream& s);
    void SaveTo(MemoryStream& s) const;
};

// A stored script's fields in stream order (data/RecordFields.h).
template <typename Fields, typename Script>
void VisitScriptFields(Fields& f, Script& s) {
    f("id", s.Id);
    f("name", s.Name);
    f("description", s.Description);
    f("stored", s.Stored);
    f("trigger", s.Trigger);
    f("actions", s.Actions);
}

// Action code of the call-script action; its parameter block holds two
// int32 values, the second being the called script's id.
constexpr int32_t kCodeCallScript = CodeOf(ActionCode::RunScript);

// The script id a call-script action calls, or -1 when its block is short.
int32_t CalledScriptId(const TZPFExeAction& action);

// Record 140: empties the scripts, reads the next script id and the scripts.
void ReadScriptRecord(TZPF& zpf, MemoryStream& s);

// Makes a script of inline actions: the next script id, the name "Script-"
// and the id, the description given, no trigger, a copy of the actions.
// Returns the new id.
int32_t MakeLoaderScript(TZPF& zpf, const std::string& description, const TZPFActionList& actions,
                         ScriptOrigin origin);

}  // namespace vz
