/*
 * Reads and writes the form-definition record: the next form id, then each form's id, name and raw
 * definition. The raw bytes are what gets written back, so a definition the parser rejected still
 * round-trips unchanged.
 */
#include "package/ZunaForm.h"

#include <exception>
#include <memory>

#include "package/uZPF.h"

namespace vz {

namespace {
// id + name + definition size
constexpr size_t kMinStoredForm = 4 + 1 + 4;
}  // namespace

void ReadFormRecord(TZPF& zpf, MemoryStream& s) {
    zpf.Forms.clear();
    zpf.NextFormId = ReadInt32(s);
    int32_t count = ReadInt32(s);
    RequireRoom(s, count, kMinStoredForm);
    for (int32_t i = 0; i < count; ++i) {
        auto form = std::make_unique<TZunaForm>();
        form->Id = ReadInt32(s);
        form->Name = ReadString(s);
        form->Definition = ReadBlob(s);
        // A parse failure only marks the form incomplete. Whatever descriptions were read stay,
        // and the load goes on.
        try {
            ReadFormDefinition(form->Definition, form->Descriptions);
        } catch (const std::exception&) {
            form->DefinitionComplete = false;
        }
        zpf.Forms.push_back(std::move(form));
    }
}

void WriteFormRecord(MemoryStream& s, const TZPF& zpf) {
    WriteInt32(s, zpf.NextFormId);
    WriteInt32(s, static_cast<int32_t>(zpf.Forms.size()));
    for (const auto& form : zpf.Forms) {
        WriteInt32(s, form->Id);
        WriteString(s, form->Name);
        WriteBlob(s, form->Definition);
    }
}

}  // namespace vz
