#pragma once
// Popup-menu entries of the package (records 132, 133 and 137).
#include <cstdint>
#include <string>

#include "data/RecordFields.h"
#include "package/ExeAction.h"

namespace vz {

class TZPF;

constexpr int32_t kMenuVisible = 1;
constexpr int32_t kMenuEnabled = 2;
constexpr int32_t kMenuImageTransparent = 4;

struct TZunaMenu {
    std::string Caption;
    std::string ParentCaption;  // empty for a top-level entry
    Bytes Image;                // a bitmap file, possibly empty
    TZPFActionList Actions;
    int32_t Flags = kMenuVisible | kMenuEnabled;
    int32_t TransparentColor = 0;
    int32_t ScriptId = -1;
    int32_t Stored[3] = {1, 0, 0};  // the second: size of the extension block
    Bytes Extension;                // the extension block of record 133, carried unread
};

// A menu entry's fields in the three records that store them, each in stream
// order (data/RecordFields.h). The details record (133) carries a picture and
// an extension block and is read and written by hand.
template <typename Fields, typename Entry>
void VisitMenuEntryFields(Fields& f, Entry& e) {  // record 132
    f("caption", e.Caption);
    f("actions", e.Actions);
}
template <typename Fields, typename Entry>
void VisitMenuFlagFields(Fields& f, Entry& e) {  // record 137
    f("flags", e.Flags);
    f("transparent_color", e.TransparentColor);
    f("script", e.ScriptId);
}

// Record 132: appends the entries; an entry with actions gets a script made
// of them.
void ReadMenuRecord(TZPF& zpf, MemoryStream& s);
// Records 133 and 137 apply only when their count equals the number of
// entries (and is at least 1); otherwise the rest of the record is skipped
// by its length.
void ReadMenuDetailRecord(TZPF& zpf, MemoryStream& s, int32_t length);
void ReadMenuFlagRecord(TZPF& zpf, MemoryStream& s, int32_t length);

void WriteMenuRecord(MemoryStream& s, const TZPF& zpf);
void WriteMenuDetailRecord(MemoryStream& s, const TZPF& zpf);
void WriteMenuFlagRecord(MemoryStream& s, const TZPF& zpf);

}  // namespace vz
