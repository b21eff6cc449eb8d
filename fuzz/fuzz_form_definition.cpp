// Form definitions from untrusted bytes: the record loop and every
// description class must end with descriptions or a stream error, and what
// was read must write back and read again the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "package/FormControlRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vz;
    FormDefinition def;
    try {
        ReadFormDefinition(Bytes(data, data + size), def);
    } catch (const EStreamReadError&) {
        return 0;
    }
    Bytes written = WriteFormDefinition(def);
    FormDefinition again;
    ReadFormDefinition(written, again);
    if (WriteFormDefinition(again) != written) std::abort();
    for (const auto& d : def.Descriptions) {
        d->Fields();
        if (auto* html = dynamic_cast<TMyHTML*>(d.get())) {
            try {
                html->HTML.ImageFileList();
            } catch (const EStreamReadError&) {
            }
        }
    }
    return 0;
}
