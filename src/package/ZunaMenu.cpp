/*
 * Reads and writes the three menu records. The main record creates the entries. The detail and
 * flag records hold one item per entry in the same order, so they are read only when their count
 * matches the entries already loaded, which makes the main record a prerequisite.
 */
#include "package/ZunaMenu.h"

#include "package/ZunaScript.h"
#include "package/uZPF.h"

namespace vz {

namespace {

// caption + action count
constexpr size_t kMinStoredEntry = 1 + 4;

// Reads the count of a per-entry record; when it does not match the entries,
// moves to the end of the record and returns false.
bool MatchingCount(const TZPF& zpf, MemoryStream& s, int32_t length) {
    // The start is taken before the count, so the skip below covers the whole record, including
    // its count.
    size_t start = s.Position();
    int32_t count = ReadInt32(s);
    // Example: with three entries loaded, a detail record counting 2 (or 0) is skipped whole. With
    // zero entries, every detail and flag record is skipped.
    if (count >= 1 && static_cast<size_t>(count) == zpf.Menus.size()) return true;
    if (length < 0 || static_cast<size_t>(length) > s.Size() - start)
        throw EStreamReadError("menu record longer than the package");
    s.Seek(start + static_cast<size_t>(length));
    return false;
}

}  // namespace

void ReadMenuRecord(TZPF& zpf, MemoryStream& s) {
    int32_t count = ReadInt32(s);
    RequireRoom(s, count, kMinStoredEntry);
    for (int32_t i = 0; i < count; ++i) {
        TZunaMenu entry;
        FieldsFromStream reader(s);
        VisitMenuEntryFields(reader, entry);
        // An entry with actions gets one loader script holding all of them; an entry without
        // actions leaves ScriptId untouched.
        if (!entry.Actions.empty())
            entry.ScriptId = MakeLoaderScript(
                zpf, "Script that executed when user click on popup menu `" + entry.Caption + "`",
                entry.Actions, ScriptOrigin::Menu);
        zpf.Menus.push_back(std::move(entry));
    }
}

void ReadMenuDetailRecord(TZPF& zpf, MemoryStream& s, int32_t length) {
    if (!MatchingCount(zpf, s, length)) return;
    for (auto& entry : zpf.Menus) {
        entry.ParentCaption = ReadString(s);
        entry.Image = ReadBlob(s);
        int32_t extension = ReadInt32(s);
        RequireRoom(s, extension, 1);
        entry.Extension.assign(s.Cursor(), s.Cursor() + extension);
        // The extension length is kept in Stored[1] beside the bytes.
        entry.Stored[1] = extension;
        s.Skip(static_cast<size_t>(extension));
    }
}

void ReadMenuFlagRecord(TZPF& zpf, MemoryStream& s, int32_t length) {
    if (!MatchingCount(zpf, s, length)) return;
    FieldsFromStream reader(s);
    for (auto& entry : zpf.Menus) VisitMenuFlagFields(reader, entry);
}

void WriteMenuRecord(MemoryStream& s, const TZPF& zpf) {
    WriteInt32(s, static_cast<int32_t>(zpf.Menus.size()));
    FieldsToStream writer(s);
    for (const auto& entry : zpf.Menus) VisitMenuEntryFields(writer, entry);
}

void WriteMenuDetailRecord(MemoryStream& s, const TZPF& zpf) {
    WriteInt32(s, static_cast<int32_t>(zpf.Menus.size()));
    for (const auto& entry : zpf.Menus) {
        WriteString(s, entry.ParentCaption);
        WriteBlob(s, entry.Image);
        WriteBlob(s, entry.Extension);
    }
}

void WriteMenuFlagRecord(MemoryStream& s, const TZPF& zpf) {
    WriteInt32(s, static_cast<int32_t>(zpf.Menus.size()));
    FieldsToStream writer(s);
    for (const auto& entry : zpf.Menus) VisitMenuFlagFields(writer, entry);
}

}  // namespace vz
