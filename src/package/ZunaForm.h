#pragma once
// Custom form definitions (record 139): the serialised form and its id and
// name. The runtime form is built from the definition by the display side.
#include <cstdint>
#include <string>

#include "package/WireStream.h"

namespace vz {

class TZPF;

class TZunaForm {
public:
    int32_t Id = 0;
    std::string Name;  // found by name only when stored in upper case
    Bytes Definition;
    bool Shown = false;
};

// Record 139: replaces the form definitions and the next form id.
void ReadFormRecord(TZPF& zpf, MemoryStream& s);
void WriteFormRecord(MemoryStream& s, const TZPF& zpf);

}  // namespace vz
