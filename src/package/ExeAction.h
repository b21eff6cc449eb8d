#pragma once
// One script action as stored in a package, and the action-list encoding
// shared by scripts, animations, frames and menu entries.
#include <cstdint>
#include <string>
#include <vector>

#include "data/WireStream.h"

namespace vz {

struct TZPFExeAction {
    std::string name = "[none]";  // display name in the authoring tool
    std::string note;             // never stored in a package
    int32_t code = -1;            // -1: no action
    int32_t flag = 0;
    Bytes params;  // tagged parameter items, decoded by the runner

    bool operator==(const TZPFExeAction&) const = default;
};

using TZPFActionList = std::vector<TZPFExeAction>;

// A stored action whose code is at most this and whose flag is 0 is an empty
// slot: the loader turns it into code -1, "[none]".
constexpr int32_t kLastEmptyableCode = 10;

// Empties the list, then reads an int32 count and that many actions. A stored
// action with code <= 10 and flag 0 is an empty slot: code -1, "[none]".
void ReadActionList(MemoryStream& s, TZPFActionList& list);
void WriteActionList(MemoryStream& s, const TZPFActionList& list);
TZPFExeAction ReadAction(MemoryStream& s);
void WriteAction(MemoryStream& s, const TZPFExeAction& action);

// An action list as a record field (data/RecordFields.h).
inline void ReadField(MemoryStream& s, TZPFActionList& list) { ReadActionList(s, list); }
inline void WriteField(MemoryStream& s, const TZPFActionList& list) { WriteActionList(s, list); }

}  // namespace vz
