#pragma once
// Play lists (record 135): named lists of animation names a script queues.
#include <cstdint>
#include <string>
#include <vector>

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

void ReadPlayListRecord(TZPF& zpf, MemoryStream& s);
void WritePlayListRecord(MemoryStream& s, const TZPF& zpf);

}  // namespace vz
