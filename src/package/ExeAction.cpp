/*
 * Reads and writes script actions as name, code, flag and a sized parameter block, and action
 * lists as an int32 count followed by that many actions.
 */
#include "package/ExeAction.h"

namespace vz {

namespace {
// name (>= 1 byte) + code + flag + parameter size
constexpr size_t kMinStoredAction = 1 + 4 + 4 + 4;
}  // namespace

TZPFExeAction ReadAction(MemoryStream& s) {
    TZPFExeAction a;
    a.name = ReadString(s);
    a.code = ReadInt32(s);
    a.flag = ReadInt32(s);
    int32_t size = ReadInt32(s);
    RequireRoom(s, size, 1);
    a.params.assign(s.Cursor(), s.Cursor() + size);
    s.Skip(static_cast<size_t>(size));
    // Negative codes count too; an empty slot is written back as code -1, flag 0, which reads as
    // empty again.
    if (a.code <= kLastEmptyableCode && a.flag == 0) {
        a.code = -1;
        a.name = "[none]";
    }
    return a;
}

void ReadActionList(MemoryStream& s, TZPFActionList& list) {
    list.clear();
    int32_t count = ReadInt32(s);
    // The count is checked against the bytes left, at 13 per action, before memory is reserved for
    // it.
    RequireRoom(s, count, kMinStoredAction);
    list.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) list.push_back(ReadAction(s));
}

void WriteAction(MemoryStream& s, const TZPFExeAction& a) {
    WriteString(s, a.name);
    WriteInt32(s, a.code);
    WriteInt32(s, a.flag);
    WriteInt32(s, static_cast<int32_t>(a.params.size()));
    s.Write(a.params.data(), a.params.size());
}

void WriteActionList(MemoryStream& s, const TZPFActionList& list) {
    WriteInt32(s, static_cast<int32_t>(list.size()));
    for (const auto& a : list) WriteAction(s, a);
}

}  // namespace vz
