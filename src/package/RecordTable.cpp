#include "package/RecordTable.h"

#include "package/uZPF.h"

namespace vz {

namespace {

void ReadOptions(TZPF& zpf, MemoryStream& s, int16_t, int32_t) {
    zpf.Options = ReadBlob(s);
}

void ReadTextTable(TZPF& zpf, MemoryStream& s, int16_t, int32_t) {
    ReadStringList(s, zpf.TextTable);
}

struct Entry {
    int16_t tag;
    RecordReader reader;
};

const Entry kReaders[] = {
    {131, ReadOptions},
    {144, ReadTextTable},
};

}  // namespace

RecordReader FindRecordReader(int16_t tag) {
    for (const auto& e : kReaders)
        if (e.tag == tag) return e.reader;
    return nullptr;
}

void ClearModel(TZPF&) {}

void FinishLoad(TZPF&) {}

}  // namespace vz
