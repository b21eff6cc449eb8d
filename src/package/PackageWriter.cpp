/*
 * Turns a package into tagged records in a fixed order, each framed by BeginRecord and EndRecord,
 * then finishes the content and compresses it. The animation layout in the options is the
 * animation record's tag and decides which scripts are left out. Menu details and flags are
 * written only when menus exist, and the character record only when the package has one.
 */
#include "package/PackageWriter.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "package/PlayList.h"
#include "package/RecordTags.h"
#include "package/SystemVariables.h"
#include "package/ZunaForm.h"
#include "package/ZunaMenu.h"
#include "package/ZunaSound.h"
#include "package/uZPF.h"

namespace vz {

namespace {

// Menu scripts are always remade on load; animation scripts only in the inline layout, where
// frames keep their actions.
bool RemadeOnLoad(const TZunaScript& script, int16_t layout) {
    if (script.Origin == ScriptOrigin::Menu) return true;
    return script.Origin == ScriptOrigin::Animation && layout == kLayoutInline;
}

// The script record. The next script id written is the first id of the
// scripts the loader will make again, so they get back the ids that slots,
// frames and menu entries hold.
void WriteScripts(MemoryStream& s, const TZPF& zpf, int16_t layout) {
    // With NextScriptId 20 and remade scripts with ids 15 and 12, the value written is 12; scripts
    // that are kept keep their own ids.
    int32_t nextId = zpf.NextScriptId;
    std::vector<const TZunaScript*> kept;
    for (const auto& script : zpf.Scripts) {
        if (RemadeOnLoad(*script, layout))
            nextId = std::min(nextId, script->Id);
        else
            kept.push_back(script.get());
    }
    WriteInt32(s, nextId);
    WriteInt32(s, static_cast<int32_t>(kept.size()));
    for (const TZunaScript* script : kept) script->SaveTo(s);
}

// BeginRecord returns the place of the length, which EndRecord fills in once the body has been
// written.
template <typename Body>
void Record(PackageContent& content, int16_t tag, Body&& body) {
    MemoryStream& out = content.Stream();
    size_t length = BeginRecord(out, tag);
    body(out);
    EndRecord(out, length);
}

template <typename Body>
void Record(PackageContent& content, RecordTag tag, Body&& body) {
    Record(content, TagOf(tag), std::forward<Body>(body));
}

}  // namespace

void WritePackageRecords(const TZPF& zpf, PackageContent& out, const PackageWriteOptions& options) {
    const int16_t layout = options.animationLayout;
    // Checked before any record is written, so an unknown layout leaves no partial output.
    if (!IsAnimationTag(layout))
        throw std::invalid_argument("unknown animation layout " + std::to_string(layout));
    Record(out, RecordTag::Options, [&](MemoryStream& s) { WriteBlob(s, zpf.Options); });
    Record(out, RecordTag::TextTable, [&](MemoryStream& s) { WriteStringList(s, zpf.TextTable); });
    Record(out, RecordTag::Variables, [&](MemoryStream& s) { WriteVariableRecord(s, zpf); });
    Record(out, RecordTag::Scripts, [&](MemoryStream& s) { WriteScripts(s, zpf, layout); });
    Record(out, RecordTag::Sounds, [&](MemoryStream& s) { WriteSoundRecord(s, zpf); });
    // The layout value itself is the tag of the animation record.
    Record(out, layout, [&](MemoryStream& s) { WriteAnimationRecord(s, zpf, layout); });
    Record(out, RecordTag::Menus, [&](MemoryStream& s) { WriteMenuRecord(s, zpf); });
    if (!zpf.Menus.empty()) {
        Record(out, RecordTag::MenuDetails,
               [&](MemoryStream& s) { WriteMenuDetailRecord(s, zpf); });
        Record(out, RecordTag::MenuFlags, [&](MemoryStream& s) { WriteMenuFlagRecord(s, zpf); });
    }
    Record(out, RecordTag::PlayLists, [&](MemoryStream& s) { WritePlayListRecord(s, zpf); });
    Record(out, RecordTag::Forms, [&](MemoryStream& s) { WriteFormRecord(s, zpf); });
    if (zpf.HasCharacterRecord)
        Record(out, RecordTag::Character, [&](MemoryStream& s) {
            // The character texts are written in this fixed order.
            for (const std::string* text :
                 {&zpf.Title, &zpf.AboutText, &zpf.CharacterVersion, &zpf.Author, &zpf.Link})
                WriteString(s, *text);
        });
}

Bytes WritePackageBody(const TZPF& zpf, const PackageWriteOptions& options) {
    PackageContent content(options.pluginPath);
    WritePackageRecords(zpf, content, options);
    return content.Finish();
}

Bytes WritePackage(const TZPF& zpf, const PackageWriteOptions& options) {
    return CompressPackage(WritePackageBody(zpf, options), options.level);
}

}  // namespace vz
