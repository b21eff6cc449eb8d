/*
 * Reads and writes the play-list record as a count followed by each list's fields. Both directions
 * walk VisitPlayListFields, so the stored order cannot drift between reader and writer.
 */
#include "package/PlayList.h"

#include "package/uZPF.h"

namespace vz {

namespace {
// name + text + mode + value + item count + trailing value
constexpr size_t kMinStoredPlayList = 1 + 1 + 1 + 2 + 4 + 4;
}  // namespace

// Appends to the lists already held rather than replacing them.
void ReadPlayListRecord(TZPF& zpf, MemoryStream& s) {
    int32_t count = ReadInt32(s);
    RequireRoom(s, count, kMinStoredPlayList);
    for (int32_t i = 0; i < count; ++i) {
        TPlayList list;
        FieldsFromStream reader(s);
        VisitPlayListFields(reader, list);
        zpf.PlayLists.push_back(std::move(list));
    }
}

void WritePlayListRecord(MemoryStream& s, const TZPF& zpf) {
    WriteInt32(s, static_cast<int32_t>(zpf.PlayLists.size()));
    FieldsToStream writer(s);
    for (const auto& list : zpf.PlayLists) VisitPlayListFields(writer, list);
}

}  // namespace vz
