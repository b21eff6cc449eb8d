#pragma once
// Play lists (record 135): named lists of animation names a script queues.
#include <cstdint>
#include <string>
#include <vector>

#include "data/RecordFields.h"
#include "data/WireStream.h"

namespace vz {

class TZPF;

struct TPlayList {
    std::string Name;
    std::string Text2;               // kept as read
    uint8_t Mode = 0;                // 1 random order, 0 stored order
    uint16_t Value = 0;              // kept as read
    std::vector<std::string> Items;  // animation names
};

// A stored play list's fields in stream order (data/RecordFields.h).
template <typename Fields, typename List>
void VisitPlayListFields(Fields& f, List& p) {
    f("name", p.Name);
    f("text2", p.Text2);
    f("mode", p.Mode);
    f("value", p.Value);
    f("items", p.Items);
    f.Unused();
}

void ReadPlayListRecord(TZPF& zpf, MemoryStream& s);
void WritePlayListRecord(MemoryStream& s, const TZPF& zpf);

}  // namespace vz
