#include "package/PlayList.h"

#include "package/uZPF.h"

namespace vz {

namespace {
// name + text + mode + value + item count + trailing value
constexpr size_t kMinStoredPlayList = 1 + 1 + 1 + 2 + 4 + 4;
}  // namespace

void ReadPlayListRecord(TZPF& zpf, MemoryStream& s) {
    int32_t count = ReadInt32(s);
    RequireRoom(s, count, kMinStoredPlayList);
    for (int32_t i = 0; i < count; ++i) {
        TPlayList list;
        list.Name = ReadString(s);
        list.Text2 = ReadString(s);
        list.Mode = ReadByte(s);
        list.Value = ReadUInt16(s);
        ReadStringList(s, list.Items);
        ReadInt32(s);  // read and ignored
        zpf.PlayLists.push_back(std::move(list));
    }
}

void WritePlayListRecord(MemoryStream& s, const TZPF& zpf) {
    WriteInt32(s, static_cast<int32_t>(zpf.PlayLists.size()));
    for (const auto& list : zpf.PlayLists) {
        WriteString(s, list.Name);
        WriteString(s, list.Text2);
        WriteByte(s, list.Mode);
        WriteInt16(s, static_cast<int16_t>(list.Value));
        WriteStringList(s, list.Items);
        WriteInt32(s, 0);
    }
}

}  // namespace vz
