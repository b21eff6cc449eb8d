#pragma once
// Custom form definitions (record 139): the serialised form and its id and
// name. The runtime form is built from the definition by the display side.
#include <cstdint>
#include <string>

#include "package/FormControlRecords.h"
#include "data/WireStream.h"

namespace vz {

class TZPF;

class TZunaForm {
public:
    int32_t Id = 0;
    std::string Name;  // found by name only when stored in upper case
    Bytes Definition;
    // The form and control descriptions read from the definition, as the
    // runtime form is built from them.
    FormDefinition Descriptions;
    // False when the definition ended before its end record or a record did
    // not fit; the descriptions read until then are kept.
    bool DefinitionComplete = true;
    bool Shown = false;
};

// Record 139: replaces the form definitions and the next form id. A
// definition that cannot be read to its end keeps what it held before the
// fault and does not end the package's load: the form stays without the rest.
void ReadFormRecord(TZPF& zpf, MemoryStream& s);
void WriteFormRecord(MemoryStream& s, const TZPF& zpf);

}  // namespace vz
