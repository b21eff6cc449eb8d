#pragma once
// Readers of the package's records, by tag. Records without a reader are
// skipped by their length.
#include <cstdint>

#include "data/WireStream.h"

namespace vz {

class TZPF;

using RecordReader = void (*)(TZPF& zpf, MemoryStream& s, int16_t tag, int32_t length);

RecordReader FindRecordReader(int16_t tag);

// Releases the package's records (everything but the container fields).
void ClearModel(TZPF& zpf);
// After the last record: resolves frame sound references and appends the
// system variables.
void FinishLoad(TZPF& zpf);

}  // namespace vz
